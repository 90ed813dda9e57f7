// Printing lists: PDF and preview page counts and texts, the real printer queue (a private
// cupsd with a cups-pdf queue), printing all classes, "Avbryt", and the messages.

#include "listfixture.h"
#include "support/realparts.h"

#include "lists/printpreview.h"
#include "lists/printprogress.h"
#include "support/cupsserver.h"
#include "support/pdftext.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Blanks of the layout collapsed, so a row reads "1. 7 Berg Bo 85 / 7".
QString flat(const QString& text) {
    // The regex matches only spaces and tabs, so line breaks survive and a check can end with "\n"
    // to pin the end of a row; for example "85   /\t7" becomes "85 / 7". The copy is needed
    // because replace() changes the string it is called on and the argument is const.
    return QString(text).replace(QRegularExpression(QStringLiteral("[ \\t]+")),
                                 QStringLiteral(" "));
}

} // namespace

// One private CUPS server serves every test function in this class; it is started once in
// initTestCase, and the tests that need the queue skip when it did not come up.
class TestListPrint : public QObject {
    Q_OBJECT
    CupsServer m_cups;
    // Set once in initTestCase and read by each queue test before it uses m_cups.
    bool m_cupsUp = false;

private:
    // The jobs this private cupsd has completed so far.
    int completedJobs() {
        // lpstat -o prints one line per job, so the line count is the job count; -1 means lpstat
        // itself failed.
        QString out;
        if (m_cups.run(QStringLiteral("lpstat"),
                       {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o")},
                       &out) != 0)
            return -1;
        // SkipEmptyParts keeps the trailing newline from counting as a job, and empty output gives
        // 0.
        return int(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }
    // The class a printed list is headed with (the longest of the list window's class names
    // after "Placeringar "), or empty.
    static QString classHeading(::ListWindow* l, const QString& text) {
        // The longest match wins because one class name can be the start of another: the text
        // "Placeringar AB" also contains "Placeringar A", and taking the longer name avoids
        // picking the wrong class.
        QString found;
        for (int i = 0; i < l->classCombo->count(); ++i) {
            const QString name = l->classCombo->itemText(i);
            if (name.size() > found.size() && text.contains(QStringLiteral("Placeringar ") + name))
                found = name;
        }
        // Empty when no class name follows "Placeringar " anywhere in the text;
        // printAllSkipsEmptyClasses treats that as a failure.
        return found;
    }

private slots:
    void initTestCase() {
        prepareTestRuntime();
        // CUPS picks its server once per process: start ours before any printer is looked at.
        m_cupsUp = m_cups.start();
        // Only a warning, so the tests that do not print on the queue still run; the queue tests
        // skip with this same error string.
        if (!m_cupsUp)
            qWarning("%s", qPrintable(m_cups.errorString()));
    }

    // Each row gives the number of entries added to one class and the number of pages the saved
    // PDF must have.
    void pdfPageCounts_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("1 row") << 1 << 1;
        // 40 rows is below the 55 that fit on a page, so everything stays on one page.
        QTest::newRow("40 rows") << 40 << 1;
        QTest::newRow("120 rows") << 120 << 3; // 55 rows a page at the default margins
    }
    // The second argument false saves only the class shown. The footer "Sida N av N" can only
    // appear on the last page, so finding it with N equal to the expected count confirms the page
    // total a second way.
    void pdfPageCounts() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        ListFixture f;
        addClass(f.w->exchange(), rows);
        ::ListWindow* l = f.openList();
        const QString pdf = f.root.filePath(QStringLiteral("lista.pdf"));
        QVERIFY(l->saveListPdf(pdf, false));
        QCOMPARE(pdfPageCount(pdf), pages);
        const QString text = flat(pdfText(pdf));
        // Both %1 markers take the same value, so with 3 pages the text looked for is "Sida 3 av
        // 3".
        QVERIFY(text.contains(QStringLiteral("Sida %1 av %1").arg(pages)));
    }

    void pdfTextOfRows() {
        ListFixture f;
        // With a fixed clock, the date line in the footer and the print time in the window title
        // become exact strings the test can compare.
        f.env.setFixedTime(QDateTime(QDate(2026, 5, 2), QTime(14, 5)));
        Exchange& x = f.w->exchange();
        addShooter(x, {7, 2, "Berg Bo", "85", "7", 85007});
        addShooter(x, {8, 2, "Ek Eva", "80", "0", 80000});
        addShooter(x, {9, 2, "Ny Nils"}); // not scored
        ::ListWindow* l = f.openList();
        // The class name comes from the chooser and is not written out, so the heading check
        // follows whatever class the list opens on.
        const QString className = l->classCombo->currentText();
        const QString without = f.root.filePath(QStringLiteral("utan.pdf"));
        // The first save has no tie-break column. Rows are ranked by points (85, then 80), and the
        // shooter with no score comes last and shows "-".
        QVERIFY(l->saveListPdf(without, false));
        QString text = flat(pdfText(without));
        QVERIFY2(text.contains(QStringLiteral("Placeringar ") + className), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Plac Startnr Namn Postadress Poäng")));
        // The "\n" right after the points shows that no tie-break column follows yet.
        QVERIFY(text.contains(QStringLiteral("1. 7 Berg Bo 901 87 Umeå 85\n")));
        QVERIFY(text.contains(QStringLiteral("2. 8 Ek Eva 901 87 Umeå 80\n")));
        QVERIFY(text.contains(QStringLiteral("3. 9 Ny Nils 901 87 Umeå -\n")));
        QVERIFY(text.contains(QStringLiteral("Lördag, 2 maj 2026 Kl:14:05")));
        QVERIFY(text.contains(QStringLiteral("Vovize Viza")));
        QVERIFY(text.contains(QStringLiteral("Gröna Stigen")));
        // Saving a PDF counts as printing, so the title takes the fixed clock time.
        QVERIFY(l->windowTitle().endsWith(QStringLiteral(" senaste utskriftstid: 14:05")));

        // Triggering the action turns the tie-break column on, and the second PDF shows it as "85
        // / 7".
        l->tieBreakColumnAction->trigger();
        const QString with = f.root.filePath(QStringLiteral("med.pdf"));
        QVERIFY(l->saveListPdf(with, false));
        text = flat(pdfText(with));
        QVERIFY2(text.contains(QStringLiteral("1. 7 Berg Bo 901 87 Umeå 85 / 7\n")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("2. 8 Ek Eva 901 87 Umeå 80\n"))); // tie-break 0
    }

    // true puts every class into one file; two small classes must give exactly two pages.
    void allClassesAsOnePdf() {
        ListFixture f;
        addClass(f.w->exchange(), 3, 2, 1);
        addClass(f.w->exchange(), 2, 5, 10);
        ::ListWindow* l = f.openList();
        const QString pdf = f.root.filePath(QStringLiteral("alla.pdf"));
        QVERIFY(l->saveListPdf(pdf, true));
        QCOMPARE(pdfPageCount(pdf), 2);
    }

    // 120 entries make three pages, as in pdfPageCounts, but the preview shows only the first page
    // together with the total.
    void previewShowsFirstPageOnly() {
        ListFixture f;
        addClass(f.w->exchange(), 120);
        ::ListWindow* l = f.openList();
        l->previewAction->trigger();
        QVERIFY(l->lpt->isVisible());
        QCOMPARE(l->lpt->pageLabel->text(), QStringLiteral("Sida 1 av 3"));
        QVERIFY(!l->lpt->page().isNull());
        // A portrait page is taller than it is wide.
        QVERIFY(l->lpt->page().height() > l->lpt->page().width());
        QVERIFY(l->windowTitle().contains(QStringLiteral(" senaste utskriftstid: ")));
        l->lpt->closeButton->click();
        QVERIFY(!l->lpt->isVisible());
    }

    // No shooters are added, so the class list is empty and the preview command only reports that
    // nothing can be printed.
    void emptyListSaysSo() {
        ListFixture f;
        ::ListWindow* l = f.openList();
        l->onPreviewList();
        QCOMPARE(f.prompts.texts(), QStringList({"Inget att skriva ut!"}));
        QCOMPARE(f.prompts.asked().first().title, QStringLiteral("Skriv ut lista"));
    }

    void printsOnTheRealQueue() {
        if (!m_cupsUp)
            VIZA_MISSING_PART(QStringLiteral("no private cupsd: ") + m_cups.errorString());
        ListFixture f;
        // 60 entries at 55 a page give two pages; row 56 is the first row of page 2.
        addClass(f.w->exchange(), 60);
        ::ListWindow* l = f.openList();
        m_cups.markOutput();
        l->printButton->click();
        // A real default printer exists, so the click raises no prompt, and the progress window is
        // gone again once the click returns.
        QVERIFY(f.prompts.asked().isEmpty());
        QVERIFY(!l->prtStat->isVisible());
        const QString pdf = m_cups.waitForPdf();
        QVERIFY2(!pdf.isEmpty(), "no job arrived from the queue");
        QCOMPARE(pdfPageCount(pdf), 2);
        const QString text = flat(pdfText(pdf));
        QVERIFY2(text.contains(QStringLiteral("Placeringar ") + l->classCombo->currentText()),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Plac Startnr Namn Postadress Poäng")));
        QVERIFY(text.contains(QStringLiteral("1. 1 Skytt 001 901 87 Umeå 200")));
        // The first row has 200 points and row 56 has 145, which is 55 less; this is the first row
        // on the second page.
        QVERIFY(text.contains(QStringLiteral("56. 56 Skytt 056 901 87 Umeå 145")));
        QVERIFY(text.contains(QStringLiteral("Sida 1 av 2")));
        QVERIFY(text.contains(QStringLiteral("Sida 2 av 2")));
    }

    void printAllSkipsEmptyClasses() {
        if (!m_cupsUp)
            VIZA_MISSING_PART(QStringLiteral("no private cupsd: ") + m_cups.errorString());
        ListFixture f;
        for (int k = 0; k < 6; ++k) // classes 1 ... 6 have shooters, 7 ... 9 none
            addClass(f.w->exchange(), 2, 2 + k, 10 * k + 1);
        ::ListWindow* l = f.openList();
        m_cups.markOutput();
        // The server is shared with earlier tests and keeps their completed jobs, so only the
        // growth from this count is compared.
        const int completedBefore = completedJobs();
        // The answer is set in advance for the confirmation that printing all classes asks first.
        f.prompts.answer(PromptAnswer::Yes);
        l->printAllButton->click();
        QCOMPARE(f.prompts.texts(),
                 QStringList({"Är du säker på att du vill skriva ut alla klasser?"}));
        QCOMPARE(f.prompts.asked().first().defaultButton, 2);
        // Six jobs and no more (none for an empty class, no class twice), one a class.
        QStringList headings;
        // One PDF is awaited per class that has shooters; a missing job fails here and names its
        // number.
        for (int k = 0; k < 6; ++k) {
            const QString pdf = m_cups.waitForPdf();
            QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("job %1 missing").arg(k + 1)));
            headings << classHeading(l, flat(pdfText(pdf)));
        }
        // Completed jobs may trail the PDFs, so the count is polled for up to 30 seconds until six
        // more have finished.
        QTRY_COMPARE_WITH_TIMEOUT(completedJobs() - completedBefore, 6, 30000);
        QString pending;
        // No job may still be pending, which would happen if a seventh job, for an empty class,
        // had been queued.
        m_cups.run(QStringLiteral("lpstat"),
                   {QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o")},
                   &pending);
        QCOMPARE(pending.trimmed(), QString());
        // After duplicates are removed, six distinct headings remain only if each job printed a
        // different class.
        headings.removeDuplicates();
        QCOMPARE(headings.size(), 6);
        QVERIFY(!headings.contains(QString()));
    }

    void avbrytEndsTheSeries() {
        if (!m_cupsUp)
            VIZA_MISSING_PART(QStringLiteral("no private cupsd: ") + m_cups.errorString());
        ListFixture f;
        for (int k = 0; k < 3; ++k)
            addClass(f.w->exchange(), 2, 2 + k, 10 * k + 1);
        ::ListWindow* l = f.openList();
        f.prompts.answer(PromptAnswer::Yes);
        // Both locals are written by the timer lambda below and read after onPrintAll returns;
        // they stay false and empty if the lambda never runs.
        bool commandsOff = false;
        QString status;
        // Runs while the first page's events are let through.
        QTimer::singleShot(0, l, [&] {
            commandsOff = !l->printButton->isEnabled() && !l->exportListAction->isEnabled() &&
                          !l->savePdfAction->isEnabled() && !l->previewAction->isEnabled();
            status = l->prtStat->statusLabel->text();
            // Pressing the cancel button here must stop the whole series, not only the current
            // class.
            l->prtStat->cancelButton->click();
        });
        // onPrintAll is called directly, which skips the button, but the answer Yes is still ready
        // for its confirmation.
        l->onPrintAll();
        QVERIFY(commandsOff);
        // Each class has two entries, so its list fits on one page.
        QCOMPARE(status, QStringLiteral("Skriver ut sida 1 av 1"));
        // The chooser is still on the first class, so printing stopped before any later class was
        // selected.
        QCOMPARE(l->classCombo->currentIndex(), 0); // no further class was printed
        QVERIFY(l->printButton->isEnabled());
    }
};

VIZA_TEST_MAIN(TestListPrint)
#include "tst_listprint.moc"

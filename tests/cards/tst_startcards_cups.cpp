// Start cards printed through a real printer queue (a private cupsd with a cups-pdf queue):
// Ctrl+P after answering No to the save question, automatic printing at registration, and the
// trail's own start-card printer.

#include "cards/cardpreview.h"
#include "desk/deskflow.h"
#include "platform/widgets/printerchoice.h"
#include "support/cupsserver.h"
#include "support/pdftext.h"
#include "support/realparts.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QTimer>

// Prints start cards through the private CUPS server started in initTestCase, then reads the PDFs
// that cups-pdf leaves in its output folder. Each test builds a TempDesk, puts a shooter on screen
// and triggers a print in one of four ways: by Ctrl+P, by registering with auto-print on, from the
// preview dialog, or through a chosen queue. markCards must run just before the print is triggered
// and waitForCard just after it, because together they pick out the one new file. m_taken spans
// the whole run, so no file is handed out twice, and cleanupTestCase deletes exactly those files.
class TestStartCardsCups : public QObject {
    Q_OBJECT
    CupsServer m_cups;
    // Every PDF already returned by waitForCard. Later waits skip these, and cleanupTestCase
    // removes them.
    QStringList m_taken;
    // Maps each PDF path in the output folder to its modification time, as of the last markCards
    // call.
    QHash<QString, QDateTime> m_before;

    // Remembers the output folder's files before a job, so that waitForCard takes only a file
    // that job wrote (cups-pdf overwrites a file of the same title).
    void markCards() {
        // Only the latest snapshot counts; without clearing, entries from an earlier job would
        // stay.
        m_before.clear();
        const QDir out(CupsServer::outputFolder());
        for (const QFileInfo& f : out.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            m_before.insert(f.filePath(), f.lastModified());
    }

    // The card printed for that start number since markCards. cups-pdf names its files after
    // the job's title; other test programs may print into the same folder at the same time.
    QString waitForCard(int startNr) {
        // The double underscore stops start number 7 from also matching the cards of 70 or 71:
        // "Startkort_7__*" cannot match "Startkort_70__".
        const QString prefix = QStringLiteral("Startkort_%1__").arg(startNr);
        // Polls every 200 ms for up to 60 s. An empty string means no finished card turned up in
        // time.
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            const QDir out(CupsServer::outputFolder());
            for (const QString& name : out.entryList({prefix + QStringLiteral("*.pdf")})) {
                const QString path = out.filePath(name);
                QFile file(path);
                const auto before = m_before.constFind(path);
                // A file whose time still equals the snapshot is an old card. A file of the same
                // name that was rewritten has a new time, so it is accepted.
                if (before != m_before.constEnd() && *before == QFileInfo(path).lastModified())
                    continue; // there before the job
                // A file under 64 bytes cannot yet hold the trailer checked below.
                if (m_taken.contains(path) || !file.open(QIODevice::ReadOnly) || file.size() < 64)
                    continue;
                // The PDF end marker in the last 64 bytes shows that the file is complete. A file
                // still being written fails this check and is tried again on the next pass.
                file.seek(file.size() - 64);
                if (file.readAll().contains("%%EOF")) {
                    m_taken << path;
                    return path;
                }
            }
            // qWait keeps the event loop running, so the desk and its print job can move on while
            // this polls.
            QTest::qWait(200);
        }
        return QString();
    }

private slots:
    void initTestCase() {
        prepareTestRuntime();
        // CUPS reads its server once per process: the private one is up before any printer
        // is looked at.
        if (!m_cups.start())
            VIZA_MISSING_PART(QStringLiteral("no private cupsd: ") + m_cups.errorString());
    }
    void ctrlPAfterNoPrintsTheStoredCard();
    void printedAtRegistration();
    void trailPrinterIsUsed();
    void previewPrints();
    void cleanupTestCase() {
        for (const QString& file : m_taken)
            QFile::remove(file);
    }
};

// The name is edited to "Anna Öbergx" and not saved. Answering No to the update question must
// still print, and the card must carry the stored name, not the edited one.
void TestStartCardsCups::ctrlPAfterNoPrintsTheStoredCard() {
    TempDesk d;
    QVERIFY(d.start());
    DeskWindow& w = *d.w;
    showShooter(d, 7, QStringLiteral("Anna Öberg"), 3);
    controls(w).nameEdit->setFocus();
    d.key(Qt::Key_End);
    d.type(QStringLiteral("x"));
    QVERIFY(d.edited());
    controls(w).focusParking->setFocus();

    d.prompts.answer(PromptAnswer::No);
    // The snapshot comes after the answer is queued but before Ctrl+P, so only this print's file
    // can match.
    markCards();
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(d.prompts.texts().value(0),
             QStringLiteral("Ska uppgifterna för Anna Öbergx uppdateras?"));
    const QString pdf = waitForCard(7);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(pdfPageCount(pdf), 1);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Anna Öberg")) &&
                 !text.contains(QStringLiteral("Öbergx")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Storgatan 1")));
    QVERIFY(text.contains(QStringLiteral("Umeå")));
    QVERIFY(text.contains(QStringLiteral("Dam")));
    QVERIFY(text.contains(QStringLiteral("Gröna Stigen")));
    QCOMPARE(d.focus(), controls(w).focusParking);
    // The layout file was made on the way, in the database folder.
    QVERIFY(QFileInfo::exists(d.x().dbFile(QStringLiteral("Startkort.INI"))));
}

// With the trail's AutoPrint set to 1, confirming the new shooter with Enter both adds start
// number 12 and prints its card, with no separate print command.
void TestStartCardsCups::printedAtRegistration() {
    TempDesk d;
    QVERIFY(d.start());
    DeskWindow& w = *d.w;
    changeStig(w, 1, {QStringLiteral("AutoPrint"), QStringLiteral("1")});
    QCOMPARE(w.trailSettings().chkAutoKort, 1);

    controls(w).startNumberEdit->setText(QStringLiteral("12"));
    controls(w).nameEdit->setText(QStringLiteral("Bo Ek"));
    controls(w).clubEdit->setText(QStringLiteral("JVK"));
    controls(w).classCombo->setCurrentIndex(2);
    controls(w).classCombo->setFocus();
    d.prompts.answer(PromptAnswer::Yes);
    markCards();
    d.enter();
    QCOMPARE(d.prompts.texts(), QStringList{QStringLiteral("Ska Bo Ek läggas till Gröna Stigen?")});
    const QString pdf = waitForCard(12);
    QVERIFY(!pdf.isEmpty());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Bo Ek")) && text.contains(QStringLiteral("Dam")) &&
                 text.contains(QStringLiteral("12")),
             qPrintable(text));
}

// Checks the printer choice in order: the trail's own printer, then the program-wide choice, then
// the system default. Each step reads which queue took the newest job.
void TestStartCardsCups::trailPrinterIsUsed() {
    // Adds a cups-pdf queue named kort to the private server and enables it with -E. lpadmin must
    // exit with 0.
    QCOMPARE(m_cups.run(QStringLiteral("lpadmin"),
                        {QStringLiteral("-p"), QStringLiteral("kort"), QStringLiteral("-v"),
                         QStringLiteral("cups-pdf:/"), QStringLiteral("-P"),
                         QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"),
                         QStringLiteral("-E")}),
             0);
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    QVERIFY2(printers.contains(QStringLiteral("kort")), qPrintable(printers.join(',')));

    TempDesk d;
    QVERIFY(d.start());
    DeskWindow& w = *d.w;
    showShooter(d, 7, QStringLiteral("Anna Öberg"), 3);
    // Returns the name of the queue that holds the highest-numbered job. Each lpstat -o line
    // starts with queue-jobid, so for "kort-12 user ..." the sort key is 12 and the result is
    // "kort". The ids are compared as numbers because text order would put 10 before 9.
    auto lastQueue = [&] {
        QString out;
        m_cups.run(QStringLiteral("lpstat"),
                   {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o")}, &out);
        QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
            return a.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('-'), -1).toInt() <
                   b.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('-'), -1).toInt();
        });
        return lines.isEmpty() ? QString() : lines.last().section(QLatin1Char('-'), 0, 0);
    };

    // The trail's own printer, chosen in the settings dialog.
    d.settings().SaveSetting(QStringLiteral("Print"), QStringLiteral("Stig1"),
                             QString::number(printers.indexOf(QStringLiteral("kort")) + 1));
    markCards();
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!waitForCard(7).isEmpty());
    QCOMPARE(lastQueue(), QStringLiteral("kort"));

    // None for the trail: the program's printer choice.
    d.settings().SaveSetting(QStringLiteral("Print"), QStringLiteral("Stig1"), QString());
    PrinterChoice::setChosenName(QStringLiteral("kort"));
    markCards();
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!waitForCard(7).isEmpty());
    QCOMPARE(lastQueue(), QStringLiteral("kort"));

    // Neither: the system default.
    PrinterChoice::setChosenName(QString());
    markCards();
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!waitForCard(7).isEmpty());
    // With both choices cleared, the job must land on the private server's own queue.
    QCOMPARE(lastQueue(), m_cups.queueName());
}

void TestStartCardsCups::previewPrints() {
    TempDesk d;
    QVERIFY(d.start());
    DeskWindow& w = *d.w;
    showShooter(d, 9, QStringLiteral("Per Al"), 2);
    bool seen = false;
    // A zero-delay timer can fire only while an event loop runs, here the one inside onPreviewCard
    // while the preview is open. seen shows that it fired there and found the dialog.
    QTimer::singleShot(0, [&] {
        auto* preview = w.findChild<CardPreview*>();
        if (!preview)
            return;
        seen = true;
        QCOMPARE(preview->preview->pageCount(), 1);
        QVERIFY(preview->printButton->isEnabled());
        QTest::mouseClick(preview->printButton, Qt::LeftButton);
    });
    markCards();
    w.onPreviewCard();
    QVERIFY(seen);
    const QString pdf = waitForCard(9);
    QVERIFY(!pdf.isEmpty());
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Per Al")));
}

VIZA_TEST_MAIN(TestStartCardsCups)
#include "tst_startcards_cups.moc"

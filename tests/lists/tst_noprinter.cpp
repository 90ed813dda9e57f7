// A machine without any printer: printing says so, the preview and PDF still work.

#include "listfixture.h"

#include "lists/printpreview.h"
#include "platform/widgets/paging.h"
#include "platform/widgets/printerchoice.h"

#include <QLabel>
#include <QPushButton>

// The temporary folder lives as long as the test object, so the paths put into the environment
// stay valid for every test.
class TestNoPrinter : public QObject {
    Q_OBJECT
    QTemporaryDir m_cupsRoot;

private slots:
    void initTestCase() {
        prepareTestRuntime();
        // A CUPS server that is not there, and no client settings: no printer at all.
        qputenv("CUPS_SERVER", QFile::encodeName(m_cupsRoot.filePath("none.sock")));
        qputenv("CUPS_SERVERROOT", QFile::encodeName(m_cupsRoot.path()));
    }

    void printingAsksForAPrinter() {
        QVERIFY(!PrinterChoice::available());
        // With no server, any printer name, even "x", is refused.
        QVERIFY(!PageTarget::toPrinter(QStringLiteral("x")));
        ListFixture f;
        addShooter(f.w->exchange(), {7, 2, "Berg Bo", "85", "7", 85007});
        ::ListWindow* l = f.openList();
        l->printButton->click();
        QCOMPARE(f.prompts.texts(), QStringList({"Du måste välja en standardskrivare!"}));
        QCOMPARE(f.prompts.asked().first().title, QStringLiteral("Viza Utskrifter"));
        QCOMPARE(f.prompts.asked().first().icon, PromptIcon::Exclamation);
        QVERIFY(!l->windowTitle().contains(QStringLiteral("senaste utskriftstid")));

        l->onPreviewList();
        QVERIFY(l->lpt->isVisible());
        QCOMPARE(l->lpt->pageLabel->text(), QStringLiteral("Sida 1 av 1"));

        // "Spara som PDF..." asks before it replaces a file.
        const QString pdf = f.root.filePath(QStringLiteral("lista.pdf"));
        // The earlier prompts are cleared, so the prompt texts checked below come only from saving
        // the PDF.
        f.prompts.clear();
        f.prompts.answerText(pdf);
        // The file does not exist yet, so the first save asks no overwrite question.
        l->onSavePdf();
        QVERIFY(QFile::exists(pdf));
        f.prompts.answerText(pdf);
        // Answering No to the overwrite question must leave the file untouched, which the
        // unchanged modification time shows.
        f.prompts.answer(PromptAnswer::No);
        const QDateTime written = QFileInfo(pdf).lastModified();
        l->onSavePdf();
        QCOMPARE(
            f.prompts.texts().last(),
            QStringLiteral("Filen finns redan och kommer att skrivas över! Vill du fortsätta?"));
        QCOMPARE(QFileInfo(pdf).lastModified(), written);
    }
};

QTEST_MAIN(TestNoPrinter)
#include "tst_noprinter.moc"

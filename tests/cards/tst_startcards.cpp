// Start cards from the running window without a printer: the message, the layout file made on
// first use and kept by a new competition, the folder it is read from, the preview and its PDF.

#include "cardlayout/startkortfile.h"
#include "cards/cardpreview.h"
#include "desk/deskflow.h"
#include "exchange/exchangetestutil.h"

#include <QPrintPreviewWidget>
#include <QProcess>
#include <QTimer>

namespace {

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Runs `inDialog` on the preview once it is open, then closes it.
void withPreview(DeskWindow& w, const std::function<void(CardPreview*)>& inDialog) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* preview = w.findChild<CardPreview*>();
        if (preview) {
            seen = true;
            inDialog(preview);
            preview->reject();
        }
    });
    w.onPreviewCard();
    QVERIFY(seen);
}

} // namespace

class TestStartCards : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void noPrinterIsReported();
    void layoutFileMadeOnceAndKept();
    void previewAndPdf();
};

void TestStartCards::noPrinterIsReported() {
    TempDesk d;
    QVERIFY(d.start());
    showShooter(d, 7, QStringLiteral("Anna Öberg"), 3);
    QTest::keyClick(d.w.get(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(d.prompts.texts(), QStringList{QStringLiteral("Du måste välja en standardskrivare!")});
    QCOMPARE(d.prompts.asked().first().title, QStringLiteral("Vovize Viza Utskrifter"));
    QCOMPARE(d.prompts.asked().first().icon, PromptIcon::Exclamation);
    QCOMPARE(d.focus(), controls(d.w).focusParking);
}

void TestStartCards::layoutFileMadeOnceAndKept() {
    TempDesk d;
    QVERIFY(d.start());
    DeskWindow& w = *d.w;
    // What another computer writes as the layout folder is never where the file is read.
    dropAndApply(d.x(), {"new", "SELECT * FROM Stig WHERE StigID=1", "Startkort", "/etc", "Hemsida",
                         "www.jk.se", "*END"});
    const QString path = d.x().dbFile(QStringLiteral("Startkort.INI"));
    QCOMPARE(w.cardFolder(), d.x().dbDir());
    QVERIFY(!QFileInfo::exists(path));

    showShooter(d, 7, QStringLiteral("Anna Öberg"), 3);
    withPreview(w, [](CardPreview*) {});
    QCOMPARE(testutil::readBytes(path), StartkortFile::defaultBytes(QStringLiteral("www.jk.se")));
    QCOMPARE(testutil::logMessages(d.x().dbFile(QStringLiteral("Logs/PC1.log"))).last(),
             QStringLiteral("Skapar ny STARTKORT.INI fil '") + path +
                 QStringLiteral("' [JaktMain.subSkrivKort]"));

    // The club edits it; a new competition moves the folder's files aside but not this one.
    testutil::writeBytes(path, "Namn:x=01000,y=01000\r\n");
    d.x().BackupTrans();
    QCOMPARE(testutil::readBytes(path), QByteArray("Namn:x=01000,y=01000\r\n"));
    QVERIFY(!QFileInfo::exists(d.x().dbFile(QStringLiteral("TransBackup.1/Startkort.INI"))));
    QVERIFY(QFileInfo::exists(d.x().dbFile(QStringLiteral("TransBackup.1/current.trans"))));

    // A folder where the file cannot be made: the message, nothing drawn.
    QDir(d.x().dbDir()).remove(QStringLiteral("Startkort.INI"));
    const QString folder = d.x().DBPath;
    d.x().DBPath = d.root.filePath(QStringLiteral("missing/JaktDB"));
    w.trailSettings().txtDBPath = d.x().DBPath;
    d.prompts.clear();
    w.onPreviewCard();
    const QString missing = StartkortFile::pathIn(w.cardFolder());
    QCOMPARE(d.prompts.texts(),
             QStringList{QStringLiteral("Kunde inte skapa filen '") + missing + QLatin1Char('\'')});
    QVERIFY(w.findChildren<CardPreview*>().isEmpty());
    d.x().DBPath = folder;
}

void TestStartCards::previewAndPdf() {
    TempDesk d;
    QVERIFY(d.start());
    DeskWindow& w = *d.w;
    testutil::writeBytes(d.x().dbFile(QStringLiteral("Startkort.INI")),
                         "Font1:s=020,b=1,n=Arial\r\nNamn:x=01000,y=01000,f=1\r\n"
                         "Text:\"Se resultaten p\xE5 jk.se\",x=1000,y=02000\r\n");
    showShooter(d, 7, QStringLiteral("Anna Öberg"), 3);
    const QString pdf = d.root.filePath(QStringLiteral("kort"));
    d.prompts.answerText(pdf);
    withPreview(w, [&](CardPreview* preview) {
        QCOMPARE(preview->windowTitle(), QStringLiteral("Förhandsgranska startkort"));
        QCOMPARE(preview->preview->pageCount(), 1);
        QVERIFY(!preview->printButton->isEnabled()); // no printer here
        QVERIFY(preview->onSavePdf());
    });
    const QString text = pdfText(pdf + QStringLiteral(".pdf"));
    QVERIFY2(text.contains(QStringLiteral("Anna Öberg")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Se resultaten på jk.se")), qPrintable(text));

    // An existing file is replaced only after the question.
    const QByteArray first = testutil::readBytes(pdf + QStringLiteral(".pdf"));
    d.prompts.answerText(pdf + QStringLiteral(".pdf"));
    d.prompts.answer(PromptAnswer::No);
    withPreview(w, [&](CardPreview* preview) { QVERIFY(!preview->onSavePdf()); });
    QCOMPARE(d.prompts.texts().last(),
             QStringLiteral("Filen finns redan och kommer att skrivas över! Vill du fortsätta?"));
    QCOMPARE(testutil::readBytes(pdf + QStringLiteral(".pdf")), first);
    QTRY_COMPARE(d.focus(), controls(w).focusParking);
}

int main(int argc, char** argv) {
    // No printer reachable: a scheduler socket that does not exist.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    QApplication app(argc, argv);
    TestStartCards test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startcards.moc"

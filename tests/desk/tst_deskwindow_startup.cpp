// Start-up order, stored settings and shutdown of the main window.

#include "competition/competition.h"
#include "deskwindow_fixture.h"

#include "platform/paths.h"
#include "platform/vbtext.h"

#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTest>

// Each case works on its own temporary folder, so settings written by one case never reach
// another.
class TestDeskWindowStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }

    void freshMachine();
    void storedGeometryRestoredAndStored();
    void maximisedStateIgnoresStoredGeometry();
    void onlyListWindowVisibleStoresItsPosition();
    void commandLine_data();
    void commandLine();
};

void TestDeskWindowStartup::freshMachine() {
    TempDeskFixture desk;
    auto w = desk.load();
    const Exchange& x = w->exchange();

    // Centred on the screen.
    const QRect screen = w->screen()->geometry();
    const QRect frame = w->frameGeometry();
    // A one-pixel tolerance absorbs the halving of odd differences, e.g. (1920 - 1025) / 2 =
    // 447.5.
    QVERIFY(qAbs(frame.left() - (screen.width() - frame.width()) / 2) <= 1);
    QVERIFY(qAbs(frame.top() - (screen.height() - frame.height()) / 2) <= 1);

    // The default folder, this instance the server of a fresh empty competition.
    QCOMPARE(x.DBPath, joinPath(desk.env.programDir(), QStringLiteral("JaktDB")));
    QVERIFY(x.isServer);
    QVERIFY(x.databaseOk);
    // Start-up on a fresh machine creates both database files in the program folder.
    QVERIFY(QFile::exists(joinPath(desk.env.programDir(), QStringLiteral("Viza.MDB"))));
    QVERIFY(QFile::exists(joinPath(desk.env.programDir(), QStringLiteral("PlacDB.MDB"))));
    QCOMPARE(x.thisComputer, QStringLiteral("PC1"));
    QCOMPARE(x.trailId, 1L);

    // Laid out for a fresh competition: a "Hagelstig" of eight stations, form enabled.
    QCOMPARE(w->stationCount(), 8L);
    QCOMPARE(w->tieBreakIndex(), 20L);
    QVERIFY(controls(w).pointEdits[15]->isVisibleTo(w.get()));
    QVERIFY(!controls(w).pointEdits[16]->isVisibleTo(w.get()));
    QVERIFY(controls(w).startNumberEdit->isEnabled());
    QVERIFY(controls(w).editMenu->menuAction()->isEnabled());
    QCOMPARE(w->windowTitle(), QStringLiteral("Vovize Vodorave (Gröna Stigen)"));
    QCOMPARE(controls(w).databaseCaption->text(), QString()); // emptied at the end of start-up
    QCOMPARE(controls(w).classCombo->count(), 10);
    QCOMPARE(controls(w).classCombo->itemText(1), QStringLiteral("Öppen"));
    // The scripted prompts record every question asked; a fresh start asks none.
    QCOMPARE(desk.prompts.asked().size(), 0);

    // The statistics tick shows the trail's name on its colour.
    w->onStatisticsTick();
    QCOMPARE(controls(w).databaseCaption->text(), QStringLiteral("Gröna Stigen"));
    QCOMPARE(
        controls(w).databaseCaption->palette().color(controls(w).databaseCaption->backgroundRole()),
        QColor(0x40, 0xFF, 0x40));

    // Closing stores everything, the column marks with their design values.
    w->close();
    SettingsStore& s = desk.settings();
    QCOMPARE(s.GetSetting("DB", "Path"), x.DBPath);
    QCOMPARE(s.GetSetting("DB", "File"), x.JaktDB);
    QCOMPARE(s.GetSetting("DB", "Conn"), x.cnstConn);
    QCOMPARE(s.GetSetting("Window", "WinStat"), QStringLiteral("0"));
    // Compared by position with Competition::columnKeys(), so the ten values follow that key
    // order.
    const QStringList expected{"True",  "True", "False", "True",  "False",
                               "False", "True", "False", "False", "False"};
    for (int k = 0; k < 10; ++k)
        QCOMPARE(s.GetSetting("Menu", Competition::columnKeys().at(k)), expected.at(k));
}

void TestDeskWindowStartup::storedGeometryRestoredAndStored() {
    TempDeskFixture desk;
    SettingsStore& s = desk.settings();
    // 15 twips per pixel at 96 dpi: 60, 45 pixels, 700 x 500 pixels.
    s.SaveSetting("Window", "WinStat", "0");
    s.SaveSetting("Window", "WinLeft", "900");
    s.SaveSetting("Window", "WinTop", "675");
    s.SaveSetting("Window", "WinWidth", "10500");
    s.SaveSetting("Window", "WinHeight", "7500");
    s.SaveSetting("Menu", "KolAdress", "True");
    s.SaveSetting("Menu", "KolNamn", "False");
    auto w = desk.open();
    // The whole case assumes 96 logical dpi (1440 / 96 = 15). On another dpi it fails here instead
    // of later with confusing geometry.
    const double perPx = 1440.0 / w->screen()->logicalDotsPerInchX();
    QCOMPARE(perPx, 15.0);
    w->startUp();
    // Compared with the frame geometry, so the stored width and height are the outer size.
    QCOMPARE(w->frameGeometry(), QRect(60, 45, 700, 500));
    QVERIFY(w->competition().columnShown(2));  // KolAdress
    QVERIFY(!w->competition().columnShown(1)); // KolNamn
    QVERIFY(w->competition().columnShown(0));  // not stored: design value

    w->move(120, 90);
    w->resize(800, 600);
    QTest::qWait(10);
    // Quitting stores the position in twips: 120 x 15 = 1800 and 90 x 15 = 1350.
    w->onQuit();
    QCOMPARE(s.GetSetting("Window", "WinLeft"), QStringLiteral("1800"));
    QCOMPARE(s.GetSetting("Window", "WinTop"), QStringLiteral("1350"));
    // The outer size, frame included.
    QCOMPARE(s.GetSetting("Window", "WinWidth"), QString::number(w->frameGeometry().width() * 15));
    QCOMPARE(s.GetSetting("Window", "WinHeight"),
             QString::number(w->frameGeometry().height() * 15));
    // The 800-pixel resize sets the client width, and the frame only adds to it.
    QVERIFY(w->frameGeometry().width() >= 800);
    QCOMPARE(s.GetSetting("Menu", "KolAdress"), QStringLiteral("True"));
    QCOMPARE(s.GetSetting("Menu", "KolNamn"), QStringLiteral("False"));
    // Quitting also hides the window.
    QVERIFY(!w->isVisible());
}

void TestDeskWindowStartup::maximisedStateIgnoresStoredGeometry() {
    TempDeskFixture desk;
    SettingsStore& s = desk.settings();
    // State 2 is restored as maximised. Left and width are stored to show that they are neither
    // applied nor rewritten.
    s.SaveSetting("Window", "WinStat", "2");
    s.SaveSetting("Window", "WinLeft", "900");
    s.SaveSetting("Window", "WinWidth", "10500");
    auto w = desk.open();
    // Taken before startUp, so the design size can be told apart from the stored 700 pixels.
    const QSize designSize = w->frameGeometry().size();
    w->startUp();
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    QVERIFY(w->frameGeometry().width() != 700);
    // Without this, a design width that happened to be 700 would make the check above meaningless.
    QVERIFY(designSize.width() != 700);

    w->onQuit();
    QCOMPARE(s.GetSetting("Window", "WinStat"), QStringLiteral("2"));
    QCOMPARE(s.GetSetting("Window", "WinLeft"), QStringLiteral("900")); // untouched
}

void TestDeskWindowStartup::onlyListWindowVisibleStoresItsPosition() {
    TempDeskFixture desk;
    SettingsStore& s = desk.settings();
    // The width is stored to show that quitting with only the list window visible leaves it
    // untouched.
    s.SaveSetting("Window", "WinWidth", "4242");
    auto w = desk.load();
    // The list window is looked up as a child of the desk by its object name.
    w->onShowList(); // the desk hides, the list window takes its place
    auto& list = *w->findChild<QMainWindow*>(QStringLiteral("JaktList"));
    list.setWindowState(Qt::WindowNoState);
    list.setGeometry(30, 40, 500, 300);
    // Waiting for the exposure makes the frame geometry include the window manager's frame before
    // it is read.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(!w->isVisible());
    w->onQuit();
    // Only the state and the list window's position are written, in twips, while the width keeps
    // its stored value.
    QCOMPARE(s.GetSetting("Window", "WinStat"), QStringLiteral("0"));
    QCOMPARE(s.GetSetting("Window", "WinLeft"), QString::number(list.frameGeometry().left() * 15));
    QCOMPARE(s.GetSetting("Window", "WinTop"), QString::number(list.frameGeometry().top() * 15));
    QCOMPARE(s.GetSetting("Window", "WinWidth"), QStringLiteral("4242"));
}

void TestDeskWindowStartup::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<long>("trail");
    QTest::addColumn<QString>("tid");
    QTest::addColumn<bool>("autoDisplay");
    QTest::newRow("none") << QStringList{} << 1L << QString() << false;
    QTest::newRow("lower case") << QStringList{"/stig:3"} << 3L << QString() << false;
    // "/STIG:12" keeps only its first digit, 1; "/STIG:7" names a trail above the four built, so
    // trail 1 stays.
    QTest::newRow("first digit only") << QStringList{"/STIG:12"} << 1L << QString() << false;
    QTest::newRow("no digit") << QStringList{"/STIG:"} << 1L << QString() << false;
    QTest::newRow("above trails") << QStringList{"/STIG:7"} << 1L << QString() << false;
    // As expected here, the page time keeps three characters after /TID:. For "/TID:15" followed
    // by "/V", that is "15" and a space.
    QTest::newRow("combined") << QStringList{"/STIG:2", "/TID:15", "/V"} << 2L << QString("15 ")
                              << true;
    QTest::newRow("three characters of /TID:")
        << QStringList{"/tid:1234", "/v"} << 1L << QString("123") << true;
}

void TestDeskWindowStartup::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(long, trail);
    QFETCH(QString, tid);
    QFETCH(bool, autoDisplay);

    // The first window builds four trails and quits, storing its settings. It is destroyed at the
    // end of the block, before the second window loads the same folder with the arguments under
    // test.
    TempDeskFixture desk;
    {
        // A competition with four trails.
        auto first = desk.load();
        makeTrails(*first, 4);
        QCOMPARE(first->trailSettings().scrAntStigar, 4L);
        first->onQuit();
    }
    auto w = desk.load(args);
    QCOMPARE(w->exchange().trailId, trail);
    QCOMPARE(w->secondsPerPage(), tid);
    QCOMPARE(w->autoDisplayStarted(), autoDisplay);
    // Only when a /stig argument comes first does start-up leave the chosen trail's name in the
    // caption.
    if (!args.isEmpty() && args.first().startsWith("/stig", Qt::CaseInsensitive))
        QCOMPARE(controls(w).databaseCaption->text(), w->trailSettings().trailName(trail));
}

QTEST_MAIN(TestDeskWindowStartup)
#include "tst_deskwindow_startup.moc"

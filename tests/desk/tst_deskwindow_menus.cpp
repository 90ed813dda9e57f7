// The main window's menu tree: order, captions, shortcut keys and enabled states.

#include "deskwindow_fixture.h"

#include <QMenu>
#include <QMenuBar>

// Only open() is used, never startUp(), so the enabled states checked are those the window has as
// it is built.
class TestDeskWindowMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void menuTree();
    void formDisabledWhileLoading();
};

namespace {

// An empty shortcut string becomes an empty QKeySequence, which the comparison treats as no
// shortcut.
struct Item {
    const char* name;
    const char* caption; // "-" for a separator
    const char* shortcut;
    bool enabled;
};

struct Menu {
    const char* name;
    const char* caption;
    std::vector<Item> items;
};

// Built once on first call. Entries are compared by position with the menu bar and each menu's
// actions, so their order must match the window's order exactly.
const std::vector<Menu>& expectedMenus() {
    static const std::vector<Menu> menus{
        {"fileMenu",
         "&Arkiv",
         {{"newDatabaseAction", "Skapa &ny lokal databas", "", true},
          {"connectToServerAction", "&Anslut till server...", "", true},
          {"openDatabaseAction", "&Öppna databas (MDB)...", "", true},
          {"importShootersAction", "&Importera skyttar (TXT)...", "", true},
          {"importSeparator", "-", "", true},
          {"printFormatAction", "&Utskriftsformat", "", true},
          {"printCardAction", "&Skriv ut startkort", "Ctrl+P", true},
          {"previewCardAction", "&Förhandsgranska startkort", "", true},
          {"quitSeparator", "-", "", true},
          {"quitAction", "&Avsluta", "", true}}},
        {"editMenu",
         "&Redigera",
         {{"newShooterAction", "&Ny skytt (Rensa fält)", "F1", true},
          {"enterPointsAction", "Registrera &Poäng", "F2", true},
          {"recountPointsAction", "&Räkna om poäng", "F3", false},
          {"searchNameAction", "&Sök på namn", "F4", true},
          {"removeSeparator", "-", "", true},
          {"removeShooterAction", "&Ta bort skytt", "", true},
          {"timeInSeparator", "-", "", false},
          {"changeTimeInAction", "Ändra Tid in (OBS! INGEN KONTROLL)", "", false}}},
        {"viewMenu",
         "&Visa",
         {{"showListsAction", "&Gå till listor", "F8", true},
          {"nextTrailAction", "&Nästa stig", "F6", true},
          {"previousTrailAction", "&Föregående stig", "F7", true},
          {"statisticsSeparator", "-", "", true},
          {"combinedStatisticsAction", "Visa kombinerad statistik", "", true},
          {"settingsSeparator", "-", "", true},
          {"settingsAction", "&Vodorave inställningar", "", true}}},
        {"helpMenu",
         "&Hjälp",
         {{"manualAction", "&Handledning", "", false},
          {"aboutAction", "&Om Vovize Vodorave", "", true},
          {"aboutSeparator", "-", "", true},
          {"debugSeparator", "-", "", true},
          {"debugAction", "Debug", "Ctrl+D", true}}},
    };
    return menus;
}

} // namespace

void TestDeskWindowMenus::menuTree() {
    TempDeskFixture desk;
    auto w = desk.open();
    const QList<QAction*> top = w->menuBar()->actions();
    QCOMPARE(top.size(), int(expectedMenus().size()));
    for (size_t m = 0; m < expectedMenus().size(); ++m) {
        const Menu& want = expectedMenus()[m];
        // A top-level action without a submenu gives null, and the QVERIFY then ends the test.
        QMenu* menu = top.at(int(m))->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QString::fromLatin1(want.name));
        QCOMPARE(menu->title(), QString::fromUtf8(want.caption));
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), int(want.items.size()));
        for (size_t i = 0; i < want.items.size(); ++i) {
            const Item& it = want.items[i];
            QAction* a = items.at(int(i));
            const QString where = QString::fromLatin1(it.name);
            // The object name is compared first, and the message names both the expected and the
            // found item, so a shifted entry is easy to spot.
            QVERIFY2(a->objectName() == where, qPrintable(where + " at " + a->objectName()));
            // Separators have no text to compare; only their separator flag is checked.
            if (QByteArray(it.caption) == "-")
                QVERIFY2(a->isSeparator(), qPrintable(where));
            else
                QCOMPARE(a->text(), QString::fromUtf8(it.caption));
            // This is checked for separators too, which must then carry no shortcut.
            QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(it.shortcut)));
            QVERIFY2(a->isEnabled() == it.enabled, qPrintable(where));
        }
    }
    QVERIFY(controls(w).combinedStatisticsAction->isCheckable());
    QVERIFY(!controls(w).combinedStatisticsAction->isChecked());
}

void TestDeskWindowMenus::formDisabledWhileLoading() {
    TempDeskFixture desk;
    auto w = desk.open();
    // Hiding the form switches off the edit and view menus and importing and printing, but leaves
    // creating a new database available.
    w->ShowForm(false);
    QVERIFY(!controls(w).editMenu->menuAction()->isEnabled());
    QVERIFY(!controls(w).viewMenu->menuAction()->isEnabled());
    QVERIFY(!controls(w).importShootersAction->isEnabled());
    QVERIFY(!controls(w).printCardAction->isEnabled());
    QVERIFY(controls(w).newDatabaseAction->isEnabled());
    QVERIFY(!controls(w).pointEdits[40]->isEnabled());
    // In the hidden form the expected last field is 41, one past the tie-break edit at 40.
    QCOMPARE(w->lastFieldIndex(), 41L);
    w->ShowForm(true);
    QVERIFY(controls(w).viewMenu->menuAction()->isEnabled());
    QVERIFY(controls(w).clubEdit->isEnabled());
    // Items switched off in the design stay off.
    QVERIFY(!controls(w).recountPointsAction->isEnabled());
}

QTEST_MAIN(TestDeskWindowMenus)
#include "tst_deskwindow_menus.moc"

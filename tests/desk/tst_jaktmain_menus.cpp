// The main window's menu tree: order, captions, shortcut keys and enabled states.

#include "jaktmain_fixture.h"

#include <QMenu>
#include <QMenuBar>

class TestJaktMainMenus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void menuTree();
    void formDisabledWhileLoading();
};

namespace {

// One expected action: name is matched against objectName, caption against text, and shortcut is
// parsed into a QKeySequence, where "" gives an empty sequence.
struct Item {
    const char* name;
    const char* caption; // "-" for a separator
    const char* shortcut;
    bool enabled;
};

// One top-level menu, with its items in the order the menu must hold them.
struct Menu {
    const char* name;
    const char* caption;
    std::vector<Item> items;
};

// A function-local static, built on the first call and returned by reference to every loop
// iteration in menuTree.
const std::vector<Menu>& expectedMenus() {
    static const std::vector<Menu> menus{
        {"mArkiv",
         "&Arkiv",
         {{"mNydb", "Skapa &ny lokal databas", "", true},
          {"mOpenURL", "&Anslut till server...", "", true},
          {"mOppna", "&Öppna databas (MDB)...", "", true},
          {"mImportDB", "&Importera skyttar (TXT)...", "", true},
          {"mSep1", "-", "", true},
          {"mSkrivut", "&Utskriftsformat", "", true},
          {"mSkrivKort", "&Skriv ut startkort", "Ctrl+P", true},
          {"mForhandsKort", "&Förhandsgranska startkort", "", true},
          {"mSep2", "-", "", true},
          {"mAvsluta", "&Avsluta", "", true}}},
        {"mRedigera",
         "&Redigera",
         {{"mNyskytt", "&Ny skytt (Rensa fält)", "F1", true},
          {"mPoang", "Registrera &Poäng", "F2", true},
          {"mUppdat", "&Räkna om poäng", "F3", false},
          {"mSok", "&Sök på namn", "F4", true},
          {"mSep6", "-", "", true},
          {"mTabort", "&Ta bort skytt", "", true},
          {"mSep3", "-", "", false},
          {"mNyTidIn", "Ändra Tid in (OBS! INGEN KONTROLL)", "", false}}},
        {"mVisa",
         "&Visa",
         {{"mGalist", "&Gå till listor", "F8", true},
          {"mNextStig", "&Nästa stig", "F6", true},
          {"mPrevStig", "&Föregående stig", "F7", true},
          {"mSep5", "-", "", true},
          {"mVisaKombStat", "Visa kombinerad statistik", "", true},
          {"mSep9", "-", "", true},
          {"mJaktInfo", "&Vodorave inställningar", "", true}}},
        {"mHjalp",
         "&Hjälp",
         {{"mHand", "&Handledning", "", false},
          {"mOm", "&Om Vovize Vodorave", "", true},
          {"mSep4", "-", "", true},
          {"mSep7", "-", "", true},
          {"mDebug", "Debug", "Ctrl+D", true}}},
    };
    return menus;
}

} // namespace

void TestJaktMainMenus::menuTree() {
    TempDeskFixture desk;
    auto w = desk.open();
    const QList<QAction*> top = w->menuBar()->actions();
    QCOMPARE(top.size(), int(expectedMenus().size()));
    // Menus are matched by position, so their order counts, and each top-level action must carry a
    // submenu.
    for (size_t m = 0; m < expectedMenus().size(); ++m) {
        const Menu& want = expectedMenus()[m];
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
            // The message names the expected and the found objectName, so a misplaced item shows
            // where the order broke.
            QVERIFY2(a->objectName() == where, qPrintable(where + " at " + a->objectName()));
            // For separators the caption is not compared; the shortcut and enabled checks still
            // apply, which is why mSep3 must be disabled.
            if (QByteArray(it.caption) == "-")
                QVERIFY2(a->isSeparator(), qPrintable(where));
            else
                QCOMPARE(a->text(), QString::fromUtf8(it.caption));
            // An empty string gives an empty QKeySequence, so items listed without a shortcut must
            // have none.
            QCOMPARE(a->shortcut(), QKeySequence(QString::fromLatin1(it.shortcut)));
            QVERIFY2(a->isEnabled() == it.enabled, qPrintable(where));
        }
    }
    QVERIFY(controls(w).mVisaKombStat->isCheckable());
    QVERIFY(!controls(w).mVisaKombStat->isChecked());
}

void TestJaktMainMenus::formDisabledWhileLoading() {
    TempDeskFixture desk;
    auto w = desk.open();
    // ShowForm(false) disables the Redigera and Visa menus, import, card printing and the point
    // fields, while mNydb stays usable.
    w->ShowForm(false);
    QVERIFY(!controls(w).mRedigera->menuAction()->isEnabled());
    QVERIFY(!controls(w).mVisa->menuAction()->isEnabled());
    QVERIFY(!controls(w).mImportDB->isEnabled());
    QVERIFY(!controls(w).mSkrivKort->isEnabled());
    QVERIFY(controls(w).mNydb->isEnabled());
    QVERIFY(!controls(w).pointEdits[40]->isEnabled());
    QCOMPARE(w->lastFieldIndex(), 41L);
    // Re-enabling must not switch on items that expectedMenus lists as disabled, such as mUppdat.
    w->ShowForm(true);
    QVERIFY(controls(w).mVisa->menuAction()->isEnabled());
    QVERIFY(controls(w).clubEdit->isEnabled());
    // Items switched off in the design stay off.
    QVERIFY(!controls(w).mUppdat->isEnabled());
}

QTEST_MAIN(TestJaktMainMenus)
#include "tst_jaktmain_menus.moc"

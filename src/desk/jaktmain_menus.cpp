/*
 * Builds the main window's menu bar: four top menus whose items are stored in the window's own
 * members and named after them with setObjectName, so they can also be found by name. Every item's
 * triggered signal reaches its handler through command(), passing the handler as a lambda.
 * createMenus must run before any code touches those members, which stay unset until then. The
 * file also holds the handlers for the debug window and the about box.
 */
#include "desk/jaktmain.h"

#include "diag/frmdebug.h"
#include "platform/prompts.h"
#include "platform/version.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// Both the QMenu and its menuAction get the same object name, so a search by name finds the menu
// either as a widget or as an action.
QMenu* topMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

// The default empty QKeySequence means no shortcut: setShortcut is only called for a non-empty
// key, so an item without one keeps no shortcut.
QAction* item(QMenu* menu, const char* name, const QString& caption,
              const QKeySequence& key = QKeySequence()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

// Separators are actions as well; naming them lets them be found and switched like items, as mSep3
// is disabled below.
QAction* separator(QMenu* menu, const char* name) {
    QAction* action = menu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

void JaktMain::createMenus() {
    QMenuBar* bar = menuBar();

    // An ampersand in a caption marks the next letter as the keyboard mnemonic, so "&Arkiv" opens
    // with Alt+A.
    mArkiv = topMenu(bar, "mArkiv", QStringLiteral("&Arkiv"));
    mNydb = item(mArkiv, "mNydb", QStringLiteral("Skapa &ny lokal databas"));
    mOpenURL = item(mArkiv, "mOpenURL", QStringLiteral("&Anslut till server..."));
    mOppna = item(mArkiv, "mOppna", QStringLiteral("&Öppna databas (MDB)..."));
    mImportDB = item(mArkiv, "mImportDB", QStringLiteral("&Importera skyttar (TXT)..."));
    mSep1 = separator(mArkiv, "mSep1");
    mSkrivut = item(mArkiv, "mSkrivut", QStringLiteral("&Utskriftsformat"));
    // Ctrl+P is the one Arkiv shortcut; the Redigera items use F1 to F4 and the Visa items F6 to
    // F8.
    mSkrivKort = item(mArkiv, "mSkrivKort", QStringLiteral("&Skriv ut startkort"),
                      QKeySequence(Qt::CTRL | Qt::Key_P));
    mForhandsKort = item(mArkiv, "mForhandsKort", QStringLiteral("&Förhandsgranska startkort"));
    mSep2 = separator(mArkiv, "mSep2");
    mAvsluta = item(mArkiv, "mAvsluta", QStringLiteral("&Avsluta"));

    mRedigera = topMenu(bar, "mRedigera", QStringLiteral("&Redigera"));
    mNyskytt = item(mRedigera, "mNyskytt", QStringLiteral("&Ny skytt (Rensa fält)"),
                    QKeySequence(Qt::Key_F1));
    mPoang =
        item(mRedigera, "mPoang", QStringLiteral("Registrera &Poäng"), QKeySequence(Qt::Key_F2));
    mUppdat =
        item(mRedigera, "mUppdat", QStringLiteral("&Räkna om poäng"), QKeySequence(Qt::Key_F3));
    mSok = item(mRedigera, "mSok", QStringLiteral("&Sök på namn"), QKeySequence(Qt::Key_F4));
    mSep6 = separator(mRedigera, "mSep6");
    mTabort = item(mRedigera, "mTabort", QStringLiteral("&Ta bort skytt"));
    mSep3 = separator(mRedigera, "mSep3");
    mNyTidIn = item(mRedigera, "mNyTidIn", QStringLiteral("Ändra Tid in (OBS! INGEN KONTROLL)"));

    mVisa = topMenu(bar, "mVisa", QStringLiteral("&Visa"));
    mGalist = item(mVisa, "mGalist", QStringLiteral("&Gå till listor"), QKeySequence(Qt::Key_F8));
    mNextStig = item(mVisa, "mNextStig", QStringLiteral("&Nästa stig"), QKeySequence(Qt::Key_F6));
    mPrevStig =
        item(mVisa, "mPrevStig", QStringLiteral("&Föregående stig"), QKeySequence(Qt::Key_F7));
    mSep5 = separator(mVisa, "mSep5");
    mVisaKombStat = item(mVisa, "mVisaKombStat", QStringLiteral("Visa kombinerad statistik"));
    // The item is checkable, so Qt flips its check mark before triggered fires; the handler below
    // reverses that flip.
    mVisaKombStat->setCheckable(true);
    mSep9 = separator(mVisa, "mSep9");
    mJaktInfo = item(mVisa, "mJaktInfo", QStringLiteral("&Vodorave inställningar"));

    mHjalp = topMenu(bar, "mHjalp", QStringLiteral("&Hjälp"));
    mHand = item(mHjalp, "mHand", QStringLiteral("&Handledning"));
    mOm = item(mHjalp, "mOm", QStringLiteral("&Om Vovize Vodorave"));
    mSep4 = separator(mHjalp, "mSep4");
    mSep7 = separator(mHjalp, "mSep7");
    mDebug = item(mHjalp, "mDebug", QStringLiteral("Debug"), QKeySequence(Qt::CTRL | Qt::Key_D));

    // Switched off in the design; nothing switches them on.
    for (QAction* inactive : {mUppdat, mSep3, mNyTidIn, mHand})
        inactive->setEnabled(false);

    // Every menu command goes through command(), so whatever command does around a call applies
    // alike to each item.
    connect(mNydb, &QAction::triggered, this, [this] { command([this] { onNewDatabase(); }); });
    connect(mOpenURL, &QAction::triggered, this,
            [this] { command([this] { onConnectToServer(); }); });
    connect(mOppna, &QAction::triggered, this, [this] { command([this] { onOpenDatabase(); }); });
    connect(mImportDB, &QAction::triggered, this,
            [this] { command([this] { onImportShooters(); }); });
    connect(mSkrivut, &QAction::triggered, this, [this] { command([this] { onPrintList(); }); });
    connect(mSkrivKort, &QAction::triggered, this, [this] { command([this] { onPrintCard(); }); });
    connect(mForhandsKort, &QAction::triggered, this,
            [this] { command([this] { onPreviewCard(); }); });
    connect(mAvsluta, &QAction::triggered, this, [this] { command([this] { onQuit(); }); });
    connect(mNyskytt, &QAction::triggered, this, [this] { command([this] { onNewShooter(); }); });
    connect(mPoang, &QAction::triggered, this, [this] { command([this] { onEnterPoints(); }); });
    connect(mSok, &QAction::triggered, this, [this] { command([this] { onSearchName(); }); });
    connect(mTabort, &QAction::triggered, this, [this] { command([this] { onRemoveShooter(); }); });
    connect(mGalist, &QAction::triggered, this, [this] { command([this] { onShowList(); }); });
    connect(mNextStig, &QAction::triggered, this, [this] { command([this] { onNextTrail(); }); });
    connect(mPrevStig, &QAction::triggered, this,
            [this] { command([this] { onPreviousTrail(); }); });
    // onShowCombinedStatistics toggles the check mark itself: undo Qt's own toggle first.
    connect(mVisaKombStat, &QAction::triggered, this, [this](bool checked) {
        // Clicking an unchecked item makes Qt check it and pass true; this sets it back to false,
        // leaving onShowCombinedStatistics to set the final mark.
        mVisaKombStat->setChecked(!checked);
        command([this] { onShowCombinedStatistics(); });
    });
    connect(mJaktInfo, &QAction::triggered, this,
            [this] { command([this] { onTrailSettings(); }); });
    connect(mOm, &QAction::triggered, this, [this] { command([this] { onAbout(); }); });
    connect(mDebug, &QAction::triggered, this,
            [this] { command([this] { onShowDebugWindow(); }); });
}

// onRefresh runs before show so the window opens with current values; raise brings it to the front
// when it is already open behind others.
void JaktMain::onShowDebugWindow() {
    m_debug->onRefresh();
    m_debug->show();
    m_debug->raise();
}

// The version text is read from programVersion() each time the box opens.
void JaktMain::onAbout() {
    showMessage(&m_prompts, QStringLiteral("Vovize Vodorave\nVersion ") + programVersion(),
                QStringLiteral("Om Vovize Vodorave"), PromptIcon::Information);
}

/*
 * Builds the main window's menu bar and wires each entry to its command. topMenu, item and
 * separator each add an entry and give it an object name equal to its member's name, so the entry
 * can be found by that name. createMenus fills the four menus in display order, disables a few
 * entries for good, and connects every action's triggered signal to its handler through command,
 * so no handler is called directly from a menu.
 */
#include "desk/deskwindow.h"

#include "diag/debugwindow.h"
#include "platform/prompts.h"
#include "platform/version.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// Both the menu and its menu-bar action get the name, so either can be looked up with findChild.
QMenu* topMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

// The default key is an empty sequence, which leaves the action without a shortcut.
QAction* item(QMenu* menu, const char* name, const QString& caption,
              const QKeySequence& key = QKeySequence()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

// A separator is itself a QAction, so it can carry a name and be found like an item.
QAction* separator(QMenu* menu, const char* name) {
    QAction* action = menu->addSeparator();
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// Meant to run once: a second call would add a second set of menus, overwrite the member pointers
// and connect the handlers again.
void DeskWindow::createMenus() {
    QMenuBar* bar = menuBar();

    fileMenu = topMenu(bar, "fileMenu", QStringLiteral("&Arkiv"));
    newDatabaseAction =
        item(fileMenu, "newDatabaseAction", QStringLiteral("Skapa &ny lokal databas"));
    connectToServerAction =
        item(fileMenu, "connectToServerAction", QStringLiteral("&Anslut till server..."));
    openDatabaseAction =
        item(fileMenu, "openDatabaseAction", QStringLiteral("&Öppna databas (MDB)..."));
    importShootersAction =
        item(fileMenu, "importShootersAction", QStringLiteral("&Importera skyttar (TXT)..."));
    importSeparator = separator(fileMenu, "importSeparator");
    printFormatAction = item(fileMenu, "printFormatAction", QStringLiteral("&Utskriftsformat"));
    printCardAction = item(fileMenu, "printCardAction", QStringLiteral("&Skriv ut startkort"),
                           QKeySequence(Qt::CTRL | Qt::Key_P));
    previewCardAction =
        item(fileMenu, "previewCardAction", QStringLiteral("&Förhandsgranska startkort"));
    quitSeparator = separator(fileMenu, "quitSeparator");
    quitAction = item(fileMenu, "quitAction", QStringLiteral("&Avsluta"));

    editMenu = topMenu(bar, "editMenu", QStringLiteral("&Redigera"));
    newShooterAction = item(editMenu, "newShooterAction", QStringLiteral("&Ny skytt (Rensa fält)"),
                            QKeySequence(Qt::Key_F1));
    enterPointsAction = item(editMenu, "enterPointsAction", QStringLiteral("Registrera &Poäng"),
                             QKeySequence(Qt::Key_F2));
    recountPointsAction = item(editMenu, "recountPointsAction", QStringLiteral("&Räkna om poäng"),
                               QKeySequence(Qt::Key_F3));
    searchNameAction = item(editMenu, "searchNameAction", QStringLiteral("&Sök på namn"),
                            QKeySequence(Qt::Key_F4));
    removeSeparator = separator(editMenu, "removeSeparator");
    removeShooterAction = item(editMenu, "removeShooterAction", QStringLiteral("&Ta bort skytt"));
    timeInSeparator = separator(editMenu, "timeInSeparator");
    changeTimeInAction =
        item(editMenu, "changeTimeInAction", QStringLiteral("Ändra Tid in (OBS! INGEN KONTROLL)"));

    viewMenu = topMenu(bar, "viewMenu", QStringLiteral("&Visa"));
    showListsAction = item(viewMenu, "showListsAction", QStringLiteral("&Gå till listor"),
                           QKeySequence(Qt::Key_F8));
    nextTrailAction =
        item(viewMenu, "nextTrailAction", QStringLiteral("&Nästa stig"), QKeySequence(Qt::Key_F6));
    previousTrailAction = item(viewMenu, "previousTrailAction", QStringLiteral("&Föregående stig"),
                               QKeySequence(Qt::Key_F7));
    statisticsSeparator = separator(viewMenu, "statisticsSeparator");
    combinedStatisticsAction =
        item(viewMenu, "combinedStatisticsAction", QStringLiteral("Visa kombinerad statistik"));
    // The check mark is only a display; the handler below decides its state.
    combinedStatisticsAction->setCheckable(true);
    settingsSeparator = separator(viewMenu, "settingsSeparator");
    settingsAction = item(viewMenu, "settingsAction", QStringLiteral("&Vodorave inställningar"));

    helpMenu = topMenu(bar, "helpMenu", QStringLiteral("&Hjälp"));
    manualAction = item(helpMenu, "manualAction", QStringLiteral("&Handledning"));
    aboutAction = item(helpMenu, "aboutAction", QStringLiteral("&Om Vovize Vodorave"));
    aboutSeparator = separator(helpMenu, "aboutSeparator");
    debugSeparator = separator(helpMenu, "debugSeparator");
    debugAction =
        item(helpMenu, "debugAction", QStringLiteral("Debug"), QKeySequence(Qt::CTRL | Qt::Key_D));

    // Switched off in the design; nothing switches them on.
    for (QAction* inactive :
         {recountPointsAction, timeInSeparator, changeTimeInAction, manualAction})
        inactive->setEnabled(false);

    // Each handler runs inside command rather than straight from the signal.
    connect(newDatabaseAction, &QAction::triggered, this,
            [this] { command([this] { onNewDatabase(); }); });
    connect(connectToServerAction, &QAction::triggered, this,
            [this] { command([this] { onConnectToServer(); }); });
    connect(openDatabaseAction, &QAction::triggered, this,
            [this] { command([this] { onOpenDatabase(); }); });
    connect(importShootersAction, &QAction::triggered, this,
            [this] { command([this] { onImportShooters(); }); });
    connect(printFormatAction, &QAction::triggered, this,
            [this] { command([this] { onPrintList(); }); });
    connect(printCardAction, &QAction::triggered, this,
            [this] { command([this] { onPrintCard(); }); });
    connect(previewCardAction, &QAction::triggered, this,
            [this] { command([this] { onPreviewCard(); }); });
    connect(quitAction, &QAction::triggered, this, [this] { command([this] { onQuit(); }); });
    connect(newShooterAction, &QAction::triggered, this,
            [this] { command([this] { onNewShooter(); }); });
    connect(enterPointsAction, &QAction::triggered, this,
            [this] { command([this] { onEnterPoints(); }); });
    connect(searchNameAction, &QAction::triggered, this,
            [this] { command([this] { onSearchName(); }); });
    connect(removeShooterAction, &QAction::triggered, this,
            [this] { command([this] { onRemoveShooter(); }); });
    connect(showListsAction, &QAction::triggered, this,
            [this] { command([this] { onShowList(); }); });
    connect(nextTrailAction, &QAction::triggered, this,
            [this] { command([this] { onNextTrail(); }); });
    connect(previousTrailAction, &QAction::triggered, this,
            [this] { command([this] { onPreviousTrail(); }); });
    // onShowCombinedStatistics toggles the check mark itself: undo Qt's own toggle first.
    connect(combinedStatisticsAction, &QAction::triggered, this, [this](bool checked) {
        // Qt has already flipped the check when triggered fires, so checked is the new state; for
        // example, clicking an unchecked entry gives checked true, which is set back to false here
        // before the handler flips it itself. setChecked does not emit triggered, so this does not
        // loop.
        combinedStatisticsAction->setChecked(!checked);
        command([this] { onShowCombinedStatistics(); });
    });
    connect(settingsAction, &QAction::triggered, this,
            [this] { command([this] { onTrailSettings(); }); });
    connect(aboutAction, &QAction::triggered, this, [this] { command([this] { onAbout(); }); });
    connect(debugAction, &QAction::triggered, this,
            [this] { command([this] { onShowDebugWindow(); }); });
}

// The debug window is refreshed before it is shown, and raise brings it to the front when it is
// already open.
void DeskWindow::onShowDebugWindow() {
    m_debug->onRefresh();
    m_debug->show();
    m_debug->raise();
}

void DeskWindow::onAbout() {
    // The version from programVersion goes on its own line under the program name.
    showMessage(&m_prompts, QStringLiteral("Vovize Vodorave\nVersion ") + programVersion(),
                QStringLiteral("Om Vovize Vodorave"), PromptIcon::Information);
}

/*
 * Looks up a DeskWindow's fields, captions, timers, menus and actions by object name, so tests
 * reach them the way the window names them rather than through its members. DeskControls does
 * every lookup once, in its constructor. A name that is not found leaves a null pointer, and
 * widgets the window makes after that first lookup are not seen. controls() keeps one DeskControls
 * per window address in a static cache. A QPointer in each entry notices a destroyed window, so a
 * new window at a reused address gets fresh lookups. The unique_ptr and raw-pointer overloads
 * forward to it.
 */
#pragma once

// The desk window's controls, found by their object names: tests reach the card the way a
// user sees it, not through the window's members.

#include "desk/deskwindow.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <memory>
#include <vector>

struct DeskControls {
    explicit DeskControls(const DeskWindow& w) {
        // The card's controls are in the client area, apart from the windows the desk owns.
        const QWidget& form = *w.centralWidget();
        const QMenuBar& bar = *w.menuBar();
        // findChild searches recursively by default, so controls nested inside group boxes are
        // found too.
        const auto edit = [&form](const QString& name) { return form.findChild<QLineEdit*>(name); };
        const auto label = [&form](const QString& name) { return form.findChild<QLabel*>(name); };
        const auto action = [&bar](const char* name) {
            return bar.findChild<QAction*>(QLatin1String(name));
        };
        const auto menu = [&bar](const char* name) {
            return bar.findChild<QMenu*>(QLatin1String(name));
        };
        startNumberCaption = label(QStringLiteral("startNumberCaption"));
        classCaption = label(QStringLiteral("classCaption"));
        nameCaption = label(QStringLiteral("nameCaption"));
        addressCaption = label(QStringLiteral("addressCaption"));
        postalAddressCaption = label(QStringLiteral("postalAddressCaption"));
        phoneCaption = label(QStringLiteral("phoneCaption"));
        clubCaption = label(QStringLiteral("clubCaption"));
        timesCaption = label(QStringLiteral("timesCaption"));
        startNumberEdit = edit(QStringLiteral("startNumberEdit"));
        classCombo = form.findChild<QComboBox*>(QStringLiteral("classCombo"));
        nameEdit = edit(QStringLiteral("nameEdit"));
        addressEdit = edit(QStringLiteral("addressEdit"));
        postalAddressEdit = edit(QStringLiteral("postalAddressEdit"));
        phoneEdit = edit(QStringLiteral("phoneEdit"));
        clubEdit = edit(QStringLiteral("clubEdit"));
        timesLabel = label(QStringLiteral("timesLabel"));
        checkInButton = form.findChild<QPushButton*>(QStringLiteral("checkInButton"));
        pointsBox = form.findChild<QGroupBox*>(QStringLiteral("pointsBox"));
        // 41 edits named "pointEdit(0)" to "pointEdit(40)". Because the loop starts at 0, the
        // vector index equals the number in the name.
        for (int i = 0; i <= 40; ++i)
            pointEdits.push_back(edit(QStringLiteral("pointEdit(%1)").arg(i)));
        totalEdit = edit(QStringLiteral("totalEdit"));
        // 12 captions, "pointCaption(0)" to "pointCaption(11)", indexed the same way.
        for (int i = 0; i <= 11; ++i)
            pointCaptions.push_back(label(QStringLiteral("pointCaption(%1)").arg(i)));
        statisticsBox = form.findChild<QGroupBox*>(QStringLiteral("statisticsBox"));
        startedCountEdit = edit(QStringLiteral("startedCountEdit"));
        finishedCountEdit = edit(QStringLiteral("finishedCountEdit"));
        remainingCountEdit = edit(QStringLiteral("remainingCountEdit"));
        startedCountCaption = label(QStringLiteral("startedCountCaption"));
        finishedCountCaption = label(QStringLiteral("finishedCountCaption"));
        remainingCountCaption = label(QStringLiteral("remainingCountCaption"));
        databaseCaption = label(QStringLiteral("databaseCaption"));
        statusLabel = label(QStringLiteral("statusLabel"));
        cardMarker = label(QStringLiteral("cardMarker"));
        focusParking = form.findChild<QFrame*>(QStringLiteral("focusParking"));
        // The exchange's timers are the desk's own competition's (a child of the window).
        startNumberTimer = w.findChild<QTimer*>(QStringLiteral("startNumberTimer"));
        applyTimer = w.findChild<QTimer*>(QStringLiteral("applyTimer"));
        // Only direct children of the window are searched here, so a timer of this name further
        // down the tree is not picked up.
        statisticsTimer =
            w.findChild<QTimer*>(QStringLiteral("statisticsTimer"), Qt::FindDirectChildrenOnly);
        // Found under the menu bar like the actions, by their Latin-1 object names.
        fileMenu = menu("fileMenu");
        newDatabaseAction = action("newDatabaseAction");
        connectToServerAction = action("connectToServerAction");
        openDatabaseAction = action("openDatabaseAction");
        importShootersAction = action("importShootersAction");
        printFormatAction = action("printFormatAction");
        printCardAction = action("printCardAction");
        previewCardAction = action("previewCardAction");
        quitAction = action("quitAction");
        editMenu = menu("editMenu");
        newShooterAction = action("newShooterAction");
        enterPointsAction = action("enterPointsAction");
        recountPointsAction = action("recountPointsAction");
        searchNameAction = action("searchNameAction");
        removeShooterAction = action("removeShooterAction");
        changeTimeInAction = action("changeTimeInAction");
        viewMenu = menu("viewMenu");
        showListsAction = action("showListsAction");
        nextTrailAction = action("nextTrailAction");
        previousTrailAction = action("previousTrailAction");
        combinedStatisticsAction = action("combinedStatisticsAction");
        settingsAction = action("settingsAction");
        helpMenu = menu("helpMenu");
        manualAction = action("manualAction");
        aboutAction = action("aboutAction");
        debugAction = action("debugAction");
    }

    QLabel *startNumberCaption, *classCaption, *nameCaption, *addressCaption, *postalAddressCaption,
        *phoneCaption, *clubCaption, *timesCaption;
    QLineEdit* startNumberEdit;
    QComboBox* classCombo;
    QLineEdit *nameEdit, *addressEdit, *postalAddressEdit, *phoneEdit, *clubEdit;
    QLabel* timesLabel;
    QPushButton* checkInButton;
    QGroupBox* pointsBox;
    std::vector<QLineEdit*> pointEdits; // pointEdits(0) ... pointEdits(40)
    QLineEdit* totalEdit;
    std::vector<QLabel*> pointCaptions; // pointCaptions(0) ... pointCaptions(11)
    QGroupBox* statisticsBox;
    QLineEdit *startedCountEdit, *finishedCountEdit, *remainingCountEdit;
    QLabel *startedCountCaption, *finishedCountCaption, *remainingCountCaption;
    QLabel *databaseCaption, *statusLabel, *cardMarker;
    QFrame* focusParking;
    QTimer *startNumberTimer, *applyTimer, *statisticsTimer;
    QMenu* fileMenu;
    QAction *newDatabaseAction, *connectToServerAction, *openDatabaseAction, *importShootersAction,
        *printFormatAction, *printCardAction, *previewCardAction, *quitAction;
    QMenu* editMenu;
    QAction *newShooterAction, *enterPointsAction, *recountPointsAction, *searchNameAction,
        *removeShooterAction, *changeTimeInAction;
    QMenu* viewMenu;
    QAction *showListsAction, *nextTrailAction, *previousTrailAction, *combinedStatisticsAction,
        *settingsAction;
    QMenu* helpMenu;
    QAction *manualAction, *aboutAction, *debugAction;
};

// The controls of a desk window, looked up once per window.
inline const DeskControls& controls(const DeskWindow& w) {
    // One cached lookup. The window pointer tells whether the DeskWindow the lookup was made for
    // still exists.
    struct Entry {
        QPointer<QObject> window;
        std::shared_ptr<DeskControls> found;
    };
    // Entries are never removed. A destroyed window's entry stays until a new window takes the
    // same address and replaces it.
    static QHash<const DeskWindow*, Entry> cache;
    Entry& e = cache[&w];
    if (!e.window || !e.found) // a window made at the address of one that is gone
        e = Entry{const_cast<DeskWindow*>(&w), std::make_shared<DeskControls>(w)};
    // The DeskControls lives behind a shared_ptr, so the returned reference stays valid when later
    // inserts make the hash rehash.
    return *e.found;
}
inline const DeskControls& controls(const std::unique_ptr<DeskWindow>& w) {
    return controls(*w);
}
// The pointer is dereferenced without a check, so it must not be null.
inline const DeskControls& controls(const DeskWindow* w) {
    return controls(*w);
}

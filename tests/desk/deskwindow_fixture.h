#pragma once

// One desk instance for the main-window tests: a private program folder, settings file and
// computer name under a temporary folder, prompts with prepared answers, and the window with
// its timers idle (the tests run the handlers themselves).

#include "data/competitiondatabase.h"
#include "desk/deskcontrols.h"
#include "desk/deskwindow.h"
#include "exchange/exchange.h"
#include "platform/settingsstore.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

struct DeskFixture {
    explicit DeskFixture(const QString& rootPath, const QString& comp = QStringLiteral("PC1"))
        : env(rootPath, comp) {}

    // A window over this fixture's machine; stored settings and command line as given.
    std::unique_ptr<DeskWindow> open(const QStringList& args = {}) {
        auto w = std::make_unique<DeskWindow>(env, prompts, DeskWindow::Timers::Stopped);
        w->setCommandLine(args);
        return w;
    }
    // The window opened and started up.
    std::unique_ptr<DeskWindow> load(const QStringList& args = {}) {
        auto w = open(args);
        w->startUp();
        return w;
    }

    SettingsStore& settings() { return env.settings(); }

    TestEnvironment env;
    ScriptedPrompts prompts;
};

// A temporary folder; as the first base of a fixture it outlives the machine built on it.
struct TempRoot {
    QTemporaryDir root;
};

// A fixture on a temporary folder of its own.
struct TempDeskFixture : TempRoot, DeskFixture {
    TempDeskFixture() : DeskFixture(root.path()) {}
};

// Drops one change as the program would and lets this (server) instance number and apply it.
inline void dropAndApply(Exchange& x, const QStringList& fields) {
    const QString file = x.TempFile(QStringLiteral(".trans"));
    QVERIFY(!file.isEmpty());
    QCOMPARE(CompetitionDatabase().writeTransFile(file, x.SepChar, fields), 0L);
    x.onApplyTick();
}

// Drops one "new" change of the Stig row `stigID` with the given name/value pairs and lets the
// server number and apply it, as a settings change travels in the running program.
inline void changeStig(DeskWindow& w, int stigID, const QStringList& pairs) {
    QStringList fields{QStringLiteral("new"),
                       QStringLiteral("SELECT * FROM Stig WHERE StigID=%1").arg(stigID),
                       QStringLiteral("StigID"), QString::number(stigID)};
    fields << pairs << QStringLiteral("*END");
    dropAndApply(w.exchange(), fields);
}

// Trails 2 ... `trails` get the settings dialog's default names.
inline void nameTrails(DeskWindow& w, int trails) {
    static const QStringList names{QStringLiteral("Gröna Stigen"), QStringLiteral("Gula Stigen"),
                                   QStringLiteral("Blåa Stigen"), QStringLiteral("Röda Stigen")};
    for (int t = 2; t <= trails; ++t)
        changeStig(w, t, {QStringLiteral("Vodorave"), names.at(t - 1)});
}

// A competition of `trails` trails with their default names.
inline void makeTrails(DeskWindow& w, int trails) {
    changeStig(w, 1, {QStringLiteral("Stigar"), QString::number(trails)});
    nameTrails(w, trails);
}

#pragma once

// One desk instance for the main-window tests: a private program folder, settings file and
// computer name under a temporary folder, prompts with prepared answers, and the window with
// its timers idle (the tests run the handlers themselves).

#include "data/clsdb.h"
#include "desk/jaktmain.h"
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
    std::unique_ptr<JaktMain> open(const QStringList& args = {}) {
        auto w = std::make_unique<JaktMain>(env, prompts, JaktMain::Timers::Stopped);
        w->setCommandLine(args);
        return w;
    }

    SettingsStore& settings() { return env.settings(); }

    TestEnvironment env;
    ScriptedPrompts prompts;
};

// Drops one "new" change of the Stig row `stigID` with the given name/value pairs and lets the
// server number and apply it, as a settings change travels in the running program.
inline void changeStig(JaktMain& w, int stigID, const QStringList& pairs) {
    Exchange& x = w.exchange();
    QStringList fields{QStringLiteral("new"),
                       QStringLiteral("SELECT * FROM Stig WHERE StigID=%1").arg(stigID),
                       QStringLiteral("StigID"), QString::number(stigID)};
    fields << pairs << QStringLiteral("*END");
    const QString file = x.TempFile(QStringLiteral(".trans"));
    QVERIFY(!file.isEmpty());
    QCOMPARE(clsDB().fncWriteTrans(file, x.SepChar, fields), 0L);
    x.TimerWriteDB_Timer();
}

// A competition of `trails` trails with their default names.
inline void makeTrails(JaktMain& w, int trails) {
    static const QStringList names{QStringLiteral("Gröna Stigen"), QStringLiteral("Gula Stigen"),
                                   QStringLiteral("Blåa Stigen"), QStringLiteral("Röda Stigen")};
    changeStig(w, 1, {QStringLiteral("Stigar"), QString::number(trails)});
    for (int t = 2; t <= trails; ++t)
        changeStig(w, t, {QStringLiteral("Vodorave"), names.at(t - 1)});
}

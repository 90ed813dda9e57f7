#pragma once

// A competition whose share comes and goes: the real program as the server (and as further
// desks) in processes, and a desk window in this process that reaches the share through a
// share root that is a symbolic link the test removes and puts back.

#include "data/competitiondatabase.h"
#include "desk/deskflow.h"
#include "exchange/outbox.h"
#include "exchange/shareio.h"
#include "support/childprocess.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include <csignal>
#include <sys/types.h>

struct ShareOutage {
    QTemporaryDir tmp;
    QString folder; // the server's database folder
    std::vector<std::unique_ptr<QProcess>> running;

    ShareOutage() : folder(tmp.filePath("share/srv/JaktDB")) { QDir().mkpath(folder); }
    ~ShareOutage() { stopAll(); }

    // The share root of the desks in this process: a link to the real one.
    QString linkRoot() const { return tmp.filePath("link"); }
    void shareDown() { QFile::remove(linkRoot()); }
    void shareUp() {
        if (!QFileInfo(linkRoot()).isSymLink())
            QVERIFY(QFile::link(tmp.filePath("share"), linkRoot()));
    }

    QString programDir(const QString& computer) const {
        return tmp.filePath(computer + "/program");
    }

    // Starts the real program as `computer`; its program folder is <computer>/program.
    QProcess* startProgram(const QString& computer, const QString& dbPath,
                           const QString& shareRoot) {
        const QString bin = qEnvironmentVariable("VIZA_VIZA_BIN");
        const QString config = tmp.filePath(computer + "/config");
        QDir().mkpath(programDir(computer));
        {
            QSettings ini(config + "/Vovize Viza/Vovize Viza.ini", QSettings::IniFormat);
            ini.setValue("DB/Path", dbPath);
            ini.setValue("DB/ShareRoot", shareRoot);
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("COMPUTERNAME", computer);
        env.insert("VIZA_PROGRAM_DIR", programDir(computer));
        env.insert("XDG_CONFIG_HOME", config);
        env.remove("LD_PRELOAD");
        auto p = std::make_unique<QProcess>();
        endWithTest(*p);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(bin, {});
        if (!p->waitForStarted(10000))
            return nullptr;
        running.push_back(std::move(p));
        return running.back().get();
    }

    bool startServer() {
        if (!startProgram("SRV", folder, tmp.filePath("share")))
            return false;
        return waitFor([&] { return QFile::exists(folder + "/current.trans"); }, 30000);
    }

    // Ends a program at once, as a crash or a pulled plug would.
    static void killHard(QProcess* p) {
        ::kill(pid_t(p->processId()), SIGKILL);
        p->waitForFinished(5000);
    }

    void stopAll() {
        for (auto& p : running) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        running.clear();
    }

    static bool waitFor(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QTest::qWait(100);
        }
        return true;
    }

    // "StartNr Namn" of every shooter in a local database file.
    static QStringList names(const QString& dbFile) {
        if (!QFile::exists(dbFile))
            return {};
        auto s = CompetitionDatabase().selectRowsIn(
            "SELECT StartNr, Namn FROM Viza ORDER BY StartNr, Namn", dbFile);
        QStringList out;
        for (int r = 0; s && r < s->recordCount(); ++r)
            out << s->value(r, 0).toString() + " " + s->value(r, 1).toString();
        return out;
    }
    QStringList serverNames() const { return names(programDir("SRV") + "/Viza.MDB"); }
};

// The desk window in this process, on the linked share root.
struct LinkedDesk : Desk {
    LinkedDesk(ShareOutage& o, const QString& comp)
        : Desk(o.tmp.path(), comp, QStringLiteral("//srv/JaktDB"), o.linkRoot()) {}

    // Opens and loads the window; where the window manager's focus follows the pointer, the
    // operator clicks the window first.
    bool start() {
        w = load();
        if (!QTest::qWaitForWindowActive(w.get(), 1000)) {
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w.get()))
                return false;
        }
        controls(w).focusParking->setFocus();
        return x().databaseOk;
    }
    // One tick of each share timer, as the running window has them.
    void tick() {
        x().onStartNumberTick();
        x().onApplyTick();
    }
    // Ticks until done, at the timers' pace.
    bool tickUntil(const std::function<bool()>& done, int ms) {
        return ShareOutage::waitFor(
            [&] {
                tick();
                return done();
            },
            ms);
    }
    QStringList names() { return ShareOutage::names(x().JaktDB); }
};

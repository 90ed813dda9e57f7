#pragma once

#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "exchange/outbox.h"
#include "exchange/shareio.h"
#include "exchangetestutil.h"
#include "platform/settingsstore.h"
#include "recordingview.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// Program instances of one competition in one process: a server whose database folder is
// <root>/share/srv/JaktDB, and desks that reach the same folder as the share //srv/JaktDB
// under the share root <root>/share.
struct Instance {
    std::unique_ptr<TestEnvironment> env;
    ScriptedPrompts prompts;
    RecordingView view;
    std::unique_ptr<Exchange> ex;

    Instance(const QString& root, const QString& name, const QString& dbPath) {
        env = std::make_unique<TestEnvironment>(root, name);
        env->settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"), dbPath);
        env->settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot"),
                                    root + QStringLiteral("/share"));
        ex = std::make_unique<Exchange>(*env, prompts, view);
    }

    // Drops a change into RW as a desk does: a fresh drop-file name, then the fields.
    bool drop(const QStringList& fields) {
        const QString ext = fields.value(0) == QLatin1String("del") ? QStringLiteral(".del")
                                                                    : QStringLiteral(".trans");
        const QString name = ex->TempFile(ext);
        return !name.isEmpty() && ex->db().writeTransFile(name, ex->SepChar, fields) == 0;
    }

    // The Viza rows of the local database as comparable text, in start-number order.
    QStringList rows() const {
        QStringList out;
        auto s = ex->db().selectRows(QStringLiteral(
            "SELECT StartNr, StigID, Klass, Namn, Jaktklubb, Ptotalt, TidIn FROM Viza "
            "ORDER BY StigID, StartNr, Namn"));
        if (!s)
            return {QStringLiteral("<no result>")};
        for (int r = 0; r < s->recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < s->columnCount(); ++c)
                cells << s->value(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    long localCounter() const {
        auto s = ex->db().selectRows(QStringLiteral("SELECT Nr FROM Trans"));
        return (s && s->recordCount() > 0) ? s->value(0, 0).toLongLong() : -1;
    }

    QStringList log() const {
        return testutil::logMessages(
            ex->dbFile(QStringLiteral("Logs/") + ex->thisComputer + ".log"));
    }
};

struct Competition {
    QString root;
    QString serverFolder;

    explicit Competition(const QString& rootDir)
        : root(rootDir), serverFolder(rootDir + QStringLiteral("/share/srv/JaktDB")) {
        QDir().mkpath(serverFolder);
    }
    std::unique_ptr<Instance> server(const QString& name = QStringLiteral("SRV")) const {
        return std::make_unique<Instance>(root, name, serverFolder);
    }
    std::unique_ptr<Instance> desk(const QString& name) const {
        return std::make_unique<Instance>(
            root, name,
            testSharePath(root + QStringLiteral("/share"), QStringLiteral("srv/JaktDB")));
    }
};

// A fresh competition folder with a loaded server "SRV" and a loaded desk "DESK1".
struct ServerAndDesk {
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<Competition> comp;
    std::unique_ptr<Instance> srv;
    std::unique_ptr<Instance> desk;

    // True when the desk has its database loaded.
    bool loadServerAndDesk() {
        tmp = std::make_unique<QTemporaryDir>();
        comp = std::make_unique<Competition>(tmp->path());
        srv = comp->server();
        desk = comp->desk(QStringLiteral("DESK1"));
        srv->ex->loadDatabaseFolder();
        desk->ex->loadDatabaseFolder();
        return desk->ex->databaseOk;
    }
};

// A "new" change for a shooter.
inline QStringList newShooter(long startNr, long stig, const QString& name,
                              const QString& klubb = QStringLiteral("Jägarna")) {
    QStringList f{QStringLiteral("new")};
    if (startNr > 0)
        f << QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2")
                 .arg(startNr)
                 .arg(stig)
          << QStringLiteral("StartNr") << QString::number(startNr);
    else
        f << QStringLiteral("SELECT * FROM Viza WHERE 1=0");
    f << QStringLiteral("Klass") << QStringLiteral("2") << QStringLiteral("Namn") << name
      << QStringLiteral("Adress") << QStringLiteral("Vägen 1") << QStringLiteral("Postnummer")
      << QStringLiteral("123 45 Byn") << QStringLiteral("Telefon") << QStringLiteral("0123-456")
      << QStringLiteral("Jaktklubb") << klubb << QStringLiteral("StigID") << QString::number(stig)
      << QStringLiteral("*END");
    return f;
}

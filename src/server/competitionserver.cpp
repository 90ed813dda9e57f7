#include "server/competitionserver.h"

#include "competition/competition.h"
#include "data/placdb.h"
#include "exchange/exchange.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "platform/settingsstore.h"
#include "server/serverlog.h"
#include "web/webservice.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>

namespace {

const QString kDB = QStringLiteral("DB");

// Whether a file can be made in the folder (a read-only mount says so only here).
bool canWriteIn(const QString& dir) {
    QTemporaryFile probe(joinPath(dir, QStringLiteral("~vizaprobe.XXXXXX")));
    return probe.open();
}

} // namespace

CompetitionServer::CompetitionServer(ServerOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {
    m_owner.traceToLog = m_options.trace;
}

CompetitionServer::~CompetitionServer() {
    stop();
}

bool CompetitionServer::prepareFolders(QString& error) {
    const QString data = m_options.dataDir;
    if (!QDir().mkpath(data) || !QFileInfo(data).isDir() || !canWriteIn(data)) {
        error = QStringLiteral("Serverns mapp \"") + data +
                QStringLiteral("\" går inte att skapa eller skriva i.");
        return false;
    }
    if (m_options.folder.isEmpty()) {
        // The default folder is the server's own: made on first start, as the windowed program
        // makes its JaktDB.
        m_options.folder = joinPath(data, QStringLiteral("JaktDB"));
        QDir().mkpath(m_options.folder);
    }
    // A named folder must be there: a share that is not mounted yet would otherwise get a new,
    // empty competition on the disk under its mount point.
    const QFileInfo folder(m_options.folder);
    if (!folder.exists()) {
        error = QStringLiteral("Databasmappen \"") + m_options.folder +
                QStringLiteral("\" finns inte (är utdelningen monterad?).");
        return false;
    }
    if (!folder.isDir()) {
        error = QStringLiteral("\"") + m_options.folder + QStringLiteral("\" är ingen mapp.");
        return false;
    }
    if (!canWriteIn(m_options.folder)) {
        error = QStringLiteral("Databasmappen \"") + m_options.folder +
                QStringLiteral("\" går inte att skriva i.");
        return false;
    }
    // Two servers numbering one folder would give out numbers twice.
    m_lock =
        std::make_unique<QLockFile>(joinPath(m_options.folder, QStringLiteral("viza-server.lock")));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString app;
        m_lock->getLockInfo(&pid, &host, &app);
        error = QStringLiteral("Databasmappen \"") + m_options.folder +
                QStringLiteral("\" har redan en server utan fönster (process ") +
                QString::number(pid) + QStringLiteral(" på ") + host + QStringLiteral(").");
        m_lock.reset();
        return false;
    }
    return true;
}

bool CompetitionServer::start(QString& error) {
    if (!prepareFolders(error))
        return false;
    const QString data = m_options.dataDir;
    // Its own settings file: a windowed program of the same user keeps its own database folder.
    auto settings =
        std::make_shared<SettingsStore>(joinPath(data, QStringLiteral("viza-server.ini")));
    settings->SaveSetting(kDB, QStringLiteral("Path"), m_options.folder);
    settings->sync();
    m_env = std::make_unique<Environment>(data, data, m_options.computerName, settings);
    ensurePlaceDatabase(data);

    m_competition = std::make_unique<Competition>(*m_env, m_owner);
    m_competition->setDisplay(&m_owner, Competition::DisplayRole::Reports);
    connect(m_competition.get(), &Competition::contactChanged, this, [](bool lost) {
        serverLog(lost ? QStringLiteral("Ingen kontakt med databasmappen")
                       : QStringLiteral("Kontakt med databasmappen igen"));
    });
    Exchange& exchange = m_competition->exchange();
    serverLog(QStringLiteral("Server för ") + m_options.folder + QStringLiteral(" som ") +
              exchange.thisComputer + QStringLiteral(", lokal databas i ") + data);
    m_competition->open();
    if (!exchange.databaseOk || !exchange.isServer) {
        error = QStringLiteral("Databasmappen \"") + m_options.folder +
                QStringLiteral("\" kunde inte läsas in (se meddelandena ovan och ") +
                exchange.dbFile(QStringLiteral("Logs/")) + exchange.thisComputer +
                QStringLiteral(".log).");
        m_competition.reset();
        m_lock.reset();
        return false;
    }
    exchange.SaveLog(QStringLiteral("Server utan fönster startad [viza-server]"));
    m_competition->startTimers();
    if (m_options.web)
        startWeb();
    return true;
}

void CompetitionServer::startWeb() {
    WebService& web = WebService::of(*m_competition);
    const QString webError = web.start(m_options.webAddress, m_options.webPort);
    if (!webError.isEmpty()) {
        // The folder is served all the same: the desks need the server more than the page.
        serverLog(QString(webError).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return;
    }
    m_web = &web;
    serverLog(
        QStringLiteral("Resultatsidan på ") +
        (m_options.webAddress.isEmpty() ? QStringLiteral("alla adresser") : m_options.webAddress) +
        QStringLiteral(", port ") + QString::number(web.port()));
}

void CompetitionServer::stop() {
    if (m_competition) {
        m_competition->stopTimers();
        if (m_web)
            m_web->stop();
        m_web = nullptr;
        m_competition->exchange().SaveLog(
            QStringLiteral("Server utan fönster stoppad [viza-server]"));
        m_competition.reset();
    }
    m_lock.reset();
}

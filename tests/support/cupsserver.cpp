/*
 * Runs a throwaway cupsd for tests and reads back what cups-pdf prints. start() checks for cupsd
 * and cups-pdf and lays out a temporary server tree with its two config files. It then points
 * CUPS_SERVER and CUPS_SERVERROOT at that tree, starts cupsd in the foreground, polls lpstat until
 * it answers, and adds the queue as the default. stop() runs from the destructor and from each
 * failing step of start(); it ends cupsd and restores both variables. markOutput() snapshots the
 * existing PDFs, and waitForPdf() then returns newer ones one at a time, recording each for the
 * destructor to delete.
 */
#include "cupsserver.h"
#include "childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>
#include <QtGlobal>

#include <unistd.h>

namespace {

// False only when the file cannot be opened for writing; an existing file is overwritten.
bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toUtf8());
    return true;
}

// Folders the lp user's filters walk through must be open to it.
void openUp(const QString& path, bool sticky = false) {
    // The owner gets rwx and group and others get r-x; with sticky set, group and others also get
    // write, which start() asks for on tmp alone.
    QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther |
                  (sticky ? (QFile::WriteGroup | QFile::WriteOther) : QFileDevice::Permissions()));
}

} // namespace

CupsServer::CupsServer() = default;

// Stops cupsd and restores the environment, then removes each PDF that waitForPdf returned; files
// that were only listed by markOutput stay.
CupsServer::~CupsServer() {
    stop();
    for (const QString& file : std::as_const(m_found))
        QFile::remove(file);
}

bool CupsServer::isRunning() const {
    return m_cupsd.state() == QProcess::Running;
}

QString CupsServer::outputFolder() {
    QString out = QStringLiteral("${HOME}/PDF");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    // The default is ${HOME}/PDF; each line starting with "Out " replaces it, so the last one
    // wins, and a missing or unreadable file keeps the default.
    if (conf.open(QIODevice::ReadOnly)) {
        QTextStream in(&conf);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.startsWith(QLatin1String("Out ")))
                out = line.mid(4).trimmed();
        }
    }
    // /root is used only when the effective user is 0 and /root exists. For example, "Out
    // ${HOME}/PDF" for an ordinary user gives <home>/PDF, and cleanPath drops doubled or trailing
    // slashes.
    const QString home = QFileInfo(QStringLiteral("/root")).isDir() && geteuid() == 0
                             ? QStringLiteral("/root")
                             : QDir::homePath();
    out.replace(QLatin1String("${HOME}"), home);
    return QDir::cleanPath(out);
}

// No server is passed to the tool: it finds this cupsd through CUPS_SERVER, which start() sets
// before its first call here.
int CupsServer::run(const QString& program, const QStringList& args, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return -1;
    // A tool still running after 30 s is killed and given 2 s to be reaped before -1 is returned.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    // output is filled only when the tool finished in time; on an early -1 it keeps whatever the
    // caller had in it.
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // A crash counts as -1 rather than as its exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool CupsServer::start() {
    const QString cupsd = QStringLiteral("/usr/sbin/cupsd");
    const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    if (!QFileInfo::exists(cupsd)) {
        m_error = QStringLiteral("cupsd is not installed (package cups)");
        return false;
    }
    if (!QFileInfo::exists(ppd) ||
        !QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
        m_error = QStringLiteral("cups-pdf is not installed (package printer-driver-cups-pdf)");
        return false;
    }
    // A fresh temporary folder for each start; assigning to m_dir replaces, and so removes, any
    // previous one.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/viza-cups-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder for cupsd");
        return false;
    }
    const QString d = m_dir->path();
    // These are the folders named in cups-files.conf below, created before cupsd needs them.
    for (const char* sub : {"etc", "etc/ppd", "spool", "cache", "state", "log"})
        QDir().mkpath(d + QLatin1Char('/') + QLatin1String(sub));
    QDir().mkpath(d + QStringLiteral("/tmp"));
    openUp(d);
    openUp(d + QStringLiteral("/etc"));
    // Only tmp is writable by everyone, since filters running as another user write their
    // temporary files there.
    openUp(d + QStringLiteral("/tmp"), true);
    const QString socket = d + QStringLiteral("/cups.sock");

    // cupsd listens only on the socket inside the temporary folder, with browsing, the web
    // interface and authentication off and every request allowed, so lpadmin needs no credentials.
    const QString conf =
        QStringLiteral(
            "Listen %1\n"
            "Browsing Off\n"
            "LogLevel warn\n"
            "WebInterface No\n"
            "DefaultAuthType None\n"
            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n"
            "</Policy>\n")
            .arg(socket);
    // Every root, spool, cache, state and log path points into the temporary folder, so cupsd
    // writes nothing to the machine's own CUPS directories.
    const QString files = QStringLiteral("ServerRoot %1/etc\n"
                                         "RequestRoot %1/spool\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/state\n"
                                         "TempDir %1/tmp\n"
                                         "AccessLog %1/log/access_log\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "PageLog %1/log/page_log\n"
                                         "SystemGroup root\n")
                              .arg(d);
    if (!writeText(d + QStringLiteral("/etc/cupsd.conf"), conf) ||
        !writeText(d + QStringLiteral("/etc/cups-files.conf"), files)) {
        m_error = QStringLiteral("cannot write the cupsd configuration");
        return false;
    }

    // The old values, and whether they were set at all, are kept so stop() can restore or unset
    // them exactly; m_envSet limits that to once, and only after this point.
    m_hadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
    m_oldServer = qgetenv("CUPS_SERVER");
    m_hadServerRoot = qEnvironmentVariableIsSet("CUPS_SERVERROOT");
    m_oldServerRoot = qgetenv("CUPS_SERVERROOT");
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    qputenv("CUPS_SERVERROOT", (d + QStringLiteral("/etc")).toLocal8Bit());
    m_envSet = true;

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // If the test process dies before stop() runs, cupsd still receives SIGTERM.
    endWithTest(m_cupsd);
    // -f keeps cupsd in the foreground, so m_cupsd tracks the daemon itself; -c and -s select the
    // two files just written.
    m_cupsd.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"),
                          d + QStringLiteral("/etc/cupsd.conf"), QStringLiteral("-s"),
                          d + QStringLiteral("/etc/cups-files.conf")});
    if (!m_cupsd.waitForStarted(10000)) {
        m_error = QStringLiteral("cupsd could not start: ") + m_cupsd.errorString();
        stop();
        return false;
    }
    // Polls every 100 ms for up to 20 s. The loop ends early if cupsd exits, or once the socket
    // exists and lpstat -r exits 0 reporting "is running".
    QDeadlineTimer deadline(20000);
    QString status;
    while (!deadline.hasExpired()) {
        if (m_cupsd.state() != QProcess::Running)
            break;
        if (QFileInfo::exists(socket) &&
            run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &status) == 0 &&
            status.contains(QLatin1String("is running")))
            break;
        QThread::msleep(100);
    }
    // The loop can also end by timeout or by cupsd exiting, so both conditions are checked again;
    // the output of the last lpstat decides.
    if (m_cupsd.state() != QProcess::Running || !status.contains(QLatin1String("is running"))) {
        // cupsd's merged output is joined with its error_log so the reason it failed shows in the
        // skip or failure message.
        QFile log(d + QStringLiteral("/log/error_log"));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("cupsd did not come up: ") +
                  QString::fromLocal8Bit(m_cupsd.readAll() + log.readAll()).trimmed();
        stop();
        return false;
    }
    QString out;
    // The queue is set up as a chain: add it with the cups-pdf backend and PPD, enabled (-E); set
    // its renderer; make it the server default; make it the user default. The first non-zero exit
    // stops the chain.
    if (run(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), queueName(), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
             QStringLiteral("-P"), ppd, QStringLiteral("-E")},
            &out) != 0 ||
        // pdftocairo keeps the text searchable through cups-pdf's PostScript step.
        run(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), queueName(), QStringLiteral("-o"),
             QStringLiteral("pdftops-renderer-default=pdftocairo")},
            &out) != 0 ||
        run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queueName()}, &out) != 0 ||
        run(QStringLiteral("lpoptions"), {QStringLiteral("-d"), queueName()}, &out) != 0) {
        m_error = QStringLiteral("the cups-pdf queue could not be added: ") + out.trimmed();
        stop();
        return false;
    }
    return true;
}

void CupsServer::stop() {
    // stop() can run more than once: cupsd is signalled only while it is not NotRunning, and the
    // environment is restored only while m_envSet holds.
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate(); // SIGTERM to this cupsd's own process id
        // cupsd gets 10 s after SIGTERM to end and remove its own socket, and is killed only after
        // that.
        if (!m_cupsd.waitForFinished(10000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished(5000);
        }
    }
    if (m_envSet) {
        // A variable that was absent before start() is unset again rather than left empty.
        if (m_hadServer)
            qputenv("CUPS_SERVER", m_oldServer);
        else
            qunsetenv("CUPS_SERVER");
        if (m_hadServerRoot)
            qputenv("CUPS_SERVERROOT", m_oldServerRoot);
        else
            qunsetenv("CUPS_SERVERROOT");
        m_envSet = false;
    }
}

// Replaces the snapshot with each PDF now in the output folder and its modification time, keyed by
// full path.
void CupsServer::markOutput() {
    m_before.clear();
    const QDir out(outputFolder());
    for (const QString& name : out.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        m_before.insert(out.filePath(name), QFileInfo(out.filePath(name)).lastModified());
}

QString CupsServer::waitForPdf(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QString candidate;
    qint64 lastSize = -1;
    // The folder is rescanned every 200 ms. A file is fresh when it is missing from the snapshot
    // or modified since it was taken, and not already returned; the last fresh one listed becomes
    // the candidate.
    while (!deadline.hasExpired()) {
        const QDir out(outputFolder());
        for (const QString& name : out.entryList({QStringLiteral("*.pdf")}, QDir::Files)) {
            const QString path = out.filePath(name);
            const auto before = m_before.constFind(path);
            const bool fresh =
                before == m_before.constEnd() || QFileInfo(path).lastModified() > before.value();
            if (fresh && !m_found.contains(path))
                candidate = path;
        }
        if (!candidate.isEmpty()) {
            // Complete when its size holds still and it ends in the PDF end marker.
            const qint64 size = QFileInfo(candidate).size();
            QFile file(candidate);
            // The file must keep the same non-zero size across two scans before its tail is
            // checked. For example, sizes 0, 5120, 8192, 8192 reach the check on the fourth scan.
            if (size > 0 && size == lastSize && file.open(QIODevice::ReadOnly)) {
                // This reads the last 64 bytes, or the whole file when it is shorter.
                file.seek(qMax<qint64>(0, size - 64));
                if (file.readAll().contains("%%EOF")) {
                    // Recorded so later calls skip the file and the destructor removes it.
                    m_found.append(candidate);
                    return candidate;
                }
            }
            lastSize = size;
        }
        QThread::msleep(200);
    }
    return QString();
}

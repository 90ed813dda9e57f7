/*
 * Runs a throwaway Samba server and an smbnetfs FUSE mount of it for tests, driving the programs
 * through QProcess and a few blocking helpers that poll with deadlines. start() writes a private
 * smb.conf, password entry and client settings into a temporary folder, then startSmbd() launches
 * smbd and waits until its port accepts connections. mount() needs that running server and waits
 * until the share folder appears under the mount point. smbd's forked children are found through
 * /proc so that freeze(), thaw() and stop() reach them too; the destructor unmounts before it
 * stops the server.
 */
#include "smbserver.h"

#include "childprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <functional>

#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The same password is given to smbpasswd for the server's user and written into smbnetfs.conf for
// the client.
const QString kPassword = QStringLiteral("viza-test");

bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Succeeds only when every UTF-8 byte was written.
    return file.write(text.toUtf8()) == text.toUtf8().size();
}

// A TCP port on 127.0.0.1 that nobody listens on now.
int freePort() {
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. Any
    // failing call leaves the result 0.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    // A connect succeeds only when something accepts on that loopback port, so this is true once
    // smbd listens.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

QString findProgram(const QString& name) {
    QString p = QStandardPaths::findExecutable(name);
    // Programs not on PATH are also looked up in /usr/sbin and /sbin.
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(name,
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return p;
}

QString fusermount() {
    const QString three = findProgram(QStringLiteral("fusermount3"));
    // fusermount3 is preferred; plain fusermount is the fallback.
    return three.isEmpty() ? findProgram(QStringLiteral("fusermount")) : three;
}

int runTool(const QString& program, const QStringList& args, const QByteArray& input = {},
            QString* output = nullptr) {
    QProcess p;
    // Merged channels let the caller read errors together with normal output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    if (!input.isEmpty())
        p.write(input);
    // Closing stdin marks the end of the input, so a tool that reads it (smbpasswd -s) does not
    // wait for more.
    p.closeWriteChannel();
    // A tool still running after 30 s is killed and counts as failed (-1), as do a start that
    // fails within 10 s and a crash. Otherwise the result is the tool's exit code.
    if (!p.waitForFinished(30000)) {
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(5000);
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool waitUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    // The condition is checked before the deadline, so a condition that holds on the last round
    // still counts as success. The poll interval is 50 ms.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void endProcess(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    // SIGCONT first: a process stopped by freeze() acts on SIGTERM only once it runs again.
    // SIGKILL follows if it has not ended after 10 s.
    const pid_t pid = pid_t(p.processId());
    ::kill(pid, SIGCONT);
    ::kill(pid, SIGTERM);
    if (!p.waitForFinished(10000)) {
        ::kill(pid, SIGKILL);
        p.waitForFinished(5000);
    }
}

} // namespace

SmbServer::SmbServer() = default;

SmbServer::~SmbServer() {
    // The mount is undone before the server is ended.
    unmount();
    stop();
}

QString SmbServer::missing() {
    // The first missing piece is the reason given, in the order checked here.
    for (const char* program : {"smbd", "smbpasswd", "smbstatus", "smbnetfs"})
        if (findProgram(QLatin1String(program)).isEmpty())
            return QStringLiteral("%1 is not installed").arg(QLatin1String(program));
    if (fusermount().isEmpty())
        return QStringLiteral("fusermount is not installed");
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse")))
        return QStringLiteral("no /dev/fuse");
    // smbd serves as the logged-in user only when it runs as root.
    if (::geteuid() != 0)
        return QStringLiteral("smbd needs root");
    return QString();
}

bool SmbServer::start(const QString& servedFolder) {
    // VIZA_SMB_LOG_LEVEL raises the logs of smbd and smbnetfs and keeps the server's folder
    // (conf, state, logs) for a look after the test, out of the test's own temporary folder.
    const int logLevel = qEnvironmentVariableIntValue("VIZA_SMB_LOG_LEVEL");
    // With logging on, the folder lives under /var/tmp and is not removed, so it outlives the
    // test.
    m_dir = logLevel > 0
                ? std::make_unique<QTemporaryDir>(QStringLiteral("/var/tmp/viza-smb-XXXXXX"))
                : std::make_unique<QTemporaryDir>();
    if (logLevel > 0) {
        m_dir->setAutoRemove(false);
        qInfo("smb: server folder kept at %s", qPrintable(m_dir->path()));
    }
    m_served = QDir(servedFolder).absolutePath();
    const QString d = m_dir->path();
    // These subfolders match the paths named in the conf below; home/.smb is where smbnetfs looks
    // for its settings once HOME points at home.
    for (const char* sub : {"lock", "state", "cache", "pid", "private", "log", "home/.smb"})
        QDir().mkpath(d + QLatin1Char('/') + QLatin1String(sub));
    m_port = freePort();
    m_conf = d + QStringLiteral("/smb.conf");
    // The markers are filled in order: %1 gets the port, %2 (every occurrence) the server folder,
    // %3 the served folder, %4 the log level.
    const QString conf = QStringLiteral("[global]\n"
                                        "  workgroup = WORKGROUP\n"
                                        "  netbios name = VIZATEST\n"
                                        "  server role = standalone server\n"
                                        "  interfaces = 127.0.0.1\n"
                                        "  bind interfaces only = yes\n"
                                        "  smb ports = %1\n"
                                        "  disable netbios = yes\n"
                                        "  lock directory = %2/lock\n"
                                        "  state directory = %2/state\n"
                                        "  cache directory = %2/cache\n"
                                        "  pid directory = %2/pid\n"
                                        "  private dir = %2/private\n"
                                        "  ncalrpc dir = %2/lock/ncalrpc\n"
                                        "  passdb backend = tdbsam:%2/private/passdb.tdb\n"
                                        "  log file = %2/log/smbd.log\n"
                                        "  log level = %4\n"
                                        "  load printers = no\n"
                                        "  printcap name = /dev/null\n"
                                        "  disable spoolss = yes\n"
                                        "  map to guest = never\n"
                                        "[JaktDB]\n"
                                        "  path = %3\n"
                                        "  read only = no\n")
                             .arg(m_port)
                             .arg(d, m_served)
                             .arg(logLevel);
    if (!writeText(m_conf, conf)) {
        m_error = QStringLiteral("cannot write ") + m_conf;
        return false;
    }
    // Without USER the Samba account is made for root.
    const QString user = QString::fromLocal8Bit(qgetenv("USER")).isEmpty()
                             ? QStringLiteral("root")
                             : QString::fromLocal8Bit(qgetenv("USER"));
    QString out;
    // -a adds the user and -s reads the new password twice from stdin, one line each time.
    if (runTool(findProgram(QStringLiteral("smbpasswd")), {"-c", m_conf, "-a", "-s", user},
                (kPassword + "\n" + kPassword + "\n").toUtf8(), &out) != 0) {
        m_error = QStringLiteral("smbpasswd failed: ") + out;
        return false;
    }
    // The client's credentials, in the home folder smbnetfs reads.
    writeText(
        d + QStringLiteral("/home/.smb/smbnetfs.conf"),
        QStringLiteral("auth \"%1\" \"%2\"\nsmb_query_browsers \"false\"\n").arg(user, kPassword));
    // The file holds the password, so only the owner may read or write it.
    QFile::setPermissions(d + QStringLiteral("/home/.smb/smbnetfs.conf"),
                          QFile::ReadOwner | QFile::WriteOwner);
    // The client's own smb.conf in the same home folder sets SMB2 as the lowest protocol it uses.
    writeText(d + QStringLiteral("/home/.smb/smb.conf"),
              QStringLiteral("[global]\n  client min protocol = SMB2\n"));
    return startSmbd();
}

bool SmbServer::startSmbd() {
    m_smbd.setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output of an earlier run when restart() starts smbd again.
    m_smbd.setStandardOutputFile(m_dir->path() + QStringLiteral("/log/smbd.out"),
                                 QIODevice::Append);
    // A process group of its own: smbd signals its whole group when it ends. It ends with the
    // test, also when the test is aborted.
    m_smbd.setChildProcessModifier([] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    m_smbd.start(findProgram(QStringLiteral("smbd")),
                 {"--foreground", "--no-process-group", "--configfile=" + m_conf});
    if (!m_smbd.waitForStarted(10000)) {
        m_error = QStringLiteral("smbd did not start");
        return false;
    }
    // The wait also ends if smbd exits. The state check after it turns an early exit into a
    // failure rather than a success.
    if (!waitUntil([this] { return listening(m_port) || m_smbd.state() != QProcess::Running; },
                   30000) ||
        m_smbd.state() != QProcess::Running) {
        QFile log(m_dir->path() + QStringLiteral("/log/smbd.out"));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("smbd does not listen on port %1: ").arg(m_port) +
                  QString::fromLocal8Bit(log.readAll().right(2000));
        endProcess(m_smbd);
        return false;
    }
    return true;
}

QList<qint64> SmbServer::smbdFamily() const {
    QList<qint64> family;
    if (m_smbd.state() == QProcess::NotRunning)
        return family;
    const qint64 main = m_smbd.processId();
    family << main;
    // The connection processes smbd forks: their parent is the main process (or one of its
    // helpers).
    for (bool grown = true; grown;) {
        grown = false;
        // /proc is rescanned until a pass adds no process. A child is then found even when it is
        // listed before its parent has joined the family.
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& pid : pids) {
            bool ok = false;
            const qint64 n = pid.toLongLong(&ok);
            if (!ok || family.contains(n))
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(n));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // The command name in /proc/<pid>/stat is in parentheses and may itself contain ')',
            // so parsing starts after the last one. For "1234 (smbd) S 1200 ...", rest is ["S",
            // "1200", ...] and rest[1] is the parent id 1200.
            const int close = line.lastIndexOf(')');
            const QList<QByteArray> rest = line.mid(close + 2).split(' ');
            if (rest.size() > 1 && family.contains(rest.at(1).toLongLong())) {
                family << n;
                grown = true;
            }
        }
    }
    return family;
}

void SmbServer::signalFamily(int sig) {
    for (const qint64 pid : smbdFamily())
        ::kill(pid_t(pid), sig);
}

void SmbServer::stop() {
    if (m_smbd.state() == QProcess::NotRunning)
        return;
    // The family is collected before the main process ends. Once it has ended, its children no
    // longer have it as their parent.
    const QList<qint64> family = smbdFamily();
    for (const qint64 pid : family)
        ::kill(pid_t(pid), SIGCONT);
    endProcess(m_smbd);
    // Connection processes that outlive the main one are ended by their own ids.
    for (const qint64 pid : family) {
        // The main process is always first in the list, and endProcess has already ended it.
        if (pid == family.first())
            continue;
        // Signal 0 only checks whether the process still exists. A process that is still there 5 s
        // after SIGTERM gets SIGKILL.
        if (::kill(pid_t(pid), 0) == 0) {
            ::kill(pid_t(pid), SIGTERM);
            if (!waitUntil([pid] { return ::kill(pid_t(pid), 0) != 0; }, 5000))
                ::kill(pid_t(pid), SIGKILL);
        }
    }
}

bool SmbServer::restart() {
    stop();
    // It reuses m_conf and m_port from start(), so a mounted client finds the server at the same
    // address.
    return startSmbd();
}

void SmbServer::freeze() {
    signalFamily(SIGSTOP);
}

void SmbServer::thaw() {
    signalFamily(SIGCONT);
}

bool SmbServer::mount(const QString& mountPoint) {
    m_mountPoint = QDir(mountPoint).absolutePath();
    QDir().mkpath(m_mountPoint);
    const QString home = m_dir->path() + QStringLiteral("/home");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME points at the private home, so smbnetfs reads the smbnetfs.conf and smb.conf written by
    // start().
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("LD_PRELOAD"));
    m_smbnetfs.setProcessEnvironment(env);
    m_smbnetfs.setProcessChannelMode(QProcess::MergedChannels);
    endWithTest(m_smbnetfs);
    m_smbnetfs.setStandardOutputFile(m_dir->path() + QStringLiteral("/log/smbnetfs.out"));
    // Foreground (-f) so that the process id is the mount's own; a dead server is given up on
    // after a few seconds, as a desk's Windows client would.
    QString options = "config=" + home + "/.smb/smbnetfs.conf,smb_timeout=5000";
    if (const int logLevel = qEnvironmentVariableIntValue("VIZA_SMB_LOG_LEVEL"); logLevel > 0)
        options += QStringLiteral(",smbnetfs_debug=%1,log_file=%2/log/smbnetfs.log")
                       .arg(logLevel)
                       .arg(m_dir->path());
    m_smbnetfs.start(findProgram(QStringLiteral("smbnetfs")), {m_mountPoint, "-f", "-o", options});
    if (!m_smbnetfs.waitForStarted(10000)) {
        m_error = QStringLiteral("smbnetfs did not start");
        return false;
    }
    // The share folder appearing under the mount shows that smbnetfs reached smbd and logged in.
    // If it does not appear within 30 s, the mount is undone.
    if (!waitUntil([this] { return QFileInfo(sharePath()).isDir(); }, 30000)) {
        m_error = QStringLiteral("the share does not show at ") + sharePath();
        unmount();
        return false;
    }
    return true;
}

void SmbServer::unmount() {
    if (m_smbnetfs.state() == QProcess::NotRunning)
        return;
    // A frozen server is continued first.
    thaw();
    // If a normal unmount fails, a lazy one (-z) detaches the mount point anyway.
    if (runTool(fusermount(), {"-u", m_mountPoint}) != 0)
        runTool(fusermount(), {"-u", "-z", m_mountPoint});
    // smbnetfs runs in the foreground and is expected to exit once unmounted. If it is still
    // running after 10 s, it is ended by its id.
    if (!m_smbnetfs.waitForFinished(10000))
        endProcess(m_smbnetfs);
}

QString SmbServer::hostPath() const {
    return m_mountPoint + QStringLiteral("/127.0.0.1:%1").arg(m_port);
}

QString SmbServer::sharePath() const {
    return hostPath() + QStringLiteral("/JaktDB");
}

bool SmbServer::sessionShown(QString* output) const {
    QString out;
    // -b gives smbstatus's brief list. Its exit code is ignored; only the text is searched.
    runTool(findProgram(QStringLiteral("smbstatus")), {"-s", m_conf, "-b"}, {}, &out);
    if (output)
        *output = out;
    return out.contains(QStringLiteral("127.0.0.1"));
}

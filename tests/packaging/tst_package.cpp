// The Debian package as a club installs it: built by cpack from this build folder, unpacked
// into a scratch root, its desktop entry validated and its control data read back.
#include "support/childprocess.h"
#include "support/realparts.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// code stays -1 unless the program exits normally, so a crash or a kill fails every code == 0
// check.
struct Run {
    int code = -1;
    QString out;
};

Run run(const QString& program, const QStringList& args, const QString& dir = QString()) {
    QProcess p;
    endWithTest(p);
    // stderr is merged into stdout, so tool errors show up in the failure messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(program, args);
    // The wait is five minutes (300000 ms), enough for cpack, and a program that hangs longer is
    // killed.
    if (!p.waitForFinished(300000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

} // namespace

// Every test reads the same package. initTestCase builds it once and unpacks it into m_dir, which
// also receives the extracted control files and the copy of the unit.
class tst_package : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the one .deb that cpack produced.
    QString m_deb;
    // Folder the package's file tree is unpacked into, standing in for / as an installed system
    // would have it.
    QString m_root;

private slots:
    void initTestCase() {
        const QString build = qEnvironmentVariable("VIZA_BUILD_DIR");
        // The build folder comes only from the environment, so without it the whole class is
        // skipped.
        if (build.isEmpty())
            VIZA_MISSING_PART(QStringLiteral("VIZA_BUILD_DIR is not set: run through ctest"));
        for (const char* tool : {"cpack", "dpkg-deb", "desktop-file-validate"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                VIZA_MISSING_PART(QStringLiteral("%1 is not installed").arg(tool));
        // -G DEB runs only the Debian generator, and -B sends its output into the scratch folder.
        const Run pack =
            run(QStringLiteral("cpack"),
                {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                 QDir(build).filePath(QStringLiteral("CPackConfig.cmake")), QStringLiteral("-B"),
                 m_dir.path()});
        QVERIFY2(pack.code == 0, qPrintable(pack.out));
        const QStringList debs =
            QDir(m_dir.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
        // Exactly one .deb is expected, so that m_deb names it without ambiguity.
        QCOMPARE(debs.size(), 1);
        m_deb = QDir(m_dir.path()).filePath(debs.first());
        m_root = QDir(m_dir.path()).filePath(QStringLiteral("root"));
        // dpkg-deb -x unpacks only the file tree and runs no maintainer scripts.
        const Run unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
        QVERIFY2(unpack.code == 0, qPrintable(unpack.out));
    }

    void controlData() {
        const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), m_deb});
        QVERIFY2(info.code == 0, qPrintable(info.out));
        QVERIFY2(info.out.contains(QStringLiteral("Package: vovize-viza")), qPrintable(info.out));
        // The expected line is built by joining string literals, so VIZA_VERSION must be a string
        // literal.
        QVERIFY2(info.out.contains(QStringLiteral("Version: " VIZA_VERSION)), qPrintable(info.out));
        // In QRegularExpression "." does not match a newline, so the capture holds just the rest
        // of the Depends line.
        QRegularExpression depends(QStringLiteral("Depends: (.*)"));
        const QString deps = depends.match(info.out).captured(1);
        // contains() allows version limits after each package name.
        for (const char* package :
             {"libqt6widgets6", "libqt6printsupport6", "libqt6core6", "libqt6network6",
              "libsqlite3-0", "libmdb3", "fonts-liberation"})
            QVERIFY2(deps.contains(QString::fromLatin1(package)),
                     qPrintable(QStringLiteral("%1 missing in: %2").arg(package, deps)));
    }

    void files() {
        const QFileInfo exe(QDir(m_root).filePath(QStringLiteral("usr/bin/viza")));
        QVERIFY(exe.exists());
        QVERIFY(exe.isExecutable());
        // The reader of files from outside, found beside the program.
        const QFileInfo reader(QDir(m_root).filePath(QStringLiteral("usr/bin/viza-read-foreign")));
        QVERIFY(reader.isExecutable());
        QVERIFY(QFileInfo::exists(QDir(m_root).filePath(
            QStringLiteral("usr/share/icons/hicolor/scalable/apps/vovize-viza.svg"))));
    }

    // The server without a window: its program, a systemd unit that runs it as its own user
    // with its data under /var/lib/vovize-viza, the club's settings file, and a postinst that
    // makes the user but leaves the service off.
    void serverService() {
        QVERIFY(
            QFileInfo(QDir(m_root).filePath(QStringLiteral("usr/bin/viza-server"))).isExecutable());
        const QString unitPath = QDir(m_root).filePath(
            QStringLiteral("usr/lib/systemd/system/vovize-viza-server.service"));
        QFile unit(unitPath);
        QVERIFY(unit.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(unit.readAll());
        // The trailing space after the ExecStart path requires arguments to follow.
        // "ProtectSystem=" only has to be present, with any value. The leading "-" in
        // EnvironmentFile lets systemd start the unit even when that file is missing.
        for (const char* line :
             {"User=vovize-viza", "StateDirectory=vovize-viza",
              "EnvironmentFile=-/etc/default/vovize-viza-server", "ExecStart=/usr/bin/viza-server ",
              "NoNewPrivileges=yes", "ProtectSystem=", "WantedBy=multi-user.target"})
            QVERIFY2(text.contains(QString::fromLatin1(line)), line);
        QVERIFY(QFileInfo::exists(
            QDir(m_root).filePath(QStringLiteral("etc/default/vovize-viza-server"))));

        // dpkg-deb -e writes the control files, including conffiles and postinst, into this
        // folder.
        const QString control = QDir(m_dir.path()).filePath(QStringLiteral("control"));
        const Run extract = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), m_deb, control});
        QVERIFY2(extract.code == 0, qPrintable(extract.out));
        QFile conffiles(QDir(control).filePath(QStringLiteral("conffiles")));
        QVERIFY(conffiles.open(QIODevice::ReadOnly));
        // A file listed in conffiles keeps an admin's local edits when the package is upgraded.
        QVERIFY(conffiles.readAll().contains("/etc/default/vovize-viza-server"));
        QFile postinst(QDir(control).filePath(QStringLiteral("postinst")));
        QVERIFY(postinst.open(QIODevice::ReadOnly));
        const QByteArray script = postinst.readAll();
        QVERIFY(script.contains("adduser --system"));
        // The postinst must create the system user but neither enable nor start the service, by
        // either systemctl or the Debian helpers.
        for (const char* call : {"systemctl enable", "systemctl start", "deb-systemd-helper enable",
                                 "deb-systemd-invoke start"})
            QVERIFY2(!script.contains(call), call);
        QVERIFY(QFileInfo(postinst).isExecutable());

        // systemd's own check of the unit, with the unpacked program in its place.
        if (QStandardPaths::findExecutable(QStringLiteral("systemd-analyze")).isEmpty())
            VIZA_MISSING_PART(QStringLiteral("systemd-analyze is not installed"));
        // systemd-analyze verify checks that ExecStart points to an existing program, so the copy
        // is rewritten to use the unpacked binary.
        const QString unitDir = QDir(m_dir.path()).filePath(QStringLiteral("unit"));
        QDir().mkpath(unitDir);
        QFile copy(QDir(unitDir).filePath(QStringLiteral("vovize-viza-server.service")));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(QString(text)
                       .replace(QStringLiteral("/usr/bin/viza-server"),
                                QDir(m_root).filePath(QStringLiteral("usr/bin/viza-server")))
                       .toUtf8());
        copy.close();
        const Run verify =
            run(QStringLiteral("systemd-analyze"), {QStringLiteral("verify"), copy.fileName()});
        // Any output counts as a failure, so warnings also fail the test.
        QVERIFY2(verify.code == 0 && verify.out.trimmed().isEmpty(), qPrintable(verify.out));
    }

    void desktopEntry() {
        const QString entry =
            QDir(m_root).filePath(QStringLiteral("usr/share/applications/vovize-viza.desktop"));
        // The validator must exit with 0 and print nothing, so warnings also fail the test.
        const Run check = run(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(check.code == 0 && check.out.trimmed().isEmpty(), qPrintable(check.out));
        QFile f(entry);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const char* line :
             {"Name=Vovize Viza", "Exec=viza", "Icon=vovize-viza", "Categories=Office;"})
            QVERIFY2(text.contains(QString::fromLatin1(line)), line);
    }
};

VIZA_TEST_GUILESS_MAIN(tst_package)
#include "tst_package.moc"

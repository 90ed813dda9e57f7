#include "support/realparts.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Linux and Windows over one folder: the crosspeer program of this build, and the same program
// of the Windows build under Wine (VIZA_WINDOWS_BUILD_DIR names that build; scripts/windows.sh
// test sets it). A Linux server and a Windows desk exchange shooters with nothing lost, and the
// files each platform writes are the same bytes and read the same on the other.
class TstCrossPlatform : public QObject {
    Q_OBJECT
    QString m_linuxPeer;
    QString m_windowsPeer;
    QString m_wineRun;

    QProcess* startPeer(bool windows, const QStringList& args) {
        auto* p = new QProcess(this);
        p->setProcessChannelMode(QProcess::SeparateChannels);
        if (windows)
            p->start(QStringLiteral("bash"), QStringList{m_wineRun, m_windowsPeer} + args);
        else
            p->start(m_linuxPeer, args);
        return p;
    }

    // Output lines of a finished peer; empty and a failure noted when it failed.
    QStringList finish(QProcess* p, const QString& what, int ms = 240000) {
        if (!p->waitForFinished(ms)) {
            p->kill();
            p->waitForFinished(5000);
            QTest::qFail(qPrintable(what + QStringLiteral(" did not finish")), __FILE__, __LINE__);
            return {};
        }
        const QStringList lines = QString::fromUtf8(p->readAllStandardOutput())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            qWarning().noquote() << what << "failed:" << lines.join('\n')
                                 << QString::fromLocal8Bit(p->readAllStandardError()).right(2000);
            return {};
        }
        return lines;
    }

    QStringList run(bool windows, const QStringList& args, const QString& what) {
        return finish(startPeer(windows, args), what);
    }

    // A Unix path as the Windows side names it: Wine's drive Z: is the Unix root.
    static QString onZ(const QString& path) { return QStringLiteral("Z:") + path; }

private slots:
    void initTestCase() {
        const QString buildDir = qEnvironmentVariable("VIZA_BUILD_DIR");
        const QString windowsBuild = qEnvironmentVariable("VIZA_WINDOWS_BUILD_DIR");
        m_linuxPeer = buildDir + QStringLiteral("/tests/viza_crosspeer");
        m_windowsPeer = windowsBuild + QStringLiteral("/tests/viza_crosspeer.exe");
        m_wineRun = QStringLiteral(VIZA_SOURCE_DIR "/scripts/wine-run.sh");
        if (windowsBuild.isEmpty() || !QFile::exists(m_windowsPeer))
            VIZA_MISSING_PART(QStringLiteral("no Windows build given (VIZA_WINDOWS_BUILD_DIR): "
                                             "scripts/windows.sh test runs this test"));
        QVERIFY2(QFile::exists(m_linuxPeer), qPrintable(m_linuxPeer));
    }

    // The same writers make the same bytes on both, and each reads what the other wrote.
    void filesAreTheSameBytesBothWays() {
        QTemporaryDir tmp;
        const QString linuxDir = tmp.filePath("linux"), windowsDir = tmp.filePath("windows");
        QDir().mkpath(linuxDir);
        QDir().mkpath(windowsDir);
        QVERIFY(run(false, {"write", linuxDir}, "Linux write").isEmpty());
        QVERIFY(run(true, {"write", onZ(windowsDir)}, "Windows write").isEmpty());
        const QStringList names = QDir(linuxDir).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 4);
        QCOMPARE(QDir(windowsDir).entryList(QDir::Files, QDir::Name), names);
        for (const QString& name : names) {
            QFile l(linuxDir + "/" + name), w(windowsDir + "/" + name);
            QVERIFY(l.open(QIODevice::ReadOnly) && w.open(QIODevice::ReadOnly));
            QVERIFY2(l.readAll() == w.readAll(), qPrintable(name + " differs"));
        }

        const QStringList linuxReadsOwn = run(false, {"read", linuxDir}, "Linux read");
        const QStringList linuxReadsWindows = run(false, {"read", windowsDir}, "Linux read");
        const QStringList windowsReadsLinux = run(true, {"read", onZ(linuxDir)}, "Windows read");
        QCOMPARE(linuxReadsOwn.size(), 4);
        QVERIFY2(linuxReadsOwn.join('\n').contains("Åsa Öberg-Älv 7"),
                 qPrintable(linuxReadsOwn.join('\n')));
        QCOMPARE(linuxReadsWindows, linuxReadsOwn);
        QCOMPARE(windowsReadsLinux, linuxReadsOwn);
    }

    // A server on Linux and a desk on Windows, each registering ten shooters at once: both end
    // with all twenty, alike.
    void linuxServerAndWindowsDesk() {
        QTemporaryDir tmp;
        const QString folder = tmp.filePath("share/srv/JaktDB");
        QDir().mkpath(folder);
        QDir().mkpath(tmp.filePath("linux"));
        QDir().mkpath(tmp.filePath("windows"));
        QProcess* server =
            startPeer(false, {"serve", tmp.filePath("linux"), folder, "1", "10", "20"});
        // The desk reaches the server's folder as a share: \\localhost\Z$\... (Wine's
        // administrative share of the Unix root, which scripts/wine-run.sh sets up).
        QProcess* desk = startPeer(true, {"desk", onZ(tmp.filePath("windows")),
                                          QStringLiteral("//localhost/Z$") + folder, "WINDESK",
                                          "11", "10", "20"});
        const QStringList deskRows = finish(desk, "the Windows desk");
        const QStringList serverRows = finish(server, "the Linux server");
        QCOMPARE(serverRows.size(), 20);
        QCOMPARE(deskRows, serverRows);
        for (int nr = 1; nr <= 20; ++nr)
            QVERIFY2(serverRows.join('\n').contains(QStringLiteral("Åsa Öberg-Älv %1").arg(nr)),
                     qPrintable(QString::number(nr)));
        QVERIFY(QDir(folder + "/RW").entryList(QDir::Files).isEmpty());
    }
};

VIZA_TEST_GUILESS_MAIN(TstCrossPlatform)
#include "tst_crossplatform.moc"

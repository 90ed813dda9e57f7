// How the program finds its machine on its own: program folder, TEMP, computer name and the
// user's settings file, from the environment variables and the executable's folder.

#include "platform/environment.h"
#include "platform/settingsstore.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

class TestEnvironmentFromSystem : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    static void setOrUnset(const char* name, const QString& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }

private slots:
    void initTestCase() {
        prepareTestRuntime();
        QVERIFY(m_dir.isValid());
        // The user's settings file is looked up once per process: a folder of this test's own
        // (the user's configuration folder on Linux, the roaming AppData folder on Windows).
        const QString config = m_dir.filePath(QStringLiteral("config"));
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        qputenv("APPDATA", QDir::toNativeSeparators(config).toLocal8Bit());
    }

    void namedByTheEnvironment_data() {
        QTest::addColumn<QString>("programDir"); // VIZA_PROGRAM_DIR, relative to the test folder
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("computer");
        QTest::newRow("all named") << "named/prog"
                                   << "/var/tmp"
                                   << "DESK7";
        QTest::newRow("a path to clean") << "named/./x/../prog2/"
                                         << "/tmp/t"
                                         << "SRV";
        QTest::newRow("nothing named") << QString() << QString() << QString();
    }
    void namedByTheEnvironment() {
        QFETCH(QString, programDir);
        QFETCH(QString, temp);
        QFETCH(QString, computer);
        const QString named =
            programDir.isNull() ? QString() : m_dir.path() + QLatin1Char('/') + programDir;
        setOrUnset("VIZA_PROGRAM_DIR", named);
        setOrUnset("TEMP", temp);
        setOrUnset("COMPUTERNAME", computer);
        const std::unique_ptr<Environment> env = Environment::fromSystem();

        if (named.isNull()) {
            // A portable install: the executable's own folder, which this build's is; the
            // probe of whether it can be written leaves nothing behind.
            const QString appDir = QCoreApplication::applicationDirPath();
            QCOMPARE(env->programDir(), appDir);
            QVERIFY(!QFileInfo::exists(appDir + QStringLiteral("/~vizaprobe.tmp")));
            QCOMPARE(env->tempDir(), QDir::tempPath());
            QCOMPARE(env->computerName(), QSysInfo::machineHostName());
        } else {
            // Made when missing, and given as a clean absolute path.
            QCOMPARE(env->programDir(), QDir::cleanPath(named));
            QVERIFY(QFileInfo(env->programDir()).isDir());
            QCOMPARE(env->tempDir(), temp);
            QCOMPARE(env->computerName(), computer);
        }
    }

    // The user's settings: one file under the user's configuration folder, read back by the
    // next start.
    void settingsLiveInTheUsersFile() {
        {
            const std::unique_ptr<Environment> env = Environment::fromSystem();
            env->settings().SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"),
                                        QStringLiteral("//srv/JaktDB"));
            env->settings().sync();
        }
        QVERIFY(QFileInfo::exists(
            m_dir.filePath(QStringLiteral("config/Vovize Viza/Vovize Viza.ini"))));
        const std::unique_ptr<Environment> again = Environment::fromSystem();
        QCOMPARE(again->settings().GetSetting(QStringLiteral("DB"), QStringLiteral("Path")),
                 QStringLiteral("//srv/JaktDB"));
    }
};

QTEST_GUILESS_MAIN(TestEnvironmentFromSystem)
#include "tst_environment.moc"

/*
 * Runs the real program as two separate processes, a server named SRV and a desk named DESK1, and
 * plays a third computer itself by writing transaction files into the shared folder's RW
 * subfolder. Each process gets its own config folder, program folder and computer name through
 * environment variables, and an ini file that gives its database path and share root. The server
 * uses the shared folder directly, while the desk reaches the same folder through testSharePath.
 * The test drops twelve new-shooter files, pausing halfway, then polls both local Viza.MDB files
 * until they list the same twelve shooters. Processes kept in running are stopped in
 * cleanupTestCase, first politely and then by force.
 */
#include "data/competitiondatabase.h"
#include "support/childprocess.h"
#include "support/realparts.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

// The real program twice, a server and a desk, over one database folder; the test itself is
// a third computer that drops changes into RW. Both local databases must end up alike.
class TstTwoProcesses : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString folder;
    // Owns every started child, so cleanupTestCase can stop each one even when a test fails
    // partway.
    std::vector<std::unique_ptr<QProcess>> running;

    QString programDir(const QString& computer) const {
        return tmp.filePath(computer + "/program");
    }

    void start(const QString& computer, const QString& dbPath) {
        const QString bin = qEnvironmentVariable("VIZA_VIZA_BIN");
        const QString config = tmp.filePath(computer + "/config");
        QDir().mkpath(programDir(computer));
        {
            // The block ends before the process starts, so QSettings has written the ini to disk
            // by the time the child reads it.
            QSettings ini(config + "/Vovize Viza/Vovize Viza.ini", QSettings::IniFormat);
            ini.setValue("DB/Path", dbPath);
            ini.setValue("DB/ShareRoot", tmp.filePath("share"));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("COMPUTERNAME", computer);
        env.insert("VIZA_PROGRAM_DIR", programDir(computer));
        env.insert("XDG_CONFIG_HOME", config);
        env.insert("APPDATA", config); // where the program looks on Windows
        auto p = std::make_unique<QProcess>();
        endWithTest(*p);
        p->setProcessEnvironment(env);
        // The child's output goes straight into the test log, which helps when a wait times out.
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(bin, {});
        QVERIFY2(p->waitForStarted(10000), qPrintable(bin));
        running.push_back(std::move(p));
    }

    // Polls done every 200 ms while QTest::qWait keeps events flowing, and gives false only once
    // more than ms milliseconds have passed without success.
    static bool waitFor(const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QTest::qWait(200);
        }
        return true;
    }

    QStringList names(const QString& computer) const {
        // Reads the local copy in the computer's program folder; an empty list while the file is
        // missing just keeps waitFor polling.
        const QString db = programDir(computer) + "/Viza.MDB";
        if (!QFile::exists(db))
            return {};
        auto s = CompetitionDatabase().selectRowsIn(
            "SELECT StartNr, Namn FROM Viza ORDER BY StartNr", db);
        QStringList out;
        // A null result set yields an empty list rather than a crash.
        for (int r = 0; s && r < s->recordCount(); ++r)
            out << s->value(r, 0).toString() + " " + s->value(r, 1).toString();
        return out;
    }

private slots:
    void initTestCase() {
        prepareTestRuntime();
        if (qEnvironmentVariable("VIZA_VIZA_BIN").isEmpty())
            VIZA_MISSING_PART(QStringLiteral("VIZA_VIZA_BIN is not set (run through ctest)"));
        folder = tmp.filePath("share/srv/JaktDB");
        QDir().mkpath(folder);
    }

    void serverAndDeskConverge() {
        start("SRV", folder);
        // The server has to be running and have made current.trans before the desk starts against
        // the same folder.
        QVERIFY2(waitFor([&] { return QFile::exists(folder + "/current.trans"); }, 30000),
                 "the server did not make current.trans");
        start("DESK1", testSharePath(tmp.filePath("share"), "srv/JaktDB"));
        QVERIFY2(waitFor([&] { return QFile::exists(programDir("DESK1") + "/Viza.MDB"); }, 30000),
                 "the desk did not make its database");

        CompetitionDatabase files;
        QStringList expected;
        for (int i = 1; i <= 12; ++i) {
            // The number is zero-padded to two digits, so i=3 gives "Skytt 03".
            const QString name = QStringLiteral("Skytt %1").arg(i, 2, 10, QLatin1Char('0'));
            const QString drop =
                folder + QStringLiteral("/RW/TEST3.%1.trans").arg(500000000000LL + i);
            QCOMPARE(files.writeTransFile(
                         drop, "\t",
                         {"new",
                          QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=1").arg(i),
                          "StartNr", QString::number(i), "Namn", name, "Klass", "2", "StigID", "1",
                          "*END"}),
                     0L);
            expected << QString::number(i) + " " + name;
            // Six files are there before the pause and six arrive afterwards.
            if (i == 6)
                QTest::qWait(1500); // the rest arrives while the programs are working
        }
        const bool converged =
            waitFor([&] { return names("SRV") == expected && names("DESK1") == expected; }, 60000);
        // On failure the message shows what each side actually holds.
        QVERIFY2(converged, qPrintable(names("SRV").join(",") + " / " + names("DESK1").join(",")));
        // An empty RW shows that every dropped file was taken in.
        QVERIFY(QDir(folder + "/RW").entryList(QDir::Files).isEmpty());
    }

    void cleanupTestCase() {
        for (auto& p : running) {
            // Terminate first, then kill any process that has not ended within five seconds.
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
};

VIZA_TEST_GUILESS_MAIN(TstTwoProcesses)
#include "tst_twoprocesses.moc"

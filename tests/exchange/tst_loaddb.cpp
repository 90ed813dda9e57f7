/*
 * Each test makes its own temporary folder and builds a server instance on it (through Instance or
 * Competition), then drives loadDatabaseFolder, checkDatabase, testReadWrite or BackupTrans. It
 * checks the outcome in four places: the flags on ex (databaseOk, isServer, writesTransFiles), the
 * files and folders left on disk, the prompts the instance recorded rather than showed, and its
 * log lines. Failures are expected to give exactly one prompt with a set text, title and icon. The
 * matching log line carries the routine's tag in square brackets. Tests share no state, so they
 * can run in any order.
 */
#include "competition.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

using namespace testutil;

// Loading the database folder and the local database, and the checks made on the way.
class TstLoadDB : public QObject {
    Q_OBJECT
    const QString warnTitle = QStringLiteral("Vovize Viza, subLoadDB");

private slots:
    // QtTest runs this once before the first test slot.
    void initTestCase() { prepareTestRuntime(); }

    // With an empty third argument the server falls back to programDir()/JaktDB as its folder. The
    // load is expected to succeed there without a single prompt.
    void serverStartsInEmptyFolderWithDefaultPath() {
        QTemporaryDir tmp;
        Instance srv(tmp.path(), QStringLiteral("SRV"), QString());
        srv.ex->loadDatabaseFolder();
        QVERIFY(srv.ex->databaseOk);
        QVERIFY(srv.ex->isServer);
        const QString folder = srv.env->programDir() + "/JaktDB";
        QCOMPARE(srv.ex->DBPath, folder);
        for (const char* sub : {"RW", "Err", "Logs"})
            QVERIFY(QFileInfo(folder + "/" + sub).isDir());
        // This is the same four-field layout the later tests write by hand: transaction number,
        // the server's unique number, program version and an end mark. Only the first three are
        // checked here.
        const QStringList counter = fieldsOf(folder + "/current.trans");
        QCOMPARE(counter.size(), 4);
        QCOMPARE(counter[0], QStringLiteral("0"));
        QCOMPARE(counter[1].toLong(), srv.ex->uniqueNumber);
        QCOMPARE(counter[2], QStringLiteral(VIZA_VERSION));
        QCOMPARE(srv.ex->JaktDB, srv.env->programDir() + "/Viza.MDB");
        QCOMPARE(srv.ex->nextStartNumber, 1L);

        // The local Trans table must agree with the counter file: one row with Nr 0 and the same
        // unique number as Id. Later loads compare the two.
        auto trans = srv.ex->db().selectRows(QStringLiteral("SELECT Nr,Id FROM Trans"));
        QVERIFY(trans && trans->recordCount() == 1);
        QCOMPARE(trans->value(0, "Nr").toLongLong(), 0LL);
        QCOMPARE(trans->value(0, "Id").toLongLong(), qlonglong(srv.ex->uniqueNumber));

        // A good load stores the folder, database file and connection string under the DB section.
        // The test with a failing form shows File is still empty when the load stops early.
        SettingsStore& s = srv.env->settings();
        QCOMPARE(s.GetSetting("DB", "Path"), folder);
        QCOMPARE(s.GetSetting("DB", "File"), srv.ex->JaktDB);
        QCOMPARE(s.GetSetting("DB", "Conn"), srv.ex->cnstConn);
        QVERIFY(srv.prompts.asked().isEmpty());
    }

    void unwritableCounterFileStopsTheServer() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        // A directory at the counter file's path can be neither opened nor created as a file. The
        // text therefore begins with the file name and ends with an error number in parentheses.
        QVERIFY(QDir().mkpath(comp.serverFolder + "/current.trans")); // neither read nor written
        srv->ex->loadDatabaseFolder();
        QVERIFY(!srv->ex->databaseOk);
        QCOMPARE(srv->prompts.asked().size(), 1);
        const QString text = srv->prompts.asked()[0].text;
        QVERIFY(text.startsWith(QStringLiteral("Kunde inte skapa 'current.trans', fel ")));
        QVERIFY(text.endsWith(QLatin1Char(')')));
        // This failure uses the bare program title, not warnTitle.
        QCOMPARE(srv->prompts.asked()[0].title, QStringLiteral("Vovize Viza"));
        QCOMPARE(srv->prompts.asked()[0].icon, PromptIcon::Exclamation);
        QCOMPARE(srv->log().last(), text + QStringLiteral(" [subLoadDB]"));
    }

    // The counter file claims 5, but 5.trans and 6.trans already exist. The load steps past both
    // and lands on 7, the first free number. It also sets writesTransFiles again after the test
    // cleared it.
    void existingNumberedFilesAreSkipped() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        srv->ex->loadDatabaseFolder();
        const QString id = QString::number(srv->ex->uniqueNumber);
        writeFields(comp.serverFolder + "/current.trans", {"5", id, "2.1.150", "*END"});
        for (const char* n : {"5", "6"})
            writeFields(comp.serverFolder + "/" + n + ".trans",
                        {"upd", "SELECT * FROM Stig WHERE StigID=1", "MargV", "1", "*END"});
        srv->ex->writesTransFiles = false;
        srv->ex->loadDatabaseFolder();
        QVERIFY(srv->ex->databaseOk);
        QCOMPARE(srv->ex->currentTransNumber, 7L);
        QVERIFY(srv->ex->writesTransFiles);
    }

    void localCounterAheadOfFolderStops() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        srv->ex->loadDatabaseFolder();
        // Each increment returns 0 here. Twelve of them move the local counter ahead of the 10
        // that the counter file claims next.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(srv->ex->db().incrementTransCounter(), 0L);
        writeFields(comp.serverFolder + "/current.trans",
                    {"10", QString::number(srv->ex->uniqueNumber), "2.1.150", "*END"});
        // The unique numbers agree, so only the counters differ, and the load stops with the
        // warnTitle prompt.
        srv->ex->loadDatabaseFolder();
        QVERIFY(!srv->ex->databaseOk);
        QCOMPARE(srv->prompts.asked().size(), 1);
        QCOMPARE(srv->prompts.asked()[0].text,
                 QStringLiteral("Räknare i MDB-fil och 'current.trans' stämmer inte."));
        QCOMPARE(srv->prompts.asked()[0].title, warnTitle);
        QCOMPARE(srv->prompts.asked()[0].icon, PromptIcon::Exclamation);
        QVERIFY(srv->log().contains(
            QStringLiteral("Räknare i MDB-fil och 'current.trans' stämmer inte. [subLoadDB]")));
    }

    // A database of another competition is kept as a backup and replaced; the new one starts
    // at counter 0, so the counter check compares against that and loading goes on.
    void foreignDatabaseIsReplaced() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        srv->ex->loadDatabaseFolder();
        for (int i = 0; i < 12; ++i)
            srv->ex->db().incrementTransCounter();
        // With current.trans gone, the next load logs an ID mismatch instead of a counter
        // mismatch, and it replaces the database.
        QFile::remove(comp.serverFolder + "/current.trans");
        // An existing .1 backup must not be overwritten. The replaced database is expected at .2,
        // the next free number.
        writeBytes(srv->ex->JaktDB + ".1.backup.mdb", "older backup");
        srv->ex->loadDatabaseFolder();

        QVERIFY(srv->ex->databaseOk);
        QVERIFY(srv->prompts.asked().isEmpty());
        QCOMPARE(srv->localCounter(), 0L);
        QCOMPARE(readBytes(srv->ex->JaktDB + ".1.backup.mdb"), QByteArray("older backup"));
        QVERIFY(QFileInfo::exists(srv->ex->JaktDB + ".2.backup.mdb"));
        const QStringList log = srv->log();
        QVERIFY(log.contains(
            QStringLiteral("ID-nr i MDB-fil och 'current.trans' stämmer inte! [subLoadDB]")));
        QVERIFY(log.contains(QStringLiteral("Skapar nu en ny MDB-fil. [subLoadDB]")));
    }

    void unreadableDatabaseIsRecreated() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        // 4096 bytes of 'x' cannot be opened as a database. The failure is the first log line, and
        // the bytes survive unchanged as the .1 backup before a new file is made.
        writeBytes(srv->env->programDir() + "/Viza.MDB", QByteArray(4096, 'x'));
        srv->ex->loadDatabaseFolder();
        QVERIFY(srv->ex->databaseOk);
        QVERIFY(srv->log().first().startsWith(QStringLiteral("MDB-fil går inte att läsa, fel ")));
        QCOMPARE(readBytes(srv->ex->JaktDB + ".1.backup.mdb"), QByteArray(4096, 'x'));
    }

    void checkDatabaseResults() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        // A file that does not exist gives 53 and no prompt.
        QCOMPARE(srv->ex->checkDatabase(tmp.filePath("missing.mdb")), 53L);
        QVERIFY(srv->prompts.asked().isEmpty());

        // One of our database files that has lost its trail settings table.
        const QString other = tmp.filePath("other.mdb");
        NewDatabaseValues values;
        values.uniqueNumber = 1;
        values.version = QStringLiteral("2.1.150");
        values.programDir = tmp.path();
        values.datum = QStringLiteral("2024-05-12");
        // createDatabase returns 0 on success. The file is then altered directly with sqlite3 so
        // that it lacks the Stig table.
        QCOMPARE(CompetitionDatabase().createDatabase(other, values), 0L);
        CompetitionDatabase::releaseFile(other);
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(other.toUtf8().constData(), &h), SQLITE_OK);
        QCOMPARE(sqlite3_exec(h, "DROP TABLE Stig", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
        // A missing table gives 11, still without a prompt, and the connection string is set for
        // that file anyway.
        QCOMPARE(srv->ex->checkDatabase(other), 11L);
        QCOMPARE(srv->ex->cnstConn, CompetitionDatabase::connectionString(other));
        QVERIFY(srv->prompts.asked().isEmpty());

        const QString junk = tmp.filePath("junk.mdb");
        writeBytes(junk, QByteArray(8192, '\x5a'));
        // Junk bytes give 1, and this is the only case here that shows a critical prompt.
        QCOMPARE(srv->ex->checkDatabase(junk), 1L);
        QCOMPARE(srv->prompts.asked().size(), 1);
        QCOMPARE(srv->prompts.asked()[0].text,
                 QStringLiteral("Kunde inte hitta någon lämplig databasdrivrutin. Installera OLEDB "
                                "3.51 eller 4.0!"));
        QCOMPARE(srv->prompts.asked()[0].title,
                 QStringLiteral("Fel vid försök att öppna databasen"));
        QCOMPARE(srv->prompts.asked()[0].icon, PromptIcon::Critical);

        srv->ex->loadDatabaseFolder();
        // After a normal load, the loaded database checks clean with 0.
        QCOMPARE(srv->ex->checkDatabase(srv->ex->JaktDB), 0L);
    }

    // Whatever no connection opens on is 1 with the driver message, as a file of junk is.
    void checkDatabaseWhenNoConnectionOpens_data() {
        // Both an empty file and a folder at the database path are expected to fail the same way
        // as junk bytes.
        QTest::addColumn<bool>("folder");
        QTest::newRow("empty file") << false;
        QTest::newRow("folder") << true;
    }
    void checkDatabaseWhenNoConnectionOpens() {
        QFETCH(bool, folder);
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        const QString path = tmp.filePath("Viza.MDB");
        if (folder)
            QVERIFY(QDir().mkpath(path));
        else
            writeBytes(path, QByteArray());
        QCOMPARE(srv->ex->checkDatabase(path), 1L);
        QCOMPARE(srv->prompts.texts(),
                 QStringList{QStringLiteral("Kunde inte hitta någon lämplig databasdrivrutin. "
                                            "Installera OLEDB 3.51 eller 4.0!")});
        QCOMPARE(srv->prompts.asked()[0].title,
                 QStringLiteral("Fel vid försök att öppna databasen"));
    }

    void testReadWriteOnUnwritablePlace() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        srv->ex->loadDatabaseFolder();
        // A path that cannot hold a folder whatever the user's rights: a plain file.
        const QString ro = tmp.filePath("plainfile");
        writeBytes(ro, "x");
        const int before = srv->log().size();
        // A path that is a plain file returns -1 and adds exactly one log line tagged fncTestRW.
        // The line starts with the path and ends with an error number in parentheses.
        QCOMPARE(srv->ex->testReadWrite(ro), -1L);
        QCOMPARE(srv->log().size(), before + 1);
        QVERIFY(srv->log().last().startsWith(QStringLiteral("Kunde inte skriva till '") + ro));
        QVERIFY(srv->log().last().endsWith(QStringLiteral(") [fncTestRW]")));
        // A writable folder returns 0, and the probe file ~testRW.tmp is removed again.
        QCOMPARE(srv->ex->testReadWrite(tmp.path()), 0L);
        QVERIFY(!QFileInfo::exists(tmp.filePath("~testRW.tmp")));
    }

    void backupTransMovesFilesNotFolders() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        srv->ex->loadDatabaseFolder();
        writeFields(comp.serverFolder + "/0.trans", {"del", "x", "*END"});
        writeFields(comp.serverFolder + "/DESK1.nr", {"3", "*END"});
        QDir().mkpath(comp.serverFolder + "/TransBackup.1");
        // Only plain files are moved, into the next free TransBackup folder. TransBackup.1 already
        // exists, so they go to .2, while RW and the other subfolders stay in place.
        srv->ex->BackupTrans();
        QVERIFY(filesIn(comp.serverFolder).isEmpty());
        QCOMPARE(filesIn(comp.serverFolder + "/TransBackup.2"),
                 (QStringList{"0.trans", "DESK1.nr", "current.trans"}));
        QVERIFY(QFileInfo(comp.serverFolder + "/RW").isDir());
        // With no files left to move, a second call must not create TransBackup.3.
        srv->ex->BackupTrans(); // nothing left to move: no new folder
        QVERIFY(!QFileInfo::exists(comp.serverFolder + "/TransBackup.3"));
    }

    void initFormFailureLeavesDatabaseNotReady() {
        QTemporaryDir tmp;
        Competition comp(tmp.path());
        auto srv = comp.server();
        // Setting initFormError to 380 makes the form set-up fail. The load then stops with one
        // plain prompt, logs error 380 and leaves the DB File setting unwritten.
        srv->view.initFormError = 380;
        srv->ex->loadDatabaseFolder();
        QVERIFY(!srv->ex->databaseOk);
        QCOMPARE(srv->prompts.texts(),
                 QStringList{QStringLiteral("Fel vid initiering av formulär.")});
        QVERIFY(srv->log().last().startsWith(
            QStringLiteral("Fel vid initiering av formulär, fel 380 (")));
        QVERIFY(srv->env->settings().GetSetting("DB", "File").isEmpty());
    }
};

// The test creates a core application without a GUI, unlike the share tests that start a
// QApplication.
QTEST_GUILESS_MAIN(TstLoadDB)
#include "tst_loaddb.moc"

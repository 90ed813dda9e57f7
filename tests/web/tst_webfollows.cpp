// The results page when the competition database is replaced under it: rebuilt from a file,
// a new empty competition, or a new local database made from the folder's transactions. The
// page (and its ETag) must follow the new competition, never serve the old one.

#include "../admin/sourcefiles.h"
#include "webfixture.h"

#include <QTemporaryDir>

class TestWebFollows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }

    void followsTheReplacedDatabase_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("rebuilt from a file") << "rebuild";
        QTest::newRow("a new empty competition") << "new";
        QTest::newRow("a new local database") << "local";
    }
    void followsTheReplacedDatabase() {
        QFETCH(QString, how);
        WebFixture f;
        QVERIFY(f.port != 0);
        Exchange& x = f.w->exchange();
        // Written into the local database only: a new local database never has it.
        QVERIFY(addShooter(x, {1, 2, QStringLiteral("Gammal Gustav"), "85", "7", 85007}));
        const HttpAnswer before = httpGet(f.port, "/stig/1/klass/1");
        QCOMPARE(before.status, 200);
        QVERIFY(before.body.contains("Gammal Gustav"));
        const QByteArray oldTag = before.header("ETag");
        QVERIFY(!oldTag.isEmpty());

        // The new competition's shooter, as a change the program numbers and applies.
        const QStringList newNils{"new",     "SELECT * FROM Viza WHERE StartNr=1 AND StigID=1",
                                  "StartNr", "1",
                                  "Klass",   "2",
                                  "Namn",    "Ny Nils",
                                  "StigID",  "1",
                                  "TidIn",   "08:15",
                                  "Ptotalt", "90",
                                  "Plista",  "90000",
                                  "*END"};
        QTemporaryDir dir;
        if (how == QLatin1String("rebuild")) {
            const QString file = dir.filePath(QStringLiteral("FORRA.MDB"));
            QVERIFY(makeCurrentFile(
                file, {QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn, StigID, TidIn, "
                                      "Ptotalt, Pskilje, Plista) VALUES (1, 1, 2, 'Ny Nils', 1, "
                                      "'08:15', '90', ' ', 90000)")}));
            f.prompts.answer(PromptAnswer::Yes);
            f.prompts.answerText(file);
            f.w->onOpenDatabase();
            x.onApplyTick();
        } else if (how == QLatin1String("new")) {
            f.prompts.answer(PromptAnswer::Yes);
            f.w->onNewDatabase();
            x.onApplyTick();
            dropAndApply(x, newNils);
        } else {
            // The local database moved aside and made again from the folder's transactions
            // (the old shooter was never one of them).
            x.BackupMDB();
            x.loadDatabaseFolder();
            QVERIFY(x.databaseOk);
            dropAndApply(x, newNils);
        }
        QVERIFY(x.databaseOk);

        // The page follows within its second of looking; the old ETag no longer matches.
        HttpAnswer after;
        QTRY_VERIFY_WITH_TIMEOUT(
            (after = httpGet(f.port, "/stig/1/klass/1"), after.body.contains("Ny Nils")), 10000);
        QCOMPARE(after.status, 200);
        QVERIFY(!after.body.contains("Gammal Gustav"));
        QVERIFY(after.header("ETag") != oldTag);
        const HttpAnswer revalidated =
            httpGet(f.port, "/stig/1/klass/1", "If-None-Match: " + oldTag + "\r\n");
        QCOMPARE(revalidated.status, 200);
        QVERIFY(revalidated.body.contains("Ny Nils"));
    }
};

QTEST_MAIN(TestWebFollows)
#include "tst_webfollows.moc"

#include "competition.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace testutil;

// The apply tick on one server instance whose numbered files the test writes itself.
class TstApplyLoop : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<Competition> comp;
    std::unique_ptr<Instance> srv;

    QString folder(const QString& name) const { return comp->serverFolder + "/" + name; }
    void number(long n, const QStringList& fields) {
        writeFields(folder(QString::number(n) + ".trans"), fields);
    }
    void setFolderCounter(long c) {
        writeFields(
            folder("current.trans"),
            {QString::number(c), QString::number(srv->ex->uniqueNumber), "2.1.150", "*END"});
        srv->ex->currentTransNumber = c;
    }

private slots:
    void initTestCase() { prepareTestRuntime(); }
    void init() {
        tmp = std::make_unique<QTemporaryDir>();
        comp = std::make_unique<Competition>(tmp->path());
        srv = comp->server();
        srv->ex->loadDatabaseFolder();
        QVERIFY(srv->ex->databaseOk);
    }

    void appliesEveryKindAndLogsFailures() {
        number(0, newShooter(12, 1, "Anna Ek"));
        number(1, newShooter(12, 1, "Anna Ek-Berg")); // same row: updated, not added
        number(2, {"upd", "SELECT * FROM Viza WHERE StartNr=99 AND StigID=1", "Namn", "X", "*END"});
        number(3, newShooter(0, 1, "Utan Nr"));
        number(4, newShooter(0, 1, "Utan Nr Två"));
        number(5, {"del", "SELECT * FROM Viza WHERE StartNr=0 AND StigID=1", "*END"});
        number(6,
               {"new", "SELECT * FROM Viza WHERE StartNr=12 AND StigID=1", "Okänd", "1", "*END"});
        number(7, {"upd", "SELECT * FROM Stig WHERE StigID=1", "MargV", "1.5", "*END"});
        setFolderCounter(8);
        srv->ex->onApplyTick();

        QCOMPARE(srv->localCounter(), 8L);
        QCOMPARE(srv->rows(), (QStringList{"|1|2|Utan Nr|Jägarna| |", "|1|2|Utan Nr Två|Jägarna| |",
                                           "12|1|2|Anna Ek-Berg|Jägarna| |"}));
        QCOMPARE(srv->view.dbn, QStringLiteral("Upd:7"));
        QCOMPARE(srv->view.trailChanges, 1);
        QVERIFY(srv->view.traces.contains(QStringLiteral(" [TimerWriteDB_Timer] Stigändring.")));

        const QStringList log = srv->log();
        const QString two = folder("2.trans"), five = folder("5.trans"), six = folder("6.trans");
        auto has = [&](const QString& start, const QString& file) {
            for (const QString& l : log)
                if (l.startsWith(start) &&
                    l.endsWith("trans '" + QFileInfo(file).absoluteFilePath() +
                               "' [TimerWriteDB.Timer]"))
                    return true;
            return false;
        };
        QVERIFY(has(QStringLiteral("Kunde inte uppdatera MDB, fel -1 ("), two));
        QVERIFY(has(QStringLiteral("Kunde inte radera skytt, fel -2 ("), five));
        QVERIFY(has(QStringLiteral("Kunde inte uppdatera MDB, fel "), six));
        QVERIFY(srv->view.status.contains(QStringLiteral(" fel ")));
        QVERIFY(srv->view.status.endsWith("6.trans' [TimerWriteDB.Timer]"));

        // Local counter ahead of the folder: nothing to do.
        setFolderCounter(7);
        const int lines = srv->log().size();
        srv->ex->onApplyTick();
        QCOMPARE(srv->localCounter(), 8L);
        QCOMPARE(srv->log().size(), lines);
    }

    void missingCounterFileOnlyTraces() {
        QFile::remove(folder("current.trans"));
        srv->ex->onApplyTick();
        QVERIFY(srv->view.traces.last().startsWith(
            QStringLiteral(" [TimerWriteDB_Timer] Kan inte läsa: ")));
        QCOMPARE(srv->localCounter(), 0L);
    }

    // A numbered file read to its end and found broken: retried after each restored contact,
    // skipped on the fourth failure in a row. The file after it gets its own four tries.
    void brokenFileIsSkippedOnFourthFailure() {
        number(0, newShooter(1, 1, "Ett"));
        number(3, newShooter(3, 1, "Tre"));
        for (const char* name : {"1.trans", "2.trans"}) { // no byte-order mark, no "*END"
            QFile broken(folder(QLatin1String(name)));
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("not a transaction");
        }
        setFolderCounter(4);
        for (int attempt = 1; attempt <= 4; ++attempt) {
            srv->ex->onApplyTick();
            QVERIFY(srv->ex->lostContact);
            QCOMPARE(srv->view.startNrInterval, 60000);
            QCOMPARE(srv->localCounter(), attempt < 4 ? 1L : 2L);
            srv->ex->onApplyTick();       // rests while contact is lost
            srv->ex->onStartNumberTick(); // a quick look restores it
            QVERIFY(!srv->ex->lostContact);
            QCOMPARE(srv->view.startNrInterval, 1000);
        }
        const QString one = QFileInfo(folder("1.trans")).absoluteFilePath();
        QStringList log = srv->log();
        QCOMPARE(log.count(QStringLiteral(
                     "För många fel i samma trans. Hoppar över transen. [TimerWriteDB.Timer]")),
                 1);
        QCOMPARE(
            log.filter(QStringLiteral("Kunde inte läsa '") + one + QStringLiteral("', fel -1 ("))
                .size(),
            4);
        // The skip is shown, not only logged: this database now lacks a change.
        QVERIFY(
            srv->view.status.contains(QStringLiteral(" Varning: '") + one +
                                      QStringLiteral("' gick inte att läsa och hoppades över.")));

        for (int attempt = 1; attempt <= 3; ++attempt) {
            srv->ex->onApplyTick();
            srv->ex->onStartNumberTick();
        }
        QCOMPARE(srv->localCounter(), 2L); // 2.trans not skipped before its fourth failure
        srv->ex->onApplyTick();
        srv->ex->onStartNumberTick();
        srv->ex->onApplyTick();
        QCOMPARE(srv->localCounter(), 4L);
        QCOMPARE(srv->rows().size(), 2);
        QCOMPARE(srv->ex->lastErrorCode, 0L);
        QCOMPARE(srv->ex->lastErrorCount, 0L);
    }

    // A numbered file that cannot be opened (missing, refused) is never skipped, however often
    // it fails: it is waited for, shown, and applied once it reads.
    void unopenableFileIsNeverSkipped() {
        number(0, newShooter(1, 1, "Ett"));
        setFolderCounter(2); // 1.trans is missing
        for (int attempt = 1; attempt <= 8; ++attempt) {
            srv->ex->onApplyTick();
            QVERIFY(srv->ex->lostContact);
            QCOMPARE(srv->localCounter(), 1L);
            srv->ex->onStartNumberTick();
            QVERIFY(!srv->ex->lostContact);
        }
        const QString one = QFileInfo(folder("1.trans")).absoluteFilePath();
        QVERIFY2(srv->view.status.contains(QStringLiteral(" Väntar på '") + one),
                 qPrintable(srv->view.status));
        QVERIFY(srv->log().filter(QStringLiteral("Hoppar över")).isEmpty());
        number(1, newShooter(2, 1, "Två"));
        srv->ex->onApplyTick();
        QCOMPARE(srv->localCounter(), 2L);
        QCOMPARE(srv->rows().size(), 2);
    }

    // The change and the raised counter are one: when the counter step fails, the change is
    // not kept either, so the retry on the next tick cannot add the row a second time. The
    // files before it in the same tick stay applied, once.
    void failedCounterStepCannotDoubleARow_data() {
        QTest::addColumn<int>("failing");
        QTest::newRow("first file of the tick") << 0;
        QTest::newRow("in the middle of the run") << 2;
    }
    void failedCounterStepCannotDoubleARow() {
        QFETCH(int, failing);
        const QStringList names{"Bara En", "Nästa", "Tredje", "Fjärde"};
        for (int i = 0; i < names.size(); ++i)
            number(i, newShooter(0, 1, names[i])); // a "new" that always adds
        setFolderCounter(names.size());
        srv->view.onDBN = [&](const QString& caption) {
            if (caption == "Upd:" + QString::number(failing))
                CompetitionDatabase::setCounterFailureForTest(3051);
        };
        srv->ex->onApplyTick();
        CompetitionDatabase::setCounterFailureForTest(0);
        srv->view.onDBN = nullptr;
        QCOMPARE(srv->localCounter(), long(failing));
        QCOMPARE(srv->rows().size(), failing);
        QVERIFY(srv->log().last().startsWith(
            QStringLiteral("Kunde inte öka transaktionsräknare i MDB, fel 3051 (")));
        QVERIFY(srv->view.traces.last().startsWith(QStringLiteral(
            " [TimerWriteDB_Timer] Kunde inte öka transaktionsräknare i MDB, fel 3051 (")));

        srv->ex->onApplyTick();
        QCOMPARE(srv->localCounter(), long(names.size()));
        QStringList expected;
        for (const QString& n : names)
            expected << "|1|2|" + n + "|Jägarna| |";
        expected.sort();
        QStringList rows = srv->rows();
        rows.sort();
        QCOMPARE(rows, expected);
    }

    // The reload after a trail-settings change reads the database through its own connection:
    // it must see that change, and the files before it, although the tick goes on after it.
    void trailReloadSeesTheChangeMidRun() {
        number(0, newShooter(5, 1, "Före"));
        number(1, {"upd", "SELECT * FROM Stig WHERE StigID=1", "MargV", "1.5", "*END"});
        number(2, {"upd", "SELECT * FROM Stig WHERE StigID=1", "MargV", "2.5", "*END"});
        number(3, newShooter(6, 1, "Efter"));
        setFolderCounter(4);
        QStringList seen;
        srv->view.onTrailSettingsChanged = [&] {
            const auto stig = srv->ex->db().selectRows("SELECT MargV FROM Stig");
            seen << (stig ? stig->value(0, 0).toString() : "<none>") +
                        QStringLiteral(" rows %1").arg(srv->rows().size());
        };
        srv->ex->onApplyTick();
        srv->view.onTrailSettingsChanged = nullptr;
        QCOMPARE(seen, (QStringList{"1.5 rows 1", "2.5 rows 1"}));
        QCOMPARE(srv->localCounter(), 4L);
        QCOMPARE(srv->rows().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TstApplyLoop)
#include "tst_applyloop.moc"

/*
 * Tests one server pass over the RW drop folder, `Exchange::checkServerData`, in a temporary
 * database folder that holds no database. Before each test, `init` builds a fresh environment,
 * exchange and folders. Each test drops files into RW, runs one or two passes and then checks what
 * came out: numbered `N.trans` files, `current.trans`, `.nr` answers, Err, the counters and the
 * SRV log. The counters start at transaction 5, start number 20 and unique number 4711, so the
 * expected names and answers below follow from those values.
 */
#include "exchange/exchange.h"
#include "exchangetestutil.h"
#include "recordingview.h"
#include "support/scriptedprompts.h"
#include "support/testenvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace testutil;

// The server's pass over RW, on a database folder without a database (the pass needs none).
class TstServerData : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> tmp;
    std::unique_ptr<TestEnvironment> env;
    ScriptedPrompts prompts;
    RecordingView view;
    std::unique_ptr<Exchange> ex;

    // Both helpers resolve paths through `dbFile`, which depends on the `DBPath` set in `init`, so
    // they are valid only inside a test.
    QString rw(const QString& name) const { return ex->dbFile(QStringLiteral("RW/") + name); }
    QString db(const QString& name) const { return ex->dbFile(name); }
    // The log is named after the environment's computer name, "SRV", as given in `init`.
    QStringList log() const { return logMessages(db(QStringLiteral("Logs/SRV.log"))); }

    void drop(const QString& name, const QStringList& fields) { writeFields(rw(name), fields); }
    // The name field carries the number, so a numbered file can be traced back to its drop:
    // `change("new","3")` has "N3" at index 3.
    static QStringList change(const QString& kind, const QString& nr) {
        return {kind,
                QStringLiteral("SELECT * FROM Viza WHERE StartNr=") + nr +
                    QStringLiteral(" AND StigID=1"),
                QStringLiteral("Namn"), QStringLiteral("N") + nr, QStringLiteral("*END")};
    }
    // Makes a file look written the given seconds before the server's clock.
    void age(const QString& path, int seconds) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(env->now().addSecs(-seconds), QFileDevice::FileModificationTime));
    }

private slots:
    // Runs before every test function, so no test sees another's files or counters.
    void init() {
        tmp = std::make_unique<QTemporaryDir>();
        env = std::make_unique<TestEnvironment>(tmp->path(), QStringLiteral("SRV"));
        ex = std::make_unique<Exchange>(*env, prompts, view);
        ex->DBPath = tmp->filePath(QStringLiteral("JaktDB"));
        ex->isServer = true;
        ex->uniqueNumber = 4711;
        ex->currentTransNumber = 5;
        ex->nextStartNumber = 20;
        // All three subfolders exist before any pass; `missingDropFolderDoesNothing` removes RW on
        // purpose to test that case.
        for (const char* sub : {"RW", "Err", "Logs"})
            QDir().mkpath(ex->dbFile(QLatin1String(sub)));
    }

    // The order ignores case: A.3, b.2, c.1 and d.1 get 5, 6 and 7 in turn. d.1 has the unknown
    // kind "xyz", takes no number and stays in RW, so the counter ends at 8.
    void changesAreNumberedInNameOrder() {
        // Case does not matter for the order; a "del" is numbered like any change.
        drop(QStringLiteral("b.2.trans"), change(QStringLiteral("upd"), "2"));
        drop(QStringLiteral("A.3.trans"), change(QStringLiteral("new"), "1"));
        drop(QStringLiteral("c.1.del"),
             {QStringLiteral("del"),
              QStringLiteral("SELECT * FROM Viza WHERE StartNr=3 AND StigID=1"),
              QStringLiteral("*END")});
        drop(QStringLiteral("d.1.trans"), {QStringLiteral("xyz"), QStringLiteral("*END")});
        ex->checkServerData();

        QCOMPARE(fieldsOf(db("5.trans")), change(QStringLiteral("new"), "1"));
        QCOMPARE(fieldsOf(db("6.trans")), change(QStringLiteral("upd"), "2"));
        QCOMPARE(fieldsOf(db("7.trans")).first(), QStringLiteral("del"));
        QCOMPARE(ex->currentTransNumber, 8L);
        QVERIFY(!ex->writesTransFiles);
        // `current.trans` holds the next number, the server's unique number and the program
        // version.
        QCOMPARE(fieldsOf(db("current.trans")),
                 (QStringList{"8", "4711", QStringLiteral(VIZA_VERSION), "*END"}));
        QCOMPARE(filesIn(ex->dbFile("RW")), QStringList{"d.1.trans"}); // unknown kind stays

        // A quiet pass leaves current.trans alone.
        QFile::remove(db("current.trans"));
        // RW still holds d.1.trans here, so "quiet" means no change was numbered, not that RW is
        // empty.
        ex->checkServerData();
        QVERIFY(!QFile::exists(db("current.trans")));
    }

    // One computer's changes are numbered in the order it made them, across the two points
    // where its names stop sorting so: the time number gains a digit at 02:46:40 (same file time
    // here: the shorter name was made first), and starts again at midnight (the file time says
    // which came first). Another computer's drops keep their own order beside them.
    void oneComputersDropsInTheOrderItMadeThem_data() {
        QTest::addColumn<QStringList>("names");         // in the order they were made
        QTest::addColumn<QList<int>>("secondsWritten"); // file times, after a common start
        // Sorted as names, "PC1.1000…" comes before "PC1.9999…" even though it was made later;
        // equal file times leave the shorter name to decide the order.
        QTest::newRow("02:46:40") << QStringList{"PC1.99999990000.trans", "PC1.100000010000.trans",
                                                 "PC1.100000020000.trans"}
                                  << QList<int>{0, 0, 0};
        // Here the first name sorts last, and only its earlier file time (0 against 2) puts it
        // first.
        QTest::newRow("midnight") << QStringList{"PC1.863999990000.trans", "PC1.10000000.trans",
                                                 "PC1.20000000.trans"}
                                  << QList<int>{0, 2, 2};
        // A save and the removal after it, delivered within one tick of the file clock.
        QTest::newRow("kinds of change")
            << QStringList{"PC1.255009650000.trans", "PC1.255009660000.del",
                           "PC1.255009670000.trans"}
            << QList<int>{0, 0, 0};
        // Mixes letter case per computer; the check compares computers in upper case, so pc2 and
        // PC2 count as one computer.
        QTest::newRow("two computers")
            << QStringList{"pc2.863999990000.trans", "PC1.863999000000.trans", "PC2.10000000.trans",
                           "pc1.20000000.trans"}
            << QList<int>{0, 0, 2, 2};
    }
    void oneComputersDropsInTheOrderItMadeThem() {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, secondsWritten);
        const QDateTime start = QDateTime::currentDateTime().addSecs(-60);
        // Written in reverse, so neither the folder's order nor the time of writing helps.
        for (int i = int(names.size()) - 1; i >= 0; --i) {
            drop(names.at(i), change(QStringLiteral("new"), QString::number(i + 1)));
            QFile f(rw(names.at(i)));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(start.addSecs(secondsWritten.at(i)),
                                  QFileDevice::FileModificationTime));
        }
        ex->checkServerData();
        QVERIFY(filesIn(ex->dbFile("RW")).isEmpty());
        // Per computer, its changes' numbers ascend in the order they were made.
        QHash<QString, long> last;
        // The numbered files are 5 up to 5+size−1. Field 3, "N"+(i+1), gives the drop's index:
        // "N2" → made 1.
        for (int n = 5; n < 5 + names.size(); ++n) {
            const QStringList fields = fieldsOf(db(QString::number(n) + QStringLiteral(".trans")));
            const int made = fields.value(3).mid(1).toInt() - 1;
            QVERIFY(made >= 0 && made < names.size());
            const QString computer = names.at(made).section(QLatin1Char('.'), 0, 0).toUpper();
            // A default of −1 lets each computer's first numbered file pass; after that, indices
            // must rise within each computer.
            QVERIFY2(last.value(computer, -1) < made,
                     qPrintable(names.at(made) + QStringLiteral(" numbered too early")));
            last[computer] = made;
        }
    }

    // An existing 5.trans is neither overwritten nor skipped past: the drop stays in RW and the
    // counter stays at 5.
    void numberIsNeverReusedWhenTargetExists() {
        writeFields(db("5.trans"), change(QStringLiteral("new"), "9"));
        drop(QStringLiteral("x.1.trans"), change(QStringLiteral("new"), "1"));
        ex->checkServerData();
        QCOMPARE(fieldsOf(db("5.trans")), change(QStringLiteral("new"), "9"));
        QVERIFY(QFile::exists(rw("x.1.trans")));
        QCOMPARE(ex->currentTransNumber, 5L);
    }

    // An incomplete or empty drop is treated as still being written until it is older than 60 s;
    // 59 s leaves it alone and 61 s moves it to Err. A complete drop is numbered at any age.
    void stalledFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("moved");
        // UTF-16 text with no "*END" terminator.
        const QByteArray incomplete =
            utf16(QStringLiteral("new\tSELECT * FROM Viza WHERE 1=0\tNamn"));
        QTest::newRow("incomplete, 59 s") << incomplete << 59 << false;
        QTest::newRow("incomplete, 61 s") << incomplete << 61 << true;
        QTest::newRow("empty, 59 s") << QByteArray() << 59 << false;
        QTest::newRow("empty, 61 s") << QByteArray() << 61 << true;
        QTest::newRow("complete, 61 s")
            << utf16(change(QStringLiteral("new"), "1").join('\t')) << 61 << false;
    }
    void stalledFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, ageSeconds);
        QFETCH(bool, moved);
        const QString path = rw(QStringLiteral("DESK1.123.trans"));
        writeBytes(path, bytes);
        age(path, ageSeconds);
        ex->checkServerData();
        QCOMPARE(QFile::exists(ex->dbFile("Err/DESK1.123.trans")), moved);
        // When the complete drop has been numbered it has left RW; a young incomplete one is still
        // there.
        const bool numbered = QFile::exists(db("5.trans"));
        QCOMPARE(QFile::exists(path), !moved && !numbered);
    }

    // The same name stalls twice. The second copy cannot take the name already in Err and gets a
    // "File Exists" name instead.
    void secondStalledFileOfSameNameGetsFileExistsName() {
        const QString path = rw(QStringLiteral("DESK1.1.trans"));
        for (int round = 0; round < 2; ++round) {
            // The clock is fixed at 00:10:12.250, which is 612.25 s after midnight and matches the
            // expected name; both rounds see the same time.
            env->setFixedTime(QDateTime(QDate::currentDate(), QTime(0, 10, 12, 250)));
            writeBytes(path, utf16(QStringLiteral("new\tbroken")));
            age(path, 120);
            ex->checkServerData();
        }
        QCOMPARE(filesIn(ex->dbFile("Err")), (QStringList{"DESK1.1.trans", "File Exists 612.25"}));
        QVERIFY(!QFile::exists(path));
    }

    // "Namn" has no value after it, so the change cannot be applied. It goes to Err, uses no
    // number and leaves a log line.
    void malformedChangeGoesToErrNotToNumbers() {
        drop(QStringLiteral("DESK1.1.trans"),
             {QStringLiteral("new"), QStringLiteral("SELECT * FROM Viza WHERE 1=0"),
              QStringLiteral("Namn"), QStringLiteral("*END")});
        ex->checkServerData();
        QVERIFY(QFile::exists(ex->dbFile("Err/DESK1.1.trans")));
        QVERIFY(!QFile::exists(db("5.trans")));
        QCOMPARE(ex->currentTransNumber, 5L);
        QVERIFY(log().last().startsWith(QStringLiteral("Felaktig transaktion flyttad till Err")));
    }

    // Answers are handed out in name order, DESK1 first: 20, then 21. `current.nr` then holds 22,
    // the next number to hand out.
    void twoRequestsInOnePass() {
        drop(QStringLiteral("DESK1.req"), {QStringLiteral("req"), QStringLiteral("DESK1"),
                                           QStringLiteral("1"), QStringLiteral("*END")});
        drop(QStringLiteral("DESK2.req"), {QStringLiteral("req"), QStringLiteral("DESK2"),
                                           QStringLiteral("2"), QStringLiteral("*END")});
        writeFields(db("DESK2.nr"), {QStringLiteral("3"), QStringLiteral("*END")}); // overwritten
        ex->checkServerData();

        QCOMPARE(fieldsOf(db("DESK1.nr")), (QStringList{"20", "*END"}));
        QCOMPARE(fieldsOf(db("DESK2.nr")), (QStringList{"21", "*END"}));
        // DESK1.nr.new exists and is empty; the test checks only that DESK2's is present.
        QCOMPARE(readBytes(db("DESK1.nr.new")), QByteArray());
        QVERIFY(QFile::exists(db("DESK2.nr.new")));
        QCOMPARE(fieldsOf(db("current.nr")), (QStringList{"22", "*END"}));
        QCOMPARE(ex->nextStartNumber, 22L);
        QVERIFY(filesIn(ex->dbFile("RW")).isEmpty());
        QVERIFY(!QFile::exists(db("current.trans"))); // no change was numbered
    }

    // A folder in place of the answer file makes the write fail. The request is still removed from
    // RW, but the counter and `current.nr` stay untouched.
    void unwritableAnswerDropsRequestKeepsCounter() {
        QDir().mkpath(db("DESK1.nr")); // a folder where the answer file should go
        drop(QStringLiteral("DESK1.req"), {QStringLiteral("req"), QStringLiteral("DESK1"),
                                           QStringLiteral("1"), QStringLiteral("*END")});
        ex->checkServerData();
        QVERIFY(!QFile::exists(rw("DESK1.req")));
        QCOMPARE(ex->nextStartNumber, 20L);
        QVERIFY(!QFile::exists(db("current.nr")));
        QVERIFY(!QFile::exists(db("DESK1.nr.new")));
        QVERIFY(log().last().startsWith(QStringLiteral("Kunde inte skapa nr-fil, fel ")));
        // The log line ends with the routine's name in brackets.
        QVERIFY(log().last().endsWith(QStringLiteral(") [subChkServerData]")));
    }

    // The computer name of a request ends up in a file name: it must stay inside the folder.
    void hostileComputerNames_data() {
        // The rows cover parent steps, separators of either kind, an absolute path, a drive
        // prefix, a control character and an empty name.
        QTest::addColumn<QString>("computer");
        QTest::newRow("parent") << QStringLiteral("../../evil");
        QTest::newRow("dot dot only") << QStringLiteral("..");
        QTest::newRow("slash") << QStringLiteral("sub/evil");
        QTest::newRow("absolute") << QStringLiteral("/tmp/evil");
        QTest::newRow("backslash") << QStringLiteral("..\\evil");
        QTest::newRow("drive") << QStringLiteral("C:evil");
        QTest::newRow("control character") << QStringLiteral("ev\x01il");
        QTest::newRow("empty") << QString();
    }
    void hostileComputerNames() {
        QFETCH(QString, computer);
        drop(QStringLiteral("x.req"),
             {QStringLiteral("req"), computer, QStringLiteral("1"), QStringLiteral("*END")});
        // This snapshot of the top level of the temporary folder catches any file written beside
        // the database folder.
        const QStringList outside =
            QDir(tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        ex->checkServerData();
        QVERIFY(!QFile::exists(rw("x.req")));
        // The request is rejected before a number is taken, so nothing is written to the database
        // folder or outside it.
        QCOMPARE(ex->nextStartNumber, 20L);
        QCOMPARE(filesIn(ex->dbFile(QString())), QStringList());
        QCOMPARE(QDir(tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), outside);
        QVERIFY(log().last().startsWith(QStringLiteral("Ogiltigt datornamn i startnrbegäran")));
    }

    // With RW gone, the pass has nothing to read and must create no file in the database folder.
    void missingDropFolderDoesNothing() {
        QDir(ex->dbFile("RW")).removeRecursively();
        ex->writesTransFiles = false;
        ex->checkServerData();
        QVERIFY(filesIn(ex->dbFile(QString())).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstServerData)
#include "tst_serverdata.moc"

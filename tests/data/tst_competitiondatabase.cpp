/*
 * Exercises CompetitionDatabase on real fixture files: snapshots from selectRows, the start-number
 * and class checks, the Trans counter, removals and changes built from field lists, and numbered
 * application, either one change at a time or as a batch. A change list is a kind, then a SELECT
 * naming the target row, then column/value pairs, closed by *END. The tests pin down which
 * statements are refused and how text values are converted and cut. Each test makes its own
 * DbFixture, so no state passes between tests, except the static counter-failure switch, which
 * must be set back to 0 before a test can stop.
 */
#include "dbfixture.h"

#include "data/dberror.h"

#include <QFile>

namespace {
// The terminator every change list needs. Leaving it out, or altering it as in "*E?D", makes the
// change refused with -1.
const QString kEnd = QStringLiteral("*END");
// The row-naming shape the database accepts for a shooter: an equality on StartNr and on StigID,
// joined by AND. For example, byNr(7, 1) gives "... WHERE StartNr=7 AND StigID=1".
QString byNr(int nr, int stig) {
    return QStringLiteral("SELECT * FROM Viza WHERE StartNr=%1 AND StigID=%2").arg(nr).arg(stig);
}
} // namespace

class TestCompetitionDatabase : public QObject {
    Q_OBJECT
private slots:
    void selectGivesDetachedSnapshots();
    void checkNrAndCheckClassCount();
    void checkNrReportsEngineErrors();
    void incMDBTransRaisesCounter();
    void eraseHunterNeedsExactlyOneRow();
    void batchUpdateAddsAndUpdates();
    void batchUpdateConvertsAndCuts();
    void batchUpdateReadsNumbers_data();
    void batchUpdateReadsNumbers();
    void batchUpdateStopsOnBadPair_data();
    void batchUpdateStopsOnBadPair();
    void refusesStatementsNotWrittenByProgram_data();
    void refusesStatementsNotWrittenByProgram();
    void removalOnlyTakesShooters();
    void selectMDBRefusesForeignFiles();
    void applyNumberedIsAllOrNothing();
    void applyBatchKeepsNothingUntilCommit();
    void releasedFileCanBeReplaced();
};

void TestCompetitionDatabase::selectGivesDetachedSnapshots() {
    DbFixture f;
    QVERIFY(!f.db.selectRows(QStringLiteral("SELECT * FROM Nowhere")));
    // A failed select gives no snapshot. The error is kept in lastError, and its source starts
    // with the method's tag.
    QCOMPARE(f.db.lastError().number, DbErrorCode::MissingTable);
    QVERIFY(f.db.lastError().source.startsWith(QLatin1String("fncSelect:")));
    // One statement per call: a second one is refused, not run.
    QVERIFY(!f.db.selectRows(QStringLiteral("SELECT * FROM Trans; DROP TABLE Trans")));
    // Trans still holds its one row, so the DROP after the semicolon never ran.
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Trans")), 1);

    auto none = f.db.selectRows(QStringLiteral("SELECT * FROM Viza WHERE StartNr=99"));
    QVERIFY(none && none->isOpen());
    QCOMPARE(none->recordCount(), 0);
    // The 10 fixed columns, P1 to P40, and the five trailing columns give 55 (10 + 40 + 5).
    QCOMPARE(none->columnCount(), 55);
    QCOMPARE(none->column(none->columnIndex(QStringLiteral("Namn"))).type, Snapshot::TypeText);
    QCOMPARE(none->column(none->columnIndex(QStringLiteral("Ptotalt"))).definedSize, 10);
    QCOMPARE(none->column(none->columnIndex(QStringLiteral("StartNr"))).type,
             Snapshot::TypeSmallInt);

    QCOMPARE(f.addShooter(5, 1, QStringLiteral("Anna")), 0L);
    auto rows = f.db.selectRows(QStringLiteral("SELECT Namn AS N, StartNr FROM Viza"));
    // The snapshot was taken before this add, so it still has one row below.
    f.addShooter(6, 1, QStringLiteral("Bo")); // a snapshot does not see later changes
    QCOMPARE(rows->recordCount(), 1);
    // The alias N is found by "n", so field lookup by name ignores case here.
    QCOMPARE(rows->field(QStringLiteral("n")).toString(), QStringLiteral("Anna"));
    QCOMPARE(rows->value(0, QStringLiteral("StartNr")).toInt(), 5);

    // A statement without rows gives a closed result.
    auto deleted = f.db.selectRows(QStringLiteral("DELETE * FROM Viza WHERE StartNr=?"), {6});
    // A DELETE gives a non-null but closed result. The bound 6 removed the second shooter, which
    // leaves one row.
    QVERIFY(deleted && !deleted->isOpen());
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 1);
}

void TestCompetitionDatabase::checkNrAndCheckClassCount() {
    DbFixture f;
    QCOMPARE(f.addShooter(12, 1, QStringLiteral("A"), 3), 0L);
    QCOMPARE(f.addShooter(12, 2, QStringLiteral("A"), 3), 0L);
    QCOMPARE(f.addShooter(13, 1, QStringLiteral("B"), 3), 0L);
    QCOMPARE(f.addShooter(0, 1, QStringLiteral("No number"), 3), 0L);

    // With -1 every trail counts: 12 sits on trails 1 and 2, giving 2. With trail 2 only that row
    // counts, giving 1.
    QCOMPARE(f.db.checkStartNumber(12, -1), 2L);
    QCOMPARE(f.db.checkStartNumber(12, 2), 1L);
    QCOMPARE(f.db.checkStartNumber(QStringLiteral("12abc"), 1), 1L); // leading number counts
    // "x" reads as 0, and the fixture's start-number-0 shooter on trail 1 is the one row found.
    QCOMPARE(f.db.checkStartNumber(QStringLiteral("x"), 1), 1L);     // no number: 0
    QCOMPARE(f.db.checkStartNumber(14, -1), 0L);
    // Class 3 on trail 1 holds start numbers 12, 13 and 0. Dropping the 0 leaves 2.
    QCOMPARE(f.db.checkClass(QStringLiteral("3"), 1), 2L); // start number 0 left out
    QCOMPARE(f.db.checkClass(QStringLiteral("4"), 1), 0L);
}

void TestCompetitionDatabase::checkNrReportsEngineErrors() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing.MDB"));
    CompetitionDatabase db(CompetitionDatabase::connectionString(path));
    // The file does not exist, so the check fails with -1 rather than reporting a count of 0.
    QCOMPARE(db.checkStartNumber(1, 1), -1L);
    QVERIFY(db.lastError().source.startsWith(QLatin1String("fncCheckNr:")));
    QVERIFY(!QFile::exists(path)); // opening never makes a file
    QCOMPARE(db.checkClass(QStringLiteral("2"), 1), -1L);
    QVERIFY(db.lastError().source.startsWith(QLatin1String("fncCheckClass:")));
}

void TestCompetitionDatabase::incMDBTransRaisesCounter() {
    DbFixture f;
    // The fixture starts Trans.Nr at 0. Each successful raise returns 0, so two calls leave Nr at
    // 2.
    QCOMPARE(f.db.incrementTransCounter(), 0L);
    QCOMPARE(f.db.incrementTransCounter(), 0L);
    QCOMPARE(f.one(QStringLiteral("SELECT Nr FROM Trans")).toInt(), 2);
    f.db.selectRows(QStringLiteral("DELETE * FROM Trans"));
    // With the Trans row gone there is nothing to raise, so the call reports NoCurrentRecord
    // instead of making a row.
    QCOMPARE(f.db.incrementTransCounter(), DbErrorCode::NoCurrentRecord);
}

void TestCompetitionDatabase::eraseHunterNeedsExactlyOneRow() {
    DbFixture f;
    f.addShooter(7, 1, QStringLiteral("A"));
    // WHERE 1=0 never matches, so "new" always adds here. This gives a second row with StartNr 7
    // on trail 1.
    f.db.batchUpdate({QStringLiteral("new"), QStringLiteral("SELECT * FROM Viza WHERE 1=0"),
                      QStringLiteral("StartNr"), QStringLiteral("7"), QStringLiteral("StigID"),
                      QStringLiteral("1"), kEnd});
    // Two matching rows and no matching row both give -2, and neither removes anything, so both
    // rows remain.
    QCOMPARE(f.db.eraseHunter({QStringLiteral("del"), byNr(7, 1), kEnd}), -2L);
    QCOMPARE(f.db.eraseHunter({QStringLiteral("del"), byNr(8, 1), kEnd}), -2L);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 2);
    // eraseHunter takes only the "del" kind. Any other kind is refused with -1 before any rows are
    // looked at.
    QCOMPARE(f.db.eraseHunter({QStringLiteral("upd"), byNr(7, 1), kEnd}), -1L);

    f.addShooter(9, 2, QStringLiteral("B"));
    QCOMPARE(f.db.eraseHunter({QStringLiteral("del"), byNr(9, 2), kEnd}), 0L);
    QCOMPARE(f.db.checkStartNumber(9, -1), 0L);
}

void TestCompetitionDatabase::batchUpdateAddsAndUpdates() {
    DbFixture f;
    // A new row gets Ptotalt " " unless the change sets it.
    QCOMPARE(f.addShooter(3, 1, QStringLiteral("Anna Svensson")), 0L);
    QCOMPARE(f.one(QStringLiteral("SELECT Ptotalt FROM Viza")).toString(), QStringLiteral(" "));
    // "new" on an existing row changes it, no second row.
    QCOMPARE(f.db.batchUpdate({QStringLiteral("new"), byNr(3, 1), QStringLiteral("Ptotalt"),
                               QStringLiteral("57"), QStringLiteral("TidUt"), QString(), kEnd}),
             0L);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 1);
    QCOMPARE(f.one(QStringLiteral("SELECT Ptotalt FROM Viza")).toString(), QStringLiteral("57"));
    QCOMPARE(f.one(QStringLiteral("SELECT TidUt FROM Viza")).toString(), QString());
    // "upd" without a row changes nothing.
    QCOMPARE(f.db.batchUpdate({QStringLiteral("upd"), byNr(4, 1), QStringLiteral("Namn"),
                               QStringLiteral("X"), kEnd}),
             -1L);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 1);
    // Trail settings.
    QCOMPARE(f.db.batchUpdate({QStringLiteral("upd"),
                               QStringLiteral("SELECT * FROM Stig WHERE StigID=1"),
                               QStringLiteral("MargV"), QStringLiteral("1,5"),
                               QStringLiteral("FontStrlR"), QStringLiteral("18"), kEnd}),
             0L);
    QCOMPARE(f.one(QStringLiteral("SELECT MargV FROM Stig")).toDouble(), 1.5);
    QCOMPARE(f.db.batchUpdate({QStringLiteral("new"),
                               QStringLiteral("SELECT * FROM Stig WHERE StigID=2"),
                               QStringLiteral("StigID"), QStringLiteral("2"),
                               QStringLiteral("Vodorave"), QStringLiteral("Blå"), kEnd}),
             0L);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Stig")), 2);
    QCOMPARE(
        f.db.batchUpdate({QStringLiteral("req"), QStringLiteral("PC1"), QStringLiteral("1"), kEnd}),
        -1L);
}

void TestCompetitionDatabase::batchUpdateConvertsAndCuts() {
    DbFixture f;
    const QString longName(60, QLatin1Char('a'));
    QCOMPARE(f.db.batchUpdate(
                 {QStringLiteral("new"), QStringLiteral("SELECT * FROM Viza WHERE 1=0"),
                  QStringLiteral("Namn"), longName, QStringLiteral("P1"), QStringLiteral("10X9"),
                  QStringLiteral("Plista"), QStringLiteral("abc"), QStringLiteral("Klass"),
                  QStringLiteral(" 12 "), QStringLiteral("StartNr"), QStringLiteral("8x"), kEnd}),
             0L);
    auto row = f.db.selectRows(QStringLiteral("SELECT * FROM Viza"));
    QCOMPARE(row->field(QStringLiteral("Namn")).toString(), longName.left(50));
    QCOMPARE(row->field(QStringLiteral("P1")).toString(), QStringLiteral("10X"));
    QCOMPARE(row->field(QStringLiteral("Plista")), QVariant(0));
    QCOMPARE(row->field(QStringLiteral("Klass")), QVariant(12));
    QCOMPARE(row->field(QStringLiteral("StartNr")), QVariant(8));
}

// Numeric text as a change carries it, through the short path for plain whole numbers and the
// general one; column names as declared and in another case.
void TestCompetitionDatabase::batchUpdateReadsNumbers_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    // Plista and Klass are whole-number columns of Viza, while MargV is the fractional column of
    // Stig, so the last three rows exercise the general path.
    const QString viza = byNr(1, 1);
    const QString stig = QStringLiteral("SELECT * FROM Stig WHERE StigID=1");
    QTest::newRow("whole") << viza << "Plista"
                           << "12" << 12.0;
    QTest::newRow("negative") << viza << "Plista"
                              << "-7" << -7.0;
    QTest::newRow("blanks and zeros") << viza << "Plista"
                                      << " 007 " << 7.0;
    // 2147483647 is the largest signed 32-bit value, so the short path must hold it without
    // overflow.
    QTest::newRow("largest long") << viza << "Plista"
                                  << "2147483647" << 2147483647.0;
    QTest::newRow("plus sign") << viza << "Klass"
                               << "+3" << 3.0;
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    QTest::newRow("half to even down") << viza << "Klass"
                                       << "2.5" << 2.0;
    QTest::newRow("half to even up") << viza << "Klass"
                                     << "3.5" << 4.0;
    QTest::newRow("leading number") << viza << "Klass"
                                    << "9 st" << 9.0;
    // A lone minus sign has no digits, so it is stored as 0 rather than refused.
    QTest::newRow("no number") << viza << "Klass"
                               << "-" << 0.0;
    QTest::newRow("name in lower case") << viza << "plista"
                                        << "5" << 5.0;
    QTest::newRow("decimal comma") << stig << "MargV"
                                   << "1,25" << 1.25;
    QTest::newRow("decimal point") << stig << "MargV"
                                   << "-0.5" << -0.5;
    // 1234567890123456 lies below 2^53, so a double holds it exactly and the comparison can be
    // exact.
    QTest::newRow("sixteen digits") << stig << "MargV"
                                    << "1234567890123456" << 1234567890123456.0;
}

void TestCompetitionDatabase::batchUpdateReadsNumbers() {
    QFETCH(QString, statement);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(double, stored);
    DbFixture f;
    QCOMPARE(f.addShooter(1, 1, QStringLiteral("Anna")), 0L);
    QCOMPARE(f.db.batchUpdate({QStringLiteral("upd"), statement, column, text, kEnd}), 0L);
    // Splitting on spaces gives 0 "SELECT", 1 "*", 2 "FROM", 3 the table. So "SELECT * FROM Stig
    // WHERE StigID=1" yields "Stig".
    const QString table = statement.section(QLatin1Char(' '), 3, 3);
    QCOMPARE(f.one(QStringLiteral("SELECT %1 FROM %2").arg(column, table)).toDouble(), stored);
}

void TestCompetitionDatabase::batchUpdateStopsOnBadPair_data() {
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<long>("error");
    QTest::newRow("missing column") << QStringList{QStringLiteral("Namn"), QStringLiteral("A"),
                                                   QStringLiteral("Nope"), QStringLiteral("1")}
                                    << DbErrorCode::ItemNotFound;
    QTest::newRow("empty name") << QStringList{QStringLiteral("Namn"), QString()}
                                << DbErrorCode::ZeroLengthText;
    // 40000 is above 32767, the top of a signed 16-bit StartNr.
    QTest::newRow("16-bit range") << QStringList{QStringLiteral("StartNr"), QStringLiteral("40000")}
                                  << DbErrorCode::NumericOverflow;
}

void TestCompetitionDatabase::batchUpdateStopsOnBadPair() {
    QFETCH(QStringList, pairs);
    QFETCH(long, error);
    DbFixture f;
    // WHERE 1=0 makes each case an add, so the row count of 0 below shows the change was dropped
    // as a whole.
    QStringList fields{QStringLiteral("new"), QStringLiteral("SELECT * FROM Viza WHERE 1=0")};
    fields << pairs << kEnd;
    QCOMPARE(f.db.batchUpdate(fields), error);
    QVERIFY(!f.db.lastError().description.isEmpty());
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 0);
}

void TestCompetitionDatabase::refusesStatementsNotWrittenByProgram_data() {
    QTest::addColumn<QStringList>("fields");
    const QString n = QStringLiteral("new");
    const QString d = QStringLiteral("del");
    const QString namn = QStringLiteral("Namn");
    // Each row breaks the accepted shape in one way: a second statement, a non-SELECT, OR or no
    // condition, a subquery, a quoted number, a table other than Viza or Stig, a number beyond 32
    // bits, a missing or wrong terminator, an odd pair, or extra fields after a removal.
    QTest::newRow("stacked statement")
        << QStringList{n, QStringLiteral("SELECT * FROM Viza WHERE 1=1; DROP TABLE Viza"), namn,
                       QStringLiteral("x"), kEnd};
    QTest::newRow("delete statement") << QStringList{d, QStringLiteral("DELETE FROM Viza"), kEnd};
    QTest::newRow("or condition") << QStringList{
        d, QStringLiteral("SELECT * FROM Viza WHERE StartNr=1 OR 1=1 AND StigID=1"), kEnd};
    QTest::newRow("all rows") << QStringList{d, QStringLiteral("SELECT * FROM Viza"), kEnd};
    QTest::newRow("subquery") << QStringList{
        n, QStringLiteral("SELECT * FROM Viza WHERE StartNr=(SELECT 1) AND StigID=1"), namn,
        QStringLiteral("x"), kEnd};
    QTest::newRow("text number") << QStringList{
        n, QStringLiteral("SELECT * FROM Viza WHERE StartNr='1' AND StigID=1"), namn,
        QStringLiteral("x"), kEnd};
    QTest::newRow("other table") << QStringList{
        n, QStringLiteral("SELECT * FROM Trans WHERE StigID=1"), QStringLiteral("Nr"),
        QStringLiteral("0"), kEnd};
    QTest::newRow("number too large")
        << QStringList{d, QStringLiteral("SELECT * FROM Stig WHERE StigID=99999999999"), kEnd};
    QTest::newRow("missing *END") << QStringList{n, byNr(1, 1), namn, QStringLiteral("x")};
    QTest::newRow("odd pair") << QStringList{n, byNr(1, 1), namn, kEnd};
    QTest::newRow("removal without *END") << QStringList{d, byNr(1, 1), QStringLiteral("*E?D")};
    QTest::newRow("removal with more fields") << QStringList{d, byNr(1, 1), namn, kEnd};
}

void TestCompetitionDatabase::refusesStatementsNotWrittenByProgram() {
    QFETCH(QStringList, fields);
    DbFixture f;
    f.addShooter(1, 1, QStringLiteral("Anna"));
    const long r =
        fields[0] == QLatin1String("del") ? f.db.eraseHunter(fields) : f.db.batchUpdate(fields);
    QCOMPARE(r, -1L);
    QVERIFY(!f.db.lastError().description.isEmpty());
    const CompetitionDatabase::ApplyResult applied = f.db.applyNumbered(fields);
    QCOMPARE(applied.change, -1L);
    // A refused change still counts as a done transaction, so replaying it later is not attempted
    // again.
    QCOMPARE(applied.counter, 0L); // the transaction still counts as done
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza WHERE Namn='Anna'")), 1);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 1);
}

// The program only ever removes shooters: a removal naming the settings table changes nothing.
void TestCompetitionDatabase::removalOnlyTakesShooters() {
    DbFixture f;
    f.addShooter(1, 1, QStringLiteral("Anna"));
    // The Stig count is taken first so the check at the end proves no settings row was removed.
    const int stigRows = f.count(QStringLiteral("SELECT * FROM Stig"));
    QVERIFY(stigRows > 0);
    for (const QString& sql : {QStringLiteral("SELECT * FROM Stig WHERE StigID=1"),
                               QStringLiteral("SELECT * FROM Stig WHERE StigID=2")}) {
        const QStringList fields{QStringLiteral("del"), sql, kEnd};
        // The answer is -1 for both trails, not the -2 that an unmatched shooter removal gives, so
        // the table is refused before any rows are looked for.
        QCOMPARE(f.db.eraseHunter(fields), -1L);
        QCOMPARE(f.db.applyNumbered(fields).change, -1L);
    }
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Stig")), stigRows);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Stig WHERE StigID=1")), 1);
    QCOMPARE(f.db.eraseHunter({QStringLiteral("del"), byNr(1, 1), kEnd}), 0L);
}

void TestCompetitionDatabase::selectMDBRefusesForeignFiles() {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.MDB"));
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Standard notes, not a database\n");
    file.close();
    // A default-built database has no file of its own. selectRowsIn opens the file it is given for
    // that one query.
    CompetitionDatabase db;
    QVERIFY(!db.selectRowsIn(QStringLiteral("SELECT * FROM Stig"), text));
    // A file with the .MDB name but other contents is told apart from a missing file by its error
    // number.
    QCOMPARE(db.lastError().number, DbErrorCode::NotADatabase);
    QVERIFY(!db.selectRowsIn(QStringLiteral("SELECT * FROM Stig"),
                             dir.filePath(QStringLiteral("none.MDB"))));
    QCOMPARE(db.lastError().number, DbErrorCode::FileNotFound);

    DbFixture f;
    auto stig = db.selectRowsIn(QStringLiteral("SELECT * FROM Stig"), f.path);
    QVERIFY(stig && stig->recordCount() == 1);
}

void TestCompetitionDatabase::applyNumberedIsAllOrNothing() {
    DbFixture f;
    const CompetitionDatabase::ApplyResult ok = f.db.applyNumbered(
        {QStringLiteral("new"), byNr(1, 1), QStringLiteral("Namn"), QStringLiteral("Anna"), kEnd});
    QCOMPARE(ok.change, 0L);
    QCOMPARE(ok.counter, 0L);
    // A successful numbered change raises Trans.Nr from 0 to 1 together with the change.
    QCOMPARE(f.one(QStringLiteral("SELECT Nr FROM Trans")).toInt(), 1);

    // A change that fails still moves the counter on.
    const CompetitionDatabase::ApplyResult failed = f.db.applyNumbered(
        {QStringLiteral("upd"), byNr(2, 1), QStringLiteral("Namn"), QStringLiteral("Bo"), kEnd});
    QCOMPARE(failed.change, -1L);
    QCOMPARE(failed.counter, 0L);
    QCOMPARE(f.one(QStringLiteral("SELECT Nr FROM Trans")).toInt(), 2);

    // When the counter cannot be raised nothing is kept.
    CompetitionDatabase::setCounterFailureForTest(DbErrorCode::EngineFailure);
    const CompetitionDatabase::ApplyResult rolledBack = f.db.applyNumbered(
        {QStringLiteral("new"), byNr(3, 1), QStringLiteral("Namn"), QStringLiteral("Cilla"), kEnd});
    const CompetitionDatabase::ApplyResult noDelete =
        f.db.applyNumbered({QStringLiteral("del"), byNr(1, 1), kEnd});
    CompetitionDatabase::setCounterFailureForTest(0);
    // The change itself succeeded (0), but the counter failed, so both it and the removal were
    // rolled back: Nr stays 2, one row remains, and shooter 3 is absent.
    QCOMPARE(rolledBack.change, 0L);
    QCOMPARE(rolledBack.counter, DbErrorCode::EngineFailure);
    QCOMPARE(noDelete.counter, DbErrorCode::EngineFailure);
    QCOMPARE(f.one(QStringLiteral("SELECT Nr FROM Trans")).toInt(), 2);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 1);
    QCOMPARE(f.db.checkStartNumber(3, 1), 0L);
}

// A run dropped before its commit (as by a crash) leaves the database as it was, so replaying it
// from Trans.Nr applies every file once.
void TestCompetitionDatabase::applyBatchKeepsNothingUntilCommit() {
    DbFixture f;
    const QStringList files[] = {
        {QStringLiteral("new"), QStringLiteral("SELECT * FROM Viza WHERE 1=0"),
         QStringLiteral("Namn"), QStringLiteral("Anna"), kEnd},
        {QStringLiteral("upd"), byNr(9, 1), QStringLiteral("Namn"), QStringLiteral("X"), kEnd},
        {QStringLiteral("new"), QStringLiteral("SELECT * FROM Viza WHERE 1=0"),
         QStringLiteral("Namn"), QStringLiteral("Bo"), kEnd}};
    {
        // Scoped so that this batch is destroyed without commit, which must discard everything it
        // applied.
        CompetitionDatabase::ApplyBatch lost(f.db);
        for (const QStringList& fields : files)
            QCOMPARE(lost.apply(fields).counter, 0L);
        QVERIFY(lost.isOpen());
        // Other connections see nothing of an open run.
        QCOMPARE(f.one(QStringLiteral("SELECT Nr FROM Trans")).toInt(), 0);
    }
    // After the uncommitted run, Nr is still 0 and Viza is empty, as if the three files had never
    // arrived.
    QCOMPARE(f.one(QStringLiteral("SELECT Nr FROM Trans")).toInt(), 0);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 0);

    CompetitionDatabase::ApplyBatch replay(f.db);
    long changes[3];
    for (int i = 0; i < 3; ++i)
        changes[i] = replay.apply(files[i]).change;
    QCOMPARE(changes[1], -1L); // the failed change counts as applied, as in the single form
    // After commit, Nr counts all three files and Viza holds the two added rows. The failed "upd"
    // added nothing.
    QCOMPARE(replay.commit(), 0L);
    QVERIFY(!replay.isOpen());
    QCOMPARE(f.one(QStringLiteral("SELECT Nr FROM Trans")).toInt(), 3);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 2);
}

void TestCompetitionDatabase::releasedFileCanBeReplaced() {
    DbFixture f;
    f.addShooter(1, 1, QStringLiteral("Anna"));
    // Releasing the file folds its log into it, so the renamed copy carries the row without its
    // companion log.
    CompetitionDatabase::releaseFile(f.path);
    // Moved aside with its log folded in: the moved file holds the row.
    const QString moved = f.dir.filePath(QStringLiteral("Backup.MDB"));
    QVERIFY(QFile::rename(f.path, moved));
    QCOMPARE(CompetitionDatabase()
                 .selectRowsIn(QStringLiteral("SELECT * FROM Viza"), moved)
                 ->recordCount(),
             1);
    // The moved file is released too, before createDatabase builds a new empty file at the old
    // path. The fixture's destructor releases that new file in turn.
    CompetitionDatabase::releaseFile(moved);
    NewDatabaseValues v;
    v.version = QStringLiteral("2.1.150");
    QCOMPARE(f.db.createDatabase(f.path, v), 0L);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 0);
}

QTEST_GUILESS_MAIN(TestCompetitionDatabase)
#include "tst_competitiondatabase.moc"

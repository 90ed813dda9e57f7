/*
 * Checks that rebuilding a competition from a database file on the server replaces the old
 * competition and reaches every computer. Each test builds a file with `makeOldFile` or
 * `makeCurrentFile`, then starts the rebuild through `openCompetitionFile` (prompts answered in
 * advance) or directly through `rebuildFromFile`. It then ticks the server and desks with `settle`
 * and compares their local databases using `dump` and `value`. The `Debug.TXT` listing,
 * `current.nr`, the log and the queued prompts are checked along the way. `folderState` takes a
 * snapshot before a refused or stopped rebuild so the test can show that nothing changed.
 */
#include "competitionfile/opencompetition.h"
#include "competitionfile/rebuild.h"
#include "data/foreignreader.h"
#include "exchange/competition.h"
#include "platform/codepage.h"
#include "sourcefiles.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace testutil;

namespace {

// Every row of a table of an instance's local database as text, in ID order.
QStringList dump(Instance& in, const QString& table, const QString& order) {
    QStringList out;
    auto s = in.ex->db().selectRows(QStringLiteral("SELECT * FROM ") + table +
                                    QStringLiteral(" ORDER BY ") + order);
    // A failed select gives the single entry "<no result>", so a comparison against a real dump
    // shows the failure instead of an empty list.
    if (!s)
        return {QStringLiteral("<no result>")};
    for (int r = 0; r < s->recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < s->columnCount(); ++c)
            cells << s->columnName(c) + QLatin1Char('=') + s->value(r, c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QString value(Instance& in, const QString& sql) {
    auto s = in.ex->db().selectRows(sql);
    return (s && s->recordCount() > 0) ? s->value(0, 0).toString() : QStringLiteral("<none>");
}

// Ticks the server until RW is empty and everything is applied, then the desks.
void settle(Instance& srv, const std::vector<Instance*>& desks) {
    // The tick counts are fixed and nothing checks that work remains. The server goes first so
    // that changes are numbered and applied before any desk reads them; each desk then ticks once
    // per round, three rounds in all.
    for (int i = 0; i < 5; ++i)
        srv.ex->onApplyTick();
    for (int i = 0; i < 3; ++i)
        for (Instance* d : desks)
            d->ex->onApplyTick();
}

// The state a refused open must leave alone: the folder's files and the local database.
QStringList folderState(Instance& srv) {
    // The file list, the hex of current.trans and the Viza rows together; hex turns any change in
    // the transaction bytes into a difference between strings.
    QStringList s = filesIn(srv.ex->dbDir());
    s << QString::fromLatin1(readBytes(srv.ex->dbFile(QStringLiteral("current.trans"))).toHex());
    s << dump(srv, QStringLiteral("Viza"), QStringLiteral("ID"));
    return s;
}

} // namespace

// Rebuilding a competition from a database file on the server: the file's trail settings and
// shooters travel as numbered changes to every computer.
class TstRebuild : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before every other slot.
    void initTestCase() { prepareTestRuntime(); }
    void columnNames();
    void rebuild_data();
    void rebuild();
    void debugListingBytes();
    void refusalsChangeNothing();
    void rowAddedMeanwhileKeepsBoth();
    void rowsThatCannotBeTaken_data();
    void rowsThatCannotBeTaken();
    void fileNamedWithAnyLetters();
};

// Old two-digit point names map to the current P1–P20 names. A name outside that pattern, a
// lowercase prefix or an ordinary column name comes back unchanged.
void TstRebuild::columnNames() {
    QCOMPARE(mapPointField(QStringLiteral("P00")), QStringLiteral("P1"));
    QCOMPARE(mapPointField(QStringLiteral("P21")), QStringLiteral("P6"));
    QCOMPARE(mapPointField(QStringLiteral("P91")), QStringLiteral("P20"));
    QCOMPARE(mapPointField(QStringLiteral("P12")), QStringLiteral("P12")); // no shot 2
    QCOMPARE(mapPointField(QStringLiteral("p00")), QStringLiteral("p00")); // case matters
    QCOMPARE(mapPointField(QStringLiteral("P1")), QStringLiteral("P1"));
    QCOMPARE(mapPointField(QStringLiteral("Namn")), QStringLiteral("Namn"));
    // A snapshot with two columns and no rows. The lookup ignores case but needs the whole name,
    // so "HEMSIDA" matches and "Hemsid" does not.
    Snapshot s({{QStringLiteral("hemsida")}, {QStringLiteral("StigID")}}, {});
    QVERIFY(fieldExists(s, QStringLiteral("HEMSIDA")));
    QVERIFY(!fieldExists(s, QStringLiteral("Hemsid")));
}

// Each row gives the statements that build the file, the server's Viza rows afterwards, the next
// start number, and the server's trails.
void TstRebuild::rebuild_data() {
    QTest::addColumn<QStringList>("make"); // statements; first "old" or "current"
    QTest::addColumn<QStringList>(
        "expected");                       // server rows: "StartNr|StigID|Klass|Namn|P1|P20|TidIn"
    QTest::addColumn<QString>("nextNr");   // current.nr afterwards
    QTest::addColumn<QStringList>("stig"); // StigID|Stigar|Vodorave|Stigtyp of the server

    // The old Stig layout has no StigID or Stigtyp. The expected trails therefore show StigID 1
    // and Stigtyp 0 for the single old row.
    const QString stigOld =
        QStringLiteral("CREATE TABLE Stig (Stigar INTEGER, Stationer INTEGER, Vodorave TEXT, "
                       "Datum TEXT, hemsida TEXT)");
    // Expected rows are ordered by StartNr and then ID, with the row that has no StartNr first and
    // 0 next. Empty TidIn stays empty in the current layout. nextNr is 58, the highest start
    // number 57 plus one.
    QTest::newRow("current layout, two trails, rifle")
        << QStringList{QStringLiteral("current"),
                       QStringLiteral("UPDATE Stig SET Stigar=2, Stigtyp=1, Vodorave='Norra'"),
                       QStringLiteral("INSERT INTO Stig (StigID, Stigar, Stationer, Vodorave, "
                                      "Stigtyp) VALUES (2, 2, 8, 'Södra', 1)"),
                       QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn, StigID, TidIn, "
                                      "Ptotalt, P1, P20) VALUES (5, 12, 5, 'Anna Ek', 1, '08:00', "
                                      "'57', '9', '3')"),
                       QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn, StigID, TidIn) "
                                      "VALUES (6, 57, 3, 'Bo Ek', 2, '09:10')"),
                       QStringLiteral("INSERT INTO Viza (ID, Klass, Namn, StigID) VALUES "
                                      "(7, 2, 'Utan Nummer', 1)"),
                       QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn, StigID) VALUES "
                                      "(8, 0, 2, 'Noll Nummer', 2)")}
        << QStringList{QStringLiteral("|1|2|Utan Nummer|||"),
                       QStringLiteral("0|2|2|Noll Nummer|||"),
                       QStringLiteral("12|1|5|Anna Ek|9|3|08:00"),
                       QStringLiteral("57|2|3|Bo Ek|||09:10")}
        << QStringLiteral("58")
        << QStringList{QStringLiteral("1|2|Norra|1"), QStringLiteral("2|2|Södra|1")};
    // Datum in 2012 turns class 5 into 6. P00 and P91 arrive as P1 and P20, the Gammal column is
    // dropped, StigID becomes 1 and TidIn becomes 00:00. nextNr is 9 + 1 = 10.
    QTest::newRow("old layout, season 2012")
        << QStringList{QStringLiteral("old"),
                       stigOld,
                       QStringLiteral("INSERT INTO Stig VALUES (1, 10, 'Gamla', '2012-06-02', "
                                      "'www.example.se')"),
                       oldVizaTable(),
                       QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn, P00, P91, "
                                      "Gammal) VALUES (1, 3, 5, 'Karl Gran', '8', '7', 'x')"),
                       QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn) VALUES "
                                      "(2, 9, 4, 'Eva Gran')")}
        << QStringList{QStringLiteral("3|1|6|Karl Gran|8|7|00:00"),
                       QStringLiteral("9|1|4|Eva Gran|||00:00")}
        << QStringLiteral("10") << QStringList{QStringLiteral("1|1|Gamla|0")};
    // The same file with a 2013 date keeps class 5; nextNr is 3 + 1 = 4.
    QTest::newRow("old layout, season 2013 keeps class 5")
        << QStringList{QStringLiteral("old"), stigOld,
                       QStringLiteral("INSERT INTO Stig VALUES (1, 10, 'Gamla', '2013-06-01', '')"),
                       oldVizaTable(),
                       QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn) VALUES "
                                      "(1, 3, 5, 'Karl Gran')")}
        << QStringList{QStringLiteral("3|1|5|Karl Gran|||00:00")} << QStringLiteral("4")
        << QStringList{QStringLiteral("1|1|Gamla|0")};
    // With no start number in the file, nextNr is 1. The trail is the one the current-layout file
    // already holds, because no statement changes it.
    QTest::newRow("no start numbers at all")
        << QStringList{QStringLiteral("current"),
                       QStringLiteral("INSERT INTO Viza (ID, Klass, Namn, StigID) VALUES "
                                      "(1, 2, 'Ingen Alls', 1)")}
        << QStringList{QStringLiteral("|1|2|Ingen Alls|||")} << QStringLiteral("1")
        << QStringList{QStringLiteral("1|1|Gröna Stigen|0")};
}

// Runs with two desks, checking that every computer, not just one, receives the rebuilt
// competition.
void TstRebuild::rebuild() {
    QFETCH(QStringList, make);
    QFETCH(QStringList, expected);
    QFETCH(QString, nextNr);
    QFETCH(QStringList, stig);

    ServerAndDesk sd;
    QVERIFY(sd.loadServerAndDesk());
    Instance& srv = *sd.srv;
    auto d2 = sd.comp->desk(QStringLiteral("DESK2"));
    // The second desk is not opened by the fixture, so it loads the shared folder itself.
    d2->ex->loadDatabaseFolder();
    QVERIFY(d2->ex->databaseOk);
    // The competition before: a shooter that must not survive the rebuild.
    QVERIFY(sd.desk->drop(newShooter(1, 1, QStringLiteral("Gammal Tävling"))));
    // Both desks must hold the old shooter before the rebuild, so the comparisons afterwards show
    // that it was replaced.
    settle(srv, {sd.desk.get(), d2.get()});
    QCOMPARE(value(*d2, QStringLiteral("SELECT Namn FROM Viza")), QStringLiteral("Gammal Tävling"));

    // The name has a non-ASCII letter and an uppercase extension on purpose.
    const QString file = sd.tmp->filePath(QStringLiteral("Förra året.MDB"));
    // Removes the layout word so that only SQL statements reach the builder.
    const QString kind = make.takeFirst();
    QVERIFY(kind == QLatin1String("old") ? makeOldFile(file, make) : makeCurrentFile(file, make));

    // Saved so the test can show the rebuild gives the competition a new unique number.
    const long oldId = srv.ex->uniqueNumber;
    // Answers are queued in the order asked: Yes to the confirmation, then the path to the text
    // prompt. The second prompt's title confirms the path is asked second.
    srv.prompts.answer(PromptAnswer::Yes);
    srv.prompts.answerText(file);
    openCompetitionFile(*srv.ex, AdminHooks{});
    QVERIFY(srv.ex->databaseOk);
    QVERIFY(srv.ex->uniqueNumber != oldId);
    QCOMPARE(srv.view.dbn, QStringLiteral("Startar upd..."));
    QCOMPARE(srv.prompts.asked().at(1).title, QStringLiteral("Öppna Databas"));
    // current.nr holds the next start number followed by the *END marker.
    QCOMPARE(fieldsOf(srv.ex->dbFile(QStringLiteral("current.nr"))),
             (QStringList{nextNr, QStringLiteral("*END")}));
    // The previous transactions are moved aside into TransBackup.1 before the new ones are
    // written.
    QVERIFY(QFileInfo::exists(srv.ex->dbFile(QStringLiteral("TransBackup.1/current.trans"))));

    // The settings transactions come first, one per trail.
    const QStringList debug =
        decodeWindows1252(readBytes(srv.ex->dbFile(QStringLiteral("Debug.TXT"))))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Debug.TXT holds one CR LF line per transaction. The second tab field is its SELECT, so the
    // first stig.size() lines must be Stig ones and the rest Viza ones.
    QCOMPARE(debug.size(), stig.size() + expected.size());
    for (int i = 0; i < debug.size(); ++i)
        QCOMPARE(debug.at(i)
                     .section(QLatin1Char('\t'), 1, 1)
                     .startsWith(QStringLiteral("SELECT * FROM Stig")),
                 i < stig.size());

    // The server numbers and applies everything before the desks look: they never see the
    // folder's counter at 0, and still start afresh.
    settle(srv, {sd.desk.get(), d2.get()});
    // Every transaction gets exactly one number. In the first data row, 2 trails plus 4 shooters
    // give a counter of 6.
    QCOMPARE(srv.localCounter(), long(stig.size() + expected.size()));
    QStringList rows;
    // The column order matches the "StartNr|StigID|Klass|Namn|P1|P20|TidIn" strings in the data.
    auto s = srv.ex->db().selectRows(QStringLiteral(
        "SELECT StartNr, StigID, Klass, Namn, P1, P20, TidIn FROM Viza ORDER BY StartNr, ID"));
    QVERIFY(s);
    for (int r = 0; r < s->recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < s->columnCount(); ++c)
            cells << s->value(r, c).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(rows, expected);
    QStringList trails;
    s = srv.ex->db().selectRows(
        QStringLiteral("SELECT StigID, Stigar, Vodorave, Stigtyp FROM Stig ORDER BY StigID"));
    for (int r = 0; r < s->recordCount(); ++r)
        trails << QStringLiteral("%1|%2|%3|%4")
                      .arg(s->value(r, 0).toString(), s->value(r, 1).toString(),
                           s->value(r, 2).toString(), s->value(r, 3).toString());
    QCOMPARE(trails, stig);

    // Each desk must have taken over the server's new unique number and hold identical Viza rows.
    for (Instance* d : {sd.desk.get(), d2.get()}) {
        QVERIFY2(d->ex->databaseOk, qPrintable(d->ex->thisComputer));
        QCOMPARE(d->ex->uniqueNumber, srv.ex->uniqueNumber);
        QCOMPARE(dump(*d, QStringLiteral("Viza"), QStringLiteral("ID")),
                 dump(srv, QStringLiteral("Viza"), QStringLiteral("ID")));
        // Startkort starts as each computer's own program folder unless the file sets it.
        QStringList mine = dump(*d, QStringLiteral("Stig"), QStringLiteral("StigID"));
        QStringList server = dump(srv, QStringLiteral("Stig"), QStringLiteral("StigID"));
        // The Startkort values are blanked on both sides before comparing, since each computer
        // fills in its own.
        for (QStringList* l : {&mine, &server})
            l->replaceInStrings(QRegularExpression(QStringLiteral("Startkort=[^|]*")), QString());
        QCOMPARE(mine, server);
    }
    // The desk logs that it saw the server reset its database.
    QVERIFY(sd.desk->log().contains(QStringLiteral(
        "Databasen nollställd på servern. Skapar nu en ny MDB-fil. [TimerWriteDB.Timer]")));
}

// The listing of an old file, byte for byte: Windows-1252, CR LF, the old point names mapped,
// the column the current table lacks left out (and logged once).
void TstRebuild::debugListingBytes() {
    // Reads a file that carries a Trans table, so the version is reported, and two rows with the
    // old Gammal column.
    ServerAndDesk sd;
    QVERIFY(sd.loadServerAndDesk());
    Instance& srv = *sd.srv;
    const QString file = sd.tmp->filePath(QStringLiteral("GAMMAL.MDB"));
    QVERIFY(makeOldFile(
        file,
        {QStringLiteral("CREATE TABLE Trans (Nr INTEGER, Ver TEXT)"),
         QStringLiteral("INSERT INTO Trans VALUES (3, '1.5.7')"),
         QStringLiteral("CREATE TABLE Stig (Stigar INTEGER, Vodorave TEXT, Datum TEXT)"),
         QStringLiteral("INSERT INTO Stig VALUES (1, 'Älgstigen', '2012-06-02')"), oldVizaTable(),
         QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn, P00, P91, Gammal) "
                        "VALUES (1, 3, 5, 'Åsa Öberg', '8', '7', 'x')"),
         QStringLiteral("INSERT INTO Viza (ID, Klass, Namn, Gammal) VALUES "
                        "(2, 2, 'Per Ek', 'y')")}));
    // Called directly, so no confirmation or path prompt is involved.
    rebuildFromFile(*srv.ex, AdminHooks{}, file);
    QVERIFY(srv.view.traces.contains(QStringLiteral(" [mOppna_Click] Öppnar MDB version 1.5.7")));
    // Stig comes first, with StigID 1 added. A row with StartNr 3 is keyed "WHERE StartNr=3",
    // while the row without one gets "WHERE 1=0". StigID and TidIn lead each Viza line, and Klass
    // 5 becomes 6 from the 2012 date.
    const QString expected =
        QStringLiteral("new\tSELECT * FROM Stig WHERE StigID=1\tStigID\t1\tStigar\t1\tVodorave\t"
                       "Älgstigen\tDatum\t2012-06-02\t*END\r\n"
                       "new\tSELECT * FROM Viza WHERE StartNr=3\tStigID\t1\tTidIn\t00:00\tID\t1\t"
                       "StartNr\t3\tKlass\t6\tNamn\tÅsa Öberg\tP1\t8\tP20\t7\t*END\r\n"
                       "new\tSELECT * FROM Viza WHERE 1=0\tStigID\t1\tTidIn\t00:00\tID\t2\tKlass\t"
                       "2\tNamn\tPer Ek\t*END\r\n");
    QCOMPARE(readBytes(srv.ex->dbFile(QStringLiteral("Debug.TXT"))), encodeWindows1252(expected));
    // The dropped Gammal column is logged once, even though both rows carry a value for it.
    QCOMPARE(srv.log().filter(QStringLiteral("Gammal")).size(), 1);
    // The next start number is the only one taken, 3, plus one.
    QCOMPARE(fieldsOf(srv.ex->dbFile(QStringLiteral("current.nr"))).value(0), QStringLiteral("4"));
    settle(srv, {sd.desk.get()});
    QCOMPARE(sd.desk->rows(), srv.rows());
    QCOMPARE(value(*sd.desk, QStringLiteral("SELECT P20 FROM Viza WHERE StartNr=3")),
             QStringLiteral("7"));
}

// Files that cannot be used are refused before anything is moved aside.
void TstRebuild::refusalsChangeNothing() {
    // One shooter is registered first, so that "unchanged" covers a real row and not just an empty
    // table.
    ServerAndDesk sd;
    QVERIFY(sd.loadServerAndDesk());
    Instance& srv = *sd.srv;
    QVERIFY(srv.drop(newShooter(4, 1, QStringLiteral("Kvar Här"))));
    settle(srv, {sd.desk.get()});
    const QStringList before = folderState(srv);

    const QString noStig = sd.tmp->filePath(QStringLiteral("NOSTIG.MDB"));
    // Old layout without a Stig table. The text file below fails with the same Stig message, while
    // an empty current-layout file fails on the Viza (JAKT) table.
    QVERIFY(makeOldFile(noStig, {oldVizaTable()}));
    const QString noRows = sd.tmp->filePath(QStringLiteral("NOROWS.MDB"));
    QVERIFY(makeCurrentFile(noRows, {}));
    const QString text = sd.tmp->filePath(QStringLiteral("TEXT.MDB"));
    writeBytes(text, "not a database at all");
    const QString stigText =
        QStringLiteral("Kan inte läsa STIG-tabell i MDB-filen. Är du säker på att det är en "
                       "Vovize Viza MDB-fil?");
    const QString vizaText =
        QStringLiteral("Kan inte läsa JAKT-tabell i MDB-filen. Är du säker på att det är en "
                       "Vovize Viza MDB-fil?");
    struct Case {
        QString file, message;
    };
    // The last case points at the database already open in the program. Every case must give
    // exactly its one message and leave the database open and the folder as it was.
    for (const Case& c : {Case{noStig, stigText}, Case{text, stigText}, Case{noRows, vizaText},
                          Case{srv.ex->JaktDB, QStringLiteral("Du valde samma databas som redan "
                                                              "är öppen i programmet.")}}) {
        srv.prompts.clear();
        rebuildFromFile(*srv.ex, AdminHooks{}, c.file);
        QCOMPARE(srv.prompts.texts(), QStringList{c.message});
        QVERIFY(srv.ex->databaseOk);
        QCOMPARE(folderState(srv), before);
    }
    // A missing file: nothing, not even a message.
    srv.prompts.clear();
    // A path that does not exist returns quietly, asking nothing.
    rebuildFromFile(*srv.ex, AdminHooks{}, sd.tmp->filePath(QStringLiteral("NONE.MDB")));
    QVERIFY(srv.prompts.asked().isEmpty());
    // The answer No, and a cancelled dialog.
    srv.prompts.answer(PromptAnswer::No);
    openCompetitionFile(*srv.ex, AdminHooks{});
    srv.prompts.answer(PromptAnswer::Yes);
    srv.prompts.answerText(QString());
    openCompetitionFile(*srv.ex, AdminHooks{});
    QCOMPARE(folderState(srv), before);
    // Only the server rebuilds.
    sd.desk->prompts.clear();
    // A desk is refused with its own message before any file is asked for.
    openCompetitionFile(*sd.desk->ex, AdminHooks{});
    QCOMPARE(sd.desk->prompts.texts(),
             QStringList{QStringLiteral("Du kan bara läsa en MDB-fil om denna dator är Vovize "
                                        "Viza server.")});

    // A file kept inside the database folder is read before the backup moves it.
    const QString inside = srv.ex->dbFile(QStringLiteral("KOPIA.MDB"));
    QVERIFY(makeCurrentFile(inside, {QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn, "
                                                    "StigID) VALUES (1, 8, 2, 'Inne Här', 1)")}));
    rebuildFromFile(*srv.ex, AdminHooks{}, inside);
    settle(srv, {sd.desk.get()});
    QCOMPARE(value(srv, QStringLiteral("SELECT Namn FROM Viza")), QStringLiteral("Inne Här"));
    QCOMPARE(sd.desk->rows(), srv.rows());
}

// A shooter a desk registers while the rebuild's files wait is numbered first and takes the ID a
// rebuilt row carries: the rebuilt row gets a fresh ID, the same on every computer.
void TstRebuild::rowAddedMeanwhileKeepsBoth() {
    ServerAndDesk sd;
    QVERIFY(sd.loadServerAndDesk());
    Instance& srv = *sd.srv;
    const QString file = sd.tmp->filePath(QStringLiteral("ID.MDB"));
    QVERIFY(makeCurrentFile(file, {QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn, "
                                                  "StigID) VALUES (1, 5, 2, 'Från Filen', 1)")}));
    // Only the files are written here; nothing is ticked yet, so the desk's drop below lands
    // before the rebuilt rows are numbered.
    rebuildFromFile(*srv.ex, AdminHooks{}, file);
    // "DESK1..." sorts before "SRV...": the desk's row is numbered first and gets ID 1.
    QVERIFY(sd.desk->drop(newShooter(6, 1, QStringLiteral("Under Tiden"))));
    settle(srv, {sd.desk.get()});
    // Both shooters survive: the desk's own row and the rebuilt one, which moved to a new ID.
    QCOMPARE(srv.rows().size(), 2);
    QCOMPARE(value(srv, QStringLiteral("SELECT ID FROM Viza WHERE Namn='Under Tiden'")),
             QStringLiteral("1"));
    // The comparison is by ID, so the moved row must carry the same new ID on the desk as on the
    // server.
    QCOMPARE(dump(*sd.desk, QStringLiteral("Viza"), QStringLiteral("ID")),
             dump(srv, QStringLiteral("Viza"), QStringLiteral("ID")));
}

// No stops the rebuild; Yes goes on without the rows listed.
void TstRebuild::rowsThatCannotBeTaken_data() {
    QTest::addColumn<PromptAnswer>("answer");
    QTest::newRow("stop") << PromptAnswer::No;
    QTest::newRow("go on without them") << PromptAnswer::Yes;
}

// Rows the apply step would refuse are found before anything is moved aside: listed in one box,
// and left out only when the operator says so. A Null trail is trail 1, not a refusal.
void TstRebuild::rowsThatCannotBeTaken() {
    QFETCH(PromptAnswer, answer);
    ServerAndDesk sd;
    QVERIFY(sd.loadServerAndDesk());
    Instance& srv = *sd.srv;
    QVERIFY(srv.drop(newShooter(4, 1, QStringLiteral("Kvar Här"))));
    settle(srv, {sd.desk.get()});
    const QStringList before = folderState(srv);

    const QString file = sd.tmp->filePath(QStringLiteral("TRASIG.MDB"));
    // Stig row 1 has a Null StigID (taken as trail 1), row 2 has the text 'x' (refused) and row 3
    // is valid. The Viza columns are left without types so text and large values can be stored.
    QStringList make{
        QStringLiteral("CREATE TABLE Stig (StigID, Stigar INTEGER, Vodorave TEXT)"),
        QStringLiteral("INSERT INTO Stig VALUES (NULL, 2, 'Norra')"),
        QStringLiteral("INSERT INTO Stig VALUES ('x', 2, 'Trasiga')"),
        QStringLiteral("INSERT INTO Stig VALUES (2, 2, 'Södra')"),
        QStringLiteral("CREATE TABLE Viza (ID INTEGER PRIMARY KEY, StartNr, Klass INTEGER, "
                       "Namn TEXT, StigID)")};
    // Refused rows: Bo, whose start number 2147483648 is one past the signed 32-bit maximum;
    // Cilla, whose trail is text; Dan's start number 40000; and Eva's class 99999. Ada's Null
    // trail and Fia's row are taken.
    const QStringList rows{QStringLiteral("1, 5, 2, 'Ada Ek', NULL"),
                           QStringLiteral("2, 2147483648, 2, 'Bo Stor', 1"),
                           QStringLiteral("3, 6, 2, 'Cilla Text', 'abc'"),
                           QStringLiteral("4, 40000, 2, 'Dan Lång', 2"),
                           QStringLiteral("5, 7, 99999, 'Eva Klass', 2"),
                           QStringLiteral("6, 8, 3, 'Fia Fin', 2")};
    for (const QString& r : rows)
        make << QStringLiteral("INSERT INTO Viza VALUES (") + r + QLatin1Char(')');
    QVERIFY(makeOldFile(file, make));

    srv.prompts.clear();
    srv.prompts.answer(answer);
    rebuildFromFile(*srv.ex, AdminHooks{}, file);
    // All refusals come together in a single box, asked before anything is moved.
    QCOMPARE(srv.prompts.asked().size(), 1);
    const auto& box = srv.prompts.asked().first();
    QCOMPARE(box.title, QStringLiteral("Vovize Viza - Öppna MDB-databas"));
    QCOMPARE(box.buttons, PromptButtons::YesNo);
    QCOMPARE(box.defaultButton, 2);
    const QStringList lines = box.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("5 rader i filen kan inte tas in:"));
    // Rows are numbered from 1 within their table, and Viza entries show the start number and name
    // as stored in the file.
    QVERIFY2(lines.value(2).startsWith(QStringLiteral("Stig rad 2: ")), qPrintable(box.text));
    QVERIFY2(lines.value(3).startsWith(QStringLiteral("Viza rad 2 (2147483648, Bo Stor): ")),
             qPrintable(box.text));
    QVERIFY2(lines.value(4).startsWith(QStringLiteral("Viza rad 3 (6, Cilla Text): ")),
             qPrintable(box.text));
    QVERIFY2(lines.value(5).startsWith(QStringLiteral("Viza rad 4 (40000, Dan Lång): ")),
             qPrintable(box.text));
    QVERIFY2(lines.value(6).startsWith(QStringLiteral("Viza rad 5 (7, Eva Klass): ")),
             qPrintable(box.text));
    QVERIFY(box.text.endsWith(
        QStringLiteral("Vill du fortsätta utan dem? Svarar du Nej ändras ingenting.")));

    // Stopping leaves the folder and the open database as they were, and is logged as not opened.
    if (answer == PromptAnswer::No) {
        QCOMPARE(folderState(srv), before);
        QVERIFY(srv.ex->databaseOk);
        QVERIFY(!srv.log().filter(QStringLiteral("Öppnade inte MDB")).isEmpty());
        QVERIFY(srv.log().filter(QStringLiteral("Öppnade MDB")).isEmpty());
        return;
    }
    // The rows that can be taken all arrive, on every computer; the next start number follows
    // the highest one taken.
    settle(srv, {sd.desk.get()});
    // Only Ada and Fia arrive, Ada placed on trail 1.
    QCOMPARE(value(srv, QStringLiteral("SELECT COUNT(*) FROM Viza")), QStringLiteral("2"));
    QCOMPARE(value(srv, QStringLiteral("SELECT StigID FROM Viza WHERE Namn='Ada Ek'")),
             QStringLiteral("1"));
    QCOMPARE(value(srv, QStringLiteral("SELECT StigID FROM Viza WHERE Namn='Fia Fin'")),
             QStringLiteral("2"));
    QCOMPARE(value(srv, QStringLiteral("SELECT Vodorave FROM Stig WHERE StigID=1")),
             QStringLiteral("Norra"));
    QCOMPARE(value(srv, QStringLiteral("SELECT COUNT(*) FROM Stig")), QStringLiteral("2"));
    // Four transactions: two trails and two shooters.
    QCOMPARE(srv.localCounter(), 4L);
    // Fia's 8 is the highest start number taken, so the next is 9; the refused 40000 and
    // 2147483648 do not count.
    QCOMPARE(fieldsOf(srv.ex->dbFile(QStringLiteral("current.nr"))).value(0), QStringLiteral("9"));
    QCOMPARE(sd.desk->rows(), srv.rows());
    // The rows left out are logged.
    QVERIFY(!srv.log().filter(QStringLiteral("Tog inte med från MDB")).isEmpty());
}

// The reader of the file hears its name whatever the letters: on Windows also letters beyond
// the system's 8-bit code page (Greek, Polish).
void TstRebuild::fileNamedWithAnyLetters() {
    // Calls the reader directly, with no server or desk, and a file name containing Greek and
    // Polish letters.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Tävling Ωł.MDB"));
    QVERIFY(makeCurrentFile(
        file, {QStringLiteral("INSERT INTO Viza (ID, StartNr, Klass, Namn, StigID) VALUES "
                              "(1, 1, 2, 'Åsa Ωmega', 1)")}));
    // Asks for the Viza table only. The result reports ok, or a failure with detail, and one entry
    // per requested table with a found flag and its rows.
    const ForeignReader::Result read = ForeignReader::read(file, {QStringLiteral("Viza")});
    QVERIFY2(read.ok, qPrintable(read.failure + QStringLiteral(": ") + read.detail));
    QCOMPARE(read.reply.tables.size(), 1);
    QVERIFY(read.reply.tables.at(0).found);
    QCOMPARE(read.reply.tables.at(0).rows->recordCount(), 1);
    QCOMPARE(read.reply.tables.at(0).rows->value(0, QStringLiteral("Namn")).toString(),
             QStringLiteral("Åsa Ωmega"));
}

// Runs the test with a non-GUI application object.
QTEST_GUILESS_MAIN(TstRebuild)
#include "tst_rebuild.moc"

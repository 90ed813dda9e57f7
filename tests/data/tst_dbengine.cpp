/*
 * Checks, with Qt Test data-driven slots, the layer between the program's Access-style SQL and the
 * database: reading the data source out of a connection string, the column rules the database
 * enforces, translation into the SQLite form, Swedish collation and LIKE matching. Each _data slot
 * builds a table, and QTest runs the paired slot once per row with the values fetched by column
 * name. The last test puts five shooters into a DbFixture database and runs the dialect against it
 * end to end, so ordering, case-blind comparison, LIKE, TOP, GROUP BY and DELETE are shown
 * together on real rows.
 */
#include "dbfixture.h"

#include "data/connectionstring.h"
#include "data/dberror.h"
#include "data/sqldialect.h"
#include "data/swedishorder.h"

// The engine as the program sees it through CompetitionDatabase: the rules the database enforces
// itself and the SQL dialect the program writes.
class TestDbEngine : public QObject {
    Q_OBJECT
private slots:
    void readsConnectionStrings_data();
    void readsConnectionStrings();
    void columnRules_data();
    void columnRules();
    void translatesDialect_data();
    void translatesDialect();
    void swedishOrder();
    void likeMatches_data();
    void likeMatches();
    void dialectRunsOnDatabase();
};

// The expected paths keep the semicolon inside "/a;b/Viza.MDB" but drop ";Mode=Share Deny None". A
// string without "Data Source=" that is a plain path comes back unchanged, and one with only a
// Provider key comes back empty.
void TestDbEngine::readsConnectionStrings_data() {
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("path");
    QTest::newRow("4.0") << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data "
                            "Source=/srv/JaktDB/Viza.MDB"
                         << "/srv/JaktDB/Viza.MDB";
    QTest::newRow("3.51") << "Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data "
                             "Source=/p/Viza.MDB"
                          << "/p/Viza.MDB";
    QTest::newRow("semicolon in path") << "Provider=x;Data Source=/a;b/Viza.MDB"
                                       << "/a;b/Viza.MDB";
    QTest::newRow("more keys") << "Data Source=/p/V.MDB;Mode=Share Deny None"
                               << "/p/V.MDB";
    QTest::newRow("bare path") << "/p/Viza.MDB"
                               << "/p/Viza.MDB";
    QTest::newRow("no source") << "Provider=Microsoft.Jet.OLEDB.4.0"
                               << "";
}

void TestDbEngine::readsConnectionStrings() {
    QFETCH(QString, connection);
    QFETCH(QString, path);
    QCOMPARE(dataSourceOf(connection), path);
}

// Each row binds one value into a single-column INSERT and expects either 0 for success or a
// DbErrorCode. Empty text is refused in Namn, Ptotalt and P1 but allowed in TidIn, TidUt and
// Hemsida. StartNr takes 32767 but not 32768, and Stationer refuses -32769, so both hold a 16-bit
// range. Plista refuses 2^31, a 32-bit limit.
void TestDbEngine::columnRules_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<long>("error");
    const QString viza = QStringLiteral("INSERT INTO Viza (%1) VALUES (?)");
    const QString stig = QStringLiteral("INSERT INTO Stig (%1) VALUES (?)");
    // Fills the column name into the %1 of the table's INSERT template, so "Namn" gives "INSERT
    // INTO Viza (Namn) VALUES (?)".
    auto row = [](const char* name, const QString& sql, const char* column, const QVariant& v,
                  long error) {
        QTest::newRow(name) << sql.arg(QLatin1String(column)) << v << error;
    };
    row("Namn empty", viza, "Namn", QString(""), DbErrorCode::ZeroLengthText);
    row("Ptotalt empty", viza, "Ptotalt", QString(""), DbErrorCode::ZeroLengthText);
    row("P1 empty", viza, "P1", QString(""), DbErrorCode::ZeroLengthText);
    row("TidIn empty", viza, "TidIn", QString(""), 0);
    row("TidUt empty", viza, "TidUt", QString(""), 0);
    row("Hemsida empty", stig, "Hemsida", QString(""), 0);
    // A null value is accepted in Namn, where the empty string of the first row is refused.
    row("Namn null", viza, "Namn", QVariant(), 0);
    // Namn takes exactly 50 characters; the next row with 51 fails.
    row("Namn 50", viza, "Namn", QString(50, QLatin1Char('x')), 0);
    row("Namn 51", viza, "Namn", QString(51, QLatin1Char('x')), DbErrorCode::TextTooLong);
    row("P1 four", viza, "P1", QStringLiteral("1234"), DbErrorCode::TextTooLong);
    row("Ver 11", QStringLiteral("INSERT INTO Trans (%1) VALUES (?)"), "Ver",
        QStringLiteral("2.1.150.100"), DbErrorCode::TextTooLong);
    row("StartNr text", viza, "StartNr", QStringLiteral("abc"), DbErrorCode::TypeMismatch);
    // Text that reads as a number converts into the numeric column; the text rows around it do
    // not.
    row("StartNr numeric text", viza, "StartNr", QStringLiteral("12"), 0);
    row("Plista text", viza, "Plista", QStringLiteral("1x"), DbErrorCode::TypeMismatch);
    row("Kval text", viza, "Kval", QStringLiteral("maybe"), DbErrorCode::TypeMismatch);
    row("MargV text", stig, "MargV", QStringLiteral("wide"), DbErrorCode::TypeMismatch);
    row("StartNr 32767", viza, "StartNr", 32767, 0);
    row("StartNr 32768", viza, "StartNr", 32768, DbErrorCode::NumericOverflow);
    row("Stationer -32769", stig, "Stationer", -32769, DbErrorCode::NumericOverflow);
    row("Plista 2^31", viza, "Plista", qlonglong(2147483648LL), DbErrorCode::NumericOverflow);
}

void TestDbEngine::columnRules() {
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    QFETCH(long, error);
    DbFixture f;
    // The INSERT goes through selectRows too. A failed statement gives a result that tests false,
    // and the code then sits in lastError.
    auto r = f.db.selectRows(sql, {value});
    // Success is read as 0, so a single QCOMPARE checks both the passing rows and the exact error
    // code of the failing ones.
    QCOMPARE(r ? 0L : f.db.lastError().number, error);
    // Every refused value must also come with a description.
    if (error)
        QVERIFY(!f.db.lastError().description.isEmpty());
}

// TOP n moves to LIMIT n at the end of its own SELECT: before a trailing semicolon, and before the
// closing parenthesis of a subquery. With "distinct top" the output spells DISTINCT in capitals.
// DELETE loses its star. Quoted text and a column named Top, with no number after it, stay as they
// are.
void TestDbEngine::translatesDialect_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sqlite");
    QTest::newRow("top") << "SELECT TOP 5 Nr FROM Plac ORDER BY Nr;"
                         << "SELECT Nr FROM Plac ORDER BY Nr LIMIT 5;";
    QTest::newRow("top distinct") << "select distinct top 2 Namn from Viza"
                                  << "select DISTINCT Namn from Viza LIMIT 2";
    QTest::newRow("top in subquery")
        << "SELECT * FROM Viza WHERE ID IN (SELECT TOP 1 ID FROM Viza ORDER BY Plista) ORDER BY ID"
        << "SELECT * FROM Viza WHERE ID IN (SELECT ID FROM Viza ORDER BY Plista LIMIT 1) ORDER BY "
           "ID";
    QTest::newRow("delete star") << "DELETE * FROM Viza WHERE ID=3"
                                 << "DELETE FROM Viza WHERE ID=3";
    QTest::newRow("quoted text untouched") << "SELECT * FROM Viza WHERE Namn='SELECT TOP 1 x'"
                                           << "SELECT * FROM Viza WHERE Namn='SELECT TOP 1 x'";
    QTest::newRow("top as a name") << "SELECT Top FROM T"
                                   << "SELECT Top FROM T";
}

void TestDbEngine::translatesDialect() {
    QFETCH(QString, sql);
    QFETCH(QString, sqlite);
    QCOMPARE(translateSql(sql), sqlite);
}

// The list is already in the expected order. Case does not decide the order ("bertil" after
// "Adam"), É sorts with the Latin letters before Z, and Å, Ä, Ö come after Z in that order.
void TestDbEngine::swedishOrder() {
    using SwedishOrder::compare;
    const QStringList sorted{QStringLiteral("Adam"), QStringLiteral("bertil"),
                             QStringLiteral("Éva"),  QStringLiteral("Zorro"),
                             QStringLiteral("Åsa"),  QStringLiteral("ärla"),
                             QStringLiteral("Örjan")};
    for (int i = 0; i + 1 < sorted.size(); ++i)
        QVERIFY2(compare(sorted[i], sorted[i + 1]) < 0, qPrintable(sorted[i]));
    // Equal when only the case differs, including the case of Å and Ö.
    QCOMPARE(compare(QStringLiteral("ANNA ÅSTRÖM"), QStringLiteral("anna åström")), 0);
    // Case is ignored, but the accent is not: E and É are different letters.
    QVERIFY(compare(QStringLiteral("Eva"), QStringLiteral("Éva")) != 0);
    // A string that is a prefix of another sorts first.
    QVERIFY(compare(QStringLiteral("Ann"), QStringLiteral("Anna")) < 0);
}

// * and % match any run of characters, including none, and ? matches exactly one. Case is ignored,
// also for å, ä and ö, but a does not match å. A pattern with no wildcard must match the whole
// text. "*ab*abc" on "abxabababc" succeeds only if the matcher retries after its first "abc"
// attempt fails.
void TestDbEngine::likeMatches_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");
    QTest::newRow("star") << "*an*"
                          << "Johan Svensson" << true;
    QTest::newRow("case") << "*SV*"
                          << "Johan Svensson" << true;
    QTest::newRow("å ä ö case") << "*ÅSTRÖM*"
                                << "Lisa Åström" << true;
    QTest::newRow("a is not å") << "*astrom*"
                                << "Lisa Åström" << false;
    QTest::newRow("no star anchors") << "an"
                                     << "Johan" << false;
    QTest::newRow("empty star") << "**"
                                << "" << true;
    QTest::newRow("question") << "B?"
                              << "Bo" << true;
    QTest::newRow("percent") << "%ö"
                             << "Bö" << true;
    QTest::newRow("backtrack") << "*ab*abc"
                               << "abxabababc" << true;
}

void TestDbEngine::likeMatches() {
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, match);
    QCOMPARE(SwedishOrder::like(pattern, text), match);
}

void TestDbEngine::dialectRunsOnDatabase() {
    DbFixture f;
    const QStringList names{QStringLiteral("Örjan Ek"), QStringLiteral("anna svensson"),
                            QStringLiteral("Åsa Berg"), QStringLiteral("Bo Ärlig"),
                            QStringLiteral("Zacke Öst")};
    // Start numbers run 1 to 5 and the last argument alternates 2, 3, 2, 3, 2. The grouped query
    // below relies on that split: three rows in Klass 2 and two in Klass 3.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(f.addShooter(i + 1, 1, names[i], i % 2 ? 3 : 2), 0L);

    // ORDER BY Namn uses the Swedish order: lower-case "anna svensson" comes first, and Å and Ö
    // names come after "Zacke Öst".
    auto ordered = f.db.selectRows(QStringLiteral("SELECT Namn FROM Viza ORDER BY Namn"));
    QStringList got;
    for (ordered->moveFirst(); !ordered->eof(); ordered->moveNext())
        got << ordered->field(QStringLiteral("Namn")).toString();
    QCOMPARE(got, (QStringList{QStringLiteral("anna svensson"), QStringLiteral("Bo Ärlig"),
                               QStringLiteral("Zacke Öst"), QStringLiteral("Åsa Berg"),
                               QStringLiteral("Örjan Ek")}));

    // = compares without case, so the upper-case literal finds "anna svensson".
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza WHERE Namn='ANNA SVENSSON'")), 1);
    // Only "Zacke Öst" holds both ÖST and z, with case ignored.
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza WHERE Namn LIKE '*ÖST*' AND Namn LIKE "
                                    "'*z*' ORDER BY Namn")),
             1);
    // With no value bound for the placeholder, the LIKE finds no row.
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza WHERE Namn LIKE ?")), 0);
    // Bound as a parameter, "*ärl*" matches "Bo Ärlig" only.
    QCOMPARE(f.db.selectRows(QStringLiteral("SELECT * FROM Viza WHERE Namn LIKE ?"),
                             {QStringLiteral("*ärl*")})
                 ->recordCount(),
             1);
    // TOP 2 becomes LIMIT 2, so 2 of the 5 rows come back.
    QCOMPARE(f.count(QStringLiteral("SELECT TOP 2 Namn FROM Viza ORDER BY StartNr DESC")), 2);

    // HAVING COUNT(*)>2 keeps only Klass 2 (three rows). Klass 3 has two rows, and Klass 4 has
    // none.
    auto grouped = f.db.selectRows(QStringLiteral(
        "SELECT Klass AS K, COUNT(*) AS Antal FROM Viza WHERE Klass IN (2,3,4) GROUP BY Klass "
        "HAVING COUNT(*)>2 ORDER BY Klass"));
    QVERIFY(grouped);
    QCOMPARE(grouped->recordCount(), 1);
    QCOMPARE(grouped->field(QStringLiteral("K")).toInt(), 2);
    QCOMPARE(grouped->field(QStringLiteral("Antal")).toInt(), 3);
    // The COUNT column is reported as an integer column, not as text.
    QCOMPARE(grouped->column(1).type, Snapshot::TypeInteger);

    // The translated DELETE with 'å*' removes "Åsa Berg" only, leaving 4 of the 5 rows.
    f.db.selectRows(QStringLiteral("DELETE * FROM Viza WHERE Namn LIKE 'å*'"));
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 4);
}

QTEST_GUILESS_MAIN(TestDbEngine)
#include "tst_dbengine.moc"

/*
 * Checks importing shooters from a TAB-separated text list, from the ImportList parsing helpers up
 * to the desk window's import command. The parsing tests call classNumber, header, record, decode
 * and table directly on strings and bytes. The window tests write a file under a temporary desk
 * and queue its path and a Yes answer in the scripted prompts through importFile. They then run
 * onImportShooters and read the status label, the prompts asked, the dropped exchange files and,
 * after apply, the Viza rows through namesIn. One test runs a server and a desk over a shared
 * folder to follow the outbox route, and one has soffice write a real spreadsheet export.
 */
#include "desk/deskflow.h"
#include "exchange/exchangetestutil.h"
#include "exchange/outbox.h"
#include "exchange/shareio.h"
#include "platform/codepage.h"
#include "shooters/importlist.h"
#include "support/childprocess.h"
#include "support/realparts.h"

#include <QProcess>
#include <QStandardPaths>

using namespace testutil;

namespace {

// Imports a file through the main window's command, answering the question with Yes.
void importFile(Desk& d, const QString& path) {
    // The command first asks for a file, answered by this text, and then asks whether to start,
    // answered by Yes; that is why the tests read the start question as asked().at(1).
    d.prompts.answerText(path);
    d.prompts.answer(PromptAnswer::Yes);
    d.w->onImportShooters();
}

// Reads every Viza row, sorted by Namn, as six fields joined by '|', so a whole table compares in
// one QCOMPARE: "Anna Ek|1|1||-|-" is name, class, trail, an empty StartNr, club and postal field.
QStringList namesIn(Exchange& x) {
    QStringList out;
    auto s = x.db().selectRows(QStringLiteral(
        "SELECT Namn, Klass, StigID, StartNr, Jaktklubb, Postnummer FROM Viza ORDER BY Namn"));
    // Checking s in the loop condition turns a failed select into an empty list instead of a null
    // dereference.
    for (int r = 0; s && r < s->recordCount(); ++r)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(s->value(r, 0).toString(), s->value(r, 1).toString(),
                        s->value(r, 2).toString(), s->value(r, 3).toString(),
                        s->value(r, 4).toString(), s->value(r, 5).toString());
    return out;
}

// Returns true only when the program finishes with exit code 0 within 180000 ms (three minutes);
// on a timeout the process is killed and the result is false.
bool run(const QString& program, const QStringList& args, const QString& home) {
    QProcess p;
    endWithTest(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing HOME at a folder of the test keeps the program's per-user files inside the
    // temporary tree.
    env.insert(QStringLiteral("HOME"), home);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(180000)) {
        p.kill();
        // The second wait lets the killed process end before QProcess goes out of scope.
        p.waitForFinished();
        return false;
    }
    return p.exitCode() == 0;
}

// Splits on TAB with no quote handling, so the header and record tests feed only plain cells;
// quoted cells go through ImportList::table.
QStringList cells(const QString& line) {
    return line.split(QLatin1Char('\t'));
}

} // namespace

// Importing shooters from a TAB-separated list, as spreadsheets save them.
class TstImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareTestRuntime(); }
    void classCodes_data();
    void classCodes();
    void headingsAndEncodings();
    void quotedCells_data();
    void quotedCells();
    void unclosedQuoteStopsTheImport();
    void importTwiceThroughTheWindow();
    void importOnADeskArrivesOnceInOrder();
    void headingsThatStop();
    void fromLibreOffice_data();
    void fromLibreOffice();
};

// Each row pairs a class field with the number classNumber must return: letter codes in either
// case and with or without Swedish letters (D→3, Ö→2, äo→6, YO→5), digits up to 10 kept, a leading
// digit read from "4b", and "12", "0", "" and "X" all giving 1.
void TstImport::classCodes_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<long>("klass");
    const QList<QPair<const char*, long>> cases{
        {"D", 3},  {"d", 3},  {"O", 2},  {"Ö", 2}, {"ö", 2},  {"J", 4}, {"YO", 5},
        {"AO", 6}, {"ÄO", 6}, {"äo", 6}, {"v", 6}, {"3", 3},  {"9", 9}, {"10", 10},
        {"12", 1}, {"1", 1},  {"0", 1},  {"", 1},  {"4b", 4}, {"X", 1}};
    for (const auto& c : cases)
        QTest::newRow(c.first) << QString::fromUtf8(c.first) << c.second;
}

void TstImport::classCodes() {
    QFETCH(QString, field);
    QFETCH(long, klass);
    QCOMPARE(ImportList::classNumber(field), klass);
}

void TstImport::headingsAndEncodings() {
    using namespace ImportList;
    // Headings match in any case, and the unknown "okänd" column is left out of the report.
    const Columns c = header(cells(QStringLiteral("NAMN\tPostadress\tORT\tokänd")));
    QCOMPARE(c.report(),
             QStringLiteral("Hittade följande fält i importfil:\nNamn, Postadress, Ort"));
    // Values are capitalised word by word, and the Ort cell is appended to Postadress: "123 45"
    // plus "umeå" gives "123 45 Umeå".
    const Record r = record(cells(QStringLiteral("per\t123 45\tumeå")), c);
    QCOMPARE(r.namn, QStringLiteral("Per"));
    QCOMPARE(r.postadress, QStringLiteral("123 45 Umeå"));
    // Two headings of one role: the later column wins.
    const Columns twice = header(cells(QStringLiteral("Klubb\tNamn\tJaktklubb")));
    QCOMPARE(record(cells(QStringLiteral("a\tb\tc")), twice).klubb, QStringLiteral("C"));
    QVERIFY(!header(cells(QStringLiteral("Foo\tBar"))).any());
    // A short line leaves the rest empty; blanks around fields go.
    const Record shortLine =
        record({QStringLiteral("  anna  ")}, header(cells(QStringLiteral("Namn\tEfternamn\tKat"))));
    QCOMPARE(shortLine.namn, QStringLiteral("Anna"));
    QCOMPARE(shortLine.classPos, 0);

    // Å and Ö make the four byte forms differ, so decode must tell Windows-1252, UTF-8, marked
    // UTF-8 and UTF-16 apart from the bytes alone and return the same text for each.
    const QString text = QStringLiteral("Namn\nÅsa Öberg\n");
    QCOMPARE(decode(encodeWindows1252(text)), text);
    QCOMPARE(decode(text.toUtf8()), text);
    QCOMPARE(decode("\xEF\xBB\xBF" + text.toUtf8()), text);
    QCOMPARE(decode(utf16(text)), text);
}

// The expected rows are an empty string when the table has no rows at all, and the unclosed-quote
// line is 0 when every quote closes.
void TstImport::quotedCells_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rows"); // rows joined by "/", cells by "|"
    QTest::addColumn<int>("unclosedQuoteLine");
    // CRLF, a lone CR and LF each end a row, and a final line end adds no empty row.
    QTest::newRow("line ends") << "a\r\nb\rc\nd\n"
                               << "a/b/c/d" << 0;
    QTest::newRow("no last line end") << "a\tb\n\tc"
                                      << "a|b/|c" << 0;
    QTest::newRow("blank lines stay rows") << "a\n\nb\n"
                                           << "a//b" << 0;
    // Inside quotes a TAB stays in the cell and a doubled quote becomes one quote.
    QTest::newRow("quoted tab and quote") << "\"x\ty\"\t\"say \"\"hi\"\"\"\n"
                                          << "x\ty|say \"hi\"" << 0;
    QTest::newRow("line breaks in a cell are blanks")
        << "Namn\tAdress\nAnna\t\"Storgatan 1\r\nLgh 1102\"\tx\nBo\n"
        << "Namn|Adress/Anna|Storgatan 1 Lgh 1102|x/Bo" << 0;
    // A quote opens a quoted cell only at the start of a cell; anywhere else it is plain text, and
    // text after a closing quote is appended to the cell ("a" then b gives ab).
    QTest::newRow("quote inside a plain cell") << "5\" stock\tb\"\n"
                                               << "5\" stock|b\"" << 0;
    QTest::newRow("empty quoted cell") << "\"\"\tb\n"
                                       << "|b" << 0;
    QTest::newRow("text after the closing quote") << "\"a\"b\tc\n"
                                                  << "ab|c" << 0;
    QTest::newRow("never closed") << "Namn\nAnna\n\"Bo\nCarl\n"
                                  << "Namn/Anna" << 3;
    QTest::newRow("never closed after a closed one") << "\"a\nb\"\n\"c\"\n\t\"d\n"
                                                     << "a b/c" << 4;
    QTest::newRow("a lone quote") << "\""
                                  << "" << 1;
}

void TstImport::quotedCells() {
    QFETCH(QString, text);
    QFETCH(QString, rows);
    QFETCH(int, unclosedQuoteLine);
    const ImportList::Table t = ImportList::table(text);
    QStringList got;
    for (const QStringList& row : t.rows)
        got << row.join(QLatin1Char('|'));
    QCOMPARE(got.join(QLatin1Char('/')), rows);
    QCOMPARE(t.unclosedQuoteLine, unclosedQuoteLine);
}

// A quote that never closes: the rows before it are imported, the operator is told the line.
void TstImport::unclosedQuoteStopsTheImport() {
    TempDesk d;
    QVERIFY(d.start());
    const QString file = d.root.filePath(QStringLiteral("trasig.txt"));
    writeBytes(file, "Namn\tAdress\r\nAnna Ek\tGatan 1\r\nBo Ek\t\"Lgh 5\r\nCarl Ek\tx\r\n");
    importFile(d, file);
    QCOMPARE(d.prompts.asked().last().text,
             QStringLiteral("Fel i importfilen på rad 3: ett citattecken (\") avslutas aldrig. "
                            "Inga skyttar från den raden och framåt har importerats."));
    QCOMPARE(d.prompts.asked().last().title, QStringLiteral("Vovize Viza Import"));
    QCOMPARE(controls(d.w).statusLabel->text(), QStringLiteral("Importerade 1 skytt"));
    d.apply();
    // With no class, trail or number column, Anna Ek gets class 1, trail 1 and an empty StartNr,
    // and the empty club and postal fields are stored as "-".
    QCOMPARE(namesIn(d.x()), QStringList{QStringLiteral("Anna Ek|1|1||-|-")});
}

// A hand-made list: headings in any case, class codes, a trail column, blank lines, a name with
// an apostrophe; imported twice, the second time nobody is saved.
void TstImport::importTwiceThroughTheWindow() {
    TempDesk d;
    QVERIFY(d.start());
    setCompetition(d, 2, 8, 0);
    const QString file = d.root.filePath(QStringLiteral("skyttar.txt"));
    // Windows-1252 with CRLF line ends; of the five data lines, the blank one and the one of empty
    // cells import nothing, which is why the count is 3.
    writeBytes(file, encodeWindows1252(
                         QStringLiteral("Namn\tEfternamn\tKat\tJaktklubb\tStigID\tPostnr\tOrt\r\n"
                                        "anna\tsvensson\tD\tumeå jvk\t2\t901 87\tumeå\r\n"
                                        "\r\n"
                                        "\t\t\t\t\r\n"
                                        " o'neil \t\tv\t\t9\r\n"
                                        "per\tek\t10\r\n")));
    importFile(d, file);
    const ScriptedPrompts::Asked& question = d.prompts.asked().at(1);
    // The report follows a fixed order of roles, not the column order: StigID, fifth in the file,
    // comes last, and Kat and Postnr are reported as Klass and Postadress.
    QCOMPARE(question.text,
             QStringLiteral("Hittade följande fält i importfil:\nNamn, Efternamn, Jaktklubb, "
                            "Klass, Postadress, Ort, StigID\n\nVill du starta importen?"));
    QCOMPARE(question.title, QStringLiteral("Import av skyttar"));
    QCOMPARE(controls(d.w).statusLabel->text(), QStringLiteral("Importerade 3 skyttar"));
    QCOMPARE(controls(d.w).databaseCaption->text(), QStringLiteral("Import: 3"));
    // Each new shooter goes out as one dropped file: the "new" command, a select that matches no
    // row, then name/value pairs and "*END".
    const QList<QStringList> dropped = d.dropped();
    QCOMPARE(dropped.size(), 3);
    // Efternamn is joined to the name ("anna" + "svensson" → "Anna Svensson"), the empty address
    // and phone are written as "-", class D is sent as 3, and Postnr with Ort gives "901 87 Umeå".
    QCOMPARE(
        dropped.at(0),
        (QStringList{QStringLiteral("new"), QStringLiteral("SELECT * FROM Viza WHERE 1=0"),
                     QStringLiteral("Klass"), QStringLiteral("3"), QStringLiteral("Namn"),
                     QStringLiteral("Anna Svensson"), QStringLiteral("Adress"), QStringLiteral("-"),
                     QStringLiteral("Postnummer"), QStringLiteral("901 87 Umeå"),
                     QStringLiteral("Telefon"), QStringLiteral("-"), QStringLiteral("Jaktklubb"),
                     QStringLiteral("Umeå Jvk"), QStringLiteral("StigID"), QStringLiteral("2"),
                     QStringLiteral("*END")}));
    d.apply();
    // O'neil keeps its apostrophe after trimming, class v gives 6 and its StigID 9 is stored as 1;
    // Per Ek keeps class 10.
    QCOMPARE(namesIn(d.x()),
             (QStringList{QStringLiteral("Anna Svensson|3|2||Umeå Jvk|901 87 Umeå"),
                          QStringLiteral("O'neil|6|1||-|-"), QStringLiteral("Per Ek|10|1||-|-")}));
    QVERIFY(controls(d.w).nameEdit->text().isEmpty());

    // The same file again: everyone is found.
    importFile(d, file);
    QCOMPARE(controls(d.w).statusLabel->text(), QStringLiteral("Importerade 0 skyttar"));
    QVERIFY(d.dropped().isEmpty());

    // A name-only list, twice: the name built from a lone first name is trimmed, so it is
    // found the second time; one shooter gives the singular.
    const QString names = d.root.filePath(QStringLiteral("namn.txt"));
    writeBytes(names, "NAMN\nKarl Gran\n");
    importFile(d, names);
    QCOMPARE(controls(d.w).statusLabel->text(), QStringLiteral("Importerade 1 skytt"));
    // The first import must be applied before the second run so that Karl Gran is in the table to
    // be found.
    d.apply();
    importFile(d, names);
    QCOMPARE(controls(d.w).statusLabel->text(), QStringLiteral("Importerade 0 skyttar"));

    // Unsaved edits kept: the import does not start.
    showShooter(d, 5, QStringLiteral("Redan Här"), 2);
    controls(d.w).addressEdit->setFocus();
    d.type(QStringLiteral("x"));
    // Class index 0 leaves the card without a class, so the command first asks whether to throw
    // away the edits; the queued No keeps them and the import does not start.
    controls(d.w).classCombo->setCurrentIndex(0);
    d.prompts.answer(PromptAnswer::No);
    d.w->onImportShooters();
    QCOMPARE(d.prompts.asked().last().text,
             QStringLiteral("Ingen klass angivet. Vill du kasta ändringar?"));
    QVERIFY(d.edited());
}

// On a desk the list goes out as one group through the outbox: every shooter reaches the
// server once, in the list's order, and the outbox is empty afterwards.
void TstImport::importOnADeskArrivesOnceInOrder() {
    TempRoot tmp;
    const QString share = tmp.root.filePath(QStringLiteral("share"));
    const QString folder = share + QStringLiteral("/srv/JaktDB");
    QDir().mkpath(folder);
    Desk srv(tmp.root.path(), QStringLiteral("SRV"), folder);
    QVERIFY(srv.start());
    // The server works on the folder directly, while this desk reaches it through testSharePath
    // under the share; usesOutbox confirms that this setup sends through the outbox.
    Desk d(tmp.root.path(), QStringLiteral("DESK1"),
           testSharePath(share, QStringLiteral("srv/JaktDB")), share);
    QVERIFY(d.start());
    QVERIFY(d.x().usesOutbox());
    const QString file = tmp.root.filePath(QStringLiteral("lista.txt"));
    QByteArray list("Namn\tKlass\r\n");
    QStringList names;
    // Thirty lowercase names with class D let both the count and the order be checked after the
    // round trip; each arrives capitalised, e.g. "skytt nr7" as "Skytt Nr7".
    for (int i = 1; i <= 30; ++i) {
        names << QStringLiteral("Skytt Nr%1").arg(i);
        list += "skytt nr" + QByteArray::number(i) + "\tD\r\n";
    }
    writeBytes(file, list);
    importFile(d, file);
    QCOMPARE(controls(d.w).statusLabel->text(), QStringLiteral("Importerade 30 skyttar"));
    // drain pushes the queued files to the share, so the waiting list and the outbox folder on
    // disk must both be empty afterwards.
    d.x().shareIo().drain();
    QVERIFY(d.x().outbox().waiting().isEmpty());
    QCOMPARE(QDir(d.x().outbox().folder()).entryList(QDir::Files), QStringList());
    QStringList arrived;
    // dropped() gives the files as they arrived, so their Namn values must equal the list exactly:
    // any repeat, gap or reordering fails the compare.
    for (const QStringList& f : d.dropped())
        arrived << columnValue(f, QStringLiteral("Namn"));
    QCOMPARE(arrived, names);
    // Applying on the server and then on the desk must leave both with the same 30 rows.
    srv.apply();
    QCOMPARE(namesIn(srv.x()).size(), 30);
    d.apply();
    QCOMPARE(namesIn(d.x()), namesIn(srv.x()));
}

void TstImport::headingsThatStop() {
    TempDesk d;
    QVERIFY(d.start());
    const QString none = d.root.filePath(QStringLiteral("none.txt"));
    // With no known heading the import stops before the start question, so no Yes answer is
    // queued.
    writeBytes(none, "Foo\tBar\nx\ty\n");
    d.prompts.answerText(none);
    d.w->onImportShooters();
    QCOMPARE(controls(d.w).statusLabel->text(),
             QStringLiteral("Import avbruten då inga fält hittades i importfilen"));

    const QString noName = d.root.filePath(QStringLiteral("noname.txt"));
    // Known headings without a Namn column pass the start question and then fail with a message
    // box and 0 imported.
    writeBytes(noName, "Efternamn\tKlubb\nek\tx\n");
    importFile(d, noName);
    QCOMPARE(d.prompts.asked().last().text,
             QStringLiteral("Fel vid import av databas. Hittade inte rubriker i importfilen."));
    QCOMPARE(d.prompts.asked().last().title, QStringLiteral("Vovize Viza Import"));
    QCOMPARE(controls(d.w).statusLabel->text(), QStringLiteral("Importerade 0 skyttar"));

    // A path to a file that does not exist produces the error message, with the reported error
    // after its prefix.
    d.prompts.answerText(d.root.filePath(QStringLiteral("saknas.txt")));
    d.w->onImportShooters();
    QVERIFY(d.prompts.asked().last().text.startsWith(
        QStringLiteral("Kunde inte importera databas, fel: ")));

    // No to the start question cancels the import and drops nothing.
    d.prompts.answerText(noName);
    d.prompts.answer(PromptAnswer::No);
    d.w->onImportShooters();
    QCOMPARE(controls(d.w).statusLabel->text(), QStringLiteral("Import avbruten av användaren"));
    QVERIFY(d.dropped().isEmpty());
}

void TstImport::fromLibreOffice_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("asa"); // how the file writes "Åsa"
    // The row name is the encoding this export filter asks soffice to write.
    QTest::newRow("Windows-1252") << QStringLiteral("txt:Text - txt - csv (StarCalc):9,34,1252")
                                  << QByteArray("\xC5sa\t");
    QTest::newRow("UTF-8") << QStringLiteral("txt:Text - txt - csv (StarCalc):9,34,76")
                           << QByteArray("\xC3\x85sa\t");
}

// A list as a club keeps it in a spreadsheet, saved as text by LibreOffice.
void TstImport::fromLibreOffice() {
    QFETCH(QString, filter);
    QFETCH(QByteArray, asa);
#ifdef Q_OS_WIN
    // LibreOffice is one of the parts only the Linux run has (as cupsd and chromium are).
    QSKIP("LibreOffice is a Linux-only part: the Linux run converts the list");
#endif
    // soffice is looked up on PATH.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        VIZA_MISSING_PART(QStringLiteral("LibreOffice (soffice) is not installed"));
    TempDesk d;
    QVERIFY(d.start());
    const QString work = d.root.filePath(QStringLiteral("calc"));
    QDir().mkpath(work + QStringLiteral("/home"));
    const QString csv = work + QStringLiteral("/lista.csv");
    // A cell with a quote and an address over two lines, which the spreadsheet writes between
    // quotes. (Its CSV import drops a TAB inside a cell, so the TAB is left to the table test.)
    writeBytes(csv, QStringLiteral("Namn,Efternamn,Klass,Klubb,Adress,Postnr\n"
                                   "Åsa,Öberg,ÄO,Älvsby JVK,,\n"
                                   "Björn,Ek,D,,,\n"
                                   "\"Cilla \"\"Cissi\"\"\",Dahl,D,Norra JVK,"
                                   "\"Storgatan 1\nLgh 1102\",123 45\n")
                        .toUtf8());
    // The first run turns the CSV into an ods spreadsheet, so the second run exports from a real
    // spreadsheet document rather than copying the text.
    QVERIFY(run(soffice,
                {QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
                 QStringLiteral("--convert-to"), QStringLiteral("ods"), QStringLiteral("--outdir"),
                 work, csv},
                work + QStringLiteral("/home")));
    QVERIFY(run(soffice,
                {QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                 QStringLiteral("--outdir"), work + QStringLiteral("/out"),
                 work + QStringLiteral("/lista.ods")},
                work + QStringLiteral("/home")));
    const QString txt = work + QStringLiteral("/out/lista.txt");
    const QByteArray written = readBytes(txt);
    // Raw bytes are checked before the import; QVERIFY2 prints the whole export when the quoted
    // cell is not written as expected.
    QVERIFY(written.contains(asa));
    QVERIFY2(written.contains("\"Cilla \"\"Cissi\"\"\"\tDahl\tD\tNorra JVK\t\"Storgatan 1\n"
                              "Lgh 1102\"\t123 45"),
             written.constData());
    importFile(d, txt);
    QCOMPARE(controls(d.w).statusLabel->text(), QStringLiteral("Importerade 3 skyttar"));
    d.apply();
    // The embedded quotes stay in the name, and capitalising does not raise the letter after a
    // quote, so "Cissi" is stored as "cissi"; ÄO gives class 6.
    QCOMPARE(namesIn(d.x()),
             (QStringList{QStringLiteral("Björn Ek|3|1||-|-"),
                          QStringLiteral("Cilla \"cissi\" Dahl|3|1||Norra Jvk|123 45"),
                          QStringLiteral("Åsa Öberg|6|1||Älvsby Jvk|-")}));
    auto address =
        d.x().db().selectRows(QStringLiteral("SELECT Adress FROM Viza WHERE Namn LIKE 'Cilla%'"));
    QVERIFY(address && address->recordCount() == 1);
    // The line break inside the quoted address cell is stored as a blank.
    QCOMPARE(address->value(0, 0).toString(), QStringLiteral("Storgatan 1 Lgh 1102"));
}

VIZA_TEST_MAIN(TstImport)
#include "tst_import.moc"

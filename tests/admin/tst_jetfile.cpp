/*
 * Checks that JetFile reads a table from an older-format database file and that the program keeps
 * such files out of its own paths. initTestCase copies a sample file into a temporary folder once,
 * and each test uses that copy. readTable reports failure either through a DbError or through a
 * ForeignExchange::Refusal. CompetitionDatabase must refuse the file outright. Opening the file as
 * a competition on a server must leave the files, rows and sample bytes unchanged.
 */
#include "competitionfile/opencompetition.h"
#include "data/competitiondatabase.h"
#include "exchange/competition.h"
#include "foreign/jetfile.h"
#include "jetsample.h"
#include "support/realparts.h"

#include <QTest>

using namespace testutil;

// Database files of the old Windows platform, read through mdbtools with a Jet 3 sample.
class TstJetFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsTableWithNamesTypesAndValues();
    void missingTableAndNoInProcessRead();
    void notACompetitionChangesNothing();

private:
    QTemporaryDir m_dir;
    QString m_mdb;
};

void TstJetFile::initTestCase() {
    prepareTestRuntime();
    QString why;
    // m_mdb stays empty when the sample cannot be copied, and why then holds the reason.
    m_mdb = copyJetSample(m_dir, why);
    if (m_mdb.isEmpty())
        VIZA_MISSING_PART(QStringLiteral("the Jet 3 sample: ") + why);
}

void TstJetFile::readsTableWithNamesTypesAndValues() {
    QVERIFY(JetFile::isJetFile(m_mdb));
    DbError e;
    ForeignExchange::Refusal refusal;
    int row = 0;
    // 100 is the row limit; the table's 8 rows fit under it.
    const auto s = JetFile::readTable(m_mdb, QStringLiteral("FPdev"), 100, e, refusal, row);
    QVERIFY2(s, qPrintable(e.description));
    QVERIFY(s->isOpen());
    QCOMPARE(s->columnNames(), (QStringList{QStringLiteral("id"), QStringLiteral("UserName"),
                                            QStringLiteral("InstEmail")}));
    QCOMPARE(s->column(0).type, Snapshot::TypeInteger);
    QCOMPARE(s->column(1).type, Snapshot::TypeText);
    QCOMPARE(s->column(1).definedSize, 255);
    QCOMPARE(s->recordCount(), 8);
    // Rows in the file's order, read back exactly.
    QCOMPARE(s->value(0, QStringLiteral("ID")), QVariant(1));
    QCOMPARE(s->value(0, QStringLiteral("username")).toString(),
             QStringLiteral("Michael Van Canneyt"));
    QCOMPARE(s->value(2, 1).toString(), QStringLiteral("Carl-Eric Codere"));
    QCOMPARE(s->value(2, 2).toString(), QStringLiteral("codc01@gel.usherb.ca"));
    // The last row holds id 6, so ids are not in file order; sorting shows they are exactly 1 to 8
    // with no repeats.
    QCOMPARE(s->value(7, 0), QVariant(6));
    QCOMPARE(s->value(7, 1).toString(), QStringLiteral("Jonas Maebe"));
    QList<int> ids;
    for (int r = 0; r < s->recordCount(); ++r)
        ids << s->value(r, 0).toInt();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

void TstJetFile::missingTableAndNoInProcessRead() {
    DbError e;
    ForeignExchange::Refusal refusal;
    int row = 0;
    QVERIFY(!JetFile::readTable(m_mdb, QStringLiteral("Stig"), 100, e, refusal, row));
    QCOMPARE(e.number, long(DbErrorCode::ItemNotFound));
    // A limit of 7, below the table's 8 rows, is refused with TooManyRows instead of a DbError.
    QVERIFY(!JetFile::readTable(m_mdb, QStringLiteral("FPdev"), 7, e, refusal, row));
    QCOMPARE(refusal, ForeignExchange::Refusal::TooManyRows);
    // The program's own database layer never hands such a file to mdbtools.
    CompetitionDatabase db;
    QVERIFY(!db.selectRowsIn(QStringLiteral("SELECT * FROM FPdev"), m_mdb));
    QCOMPARE(db.lastError().number, long(DbErrorCode::NotADatabase));
}

// Opened as a competition, the sample has no trail settings: the message, and nothing moved.
void TstJetFile::notACompetitionChangesNothing() {
    ServerAndDesk sd;
    QVERIFY(sd.loadServerAndDesk());
    Instance& srv = *sd.srv;
    // One applied shooter makes the snapshot of files and rows cover a database that is not empty.
    QVERIFY(srv.drop(newShooter(4, 1, QStringLiteral("Kvar Här"))));
    srv.ex->onApplyTick();
    const QStringList files = filesIn(srv.ex->dbDir());
    const QByteArray sample = readBytes(m_mdb);
    const QStringList rows = srv.rows();

    srv.prompts.answer(PromptAnswer::Yes);
    srv.prompts.answerText(m_mdb);
    openCompetitionFile(*srv.ex, AdminHooks{});
    QCOMPARE(srv.prompts.texts().last(),
             QStringLiteral("Kan inte läsa STIG-tabell i MDB-filen. Är du säker på att det är en "
                            "Vovize Viza MDB-fil?"));
    QVERIFY(srv.log().contains(QStringLiteral("Kan inte läsa STIG-tabell i MDB-filen '") + m_mdb +
                               QStringLiteral("'. [JaktMain.mOppna_Click]")));
    QCOMPARE(filesIn(srv.ex->dbDir()), files);
    QCOMPARE(srv.rows(), rows);
    // databaseOk stays true: the refused file leaves the open competition in use.
    QVERIFY(srv.ex->databaseOk);
    QCOMPARE(readBytes(m_mdb), sample);
}

VIZA_TEST_GUILESS_MAIN(TstJetFile)
#include "tst_jetfile.moc"

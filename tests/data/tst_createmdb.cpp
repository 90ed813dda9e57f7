/*
 * Checks what createDatabase builds and how it reports failures, along with the one-time creation
 * of the place database. A successful build is read back through snapshots: the Viza columns and
 * sizes, the Viza indexes from sqlite_master, and the single Trans and Stig rows filled from
 * NewDatabaseValues. Failures reach the user through the prompt object, and ScriptedPrompts
 * records each prompt so that its text, title, icon and buttons can be compared. Tests that make
 * their own file release it at the end.
 */
#include "dbfixture.h"

#include "data/dberror.h"
#include "data/placdb.h"
#include "support/scriptedprompts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

class TestCreateMDB : public QObject {
    Q_OBJECT
private slots:
    void createsTablesIndexesAndRows();
    void replacesAnExistingFile();
    void reportsFileThatCannotBeMade();
    void reportsFailedTransRow();
    void placDBIsMadeOnce();
};

namespace {
// Every field here is read back later: the number and version as Trans.Id and Trans.Ver, and the
// club and date in the Stig row.
NewDatabaseValues values(const QString& programDir) {
    NewDatabaseValues v;
    v.uniqueNumber = 123456;
    v.version = QStringLiteral("2.1.150");
    v.programDir = programDir;
    v.klubb = QStringLiteral("Skogsbyns JVK");
    v.datum = QStringLiteral("2024-05-12");
    return v;
}
} // namespace

void TestCreateMDB::createsTablesIndexesAndRows() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Viza.MDB"));
    ScriptedPrompts prompts;
    CompetitionDatabase db(CompetitionDatabase::connectionString(path), &prompts);
    QCOMPARE(db.createDatabase(path, values(dir.path())), 0L);
    // A successful build shows no prompt at all.
    QVERIFY(prompts.asked().isEmpty());

    auto viza = db.selectRows(QStringLiteral("SELECT * FROM Viza"));
    QCOMPARE(viza->recordCount(), 0);
    QStringList expected{"ID",         "StartNr", "Klass",     "Namn", "Adress",
                         "Postnummer", "Telefon", "Jaktklubb", "Kval", "Ptotalt"};
    for (int i = 1; i <= 40; ++i)
        expected << QStringLiteral("P%1").arg(i);
    expected << "Pskilje"
             << "Plista"
             << "TidIn"
             << "TidUt"
             << "StigID";
    QCOMPARE(viza->columnNames(), expected);
    QCOMPARE(viza->column(viza->columnIndex(QStringLiteral("P40"))).definedSize, 3);
    QCOMPARE(viza->column(viza->columnIndex(QStringLiteral("Kval"))).type, Snapshot::TypeBoolean);

    auto indexes = db.selectRows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='Viza' ORDER BY rowid"));
    QStringList names;
    for (int i = 0; i < indexes->recordCount(); ++i)
        names << indexes->value(i, 0).toString();
    QCOMPARE(names, (QStringList{"ID", "StartNr", "Klass", "Namn", "Ptotalt", "Plista"}));

    auto trans = db.selectRows(QStringLiteral("SELECT * FROM Trans"));
    QCOMPARE(trans->columnNames(), (QStringList{"Nr", "Id", "Ver", "StartNr"}));
    QCOMPARE(trans->recordCount(), 1);
    QCOMPARE(trans->field(QStringLiteral("Nr")).toInt(), 0);
    QCOMPARE(trans->field(QStringLiteral("Id")).toInt(), 123456);
    QCOMPARE(trans->field(QStringLiteral("Ver")).toString(), QStringLiteral("2.1.150"));
    QCOMPARE(trans->field(QStringLiteral("StartNr")).toInt(), 1);

    auto stig = db.selectRows(QStringLiteral("SELECT * FROM Stig"));
    QCOMPARE(stig->columnCount(), 25);
    QCOMPARE(stig->columnName(24), QStringLiteral("Stigtyp"));
    QCOMPARE(stig->recordCount(), 1);
    // The 15 values are compared by position. Together with the nine Klass columns left null and
    // Stigtyp at 24, they make up all 25 Stig columns.
    const QVariantList want{1, 1, QString(""), 8, QStringLiteral("Skogsbyns JVK"),
                            QStringLiteral("Gröna Stigen"), QStringLiteral("2024-05-12"), 0.88,
                            1.41, 0.88, 1.76, 24, 10,
                            // The column holds 50 characters: a longer path (Windows' temporary
                            // folder) is cut there, as the original's field cut it.
                            dir.filePath(QStringLiteral("Startkort.INI")).left(50), 0};
    for (int i = 0; i < want.size(); ++i)
        QCOMPARE(stig->value(0, i), want[i]);
    for (int k = 1; k <= 9; ++k)
        QVERIFY(!stig->field(QStringLiteral("Klass%1").arg(k)).isValid());
    QCOMPARE(stig->field(QStringLiteral("Stigtyp")).toInt(), 0);
    CompetitionDatabase::releaseFile(path);
}

void TestCreateMDB::replacesAnExistingFile() {
    DbFixture f;
    QCOMPARE(f.addShooter(1, 1, QStringLiteral("Anna")), 0L);
    QCOMPARE(f.db.incrementTransCounter(), 0L);
    // Building over a file that holds data empties Viza and resets Trans.Nr to 0, instead of
    // failing or appending.
    QCOMPARE(f.db.createDatabase(f.path, values(f.dir.path())), 0L);
    QCOMPARE(f.count(QStringLiteral("SELECT * FROM Viza")), 0);
    QCOMPARE(f.one(QStringLiteral("SELECT Nr FROM Trans")).toInt(), 0);
    // Same start number on two trails is allowed.
    QCOMPARE(f.addShooter(1, 1, QStringLiteral("Anna")), 0L);
    QCOMPARE(f.addShooter(1, 2, QStringLiteral("Anna")), 0L);
}

void TestCreateMDB::reportsFileThatCannotBeMade() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no/such/folder/Viza.MDB"));
    ScriptedPrompts prompts;
    CompetitionDatabase db(CompetitionDatabase::connectionString(path), &prompts);
    const long r = db.createDatabase(path, values(dir.path()));
    // A missing folder gives InvalidPath, and no file is made.
    QCOMPARE(r, DbErrorCode::InvalidPath);
    QCOMPARE(prompts.asked().size(), 1);
    const auto& asked = prompts.asked().first();
    // The prompt text embeds a fixed number and the description from lastError, in parentheses.
    QCOMPARE(asked.text, QStringLiteral("Kunde inte skapa databas. Fel:3044 (") +
                             db.lastError().description + QLatin1Char(')'));
    QCOMPARE(asked.title, QStringLiteral("Ny Databas"));
    QCOMPARE(asked.icon, PromptIcon::Critical);
    QCOMPARE(asked.buttons, PromptButtons::OK);
    QVERIFY(!QFile::exists(path));
}

void TestCreateMDB::reportsFailedTransRow() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Viza.MDB"));
    ScriptedPrompts prompts;
    CompetitionDatabase db(CompetitionDatabase::connectionString(path), &prompts);
    NewDatabaseValues v = values(dir.path());
    // An empty version fails when the Trans row is written, after the tables exist, so a file is
    // left on disk.
    v.version = QString(); // Ver refuses the empty text
    QCOMPARE(db.createDatabase(path, v), -1L);
    QCOMPARE(prompts.texts(),
             QStringList{QStringLiteral("Kunde inte skapa tabell 'TRANS'. Fel:3315 (") +
                         db.lastError().description + QLatin1Char(')')});
    QVERIFY(QFile::exists(path)); // the partly built file stays
    CompetitionDatabase::releaseFile(path);
}

void TestCreateMDB::placDBIsMadeOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PlacDB.MDB"));
    // Builds PlacDB.MDB in the given folder. The query below shows its Plac numbers start at 1 and
    // run on in order as SmallInt.
    ensurePlaceDatabase(dir.path());
    CompetitionDatabase db;
    // The TOP 100 form is accepted by selectRowsIn here.
    auto plac = db.selectRowsIn(QStringLiteral("SELECT TOP 100 Nr FROM Plac ORDER BY Nr;"), path);
    QVERIFY(plac);
    QCOMPARE(plac->recordCount(), 100);
    QCOMPARE(plac->value(0, 0).toInt(), 1);
    QCOMPARE(plac->value(99, 0).toInt(), 100);
    QCOMPARE(plac->column(0).type, Snapshot::TypeSmallInt);
    // Released before the second call, so that call finds only the file on disk.
    CompetitionDatabase::releaseFile(path);

    // Present: not touched.
    const QDateTime before = QFileInfo(path).lastModified();
    ensurePlaceDatabase(dir.path());
    // An unchanged modification time shows the second call left the existing file alone.
    QCOMPARE(QFileInfo(path).lastModified(), before);
}

QTEST_GUILESS_MAIN(TestCreateMDB)
#include "tst_createmdb.moc"

#include "competitionfile/opencompetition.h"
#include "data/foreignreader.h"
#include "exchange/competition.h"
#include "jetsample.h"
#include "sourcefiles.h"
#include "support/realparts.h"

#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace testutil;

namespace {

// Bytes of the Jet 3 sample changed at known offsets: what is there before, what is put there.
struct Patch {
    qint64 offset;
    QByteArray before;
    QByteArray after;
};
using Patches = QList<Patch>;

QByteArray bytes(std::initializer_list<unsigned char> b) {
    return QByteArray(reinterpret_cast<const char*>(std::data(b)), qsizetype(b.size()));
}

// The sample's pages are 2048 bytes. Page 2 defines the catalogue table MSysObjects, page 6
// holds its usage map (row 0) and free map (row 1); the property block of the table FPdev sits
// at byte 42730 (on a long-value page) and FPdev is defined on page 34, its rows on page 39.
const qint64 kPage = 2048;
const qint64 kProperties = 42730;

// The catalogue's usage map points at row 1 of page 6, which is made to start where row 0
// starts: a row of length 0, which mdbtools copies to a NULL map and then reads
// (mdb_map_find_next from mdb_read_catalog).
const Patches kNullUsageMap{
    {2 * kPage + 35, bytes({0x00, 0x06, 0x00, 0x00}), bytes({0x01, 0x06, 0x00, 0x00})},
    {6 * kPage + 12, bytes({0xf6, 0x06}), bytes({0x7b, 0x07})}};
// The property block's list of names claims 2 GB where it holds 33 bytes: mdb_read_props_list
// reads on past the block.
const Patches kShortPropertyList{
    {kProperties + 4, bytes({0x21, 0x00, 0x00, 0x00}), bytes({0xff, 0xff, 0xff, 0x7f})}};
// The first property record has length 0 (and a type mdbtools warns about): mdb_read_props
// never moves on, printing a warning and allocating at every turn.
const Patches kZeroLengthProperty{
    {kProperties + 51, bytes({0x09, 0x00, 0x01, 0x01}), bytes({0x00, 0x00, 0x01, 0x11})}};
// FPdev's first column becomes a Date/Time column and its first row's value a NaN.
const Patches kNanDate{{34 * kPage + 51, bytes({0x04}), bytes({0x08})},
                       {34 * kPage + 51 + 16, bytes({0x04, 0x00}), bytes({0x08, 0x00})},
                       {39 * kPage + 0x7c2 + 1,
                        bytes({0x01, 0x00, 0x00, 0x00, 0x4d, 0x69, 0x63, 0x68}),
                        bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x7f})}};

// The sample with the changes, written to `path`; false when the sample is not what the
// offsets expect.
bool writePatched(const QString& sample, const QString& path, const Patches& patches) {
    QByteArray data = readBytes(sample);
    for (const Patch& p : patches) {
        if (data.mid(p.offset, p.before.size()) != p.before) {
            qWarning("byte %lld: %s, expected %s", p.offset,
                     data.mid(p.offset, p.before.size()).toHex().constData(),
                     p.before.toHex().constData());
            return false;
        }
        data.replace(p.offset, p.after.size(), p.after);
    }
    writeBytes(path, data);
    return true;
}

// The state a refused open must leave alone: the folder's files and the shooters.
QStringList folderState(Instance& srv) {
    QStringList s = filesIn(srv.ex->dbDir());
    s << QString::fromLatin1(readBytes(srv.ex->dbFile(QStringLiteral("current.trans"))).toHex());
    s << srv.rows();
    return s;
}

// A reader program made of a shell script, for what a reader taken over by a file might do.
QString script(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    writeBytes(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

Q_DECLARE_METATYPE(Patch)

// Competition files from outside are read in a reader process: a file that crashes, hangs or
// floods mdbtools, or a file of our own format that would make the engine run for ever, gives
// "Filen kan inte läsas: ..." and changes nothing.
class TstForeignFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void damagedJetFileChangesNothing_data();
    void damagedJetFileChangesNothing();
    void dateThatIsNoDate();
    void hostileOwnFormat_data();
    void hostileOwnFormat();
    void limits();
    void readerGoneWrong_data();
    void readerGoneWrong();

private:
    QTemporaryDir m_dir;
    QString m_sample;
};

void TstForeignFile::initTestCase() {
    prepareTestRuntime();
    QString why;
    m_sample = copyJetSample(m_dir, why);
    if (m_sample.isEmpty())
        VIZA_MISSING_PART(QStringLiteral("the Jet 3 sample: ") + why);
}

void TstForeignFile::damagedJetFileChangesNothing_data() {
    QTest::addColumn<Patches>("patches");
    QTest::addColumn<QString>("failure");
    QTest::newRow("NULL usage map")
        << kNullUsageMap << QStringLiteral("läsningen avbröts (signal 11)");
    QTest::newRow("short property list")
        << kShortPropertyList << QStringLiteral("läsningen avbröts (signal 11)");
    QTest::newRow("property record of length 0")
        << kZeroLengthProperty << QStringLiteral("läsningen gav för mycket data");
}

void TstForeignFile::damagedJetFileChangesNothing() {
    QFETCH(Patches, patches);
    QFETCH(QString, failure);
    ServerAndDesk sd;
    QVERIFY(sd.loadServerAndDesk());
    Instance& srv = *sd.srv;
    QVERIFY(srv.drop(newShooter(4, 1, QStringLiteral("Kvar Här"))));
    srv.ex->onApplyTick();
    const QStringList before = folderState(srv);
    const QString file = sd.tmp->filePath(QStringLiteral("SKADAD.MDB"));
    QVERIFY(writePatched(m_sample, file, patches));

    srv.prompts.clear();
    rebuildFromFile(*srv.ex, AdminHooks{}, file);
    QCOMPARE(srv.prompts.texts(),
             QStringList{QStringLiteral("Filen kan inte läsas: ") + failure + QLatin1Char('.')});
    QCOMPARE(srv.prompts.asked().first().icon, PromptIcon::Exclamation);
    QVERIFY(srv.ex->databaseOk);
    QCOMPARE(folderState(srv), before);
    // One log line; mdbtools' warnings (hundreds of megabytes of them for a zero-length
    // record) reach it as two lines at most.
    const QStringList logged = srv.log().filter(QStringLiteral("Filen kan inte läsas: "));
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().contains(failure + QStringLiteral(" '") + file + QStringLiteral("'.")),
             qPrintable(logged.first()));
    QVERIFY(logged.first().size() < 1000);
}

// mdbtools turns a NaN date into an integer (undefined); the reader reads dates itself and
// refuses the file.
void TstForeignFile::dateThatIsNoDate() {
    const QString file = m_dir.filePath(QStringLiteral("DATUM.MDB"));
    QVERIFY(writePatched(m_sample, file, kNanDate));
    const ForeignReader::Result bad = ForeignReader::read(file, {QStringLiteral("FPdev")});
    QVERIFY(!bad.ok);
    QCOMPARE(bad.failure, QStringLiteral("tabellen FPdev har ett ogiltigt datum på rad 1"));

    // The sample as it is comes through whole.
    const ForeignReader::Result good = ForeignReader::read(m_sample, {QStringLiteral("FPdev")});
    QVERIFY2(good.ok, qPrintable(good.failure + good.detail));
    const Snapshot& rows = *good.reply.table(QStringLiteral("FPdev"))->rows;
    QCOMPARE(rows.recordCount(), 8);
    QCOMPARE(rows.value(7, QStringLiteral("UserName")).toString(), QStringLiteral("Jonas Maebe"));
    QCOMPARE(rows.value(7, QStringLiteral("id")), QVariant(6));
}

void TstForeignFile::hostileOwnFormat_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("failure");
    QTest::newRow("Stig a recursive view without end")
        << QStringList{QStringLiteral("DROP TABLE Stig"),
                       QStringLiteral("CREATE VIEW Stig AS WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                                      "ALL SELECT i+1 FROM n) SELECT i AS StigID, "
                                      "randomblob(1000) AS Vodorave FROM n")}
        << QStringLiteral("Stig är ingen vanlig tabell");
    QTest::newRow("Viza a virtual table")
        << QStringList{QStringLiteral("DROP TABLE Viza"),
                       QStringLiteral("CREATE VIRTUAL TABLE Viza USING fts5(Namn)")}
        << QStringLiteral("Viza är ingen vanlig tabell");
}

// Our own format from outside is read with views, triggers and virtual tables refused.
void TstForeignFile::hostileOwnFormat() {
    QFETCH(QStringList, statements);
    QFETCH(QString, failure);
    ServerAndDesk sd;
    QVERIFY(sd.loadServerAndDesk());
    Instance& srv = *sd.srv;
    QVERIFY(srv.drop(newShooter(4, 1, QStringLiteral("Kvar Här"))));
    srv.ex->onApplyTick();
    const QStringList before = folderState(srv);
    const QString file = sd.tmp->filePath(QStringLiteral("FIENTLIG.MDB"));
    QVERIFY(makeCurrentFile(file, statements));
    const QByteArray fileBytes = readBytes(file);

    srv.prompts.clear();
    rebuildFromFile(*srv.ex, AdminHooks{}, file);
    QCOMPARE(srv.prompts.texts(),
             QStringList{QStringLiteral("Filen kan inte läsas: ") + failure + QLatin1Char('.')});
    QVERIFY(srv.ex->databaseOk);
    QCOMPARE(folderState(srv), before);
    QCOMPARE(readBytes(file), fileBytes);
    // Nothing is left beside it either (the file keeps a write-ahead log).
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-shm")));
}

// The wall clock (a reader that waits for ever: the "file" is a named pipe nobody writes) and
// the row limit.
void TstForeignFile::limits() {
#ifdef Q_OS_UNIX
    const QString fifo = m_dir.filePath(QStringLiteral("ROR.MDB"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ForeignReader::Limits quick;
    quick.seconds = 2;
    QElapsedTimer t;
    t.start();
    const ForeignReader::Result late = ForeignReader::read(fifo, {QStringLiteral("Stig")}, quick);
    QVERIFY(!late.ok);
    QCOMPARE(late.failure, QStringLiteral("läsningen tog mer än 2 sekunder"));
    QVERIFY(t.elapsed() < 10000);
#endif

    const QString file = m_dir.filePath(QStringLiteral("RADER.MDB"));
    QVERIFY(makeCurrentFile(file, {QStringLiteral("INSERT INTO Stig (StigID) VALUES (2)")}));
    ForeignReader::Limits few;
    few.maxRows = 1;
    const ForeignReader::Result many = ForeignReader::read(file, {QStringLiteral("Stig")}, few);
    QVERIFY(!many.ok);
    QCOMPARE(many.failure, QStringLiteral("tabellen Stig har fler än 1 rader"));
    few.maxRows = 2;
    QVERIFY(ForeignReader::read(file, {QStringLiteral("Stig")}, few).ok);
}

void TstForeignFile::readerGoneWrong_data() {
    QTest::addColumn<QByteArray>("body"); // empty: no reader program at all
    QTest::addColumn<QString>("failure");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("läsprogrammet kan inte startas");
    QTest::newRow("crash") << QByteArray("kill -SEGV $$")
                           << QStringLiteral("läsningen avbröts (signal 11)");
    QTest::newRow("exit code") << QByteArray("exit 3")
                               << QStringLiteral("läsprogrammet slutade med fel 3");
    QTest::newRow("cut short") << QByteArray("printf 'VIZA-FOREIGN 1\\nT 4:Stig 1 2\\n'")
                               << QStringLiteral("läsprogrammets svar är felaktigt");
    QTest::newRow("answers another table")
        << QByteArray("printf 'VIZA-FOREIGN 1\\nM 4:Viza\\nE\\n'")
        << QStringLiteral("läsprogrammets svar är felaktigt");
    QTest::newRow("spins") << QByteArray("while :; do :; done")
                           << QStringLiteral("läsningen tog för lång tid");
    QTest::newRow("floods its output")
        << QByteArray("exec yes") << QStringLiteral("läsningen gav för mycket data");
    QTest::newRow("floods its error output")
        << QByteArray("exec yes >&2") << QStringLiteral("läsningen gav för mycket data");
}

// Whatever the reader does, the program gets a reason and no rows.
void TstForeignFile::readerGoneWrong() {
    QFETCH(QByteArray, body);
    QFETCH(QString, failure);
    QTemporaryDir dir;
    const QString program = body.isEmpty() ? dir.filePath(QStringLiteral("none"))
                                           : script(dir, QStringLiteral("reader"), body);
    const QString real = ForeignReader::program();
    ForeignReader::setProgram(program);
    ForeignReader::Limits small;
    small.outputBytes = 1 << 20;
    small.cpuSeconds = 1;
    const ForeignReader::Result r = ForeignReader::read(m_sample, {QStringLiteral("Stig")}, small);
    ForeignReader::setProgram(real);
    QVERIFY(!r.ok);
    QCOMPARE(r.failure, failure);
    QVERIFY(r.reply.tables.empty());
}

VIZA_TEST_GUILESS_MAIN(TstForeignFile)
#include "tst_foreignfile.moc"

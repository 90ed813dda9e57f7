// libFuzzer target for what the exchange reads from the shared folder: the transaction-file
// reader, the counter and answer files (through a desk's real ticks), and the apply path (a
// field list applied to a fresh database). Besides crashes and sanitizer reports it stops on:
// a complete read that is not a "*END" line, a desk left without its database, a counter or
// start number taken from outside the 32-bit range, and any change of the database by a
// statement of a shape the program does not write.
//
// The first byte chooses the case (or FUZZ_EXCHANGE_CASE does); the rest is the file (or, for
// the apply path, a flag byte and the fields as UTF-8 text joined by TAB).

#include "data/competitiondatabase.h"
#include "exchange/exchange.h"
#include "exchange/exchangeview.h"
#include "exchange/transactionfile.h"
#include "platform/environment.h"
#include "platform/prompts.h"
#include "platform/settingsstore.h"
#include "platform/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

const QString kTab = QStringLiteral("\t");
const QString kEnd = QStringLiteral("*END");

[[noreturn]] void fail(const char* what, const QString& detail) {
    std::fprintf(stderr, "fuzz_exchange: %s: %s\n", what, qPrintable(detail.left(300)));
    std::abort();
}

class SilentPrompts : public Prompts {
public:
    PromptAnswer message(const QString&, const QString&, PromptIcon, PromptButtons, int) override {
        return PromptAnswer::OK;
    }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void beep() override {}
};

// Files and databases live in memory where the system offers it: every commit and atomic
// rewrite syncs to disk, which would otherwise set the pace. libFuzzer ends the process without
// running destructors, so each run's folder is named after its process and the folders of
// processes that are gone are removed at the next start.
QString scratchRoot() {
    const QString base =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QDir dir(base);
    for (const QString& old :
         dir.entryList({QStringLiteral("fuzz_exchange-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString pid = old.section(QLatin1Char('-'), 1);
        if (!QFileInfo::exists(QStringLiteral("/proc/") + pid))
            QDir(dir.filePath(old)).removeRecursively();
    }
    const QString mine = dir.filePath(QStringLiteral("fuzz_exchange-%1").arg(getpid()));
    QDir(mine).removeRecursively();
    QDir().mkpath(mine);
    return mine;
}

struct World {
    struct Root {
        QString path = scratchRoot();
        QString filePath(const QString& name) const { return path + QLatin1Char('/') + name; }
    } tmp;
    QString scratch;  // files of the reader case
    QString folder;   // the server's database folder
    QString work;     // the database of the apply case
    QByteArray fresh; // the bytes of a fresh database with a few shooters
    QStringList freshState;
    SilentPrompts prompts;
    HeadlessView deskView;
    std::unique_ptr<Environment> deskEnv;
    std::unique_ptr<Exchange> desk;
    long identity = 0;

    World() {
        scratch = tmp.filePath(QStringLiteral("scratch"));
        folder = tmp.filePath(QStringLiteral("share/srv/JaktDB"));
        QDir().mkpath(scratch);
        for (const char* sub : {"RW", "Err", "Logs"})
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
        makeFreshDatabase();
        makeDesk();
    }

    void makeFreshDatabase() {
        const QString dir = tmp.filePath(QStringLiteral("apply"));
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/template.MDB");
        NewDatabaseValues v;
        v.uniqueNumber = 4711;
        v.version = programVersion();
        v.programDir = dir;
        v.datum = QStringLiteral("2024-05-12");
        CompetitionDatabase db(CompetitionDatabase::connectionString(path));
        if (db.createDatabase(path, v) != 0)
            fail("setup", QStringLiteral("no template database"));
        const int shooters[][2] = {{1, 1}, {2, 1}, {1, 2}, {3, 1}, {3, 1}};
        for (const auto& s : shooters)
            db.batchUpdate({QStringLiteral("new"), QStringLiteral("SELECT * FROM Viza WHERE 1=0"),
                            QStringLiteral("StartNr"), QString::number(s[0]),
                            QStringLiteral("StigID"), QString::number(s[1]), QStringLiteral("Namn"),
                            QStringLiteral("Skytt"), kEnd});
        CompetitionDatabase::releaseFile(path);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        fresh = f.readAll();
        work = dir + QStringLiteral("/Viza.MDB");
        restoreWork();
        freshState = state(work);
    }

    void restoreWork() {
        CompetitionDatabase::releaseFile(work);
        QFile f(work);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(fresh) != fresh.size())
            fail("setup", QStringLiteral("cannot restore the database"));
    }

    // Every row of every table, in storage order.
    static QStringList state(const QString& db) {
        QStringList out;
        CompetitionDatabase c(CompetitionDatabase::connectionString(db));
        for (const char* table : {"Viza", "Stig", "Trans"}) {
            auto s = c.selectRows(QStringLiteral("SELECT rowid, * FROM ") + QLatin1String(table) +
                                  QStringLiteral(" ORDER BY rowid"));
            if (!s)
                fail("state", QLatin1String(table));
            for (int r = 0; r < s->recordCount(); ++r) {
                QStringList cells{QLatin1String(table)};
                for (int col = 0; col < s->columnCount(); ++col)
                    cells << s->value(r, col).toString();
                out << cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    void makeDesk() {
        const QString root = tmp.filePath(QStringLiteral("desk"));
        QDir().mkpath(root + QStringLiteral("/program"));
        QDir().mkpath(root + QStringLiteral("/temp"));
        auto settings = std::make_shared<SettingsStore>(root + QStringLiteral("/settings.ini"));
        settings->SaveSetting(QStringLiteral("DB"), QStringLiteral("Path"),
                              QStringLiteral("//srv/JaktDB"));
        settings->SaveSetting(QStringLiteral("DB"), QStringLiteral("ShareRoot"),
                              tmp.filePath(QStringLiteral("share")));
        deskEnv = std::make_unique<Environment>(root + QStringLiteral("/program"),
                                                root + QStringLiteral("/temp"),
                                                QStringLiteral("DESK1"), settings);
        desk = std::make_unique<Exchange>(*deskEnv, prompts, deskView);
        identity = 12345;
        resetDesk();
    }

    void writeCounter(const QString& name, const QStringList& fields) {
        CompetitionDatabase().writeTransFile(folder + QLatin1Char('/') + name, kTab, fields);
    }

    // Back to a loaded desk on a good folder, rebuilding only when the last run moved it.
    void resetDesk() {
        writeCounter(QStringLiteral("current.trans"),
                     {QStringLiteral("0"), QString::number(identity), programVersion(), kEnd});
        desk->lostContact = false;
        if (!desk->databaseOk || desk->uniqueNumber != identity || desk->currentTransNumber != 0) {
            desk->loadDatabaseFolder();
            if (!desk->databaseOk) {
                // A run can leave the desk's counter ahead of the folder (a missing file skipped
                // after its tries): loading then stops, as it should. Start that desk afresh.
                CompetitionDatabase::releaseFile(desk->JaktDB);
                QFile::remove(desk->JaktDB);
                desk->loadDatabaseFolder();
            }
            if (!desk->databaseOk)
                fail("setup", QStringLiteral("the desk does not load"));
        }
        for (const QString& b :
             QDir(deskEnv->programDir()).entryList({QStringLiteral("*.backup.mdb")}, QDir::Files))
            QFile::remove(deskEnv->programDir() + QLatin1Char('/') + b);
    }
};

World& world() {
    static World w;
    return w;
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile::remove(path);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// --- The transaction-file reader ---
void readerCase(const QByteArray& bytes) {
    World& w = world();
    const QString path = w.scratch + QStringLiteral("/x.trans");
    writeBytes(path, bytes);
    CompetitionDatabase files;
    QStringList fields{QStringLiteral("untouched")};
    const long r = files.readTransFile(path, kTab, fields);
    if (r != 0) {
        if (r != -1 || fields != QStringList{QStringLiteral("untouched")})
            fail("reader", QStringLiteral("a failed read changed the fields"));
        return;
    }
    // Complete means the line ends in "*END" (the last field may hold more before it).
    const QString line = fields.join(kTab);
    if (!line.endsWith(kEnd))
        fail("reader", QStringLiteral("complete read without *END"));
    if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
        fail("reader", QStringLiteral("a line end inside the line"));
    if (!TransactionFile::pairsComplete(fields))
        fail("reader", line);
    // What was read is written back byte for byte and reads the same.
    const QString again = w.scratch + QStringLiteral("/y.trans");
    QFile::remove(again);
    if (files.writeTransFile(again, kTab, fields) != 0)
        fail("reader", QStringLiteral("cannot write back"));
    QStringList back;
    if (files.readTransFile(again, kTab, back) != 0 || back != fields)
        fail("reader", QStringLiteral("round trip differs: ") + line);
}

// --- Counter and answer files, through the desk's real ticks ---
void counterCase(const QByteArray& bytes) {
    World& w = world();
    if (bytes.isEmpty())
        return;
    const int which = uchar(bytes[0]) % 3;
    const QByteArray content = bytes.mid(1);
    w.resetDesk();
    Exchange& desk = *w.desk;
    const QString names[] = {QStringLiteral("current.trans"), QStringLiteral("current.nr"),
                             QStringLiteral("DESK1.nr")};
    writeBytes(w.folder + QLatin1Char('/') + names[which], content);
    if (which == 0) {
        desk.onApplyTick();
    } else if (which == 1) {
        desk.loadDatabaseFolder();
        if (desk.databaseOk && (desk.nextStartNumber < 0 || desk.nextStartNumber > 2147483647L))
            fail("counter", QStringLiteral("start counter out of range"));
    } else {
        w.deskView.setStartNrText(QStringLiteral("-"));
        desk.onStartNumberTick();
        const QString nr = w.deskView.startNrText();
        if (nr != QLatin1String("-")) {
            bool ok = false;
            const qlonglong n = nr.toLongLong(&ok);
            if (!ok || n <= 0 || n > 2147483647LL)
                fail("answer", nr);
        }
    }
    if (!QFile::exists(desk.JaktDB))
        fail("counter", QStringLiteral("the desk was left without its database"));
    if (desk.databaseOk &&
        (desk.currentTransNumber < 0 || desk.currentTransNumber > 2147483647L ||
         desk.uniqueNumber < -2147483647L - 1 || desk.uniqueNumber > 2147483647L))
        fail("counter", QStringLiteral("counters out of range"));
    if (desk.databaseOk && desk.uniqueNumber != w.identity)
        w.identity = desk.uniqueNumber; // a reset was taken: the next run starts from it
    // Keep the fuzzed file from lying into the next run.
    QFile::remove(w.folder + QLatin1Char('/') + names[which]);
}

// --- The apply path ---
// The shapes of statement the program writes; anything else must leave the database alone.
bool whitelisted(const QStringList& fields) {
    static const QRegularExpression viza(QStringLiteral(
        "^SELECT \\* FROM Viza WHERE (StartNr=-?[0-9]{1,10}( AND StigID=-?[0-9]{1,10})?|1=0)$"));
    static const QRegularExpression vizaById(
        QStringLiteral("^SELECT \\* FROM Viza WHERE ID=-?[0-9]{1,10}$"));
    static const QRegularExpression stig(
        QStringLiteral("^SELECT \\* FROM Stig WHERE StigID=-?[0-9]{1,10}$"));
    const QString kind = fields.value(0);
    const QString sql = fields.value(1);
    if (fields.size() < 3 || fields.last() != kEnd)
        return false;
    if (kind == QLatin1String("del"))
        return fields.size() == 3 && viza.match(sql).hasMatch() || vizaById.match(sql).hasMatch();
    if (kind == QLatin1String("new") || kind == QLatin1String("upd"))
        return fields.size() % 2 == 1 && (viza.match(sql).hasMatch() || stig.match(sql).hasMatch());
    return false;
}

void applyCase(const QByteArray& bytes) {
    World& w = world();
    if (bytes.isEmpty())
        return;
    const bool numbered = bytes[0] & 1;
    const QStringList fields = QString::fromUtf8(bytes.mid(1)).split(kTab);
    w.restoreWork();
    CompetitionDatabase db(CompetitionDatabase::connectionString(w.work));
    long change = 0;
    if (numbered) {
        const CompetitionDatabase::ApplyResult r = db.applyNumbered(fields);
        change = r.change;
        if (r.counter != 0)
            fail("apply", QStringLiteral("the counter step failed"));
    } else if (fields.value(0) == QLatin1String("del")) {
        change = db.eraseHunter(fields);
    } else {
        change = db.batchUpdate(fields);
    }
    QStringList after = World::state(w.work);
    QStringList before = w.freshState;
    if (numbered) {
        // The counter moved by one, whatever the change did.
        if (!after.last().startsWith(QStringLiteral("Trans|")))
            fail("apply", QStringLiteral("no Trans row"));
        after.removeLast();
        before.removeLast();
    }
    if (after != before) {
        if (change != 0)
            fail("apply", QStringLiteral("a failed change changed the database: ") +
                              fields.join(QLatin1Char(' ')));
        if (!whitelisted(fields))
            fail("apply", QStringLiteral("a statement outside the whitelist changed the "
                                         "database: ") +
                              fields.join(QLatin1Char(' ')));
        // Removals take shooters only.
        if (fields.value(0) == QLatin1String("del")) {
            for (const QString& row : before)
                if (!row.startsWith(QStringLiteral("Viza|")) && !after.contains(row))
                    fail("apply", QStringLiteral("a removal took a row of another table"));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    // FUZZ_EXCHANGE_CASE=0, 1 or 2 keeps a run on one case (the reader alone runs far faster).
    static const int only = qEnvironmentVariableIsSet("FUZZ_EXCHANGE_CASE")
                                ? qEnvironmentVariableIntValue("FUZZ_EXCHANGE_CASE")
                                : -1;
    switch (only >= 0 ? only : data[0] % 3) {
    case 0:
        readerCase(rest);
        break;
    case 1:
        counterCase(rest);
        break;
    default:
        applyCase(rest);
        break;
    }
    return 0;
}

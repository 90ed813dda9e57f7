// viza-read-foreign: reads the named tables of a competition file from outside (the old Windows
// program's .MDB through mdbtools, or a file in our own format) and writes them to standard
// output in the form ForeignExchange describes. The program starts it for every such file
// (ForeignReader) with limits on time, memory and output, so a file that makes a library crash,
// loop or run out of memory ends this process and never the program.
//
//   viza-read-foreign --max-rows <n> --seconds <s> <file> <table>...

#include "data/foreignexchange.h"
#include "data/foreignsqlite.h"
#include "foreign/jetfile.h"
#include "platform/programio.h"

#include <QStringList>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool readCount(const char* text, int& out) {
    bool ok = false;
    out = QByteArray(text).toInt(&ok);
    return ok && out > 0;
}

void readJet(const QString& path, const QStringList& tables, int maxRows,
             ForeignExchange::Reply& reply) {
    for (const QString& name : tables) {
        DbError error;
        ForeignExchange::Refusal refusal = ForeignExchange::Refusal::None;
        int row = 0;
        std::shared_ptr<Snapshot> rows =
            JetFile::readTable(path, name, maxRows, error, refusal, row);
        if (refusal != ForeignExchange::Refusal::None) {
            reply.refusal = refusal;
            reply.refusedTable = name;
            reply.refusedRow = row;
            return;
        }
        reply.tables.push_back({name, bool(rows), rows});
    }
}

// Values the program cannot take whatever the file says: a number that is not finite, a text
// longer than the reply carries.
void checkValues(ForeignExchange::Reply& reply) {
    for (const ForeignExchange::Table& t : reply.tables) {
        if (!t.rows || reply.refusal != ForeignExchange::Refusal::None)
            continue;
        for (int r = 0; r < t.rows->recordCount(); ++r)
            for (int c = 0; c < t.rows->columnCount(); ++c) {
                const QVariant v = t.rows->value(r, c);
                ForeignExchange::Refusal why = ForeignExchange::Refusal::None;
                if (v.typeId() == QMetaType::Double && !std::isfinite(v.toDouble()))
                    why = ForeignExchange::Refusal::BadNumber;
                else if (v.typeId() == QMetaType::QString &&
                         v.toString().toUtf8().size() > ForeignExchange::kMaxTextBytes)
                    why = ForeignExchange::Refusal::TooLarge;
                if (why != ForeignExchange::Refusal::None) {
                    reply.refusal = why;
                    reply.refusedTable = t.name;
                    reply.refusedRow = r + 1;
                    return;
                }
            }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    int maxRows = 0, seconds = 0;
    if (argc < 7 || std::strcmp(argv[1], "--max-rows") != 0 || !readCount(argv[2], maxRows) ||
        std::strcmp(argv[3], "--seconds") != 0 || !readCount(argv[4], seconds)) {
        std::fprintf(stderr, "usage: viza-read-foreign --max-rows <n> --seconds <s> <file> "
                             "<table>...\n");
        return 2;
    }
    // The file's name and the tables' as given, whatever letters they hold.
    const QStringList args = ProgramIo::arguments(argc, argv);
    if (args.size() != argc - 1) {
        std::fprintf(stderr, "the arguments cannot be read\n");
        return 2;
    }
    const QString path = args.at(4);
    const QStringList tables = args.mid(5);

    ForeignExchange::Reply reply;
    if (JetFile::isJetFile(path))
        readJet(path, tables, maxRows, reply);
    else
        ForeignSqlite::readTables(path, tables, maxRows, seconds, reply);
    checkValues(reply);

    const QByteArray out = ForeignExchange::write(reply);
    ProgramIo::rawStandardOutput();
    if (std::fwrite(out.constData(), 1, size_t(out.size()), stdout) != size_t(out.size()) ||
        std::fflush(stdout) != 0)
        return 1;
    return 0;
}

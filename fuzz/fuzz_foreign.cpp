// libFuzzer target for the program's parser of what the reader process of a file from outside
// hands back (ForeignExchange::parse): the reader runs mdbtools on hostile files, so its reply
// is as hostile as the file. Besides crashes and sanitizer reports it stops on: an accepted
// reply that does not answer exactly the asked tables or holds more rows than allowed, and an
// accepted reply that does not come back the same when written and parsed again.

#include "data/foreignexchange.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QStringList kTables{QStringLiteral("Trans"), QStringLiteral("Stig"), QStringLiteral("Viza")};
constexpr int kMaxRows = 50;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_foreign: %s\n", what);
    std::abort();
}

void checkShape(const ForeignExchange::Reply& reply) {
    if (reply.refusal != ForeignExchange::Refusal::None) {
        if (!reply.tables.empty() || !kTables.contains(reply.refusedTable))
            fail("a refusal with tables, or of a table not asked");
        return;
    }
    if (int(reply.tables.size()) != kTables.size())
        fail("not every asked table answered");
    for (int i = 0; i < kTables.size(); ++i) {
        const ForeignExchange::Table& t = reply.tables[size_t(i)];
        if (t.name != kTables[i] || t.found != bool(t.rows))
            fail("a table out of place");
        if (t.rows && (t.rows->recordCount() > kMaxRows ||
                       t.rows->columnCount() > ForeignExchange::kMaxColumns))
            fail("more rows or columns than allowed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    ForeignExchange::Reply reply;
    QString why;
    if (!ForeignExchange::parse(input, kTables, kMaxRows, reply, why)) {
        if (why.isEmpty())
            fail("refused without a reason");
        return 0;
    }
    checkShape(reply);
    const QByteArray written = ForeignExchange::write(reply);
    ForeignExchange::Reply again;
    if (!ForeignExchange::parse(written, kTables, kMaxRows, again, why))
        fail("an accepted reply, written again, is refused");
    if (ForeignExchange::write(again) != written)
        fail("an accepted reply does not come back the same");
    return 0;
}

#pragma once

#include "data/snapshot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// What the reader process of a competition file from outside hands back to the program: each
// asked table's columns and rows, or that the file has no such table, or why the whole file
// must be refused. The reader writes it; the program parses it strictly, since a damaged file
// may have taken the reader over.
//
//   VIZA-FOREIGN 1\n
//   per asked table, in the asked order, either
//     T <text name> <columns> <rows>\n
//     C <type> <size> <text name>\n                      once per column
//     R[ <value>]...\n                                   once per row, one value per column
//   or
//     M <text name>\n                                    the file has no such table
//   or, instead of all tables, one
//     F <reason> <text table> <row>\n                    the file cannot be used
//   E\n                                                   and nothing after it
//
// <text> is the byte count, ":" and the UTF-8 bytes. A value is "-" (Null), "I" and a whole
// number, "D" and a finite decimal number, "B0" or "B1", or "S" and a text. Numbers are
// decimal without blanks or leading zeros. <type> is a Snapshot type code.
namespace ForeignExchange {

inline constexpr int kMaxColumns = 255;
inline constexpr int kMaxNameBytes = 255;
inline constexpr int kMaxTextBytes = 1 << 20;

// Why the reader refuses a file (the F line).
enum class Refusal { None, TooManyRows, BadDate, BadNumber, NotATable, TooSlow, TooLarge };

struct Table {
    QString name;
    bool found = false;
    std::shared_ptr<Snapshot> rows; // when found
};

struct Reply {
    std::vector<Table> tables;
    Refusal refusal = Refusal::None;
    QString refusedTable;
    int refusedRow = 0; // 1-based; 0 when no row is meant

    // The table of that name (case ignored), or nullptr when not asked.
    const Table* table(const QString& name) const;
};

QByteArray write(const Reply& reply);

// True and `out` set when `data` is a complete, well-formed reply that answers exactly
// `tables` with at most `maxRows` rows each; otherwise false with the reason in `why`.
bool parse(const QByteArray& data, const QStringList& tables, int maxRows, Reply& out,
           QString& why);

} // namespace ForeignExchange

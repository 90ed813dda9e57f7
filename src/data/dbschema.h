#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Column kinds of the engine and how they are declared in a database file.
enum class ColumnKind { Long, Integer, Double, YesNo, Text };

struct ColumnDef {
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int size = 0;              // characters, text columns only
    bool emptyAllowed = false; // text columns: the zero-length text is accepted
    bool autoIncrement = false;
};

struct IndexDef {
    QString name;
    QString column;
    bool primary = false;
    bool unique = false;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
};

namespace DbSchema {

// Name of the collation that gives text columns their Swedish, case-insensitive order.
inline constexpr const char* kCollation = "SV_CI";

// The tables of the competition database and of the place-number database.
const TableDef& viza();
const TableDef& trans();
const TableDef& stig();
const TableDef& plac();

// CREATE TABLE and CREATE INDEX statements for a table. The rules of each column (text size,
// empty text, numeric type, 16/32-bit range) are CHECK constraints named "Table.Column:rule",
// so a failure can be told apart and reported with its own number.
QString createTableSql(const TableDef& table);
QStringList createIndexSql(const TableDef& table);

// The column kind and text size of a declared type as written by createTableSql.
ColumnKind kindOfDeclaredType(const QString& declaredType, int* size);
// The type code a result column of that kind reports (202 for text).
int typeCode(ColumnKind kind);

} // namespace DbSchema

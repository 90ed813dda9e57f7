/*
 * Runs a statement through the connection's kept statements and copies every row into a Snapshot.
 * Column names and declared types are read before stepping; a declared type fixes the column's
 * Snapshot type and how its values convert, while columns with no declared type take their type
 * from the storage class in the first row. StatementReset resets the statement on every return
 * path, and a step error discards the rows read so far.
 */
#include "data/dbquery.h"

#include <limits>
#include <sqlite3.h>

namespace {

// Values that fit in an int stay int; for example 3000000000 becomes a qlonglong.
QVariant integerValue(sqlite3_int64 v) {
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return QVariant(int(v));
    return QVariant(qlonglong(v));
}

QString textOf(sqlite3_stmt* s, int i) {
    // The text is fetched before its byte count, so the count is that of the UTF-8 form the
    // pointer holds.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                             sqlite3_column_bytes(s, i));
}

QVariant readValue(sqlite3_stmt* s, int i, const Snapshot::Column& column, bool declared) {
    const int storage = sqlite3_column_type(s, i);
    if (storage == SQLITE_NULL)
        return QVariant();
    if (!declared) {
        switch (storage) {
        case SQLITE_INTEGER:
            return integerValue(sqlite3_column_int64(s, i));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(s, i));
        default:
            return QVariant(textOf(s, i));
        }
    }
    // A declared type decides the result whatever the storage: a Boolean column holding 5 reads
    // true, a Text column holding 42 reads "42". Integer and SmallInt columns keep the storage
    // form, so text stored there stays text.
    switch (column.type) {
    case Snapshot::TypeText:
        return QVariant(textOf(s, i));
    case Snapshot::TypeBoolean:
        return QVariant(sqlite3_column_int64(s, i) != 0);
    case Snapshot::TypeDouble:
        return QVariant(sqlite3_column_double(s, i));
    default:
        if (storage == SQLITE_INTEGER)
            return integerValue(sqlite3_column_int64(s, i));
        if (storage == SQLITE_FLOAT)
            return QVariant(sqlite3_column_double(s, i));
        return QVariant(textOf(s, i));
    }
}

} // namespace

std::unique_ptr<Snapshot> readSnapshot(DbConnection& connection, const QString& sql,
                                       const QVariantList& params, DbError& error) {
    sqlite3_stmt* s = connection.prepare(sql, error);
    if (!s)
        return nullptr;
    StatementReset reset(s);
    int rc = bindValues(s, params);
    if (rc != SQLITE_OK) {
        error = connection.errorFor(rc);
        return nullptr;
    }
    const int columnCount = sqlite3_column_count(s);
    std::vector<Snapshot::Column> columns(static_cast<size_t>(columnCount));
    std::vector<bool> declared(static_cast<size_t>(columnCount), false);
    for (int i = 0; i < columnCount; ++i) {
        Snapshot::Column& c = columns[size_t(i)];
        c.name = QString::fromUtf8(sqlite3_column_name(s, i));
        // sqlite3_column_decltype gives null for an expression or computed column; such a column
        // keeps declared false and is typed from the first row.
        if (const char* type = sqlite3_column_decltype(s, i)) {
            const ColumnKind kind =
                DbSchema::kindOfDeclaredType(QString::fromUtf8(type), &c.definedSize);
            c.type = DbSchema::typeCode(kind);
            declared[size_t(i)] = true;
        }
    }
    std::vector<std::vector<QVariant>> rows;
    bool typed = false; // computed columns take their type from the first row
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (!typed) {
            for (int i = 0; i < columnCount; ++i)
                if (!declared[size_t(i)]) {
                    const int storage = sqlite3_column_type(s, i);
                    // A NULL in the first row types the column as text; with no rows at all the
                    // column keeps Snapshot::Column's default type.
                    columns[size_t(i)].type = storage == SQLITE_INTEGER ? Snapshot::TypeInteger
                                              : storage == SQLITE_FLOAT ? Snapshot::TypeDouble
                                                                        : Snapshot::TypeText;
                }
            typed = true;
        }
        std::vector<QVariant> row(static_cast<size_t>(columnCount));
        for (int i = 0; i < columnCount; ++i)
            row[size_t(i)] = readValue(s, i, columns[size_t(i)], declared[size_t(i)]);
        rows.push_back(std::move(row));
    }
    // Any step result other than SQLITE_DONE is an error, and the rows already read are dropped.
    if (rc != SQLITE_DONE) {
        error = connection.errorFor(rc);
        return nullptr;
    }
    auto snapshot = std::make_unique<Snapshot>(std::move(columns), std::move(rows));
    if (columnCount == 0)
        snapshot->close();
    return snapshot;
}

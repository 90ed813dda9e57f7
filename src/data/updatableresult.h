#pragma once

#include "data/dbconnection.h"

#include <memory>
#include <vector>

// The rows of one table that a condition picks, open for change (a keyset: the picked rows are
// fixed when it opens). Add a row or change the current one by setting fields by column name and
// storing; delete the current row. Field values are converted as they are set (a text that does
// not read as a number for a numeric column fails there); the database's own rules (text size,
// empty text, number range) are checked when the row is stored, and a refused row is not stored.
class UpdatableResult {
public:
    // `where` is an SQLite condition with ?-parameters; empty picks every row. Rows come in the
    // order they were added.
    static std::unique_ptr<UpdatableResult> open(DbConnection& connection, const QString& table,
                                                 const QString& where, const QVariantList& params,
                                                 DbError& error);

    int recordCount() const { return int(m_keys.size()); }
    bool eof() const { return m_current >= m_keys.size(); }
    void moveFirst() { m_current = 0; }
    void moveNext() { ++m_current; }
    const TableInfo& table() const { return *m_table; }
    // The column of that name (without regard to case), or nullptr.
    const ColumnDef* column(const QString& name) const;

    // The current row's value of a column (what was set and not yet stored counts).
    QVariant field(const QString& name, DbError& error);

    // Starts a new row; the next store adds it and makes it the current row.
    void addNew();
    DbError setField(const QString& name, const QVariant& value);
    // The same by column position (TableInfo::indexOf).
    DbError setField(int column, const QVariant& value);
    // Stores the new or changed row. On failure nothing is stored and the changes are dropped.
    DbError update();
    DbError deleteCurrent();

private:
    UpdatableResult(DbConnection& connection, std::shared_ptr<TableInfo> table)
        : m_connection(connection), m_table(std::move(table)) {}
    // Runs a kept INSERT/UPDATE for the pending columns; rowid > 0 is bound after them.
    DbError write(bool insert, long long rowid);

    DbConnection& m_connection;
    std::shared_ptr<TableInfo> m_table;
    std::vector<long long> m_keys;
    size_t m_current = 0;
    bool m_adding = false;
    // Set and not yet stored, in column order so the SQL text repeats for the same columns.
    using Pending = std::vector<std::pair<int, QVariant>>;
    Pending::iterator pendingAt(int column);
    Pending m_pending;
};

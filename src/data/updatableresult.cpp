/*
 * An editable view of a table's rows, held as the list of their rowids fetched once at open in
 * rowid order. Reads go to the database by rowid each time. Edits collect in a column-sorted
 * pending list until update() writes them as one INSERT or UPDATE, and deleteCurrent removes the
 * row and its key. The SELECT, INSERT and UPDATE statements are prepared once and kept in the
 * table's TableInfo, keyed by the WHERE text or by the set of columns written.
 */
#include "data/updatableresult.h"

#include "data/fieldvalue.h"

#include <algorithm>
#include <sqlite3.h>

namespace {

// Wraps a table or column name in double quotes so SQLite reads it as an identifier.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

DbError noCurrentRow() {
    return makeDbError(DbErrorCode::NoCurrentRecord,
                       QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                      "deleted."));
}

} // namespace

std::unique_ptr<UpdatableResult> UpdatableResult::open(DbConnection& connection,
                                                       const QString& table, const QString& where,
                                                       const QVariantList& params, DbError& error) {
    std::shared_ptr<TableInfo> info = connection.tableInfo(table, error);
    if (!info)
        return nullptr;
    // There is one kept statement per distinct WHERE text, and the caller's parameters are bound
    // to it afresh on each open.
    sqlite3_stmt* s = info->selects.value(where);
    if (!s) {
        QString sql = QStringLiteral("SELECT rowid FROM ") + quoted(info->name);
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        sql += QStringLiteral(" ORDER BY rowid");
        s = connection.prepareKept(sql, error);
        if (!s)
            return nullptr;
        info->selects.insert(where, s);
    }
    std::unique_ptr<UpdatableResult> result(new UpdatableResult(connection, info));
    StatementReset reset(s);
    int rc = bindValues(s, params);
    if (rc != SQLITE_OK) {
        error = connection.errorFor(rc);
        return nullptr;
    }
    // Rows added later by others are not in the key list, and rows deleted later read as no
    // current row.
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        result->m_keys.push_back(sqlite3_column_int64(s, 0));
    if (rc != SQLITE_DONE) {
        error = connection.errorFor(rc);
        return nullptr;
    }
    return result;
}

const ColumnDef* UpdatableResult::column(const QString& name) const {
    const int i = m_table->indexOf(name);
    return i < 0 ? nullptr : &m_table->columns[size_t(i)];
}

QVariant UpdatableResult::field(const QString& name, DbError& error) {
    const int i = m_table->indexOf(name);
    if (i < 0) {
        error = makeDbError(DbErrorCode::ItemNotFound,
                            QStringLiteral("Item '%1' cannot be found in the collection "
                                           "corresponding to the requested name.")
                                .arg(name));
        return QVariant();
    }
    // A value that was set but not yet written reads back first; while adding, a column that was
    // not set reads as Null.
    const auto pending = pendingAt(i);
    if (pending != m_pending.end() && pending->first == i)
        return pending->second;
    if (m_adding)
        return QVariant();
    if (eof()) {
        error = noCurrentRow();
        return QVariant();
    }
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?1")
                            .arg(quoted(m_table->columns[size_t(i)].name), quoted(m_table->name));
    sqlite3_stmt* s = m_connection.prepare(sql, error);
    if (!s)
        return QVariant();
    StatementReset reset(s);
    sqlite3_bind_int64(s, 1, m_keys[m_current]);
    if (sqlite3_step(s) != SQLITE_ROW) {
        error = noCurrentRow();
        return QVariant();
    }
    // Integers come back as qlonglong whatever the column's declared type, and text or blob values
    // come back as UTF-8 text.
    switch (sqlite3_column_type(s, 0)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, 0)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, 0));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                                          sqlite3_column_bytes(s, 0)));
    }
}

// Starts a new row: values set before this call are dropped, and update() then inserts.
void UpdatableResult::addNew() {
    m_pending.clear();
    m_adding = true;
}

DbError UpdatableResult::setField(const QString& name, const QVariant& value) {
    const int i = m_table->indexOf(name);
    if (i < 0)
        return makeDbError(DbErrorCode::ItemNotFound,
                           QStringLiteral("Item '%1' cannot be found in the collection "
                                          "corresponding to the requested name.")
                               .arg(name));
    return setField(i, value);
}

DbError UpdatableResult::setField(int column, const QVariant& value) {
    // Outside an add there must be a current row. The value is converted to the column's type
    // before it is kept, and a failed conversion leaves the pending list unchanged.
    if (!m_adding && eof())
        return noCurrentRow();
    QVariant converted;
    const DbError e = convertFieldValue(m_table->columns[size_t(column)], value, converted);
    if (e.isError())
        return e;
    if (m_pending.empty())
        m_pending.reserve(m_table->columns.size()); // one allocation for a whole row
    // The list stays sorted by column index, and setting a column twice replaces its value rather
    // than adding a second entry.
    const auto at = pendingAt(column);
    if (at != m_pending.end() && at->first == column)
        at->second = std::move(converted);
    else
        m_pending.emplace(at, column, std::move(converted));
    return {};
}

UpdatableResult::Pending::iterator UpdatableResult::pendingAt(int column) {
    return std::lower_bound(m_pending.begin(), m_pending.end(), column,
                            [](const auto& entry, int c) { return entry.first < c; });
}

DbError UpdatableResult::write(bool insert, long long rowid) {
    // Statements are kept by the set of columns they write; tables of more than 64 columns
    // prepare theirs each time.
    const bool keyed = m_table->columns.size() <= 64;
    // One bit per pending column, so columns 0 and 2 give mask 5. Because the list is sorted, a
    // mask always yields the same column order, and a kept statement's ?1, ?2 line up with the
    // bind order.
    quint64 mask = 0;
    for (const auto& entry : m_pending)
        mask |= quint64(1) << entry.first;
    QHash<quint64, sqlite3_stmt*>& kept = insert ? m_table->inserts : m_table->updates;
    sqlite3_stmt* s = keyed ? kept.value(mask) : nullptr;
    if (!s) {
        QStringList names;
        for (const auto& entry : m_pending)
            names << quoted(m_table->columns[size_t(entry.first)].name);
        QString sql;
        // An insert with nothing set uses the table's defaults for every column.
        if (insert && names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_table->name));
        } else if (insert) {
            QStringList marks;
            for (int k = 1; k <= names.size(); ++k)
                marks << QStringLiteral("?%1").arg(k);
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(m_table->name), names.join(QLatin1Char(',')),
                           marks.join(QLatin1Char(',')));
        } else {
            // For columns 0 and 2 named A and C this builds UPDATE "T" SET "A"=?1,"C"=?2 WHERE
            // rowid=?3.
            QStringList sets;
            for (int k = 0; k < names.size(); ++k)
                sets << QStringLiteral("%1=?%2").arg(names[k]).arg(k + 1);
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?%3")
                      .arg(quoted(m_table->name), sets.join(QLatin1Char(',')))
                      .arg(names.size() + 1);
        }
        DbError error;
        s = m_connection.prepareKept(sql, error);
        if (!s)
            return error;
        if (keyed)
            kept.insert(mask, s);
    }
    int rc = SQLITE_OK;
    std::vector<QByteArray> texts; // bound in place: they live until the statement is reset
    texts.reserve(m_pending.size());
    {
        StatementReset reset(s);
        int k = 1;
        for (const auto& entry : m_pending)
            if ((rc = bindValue(s, k++, entry.second, texts)) != SQLITE_OK)
                break;
        if (rc == SQLITE_OK && !insert)
            rc = sqlite3_bind_int64(s, k, rowid);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(s);
    }
    // An unkeyed statement is finalized after its one use, and the pending values are dropped
    // whether or not the write succeeded.
    if (!keyed)
        sqlite3_finalize(s);
    m_pending.clear();
    if (rc != SQLITE_DONE)
        return m_connection.errorFor(rc);
    return {};
}

DbError UpdatableResult::update() {
    if (m_adding) {
        // Add mode ends even when the insert fails. On success the new rowid is appended and made
        // current, so the new row is last in the list whatever the WHERE clause.
        m_adding = false;
        const DbError e = write(true, 0);
        if (e.isError())
            return e;
        m_keys.push_back(sqlite3_last_insert_rowid(m_connection.handle()));
        m_current = m_keys.size() - 1;
        return {};
    }
    if (eof()) {
        m_pending.clear();
        return noCurrentRow();
    }
    // With no pending change there is nothing to write, and no statement is run.
    if (m_pending.empty())
        return {};
    return write(false, m_keys[m_current]);
}

DbError UpdatableResult::deleteCurrent() {
    if (eof())
        return noCurrentRow();
    const DbError e =
        m_connection.run(QStringLiteral("DELETE FROM %1 WHERE rowid=?1").arg(quoted(m_table->name)),
                         {m_keys[m_current]});
    // On success the key is removed, so the current index now names the next row, or end of rows
    // after the last one.
    if (!e.isError())
        m_keys.erase(m_keys.begin() + long(m_current));
    return e;
}

/*
 * Column lookups and value reads for Snapshot. Names match without regard to case, the first match
 * wins, and an unknown name gives -1. value() returns an invalid QVariant for any out-of-range row
 * or column, so an unknown column name and a read at end of rows both read as Null.
 */
#include "data/snapshot.h"

Snapshot::Snapshot(std::vector<Column> columns, std::vector<std::vector<QVariant>> rows)
    : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

QStringList Snapshot::columnNames() const {
    QStringList names;
    for (const auto& c : m_columns)
        names << c.name;
    return names;
}

int Snapshot::columnIndex(const QString& name) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant Snapshot::value(int row, int column) const {
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= int(m_columns.size()))
        return QVariant();
    return m_rows[size_t(row)][size_t(column)];
}

QVariant Snapshot::value(int row, const QString& column) const {
    return value(row, columnIndex(column));
}

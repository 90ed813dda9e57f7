/*
 * Presents an owned Snapshot as a flat table. The row count comes from the snapshot, the column
 * count is always the fixed query width, and display text and captions come from ListRows. setRows
 * swaps the whole snapshot inside a model reset, so attached views drop their indexes before the
 * old rows are freed.
 */
#include "results/listmodel.h"

#include "data/snapshot.h"
#include "results/listquery.h"
#include "results/listrows.h"

ListModel::~ListModel() = default;

void ListModel::setRows(std::unique_ptr<Snapshot> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ListModel::rowCount(const QModelIndex& parent) const {
    // Without rows, and for any child index, the table is empty.
    return parent.isValid() || !m_rows ? 0 : m_rows->recordCount();
}

int ListModel::columnCount(const QModelIndex& parent) const {
    // The column count stays fixed even without rows, so the header stays visible.
    return parent.isValid() ? 0 : ListQuery::ColumnCount;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!m_rows || !index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return ListRows::gridText(index.column(), m_rows->value(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        // The start number and both times are centred; every other column is left-aligned and
        // centred vertically.
        if (c == ListQuery::ColStartNr || c == ListQuery::ColTidIn || c == ListQuery::ColTidUt)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return ListRows::gridCaption(section);
    // Vertical headers get an empty string instead of a row number.
    return QString();
}

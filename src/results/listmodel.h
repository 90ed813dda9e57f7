#pragma once

#include <QAbstractTableModel>
#include <memory>

#include "data/snapshot.h"

// The grid's read-only model over a detached list result: every query column, the headings as
// the list shows them.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    ~ListModel() override;

    void setRows(std::unique_ptr<Snapshot> rows);
    const Snapshot* rows() const { return m_rows.get(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::unique_ptr<Snapshot> m_rows;
};

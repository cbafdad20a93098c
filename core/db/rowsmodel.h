#pragma once

#include "rows.h"

#include <QAbstractTableModel>

namespace Db {

// A read-only table model over a fetched row set. Display text follows the
// program's number text (no exponent, no trailing zeros); the edit role gives
// the stored value. Formats by column belong to the grid that shows it.
class RowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RowsModel(QObject *parent = nullptr);

    void setRows(const Rows &rows);
    const Rows &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    Rows m_rows;
};

} // namespace Db

/*
 * Shows one Rows snapshot as a flat table. setRows replaces the whole snapshot inside a model
 * reset, so attached views drop their cached indexes and read everything again. The display role
 * turns each cell into text with valueText, the edit role gives the stored QVariant, and the
 * vertical header numbers the rows from 1.
 */
#include "rowsmodel.h"

#include "numbers.h"

namespace Db {

RowsModel::RowsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RowsModel::setRows(const Rows &rows)
{
    // The reset must enclose the assignment, or views would ask for rows of the new set under the
    // old counts.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.count();
}

int RowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.columns().size());
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    // Indexes from other models, with a parent, or outside the row set are refused before cell()
    // indexes the flat list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QVariant &value = m_rows.cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        return valueText(value);
    case Qt::EditRole:
        return value;
    default:
        return {};
    }
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_rows.columns().size() ? m_rows.columns()[section]
                                                                   : QVariant();
    // Vertical headers count from 1: row 0 shows as 1.
    return section + 1;
}

} // namespace Db

// The rows the grid shows, filtered (code and header filters) and sorted, with
// their row numbers. The rows and cells themselves are the model's.

#pragma once

#include "datagrid.h"

#include <QMap>
#include <QSortFilterProxyModel>

class GridModel;

class GridProxy : public QSortFilterProxyModel
{
public:
    GridProxy(DataGrid *grid, GridModel *source);

    QList<Grid::Criterion> criteria;
    Grid::Combine combine = Grid::Combine::And;
    QMap<QString, QString> headerFilters; // field -> shown text
    int currentSourceRow = -1;

    // Resolves the fields against the rows shown now and filters again.
    void refilter();

    bool isFiltered() const { return !m_criteria.isEmpty() || !m_header.isEmpty(); }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void currentMoved();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override;

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    struct Resolved
    {
        int rowColumn;
        Grid::Criterion::Op op;
        QString value;
    };
    GridModel *m_src;
    QList<Resolved> m_criteria;
    QList<QPair<int, QString>> m_header;
};

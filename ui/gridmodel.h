// The grid's model over every row of its row set: columns, what each cell shows,
// and the edits of tick and drop-down cells. Filter and sort are the proxy's.

#pragma once

#include "datagrid.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>

struct ModelColumn
{
    Grid::Column decl;
    bool declared = true;
    bool allowed = true;
    int rowColumn = -1; // column of the row set, -1 when the rows lack the field
    bool shown() const { return decl.visible && allowed; }
};

class GridModel : public QAbstractTableModel
{
public:
    explicit GridModel(QObject *parent) : QAbstractTableModel(parent) {}

    QList<ModelColumn> cols;
    Db::Rows rows;
    Grid::Display shown;
    std::function<QColor(int)> rowColour;
    std::function<bool(int, const QString &)> editable;
    std::function<void(int, const QString &, const QVariant &)> edited;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;

    int columnOf(const QString &field) const { return m_byField.value(field.toLower(), -1); }

    bool inRange(const QModelIndex &index) const;

    QVariant raw(int row, int column) const;

    QString display(int row, int column) const;

    // What the header filter compares: the shown text, or the stored value
    // of columns that show a picture.
    QString filterText(int row, int column) const;

    bool ticked(int row, int column) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Declared columns replace the old declarations; columns of the rows
    // that are not declared keep their state.
    void setDeclared(const QList<Grid::Column> &declared);

    void setRows(const Db::Rows &newRows);

    void columnChanged(int column);

    // The display changed its decimals or sign: every cell is shown anew.
    void displayChanged();

    void rowColoursChanged();

private:
    void resolve();

    QHash<QString, int> m_byField;
};

// How the grid paints and edits cells: ticks centred in their cells and the
// drop-down editor of choice columns. Values and edits go through the model.

#pragma once

#include "datagrid.h"

#include <QStyledItemDelegate>

class GridModel;

class GridDelegate : public QStyledItemDelegate
{
public:
    GridDelegate(DataGrid *grid, GridModel *model) : QStyledItemDelegate(grid), m_model(model) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    const Grid::Column &column(const QModelIndex &index) const;

    static QRect checkRect(const QStyleOptionViewItem &opt);

    GridModel *m_model;
};

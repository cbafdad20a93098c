// The grid's column header with the arrow that opens a column's filter drop-down;
// the drop-down menu and the filter it sets are the grid's.

#pragma once

#include <QHeaderView>

class DataGrid;

class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(DataGrid *grid);

    // Where a click opens the value list: a small arrow at the left of the
    // caption, clear of the resize grip at the border.
    QRect glyphRect(int logical) const;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override;

    void mousePressEvent(QMouseEvent *e) override;

    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    DataGrid *m_grid;
    bool m_glyphPressed = false;
};

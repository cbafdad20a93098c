// The bars along the grid's columns: the footer row below the rows and the band
// row above the header. The footer's texts are computed by the grid.

#pragma once

#include <QWidget>

class DataGrid;

class GridFooterBar : public QWidget
{
public:
    explicit GridFooterBar(DataGrid *grid);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DataGrid *m_grid;
};

class GridBandBar : public QWidget
{
public:
    explicit GridBandBar(DataGrid *grid);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    DataGrid *m_grid;
};

/*
 * Builds Report datasets from a DataGrid for list prints and previews one. rowsOf picks the
 * columns once, then copies the cells of the given row indices in that column order. gridDataset
 * and allRowsDataset differ only in the row indices they pass. preview wraps the shown-row dataset
 * with the session's decimal counts for Report::showReport.
 */
#include "listprint.h"

#include "datagrid.h"
#include "preview.h"
#include "services/session.h"

namespace ListPrint {

namespace {

Report::Dataset rowsOf(const DataGrid &grid, const QString &datasetName, const QList<int> &rowList)
{
    Report::Dataset result;
    result.name = datasetName;
    const Db::Rows &rows = grid.rows();
    QList<int> columns;
    for (int c = 0; c < rows.columns().size(); ++c) {
        const QString &field = rows.columns().at(c);
        // A column a right keeps hidden never reaches the print.
        if (grid.hasColumn(field) && !grid.isColumnAllowed(field))
            continue;
        // The source indices kept here let each row read its cells in the same order as
        // result.columns; with fields a, b, c and b not allowed, this holds 0 and 2 while
        // result.columns holds a and c.
        columns << c;
        result.columns << field;
    }
    for (int row : rowList) {
        QVariantList values;
        values.reserve(columns.size());
        for (int c : columns)
            values << rows.cell(row, c);
        result.rows << values;
    }
    return result;
}

} // namespace

Report::Dataset gridDataset(const DataGrid &grid, const QString &datasetName)
{
    return rowsOf(grid, datasetName, grid.shownRows());
}

Report::Dataset allRowsDataset(const DataGrid &grid, const QString &datasetName)
{
    QList<int> all;
    for (int row = 0; row < grid.rowCount(); ++row)
        all << row;
    return rowsOf(grid, datasetName, all);
}

bool preview(const QString &templateName, const DataGrid &grid, const QString &datasetName,
             const QMap<QString, QString> &variables, QWidget *parent)
{
    const Session::State &s = Session::state();
    Report::Inputs inputs;
    inputs.variables = variables;
    inputs.datasets << gridDataset(grid, datasetName);
    inputs.moneyDecimals = s.paramMoneyDecimals;
    inputs.qtyDecimals = s.paramQtyDecimals;
    return Report::showReport(templateName, inputs, Report::Mode::Preview, parent);
}

} // namespace ListPrint

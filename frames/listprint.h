#pragma once

#include "report.h"

#include <QMap>
#include <QString>

class DataGrid;
class QWidget;

// The list prints of the windows: a grid's rows handed to a list template
// under the dataset name the template binds. What prints is what the grid
// shows: the rows its filters let through, in its order, and no column a
// right keeps hidden. The grid's filters stay as they are.
namespace ListPrint {

// The shown rows of the grid, every field of its rows except those whose
// column is not allowed.
Report::Dataset gridDataset(const DataGrid &grid, const QString &datasetName);

// The same over every row the grid holds, whatever its filters show (a
// list whose print reads the whole query).
Report::Dataset allRowsDataset(const DataGrid &grid, const QString &datasetName);

// Previews `templateName` over gridDataset(grid, datasetName) with the
// variables (plain texts) and the login state's decimals.
bool preview(const QString &templateName, const DataGrid &grid, const QString &datasetName,
             const QMap<QString, QString> &variables = {}, QWidget *parent = nullptr);

} // namespace ListPrint

#pragma once

#include "datagrid.h"

// What the login lets the windows' grids show: the operator's cost and
// sale-price rights and the parameters' money and quantity decimals and
// currency sign. A window hands it to its grids at each opening
// (DataGrid::setDisplay), so that a grid follows the login it runs under.
namespace GridDisplay {

Grid::Display ofLogin();

} // namespace GridDisplay

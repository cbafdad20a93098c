/*
 * Builds the display from the session state as read at the call: each right flag that is true adds
 * its bit, and the decimals and currency-sign setting are copied.
 */
#include "griddisplay.h"

#include "services/session.h"

namespace GridDisplay {

Grid::Display ofLogin()
{
    const Session::State &s = Session::state();
    Grid::Display display;
    if (Session::isTrue(s.rightShowCost))
        display.rights |= Grid::CostRight;
    if (Session::isTrue(s.rightShowSalePrice))
        display.rights |= Grid::SalePriceRight;
    display.moneyDecimals = s.paramMoneyDecimals;
    display.qtyDecimals = s.paramQtyDecimals;
    display.hideCurrencySign = Session::isTrue(s.paramHideCurrencySign);
    return display;
}

} // namespace GridDisplay

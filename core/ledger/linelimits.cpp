/*
 * Checks a line against the LineLimits bounds, rounding quantities and the amount to the session's
 * decimals first. require throws the same text for the store.
 */
#include "linelimits.h"

#include "db/numbers.h"
#include "ledger/commands.h"
#include "services/session.h"

#include <cmath>

namespace LineLimits {

QString refusal(double qty, double amount, double factor)
{
    const Session::State &s = Session::state();
    const auto beyond = [&s](double quantity) {
        return std::abs(Db::round(quantity, s.paramQtyDecimals)) > maxQty;
    };
    // The quantity is checked both per unit and in base units. For example, quantity 2 with factor
    // 1e9 gives 2e9 > maxQty, so the line is refused.
    if (beyond(qty) || beyond(qty * factor))
        return Texts::qty;
    // The amount is refused at amountBound itself, unlike the quantity, which may equal maxQty.
    if (std::abs(Db::round(amount, s.paramMoneyDecimals)) >= amountBound)
        return Texts::amount;
    return {};
}

void require(double qty, double amount, double factor)
{
    const QString text = refusal(qty, amount, factor);
    if (!text.isEmpty())
        throw Ledger::Refusal(text);
}

} // namespace LineLimits

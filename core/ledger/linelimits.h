#pragma once

#include <QString>

// The largest document line the books hold. Amounts and quantities are
// REAL columns: an amount of 10^12 or more (either sign) no longer keeps its
// cents through the sums and the ledger's running values, and a quantity
// above 999,999,999 makes such amounts out of any price. Every way a line is
// written checks them: the line editors (and the kit picker's number of
// kits) before they ask anything, the dialog kept open; the document store
// as it writes each line (Documents::addEntryLines, modifyEntryLine and the
// pending routines), so that a picker's copy, a kit issue, a scan or an
// import beyond them is refused with the same text and writes nothing.
namespace LineLimits {

// The largest quantity of a line, in its unit and in base units.
inline constexpr double maxQty = 999999999;
// The smallest amount a line may not reach, either sign.
inline constexpr double amountBound = 1e12;

namespace Texts {
inline const QString qty = QStringLiteral("数量超出范围！");
inline const QString amount = QStringLiteral("金额超出范围！");
} // namespace Texts

// "" when the books hold a line of `qty` in its unit, `factor` base units
// each, and of `amount`; else the refusal, the quantity's first. Compared as
// they are stored: quantities at the quantity decimals, the amount at the
// money decimals.
QString refusal(double qty, double amount, double factor = 1);

// Throws Ledger::Refusal with refusal()'s text when there is one.
void require(double qty, double amount, double factor = 1);

} // namespace LineLimits

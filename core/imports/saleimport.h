#pragma once

#include "imports/templateimport.h"

// The sale's import: a sheet of the shipped sale template fills the sale
// being entered. A member of the fixed-template import shape with six cells
// (code, name, price, discount rate, quantity, note); its rows are staged
// with the status code in ghs_sn, because ts_dzl carries the row's discount
// rate as the sale's other staged rows do.
namespace TemplateImport {

// The status of a staged row as its verdict; every check that applies
// replaces the text (and the code) of the ones before it, never lowering
// the code:
//   the name differs from the code's goods name (stored or as typed)  1
//   no goods has the code ("00000000", the discount goods, is none)   2
//   the quantity is empty / not a number / zero or less               2
//   the price is empty / not a number / zero or less                  2
//   an earlier row of the operator's staging has the code             2
// An empty discount, or one that is no number, is 1.
const Descriptor &saleImport();

// Copies the accepted rows (status 0 and 1, in sheet order) into the
// operator's sale entry `number` dated `date` ("yyyy-MM-dd", a time may
// follow) by the entry's ownership rule: a number held only by other
// operators' lines, or by a header, moves the lines to a fresh number. The
// operator's scratch rows are cleared. One transaction.
Imported importSale(const QString &number, const QString &date);

namespace Texts {
inline const QString priceEmpty = QStringLiteral("单价不能为空");
inline const QString priceNotPositive = QStringLiteral("单价不能为零或负数");
} // namespace Texts

} // namespace TemplateImport

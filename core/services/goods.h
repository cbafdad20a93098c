#pragma once

#include "services/combos.h"

#include <QList>
#include <QString>

namespace Db {
class Connection;
}

// Small reads that the document windows, pickers, line editors and imports
// share: the default partner of a new document, the operator's scratch
// lines, the sale price proposed for a customer, the settlement-mode and
// unit lists, the unit factor and barcode of a goods, and the column id of
// an import field. All work on the open account set and read the loaded
// parameters of Session::state(); database errors are not caught.
namespace Goods {

// The default supplier: the first (by id) marked default and not forbidden,
// else the first not forbidden; "" when every supplier is forbidden.
QString getDefaultSupplierSN();
QString getDefaultSupplierName();
// The same over the customers.
QString getDefaultCustomerSN();
QString getDefaultCustomerName();

// Deletes the current operator's rows of jxc_tempspxf and no one else's.
// Writes: a Db::Tx must be open.
void clearTempLines();
// The same through `connection` (a worker's own connection to the set).
void clearTempLines(Db::Connection &connection);

// The customer's type code when level prices are on, else "1000" (retail).
// "1000" also for an unknown customer or an empty type.
QString getCustomerTypeSN(const QString &customerSN);

// The unit sale price proposed for the customer and goods, as text rounded
// to the money decimals; never empty.
// - Price source "1" (the customer's last price): a level type ("1001" ..
//   "1005") reads the goods' level price g_sj1 .. g_sj5; retail reads the
//   customer's quote in jxc_khbj, else the goods' g_sj.
// - Price source "0" (the preset price): a level type reads its level price.
// - Anything still empty gives g_sj, and "0" when that is empty too.
// A stored 0 is a price and is used as it is; only an empty (NULL) value
// falls back. A type code that names no level reads no level price. A stored
// price that is not a number throws DbError.
QString getCustomerPrice(const QString &customerSN, const QString &goodsSN);

// The items of the settlement-mode combo of purchase ("cg") and sales ("xs")
// windows: "按实付款结算" (code "1"), then "余款记入应付帐" or "余款记入应收帐"
// (code "2"). Windows store the item index (0 or 1) as the settlement mode.
// Another kind throws DbError (Usage). Fill a combo with
// Combos::fillItems(combo, Goods::fillSettlementCombo(kind)).
QList<Combos::Item> fillSettlementCombo(const QString &kind);

// The unit names of a goods for a line's unit combo, without codes: the base
// unit (jxc_goods.dw_name) first, then, when auxiliary units are on, each
// auxiliary unit once in the order it was entered. Empty for an unknown
// goods code.
QList<Combos::Item> fillUnitCombo(const QString &goodsSN);

// Base units per `unit` of the goods (jxc_goodsdw.g_zhxs); 1 when the goods
// has no auxiliary unit of that name (the base unit) or its factor is empty.
// A stored factor that is not a number throws DbError.
double getUnitFactor(const QString &goodsSN, const QString &unit);

// The barcode of a line in `unit`. With auxiliary units on: that unit's own
// barcode, else the goods' barcode, else the goods' first extra barcode (by
// id) in jxc_goodstm. With them off: only the goods' barcode. May be "".
QString getUnitBarcode(const QString &goodsSN, const QString &unit);

// The column id (jxc_import.i_fieldid) the import wizard maps a column
// titled `fieldName` of table `tableName` to; "" when it is not registered.
QString getImportFieldId(const QString &fieldName, const QString &tableName);

} // namespace Goods

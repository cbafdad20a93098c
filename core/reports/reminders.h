#pragma once

#include "db/datamodule.h"
#include "db/rows.h"
#include "db/sql.h"

#include <QString>
#include <optional>

// The reads of the reminders shown after each login: goods below their
// minimum stock and customers who still owe money. Read only, every value
// bound.
namespace Reports {

// Goods whose stock is below their minimum stock, both rounded to
// `quantityDecimals` (-1: the login's), that are not forbidden and not the
// discount placeholder "00000000", whose code, name, initials or model
// contain the keyword; columns g_sn, g_name, dw_name, gg_name, color_name,
// g_zdkc and kc (the stock). The lowest stock first, then by code.
Db::Rows lowStockGoods(const QString &keyword, int quantityDecimals = -1,
                       Db::Connection &connection = Db::accountSet());
QString lowStockGoodsSql(const QString &keyword, int quantityDecimals, Db::Params &params);

// Each active customer's latest receivable row (latest date, then highest
// id), listed when its running balance `k_ljje` is not 0 after rounding to
// `moneyDecimals` (-1: the login's); a negative balance (paid in advance)
// is listed too. No `customer` lists every customer, else only that code
// ("" lists none).
// Columns id, gl_djh, k_rq, k_ljje, k_fkfs, k_djtxt, k_note, k_ghskh,
// kh_name, kh_tele, kh_address; ordered by customer code, date, id.
Db::Rows customerBalances(const std::optional<QString> &customer, int moneyDecimals = -1,
                          Db::Connection &connection = Db::accountSet());
QString customerBalancesSql(const std::optional<QString> &customer, int moneyDecimals,
                            Db::Params &params);

} // namespace Reports

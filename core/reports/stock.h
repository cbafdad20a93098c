#pragma once

#include "db/datamodule.h"
#include "db/rows.h"
#include "db/sql.h"

#include <QString>
#include <QStringList>
#include <optional>

// Read-only statements of the stock reports: the current stock of the goods
// records (库存查询) and the stock ledger goods by goods (进销存明细表).
namespace Reports {

// ---- Current stock ----------------------------------------------------------

// A stock range, both ends included.
struct StockRange
{
    double low = 0;
    double high = 0;
};

// The goods columns the stock query reads (its grid's columns).
const QStringList &stockColumns();

// The goods that are neither forbidden nor the discount goods "00000000",
// of the class `classCode` and its sub-classes (a code prefix; "" for all),
// whose code, name, short code, model, unit, colour or barcode contains the
// keyword, and whose stock lies in the range when one is given; with
// stockColumns(), the class name gc_name, hsje = g_kc × g_jj (at the
// accounting price) and kcpjje = g_kc × g_pjjj (at average cost). Ordered
// by g_sn.
Db::Rows stockQuery(const QString &classCode, const QString &keyword,
                    std::optional<StockRange> range = std::nullopt,
                    Db::Connection &connection = Db::accountSet());
QString stockQuerySql(const QString &classCode, const QString &keyword,
                      std::optional<StockRange> range, Db::Params &params);

// ---- Movement detail -----------------------------------------------------------

struct MovementDetailQuery
{
    QString from;           // "yyyy-MM-dd"
    QString to;             // "yyyy-MM-dd"; the range takes every time of that day
    QString classCode;      // exact class code (no sub-classes); "" for every class
    QString keyword;
    // The keyword equals the goods' code, short code, name or model
    // (精确查询); otherwise one of them contains it.
    bool exact = false;
    bool atCost = false;    // 按成本价统计: sales and sales returns at their cost
};

// Every stock-ledger row of the range of the goods the keyword and class
// choose, goods by goods in ledger order (g_sn, gl_kdrq, id). Each row is
// classified by its flag into the document text dnote and the receipt
// (rkdj, rksl, rkje) or issue (ckdj, cksl, ckje) figures, returns shown
// positive:
//   qc (quantity not 0) 期初数, cj 采购入库单, pd 库存盘点单 (signed),
//   sc 生产入库单                        receipt at the row's figures
//   xt, xs below 0  顾客退货单, lt 部门退回单  receipt, negated
//   xs from 0 up  商品销售单, ly 部门领用单    issue at the row's figures
//   ct 采购退货单, st 次品返工单              issue, negated
// At cost, sales and sales returns show their cost price and total cost.
// Further columns: id, gl_flag, gl_djh, gl_kdrq, g_sn, g_name, ghs_name,
// the stock before (gl_sqsl, gl_sqje) and after (gl_kc, gl_pjjj, gl_kczje),
// a_name, gl_checker, gl_chkrq, t_ph, and of the goods gc_name, dw_name,
// gg_name, color_name.
Db::Rows movementDetail(const MovementDetailQuery &query,
                        Db::Connection &connection = Db::accountSet());
QString movementDetailSql(const MovementDetailQuery &query, Db::Params &params);

} // namespace Reports

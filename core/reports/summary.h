#pragma once

#include "db/datamodule.h"
#include "db/rows.h"
#include "db/sql.h"

#include <QString>

// The movement summary (进销存汇总表): per goods the stock before a date
// range, its receipts and issues in the range, and the stock at its end.
// One read-only statement; nothing is written, so a summary never takes the
// write lock.
namespace Reports {

struct MovementSummaryQuery
{
    QString from;           // "yyyy-MM-dd"
    QString to;             // "yyyy-MM-dd"; the range takes every time of that day
    QString classCode;      // exact class code (no sub-classes); "" for every class
    QString keyword;        // contains, over code, short code, name and model of the goods
    bool periodOnly = true; // 统计本期: only goods with a ledger row in the range
    bool atCost = false;    // 按成本价统计: sales and sales returns at their cost
};

// Columns: g_sn, g_name, dw_name, gg_name, color_name, gc_name; the opening
// gl_kc / gl_kczje (the stock after the goods' last ledger row before the
// range), rksl / rkzje, cksl / ckzje (the range's receipts and issues), the
// closing glkc / glkczje (after the last row up to the end of the range,
// and in the range with periodOnly). Ordered by g_sn.
//
// Receipts: cj, xt, lt, sc and sales of negative quantity as positive
// figures, stock-taking differences (pd) with their sign; issues: sales of
// positive quantity, ct, ly and st as positive figures. At cost, sales and
// sales returns count their total cost instead of their amount. Rows of
// quantity 0 of a sale count in neither. The four groups are not reconciled:
// the closing stock is the ledger's own.
//
// The discount goods "00000000" takes part only with its amounts (its
// receipt rows to rkzje, its sales to ckzje, signed), belongs to the root
// class and is listed when it has such rows in the range.
Db::Rows movementSummary(const MovementSummaryQuery &query,
                         Db::Connection &connection = Db::accountSet());
QString movementSummarySql(const MovementSummaryQuery &query, Db::Params &params);

} // namespace Reports

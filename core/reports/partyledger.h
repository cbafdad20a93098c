#pragma once

#include "db/datamodule.h"
#include "db/rows.h"
#include "db/sql.h"

#include <QString>

// Read-only statements of the receivable and payable ledger windows over
// `jxc_ysyfk`. Each is one statement that writes nothing; every value is
// bound. The balance of a party at a date is the k_ljje of its last row
// before it in the order (k_rq, id), found by a seek over
// (k_type, k_ghskh, k_rq, id).
namespace Reports {

struct PartyLedgerQuery
{
    QString side;           // "kh" customers, "ghs" suppliers
    QString from;           // "yyyy-MM-dd"
    QString to;             // "yyyy-MM-dd"; the range takes every time of that day
    QString party;          // a party code, or "" for every party
    bool hideZero = false;  // chkZero: leave out parties whose closing balance is 0
    bool allParties = false; // chkAll (summary only): add the parties without rows in the range
    int moneyDecimals = -1; // balances compare with 0 after rounding; -1 = the login's
};

// The detail view: per active party an opening row (k_djtxt "期初应收" /
// "期初应付", k_rq = from, dsort 1, the id of the party's last earlier row,
// k_qcje = k_ljje = its balance), then the range rows (dsort 2); ordered
// k_ghskh, k_rq, dsort, id. Columns: id, gl_djh, k_rq, k_fkfs, k_qcje,
// k_yfje, k_sfje, k_yhje, k_ljje, k_flag, k_type, k_djlx, k_djtxt, k_note,
// u_sn, a_name, k_ghskh, party_name, dsort.
Db::Rows partyLedgerDetail(const PartyLedgerQuery &query,
                           Db::Connection &connection = Db::accountSet());
QString partyLedgerDetailSql(const PartyLedgerQuery &query, Db::Params &params);

// The summary view: per active party with rows in the range, party_name,
// k_ghskh, qcje (balance before the range, 0 when none), yfje, sfje (sums
// over the range) and wfje = qcje + yfje - sfje. With allParties, also every
// party (forbidden ones too) without rows in the range but with a row
// before it, at 0 / 0 and its balance. Ordered by code.
Db::Rows partyLedgerSummary(const PartyLedgerQuery &query,
                            Db::Connection &connection = Db::accountSet());
QString partyLedgerSummarySql(const PartyLedgerQuery &query, Db::Params &params);

// The stock-ledger lines of a source document in id order: g_sn, g_name,
// dw_name, gl_dj, gl_dzl, gl_sl, gl_zje, gg_name, a_name.
Db::Rows partyDocumentLines(const QString &number, Db::Connection &connection = Db::accountSet());

// The name of the side's party of that code (forbidden ones too); "" when
// there is none.
QString partyName(const QString &side, const QString &code,
                  Db::Connection &connection = Db::accountSet());

// The opening row's text of a side: "期初应收" or "期初应付".
QString partyOpeningText(const QString &side);

} // namespace Reports

#pragma once

#include "db/datamodule.h"
#include "db/rows.h"
#include "db/sql.h"

#include <QString>
#include <QStringList>

// Read-only statements of the statistics windows over the stock ledger
// (`jxc_goodslist`). They write nothing and take no lock beyond the read;
// every value is bound.
namespace Reports {

// The ledger columns the statistics lists show or bind.
const QStringList &ledgerColumns();

// The rows of a date range for two sides of movement kinds: the partner
// flags (cj, xs ...) belong to suppliers or customers, the department flags
// (sc, ly ...) to departments, whose party code the windows write as "d" +
// the department's code.
struct LedgerRowQuery
{
    QStringList columns = ledgerColumns();
    QStringList partnerFlags;
    QStringList departmentFlags;
    // "" for every party of every flag; a partner code for its partner
    // flags only; "d" + a department code for its department flags only.
    QString party;
    // Columns the keyword is looked for in (contains, see Text::containsCondition).
    QStringList keywordColumns;
    QString keyword;
    // Adds the goods' class name `gc_name`; rows whose goods or class is
    // missing are left out.
    bool withClassName = false;
    // Only goods of this class (`gc_sn`, not its sub-classes); "" for all.
    // Implies the join of withClassName.
    QString classCode;
    // "yyyy-MM-dd"; the range includes every time of day of `to`.
    QString from;
    QString to;
};

// `select <columns> from jxc_goodslist ... where gl_djh<>'' and gl_kdrq>=?
// and gl_kdrq<=? ... order by id desc`: the newest row first.
Db::Rows ledgerRows(const LedgerRowQuery &query, Db::Connection &connection = Db::accountSet());
// The statement ledgerRows runs and its values (for query plans and
// benchmarks).
QString ledgerRowsSql(const LedgerRowQuery &query, Db::Params &params);

// 销售毛利统计表's summary: per goods and customer the net sums of the rows
// the query keeps (sales and their returns) — cost `glzcb`, quantity `zsl`,
// amount `zje`, profit `zlr` — with the goods, its class name and the
// customer's name and address (`kh_name`, `kh_address`); a customer that no
// longer exists drops its lines. Goods codes descending. The class code,
// when given, keeps goods of exactly that class.
Db::Rows grossProfitSummary(const LedgerRowQuery &query,
                            Db::Connection &connection = Db::accountSet());
QString grossProfitSummarySql(const LedgerRowQuery &query, Db::Params &params);

// 发货成本统计's summary: per goods and party name the sums of quantity
// `zsl` and cost `zje` (empty where no row carries a cost: requisitions),
// with the goods and its class name; goods codes ascending.
Db::Rows issueCostSummary(const LedgerRowQuery &query,
                          Db::Connection &connection = Db::accountSet());

// The parties a report window chooses from: the partners of a side that
// are not forbidden, with columns code, name, contact, tele, address,
// shortcode and department (0), and optionally every department after them
// (department 1; code = de_sn, the others empty but the name). Ordered by
// code (the departments, shown as "d" + code, after the partners) or by id.
enum class PartySide { Suppliers, Customers };
enum class PartyOrder { ByCode, ById };
Db::Rows partyRows(PartySide side, bool withDepartments, PartyOrder order,
                   Db::Connection &connection = Db::accountSet());

// The end of a range as the ledger's date texts compare with it: a date
// "yyyy-MM-dd" followed by " 23:59:59"; any other text as it is.
QString rangeEnd(const QString &to);

} // namespace Reports

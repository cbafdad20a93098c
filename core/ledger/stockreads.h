#pragma once

#include "db/rows.h"
#include "ledger/documents.h"

#include <QString>
#include <optional>

// The lists of the department document windows (requisitions LY and their
// returns LT, production receipts SC and returns ST), beside the store that
// writes them: the pending list, the query tab's views, the combined query,
// and the line a scanned barcode adds at cost. Every read takes the kind's
// tables and columns from the kind table (kinds.h) and sees only the kind's
// own rows of the shared tables; none writes.
//
// Searches: a key contains-matches the columns each list names, ignoring
// case, as typed ("%" and "_" plain) and as stored texts escape it
// (Text::sanitizeText); an empty key matches everything. A department is a
// code matched exactly; "" is every department.
namespace StockReads {

struct Range
{
    QString from;       // "yyyy-MM-dd"
    QString to;         // "yyyy-MM-dd": the whole day is inside
    QString key;
    QString department; // de_sn; "" every department
};

// The unreviewed headers of the kind that have a line, whose number or note
// contains `key`, in number order: every header column, the department's
// name de_name (empty when the department is gone), zsl = Σ the lines' base
// quantity and zje = the header's amount as the user sees it.
Db::Rows pendingDocuments(const QString &kind, const QString &key);

// 单据表: the reviewed headers dated in the range whose number contains the
// key, of the department, number descending: every header column, djh (the
// number again), de_name, zsl = Σ the lines' quantity in their own units and
// zje = the header's amount as the user sees it.
Db::Rows reviewedDocuments(const QString &kind, const Range &range);

// 汇总表: per goods and department over the lines of reviewed documents
// dated in the range, goods code, name or short code containing the key:
// g_sn, g_name, dw_name, gg_name, color_name, g_sccs, de_sn, de_name,
// zsl = Σ base quantity, zje = Σ line amount; by department code, goods code.
Db::Rows goodsSummary(const QString &kind, const Range &range);

// The summary row's movements: the lines of `goods` on documents of
// `department` dated in the range, whatever their status, in line order:
// every line column, the document's date rq, note dnote, reviewer checker
// and review date chkrq, de_name, and the goods' g_name, gg_name, color_name.
Db::Rows summaryLines(const QString &kind, const Range &range, const QString &goods,
                      const QString &department);

// 明细表: the kind's stock-ledger rows (gl_flag) dated in the range, goods
// code, name or short code containing the key, of the department
// (the ledger's ghs_sn), newest id first: every ledger column.
Db::Rows ledgerRows(const QString &kind, const Range &range);

// 综合查询: the lines of reviewed documents dated in the range whose number,
// note, goods code, short code or goods name contains the key, of the
// department; date descending, number descending, line id: every line
// column, the header's rq, dnote, checker, chkrq and id as hid, de_name,
// and the goods' g_name, dw_name (the goods' unit as g_dw), color_name,
// gg_name.
Db::Rows combinedLines(const QString &kind, const Range &range);

// ---- Barcode entry ---------------------------------------------------------------

struct ScannedLine
{
    Documents::LineInput line;
    double stock = 0;   // the goods' g_kc
    bool short_ = false; // stock < the unit's factor
};

// The line a scanned barcode adds to a document issued at cost: quantity 1
// in the unit the barcode names (matched as goods code, goods barcode, and
// with paramAuxUnits an auxiliary unit's barcode or an extra barcode; the
// discount goods never), priced at the goods' cost at `date` × the unit's
// factor, the amount that price rounded to paramTotalDecimals when
// paramRoundTotals is on. nullopt when nothing matches.
std::optional<ScannedLine> costBarcodeLine(const QString &text, const QString &date);

} // namespace StockReads

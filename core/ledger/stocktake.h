#pragma once

#include "db/rows.h"
#include "imports/templateimport.h"
#include "ledger/documents.h"

#include <QString>

// The stock-taking window's reads and writes beside the document store: its
// lists with the values computed for display, the goods picker's list,
// duplicate test, staging and copies, the count edits, the save with its
// check, and the spreadsheet import of counts.
//
// Values computed for display, never stored:
//   cysl  差异数量 = pd_sl - kc_sl
//   g_pjjj 核算单价 = the goods' current average cost (also for reviewed
//         documents)
//   ykje  盈亏金额 = g_pjjj × cysl rounded to the money decimals, the very
//         rounding the review posts gl_zje with, so the list shows what the
//         review books.
//
// A search key contains-matches as typed ("%" and "_" plain) and as stored
// texts escape it; an empty key matches everything.
namespace Stocktake {

// ---- Lists -----------------------------------------------------------------

// The pending headers whose number contains `key`, by number: every header
// column and cysl.
Db::Rows pendingDocuments(const QString &key);

// Every operator's lines of `number`, newest first: the line's columns, the
// goods' g_name, dw_name, gg_name, color_name, and cysl, g_pjjj, ykje.
Db::Rows documentCounts(const QString &number);

// The operator's entry lines of `number` in line order with the same
// columns as documentCounts.
Db::Rows entryCounts(const QString &number);

// 单据表: the reviewed headers counted from `from` to `to` (the whole day)
// whose number contains `key`, number descending: header columns, the
// number again as djh, and cysl.
Db::Rows reviewedDocuments(const QString &from, const QString &to, const QString &key);

// 明细表: the lines of those reviewed documents whose goods code, short code
// or name contains `key`, number descending then line order: the columns of
// documentCounts and the header's pd_rq, pd_checker, pd_chkrq.
Db::Rows reviewedCounts(const QString &from, const QString &to, const QString &key);

// ---- The goods picker --------------------------------------------------------

// Enabled goods (g_jy = 0) of the class (gc_sn; "" every class) without the
// discount goods, the best-selling first (g_xspl descending), with the book
// quantity g_kc as kc_sl.
Db::Rows pickerGoods(const QString &classCode = {});

// True when the operator staged the goods, or it is on the target: the
// operator's own entry lines of `number` (entry), or any line of the
// pending document `headerId` (pending, headerId > 0).
bool isCounted(const QString &goods, const QString &number, qint64 headerId = 0);

// Stages a count of the goods: book = counted = its g_kc now (ts_dj the
// book, ts_sl the count). Returns the staged row's id; 0 for an unknown goods.
qint64 stageCount(const QString &goods);
// Stages a count of the goods at the book quantity its editor read at
// opening (the count editor's new row).
qint64 stageCount(const QString &goods, double book, double count);
// Sets the counted quantity of a staged row of the operator; false when gone.
bool setStagedCount(qint64 stagedId, double count);

// Copies the operator's staged counts in staging order (ts_sl the count,
// ts_dj the book) into the operator's entry `number` dated `date` by the
// ownership rule, leaving out goods already on the operator's lines of the
// number, and clears the staging. One transaction.
Documents::Added copyCountsToEntry(const QString &number, const QString &date);
// The same into the pending document `headerId`, leaving out goods already
// on its lines; then its re-total.
Documents::Pending copyCountsToPending(qint64 headerId);

// ---- The count editor --------------------------------------------------------

// Sets the counted quantity of an entry line of the operator (the book
// quantity stays); false when the line is gone or another operator's.
bool setEntryCount(qint64 lineId, double count);
// Sets the counted quantity of a line of the pending document; the editing
// operator becomes its owner; the header is re-totalled.
Documents::Pending setPendingCount(qint64 headerId, qint64 lineId, double count);

// ---- Save -------------------------------------------------------------------

// The save of the stock taking: Ledger::checkStocktakeSave(header.date) again
// inside the save's transaction (another workstation may have counted or
// posted since the window asked), refused as Ledger::Refusal; then the
// store's save. To be called inside Documents::saveEntryOnDate or on its own.
Documents::Saved saveStocktake(const QString &number, const Documents::HeaderInput &header,
                               bool reviewFollows = false);

// ---- Import -----------------------------------------------------------------

// The import of counts over the template "库存盘点模板.xlsx" (盘点数量,
// 商品编号) for the entry `number`. Checks in order, the last that applies
// deciding: empty count, count not a number, negative count, no such goods
// (or the discount goods), the goods on an earlier importable row or on the
// operator's lines of the number. Staged: ts_dj the sale price g_sj,
// ts_sl the count, ts_zje the book g_kc at reading, dw_name.
TemplateImport::Descriptor importDescriptor(const QString &number);

// Copies the importable rows in sheet order into the operator's entry
// `number` dated `date` by the ownership rule, counted ts_sl, book ts_zje.
TemplateImport::Imported importCounts(const QString &number, const QString &date);

namespace Texts {
inline const QString duplicate =
    QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
inline const QString negative = QStringLiteral("数量不能为负数！");
inline const QString qtyEmpty = QStringLiteral("数量不能为空");
inline const QString notANumber = QStringLiteral("数量不是数字");
inline const QString qtyNegative = QStringLiteral("数量不能为负数");
inline const QString badGoods = QStringLiteral("商品编号不正确");
inline const QString goodsTwice = QStringLiteral("该商品已存在");
} // namespace Texts

} // namespace Stocktake

#pragma once

#include "db/rows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The goods records as the goods window lists and changes them: the list
// read, the delete rule with its two deletes, forbid, class change, short
// code, wholesale prices and the price-tag rows. Each command runs in one
// transaction of its own (nested in the caller's when one is open); refusals
// come back as data, questions are the window's to ask before the call.
namespace GoodsRecords {

// The built-in discount placeholder goods: never deleted nor forbidden,
// hidden from the normal list.
inline const QString placeholderSN = QStringLiteral("00000000");

namespace Texts {
inline const QString builtIn = QStringLiteral("该商品为系统内置商品，不能删除！");
inline const QString confirmDelete = QStringLiteral("您确定要删除该商品信息吗！");
inline const QString confirmBatchDelete = QStringLiteral("您确定要删除选中商品信息吗！");
inline const QString confirmBatchForbid = QStringLiteral(
    "您的操作将禁用选中的所有商品，\r\n\r\n已禁用的商品将会解除禁用。\r\n\r\n确认吗？");
// A goods that has been used, named by the first document found.
QString used(const QString &number);
// The batch delete's result lines and summary.
QString batchBuiltInLine(const QString &sn, const QString &name);
QString batchUsedLine(const QString &sn, const QString &name, const QString &number);
QString batchSummary(int deleted);
} // namespace Texts

// ---- The list ----------------------------------------------------------------------

// What the goods list shows. The rows are the goods with their class name
// (gc_name); goods whose class code names no class are never listed.
struct ListQuery
{
    // Off: enabled goods without the placeholder; on: every goods.
    bool showDisabled = false;
    // Kept when any of code, name, short code, barcode, model (规格型号) or
    // colour contains it (as typed or as stored texts escape it); "" keeps all.
    QString search;
    // The column to order by (a goods column or gc_name); "" orders by code.
    QString orderBy;
    bool descending = false;
};
Db::Rows listGoods(const ListQuery &query);

// ---- Deletes -------------------------------------------------------------------------

// Why the goods `sn` may not be deleted, "" when it may: the placeholder is
// built in; a goods is used when a purchase receipt or retail sale line
// names it, then a line of a purchase return, sales return, production,
// requisition or stock-taking document, then a ledger row with a document
// number or of another kind than opening stock ("qc"). The first document
// number found is named (Texts::used).
QString deleteRefusal(const QString &sn);

// Deletes the goods `sn` when deleteRefusal allows it (checked again inside
// the transaction): its kit and ingredient rows, ledger rows, units, extra
// barcodes, customer prices and label queue rows with it; the picture
// picture/<sn>.jpg goes after the commit. Returns the refusal, "" when
// deleted.
QString deleteGoods(const QString &sn);

struct BatchItem
{
    QString sn;
    QString name;
};
struct BatchDeleted
{
    QStringList lines; // one per refused goods
    int deleted = 0;
};
// Deletes every goods the rule allows in one transaction; the refused ones
// are listed, the others counted.
BatchDeleted deleteGoodsBatch(const QList<BatchItem> &items);

// ---- Other commands -------------------------------------------------------------------

// Inverts the forbidden flag of each goods (by row id): non-zero becomes 0,
// anything else 1. The placeholder is skipped. Returns the rows changed.
int toggleForbidden(const QList<qint64> &ids);

// Moves the goods (by row id) to the class coded `classCode`: gc_sn and that
// class's gc_cid. Throws DbError (Usage) when no class has the code.
void changeClass(const QList<qint64> &ids, const QString &classCode);

// Stores the short code as typed into the goods `id`: trimmed, upper-cased,
// lightly escaped. Returns what was stored.
QString setShortCode(qint64 id, const QString &typed);

// The price columns the wholesale command sets and reads, with captions.
struct PriceColumn
{
    QString column;
    QString caption;
};
QList<PriceColumn> wholesaleTargets(); // 一级批发价 .. 五级批发价, 预设售价
QList<PriceColumn> wholesaleBases();   // 预设售价, 一级 .. 五级, 预设进价, 上次进价, 成本均价

// One update: target := base × ratio (rounded to 6 places as every stored
// price) on the goods of exactly the class `classCode`, or on every goods
// (the placeholder included) without one. Columns outside the two lists
// throw DbError (Usage). Returns the rows changed.
int setWholesalePrices(const QString &target, const QString &base, double ratio,
                       const std::optional<QString> &classCode);

// ---- Price tags -------------------------------------------------------------------------

// The rows of the price-tag sheet: goods fields, gc_name and the company
// short name in the field `company`.
Db::Rows priceTagRow(qint64 id);
// Every goods but the placeholder: with a search text, those whose name,
// code, short code or model (规格型号) contains it, whatever the class; else,
// with a class code, that class only (not its subclasses); enabled goods
// only unless disabled ones are shown. Ordered by code.
Db::Rows priceTagRows(const QString &search, const QString &classCode, bool showDisabled);

} // namespace GoodsRecords

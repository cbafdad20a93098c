#pragma once

#include "db/rows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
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
// A cost column is shown only to an operator with the cost right.
struct PriceColumn
{
    QString column;
    QString caption;
    bool cost = false;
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

// ---- The goods editors' saves ------------------------------------------------------------
//
// Every path that creates or changes a goods row goes through these: the add
// editor, the quick-add form, the modify editor and the goods import. Each
// save is one transaction; the checks come first as data (refusal, then the
// duplicate-name question the window asks), and the save re-checks the
// refusal inside and throws Ledger::Refusal when the state changed.
//
// A goods not saved yet has its ingredient lines in jxc_plxx, its units in
// jxc_goodsdwtmp and its extra barcodes in jxc_goodstmp under the code
// pendingSN and the operator (Session::state().curOperatorName).

inline const QString pendingSN = QStringLiteral("-1");
// The date of every opening ("qc") ledger row.
inline const QString openingDate = QStringLiteral("2010-01-01");

namespace Texts {
inline const QString codeEmpty = QStringLiteral("商品编号必须填写！");
inline const QString classEmpty = QStringLiteral("类别名称必须填写！");
inline const QString nameEmpty = QStringLiteral("商品名称必须填写！");
inline const QString unitWrong = QStringLiteral("商品单位错误，请重新填写！");
inline const QString colourWrong = QStringLiteral("商品颜色错误，请重新填写！");
inline const QString codeTakenOnAdd = QStringLiteral("商品编号已经存在，请重新输入！");
inline const QString codeTakenOnModify = QStringLiteral("商品编号已存在！");
inline const QString nameTakenOnAdd = QStringLiteral("商品名称已经存在，确认输入吗？");
inline const QString nameTakenOnModify = QStringLiteral("商品名称已经存在，确认修改吗？");
inline const QString noClass = QStringLiteral("请添加商品类别！");
inline const QString openingNote = QStringLiteral("期初数");
// The unit and colour lists' first items, which open their pickers.
inline const QString newUnitItem = QStringLiteral("增加新单位...");
inline const QString newColourItem = QStringLiteral("增加新颜色...");
} // namespace Texts

// What the editors enter for one goods. Texts are stored trimmed except
// unit, colour and shelf, which are stored as shown.
struct GoodsEntry
{
    QString sn;
    QString name;
    QString className;   // the class field; only tested for emptiness
    QString classSN;     // gc_sn
    QString classKey;    // gc_cid
    QString model;       // gg_name (规格型号)
    QString barcode;     // g_sptm
    QString unit;        // dw_name
    QString colour;      // color_name
    QString shelf;       // hj_name
    QString origin;      // g_sccs
    QString note;        // g_bz
    double purchasePrice = 0;           // 预设进价 g_jj
    double salePrice = 0;               // 预设售价 g_sj
    std::array<double, 5> levelPrices{}; // g_sj1 .. g_sj5
    int minStock = 0;                   // 库存下限 g_zdkc
    double stock = 0;                   // 期初库存 g_kc
    double avgCost = 0;                 // 商品均价 g_pjjj
    double costTotal = 0;               // 成本总额 g_hyj
    bool kit = false;                   // g_tssp: made of ingredients
    bool gift = false;                  // g_iszp
    // False when the editor hid the fields from an operator without the
    // right: the cost prices (预设进价, 商品均价, 成本总额) or the sale prices
    // (预设售价, the level prices). A change then keeps what the goods holds.
    bool costsShown = true;
    bool salePricesShown = true;
};

enum class EditorKind { Add, QuickAdd, Modify };

struct SaveCheck
{
    QString refusal;  // "" when the save may run
    QString question; // the duplicate-name question; "" when none
};

// The checks before a save, in the editor's order: add — class, code, name,
// unit, colour, a goods holding the code; quick-add — class, code, name,
// code; modify (`id` the goods changed) — code, class, name, unit, colour,
// another goods holding the code. With `alertDuplicateName`, a goods (another
// one when modifying) of the same name gives the question.
SaveCheck checkSave(EditorKind kind, const GoodsEntry &entry, bool alertDuplicateName, qint64 id = 0);

// Adds the goods in one transaction: the goods row (supplier: the default
// one; short code: the name's pinyin initials, cut to 32 except in the
// quick-add; with 预设进价 0 and an average, the average as every cost
// except in the quick-add), the operator's pending ingredient lines moved to
// the goods when it is a kit and deleted otherwise, the opening row, and
// (not in the quick-add) the operator's staged units and extra barcodes
// copied without the duplicates (see below). The stored average is the
// entered one rounded to the money decimals, or 预设进价 when none was
// entered (the quick-add stores the entered one, 0 included). Returns the
// new row's id.
// Pictures are the caller's, after the commit.
//
// Dropped on copy: an extra barcode that is the goods' own barcode or is
// carried by any goods, unit, extra barcode or anyone's staged unit; a unit
// without barcode named like the goods' unit; a unit whose barcode is the
// goods' own or is carried by any goods, extra barcode or unit.
qint64 addGoods(EditorKind kind, const GoodsEntry &entry);

// Writes the opening ("qc") ledger row of the goods `goodsId` from its row:
// dated openingDate, note openingNote, the goods' stock as quantity, its
// 预设进价 as price, its average as average, the operator, and the goods'
// supplier with that supplier's name (empty when the supplier row is
// missing). A Tx must be open.
void writeOpeningRow(qint64 goodsId);

// Copies the lines of the kit `fromKit` in id order whose ingredient is not
// yet a line of `toCode` (of the operator's own lines when `toCode` is
// pendingSN) under `toCode` for the operator; one transaction. Returns the
// lines added.
int copyKitLines(const QString &fromKit, const QString &toCode);

// Deletes the operator's pending ingredient lines, staged units and staged
// extra barcodes (an add editor's fresh start); one transaction.
void clearPending();

// The goods `id` with its class name (gc_name); empty when gone.
Db::Rows goodsForEdit(qint64 id);

// True while no ledger row of the goods `sn` has a document number: its
// opening stock may still be changed.
bool openingStockEditable(const QString &sn);

// The ingredient lines of the kit `kitSN` (pendingSN: the operator's own
// pending lines) with the ingredient's g_name, dw_name and gg_name, by id.
Db::Rows kitLines(const QString &kitSN);

// The goods the editors' list panel offers: enabled goods without the
// placeholder (kits only for a copy of ingredient lines), by code.
Db::Rows goodsChoices(bool kitsOnly);

// Changes the goods `id` in one transaction:
// - the row: code, name, short code, class, barcode, model, unit, colour,
//   shelf, 库存下限, g_jj and g_scjj := 预设进价, g_pjjj := the average (else
//   预设进价), the prices, origin, note, 成本总额, the kit and gift flags;
//   g_kc only while openingStockEditable; other columns kept;
// - not a kit: its ingredient lines deleted;
// - while the opening stock is editable: the "qc" row rewritten from the
//   entry, or written when the goods has none;
// - a new code: every row naming the old one (ledger, document lines,
//   ingredient lines as kit and as ingredient, customer prices, units, extra
//   barcodes, label queue, scratch lines) takes the new one; after the commit
//   picture/<old>.jpg becomes <new>.jpg unless that file exists;
// - an average other than the stored one: the goods' latest ledger row
//   (Ledger::ledgerOrder) takes it as gl_pjjj with gl_kczje = gl_kc × it.
//   Nothing else is recomputed: a later recomputation walking that row
//   replaces the value from the rows before it, except on a goods' first
//   row when it is its "qc" row, whose average the ledger keeps as input.
// Prices the entry did not show are the stored ones: without costsShown
// g_jj, g_scjj, g_pjjj and g_hyj stay (g_hyj follows a changed opening stock
// at the stored average), without salePricesShown g_sj and g_sj1 .. g_sj5.
void modifyGoods(qint64 id, const GoodsEntry &entry);

} // namespace GoodsRecords

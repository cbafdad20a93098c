#pragma once

#include "db/rows.h"

#include <QString>
#include <array>
#include <optional>

// What hangs on one goods and is entered in the goods editors' small
// dialogs: auxiliary units, extra barcodes and ingredient lines.
//
// A goods not yet saved has no code: its units and barcodes are staged in
// jxc_goodsdwtmp and jxc_goodstmp under goods code "-1" and the operator
// (Session::state().curOperatorName), its ingredient lines in jxc_plxx under
// "-1" and the operator, until the add editor's save copies them. A saved
// goods' rows are final at once. Which table a dialog works on follows from
// its mode:
//   Add   ("spxxgl_add")   a new staged row      (goods add editor, 增加)
//   Modi  ("spxxgl_modi")  a staged row by id    (goods add editor, 修改)
//   Add2  ("spxxgl_add2")  a new row of the goods (goods modify editor, 增加)
//   Modi2 ("spxxgl_modi2") a row by id           (goods modify editor, 修改)
//
// Checks return the refusal text as data; the saves re-check inside their
// one transaction and throw Ledger::Refusal.
namespace GoodsParts {

enum class Mode { Add, Modi, Add2, Modi2 };

// "spxxgl_add" .. "spxxgl_modi2"; none for another word.
std::optional<Mode> modeFromWord(const QString &word);
bool isStaged(Mode mode); // Add and Modi

namespace Texts {
inline const QString unitEmpty = QStringLiteral("商品单位必须填写！");
inline const QString factorNotPositive = QStringLiteral("转换系数必须大于0！");
inline const QString unitIsBaseUnit = QStringLiteral("辅助单位不能与主单位重复！");
inline const QString barcodeTaken = QStringLiteral("您添加的商品条码已经存在，不能重复添加！");
inline const QString unitTaken = QStringLiteral("您添加的单位已经存在，不能重复添加！");
inline const QString barcodeEmpty = QStringLiteral("商品条码不能为空！");
inline const QString barcodeTakenModi = QStringLiteral("商品条码已经存在，不能重复！");
inline const QString ingredientQtyNotPositive = QStringLiteral("配料数量必须大于0，重新输入！");
inline const QString ingredientIsKit = QStringLiteral("该配料信息不能加入！");
inline const QString ingredientTaken = QStringLiteral("配料信息已存在，不能加入！");
inline const QString rowGone = QStringLiteral("该记录已被删除！");
inline const QString confirmDeleteUnit = QStringLiteral("您确定要删除该辅助单位吗！");
inline const QString confirmDeleteBarcode = QStringLiteral("您确定要删除该条码吗！");
inline const QString confirmDeleteIngredient = QStringLiteral("您确定要删除当前选中的配料吗！");
// The unit list's first item, which opens the unit picker.
inline const QString newUnitItem = QStringLiteral("增加新单位...");
} // namespace Texts

// Where a barcode is looked for, and which rows do not count. A barcode of a
// goods, an auxiliary unit or an extra barcode is in use when any of the
// chosen tables carries it; empty barcodes are never in use.
struct BarcodeScope
{
    bool goods = false;          // jxc_goods.g_sptm
    QString exceptGoodsSN;       //   not the goods with this code
    bool units = false;          // jxc_goodsdw.g_sptm
    qint64 exceptUnitId = 0;     //   not this row
    bool extras = false;         // jxc_goodstm.g_sptm
    qint64 exceptExtraId = 0;    //   not this row
    bool stagedUnits = false;    // jxc_goodsdwtmp.g_sptm
    qint64 exceptStagedUnitId = 0;
    QString stagedUnitsOperator; //   only this operator's rows; "" = anyone's
    bool stagedExtras = false;   // jxc_goodstmp.g_sptm
    qint64 exceptStagedExtraId = 0;
    QString stagedExtrasOperator;
};
bool barcodeInUse(const QString &barcode, const BarcodeScope &scope);

// What a dialog knows of the goods editor that opened it.
struct EditorState
{
    Mode mode = Mode::Add;
    QString goodsSN;  // the goods of Add2/Modi2; "-1" (ignored) when staged
    QString unit;     // the editor's base unit
    QString barcode;  // the editor's barcode
};

// ---- Auxiliary units --------------------------------------------------------

struct Unit
{
    qint64 id = 0;    // the row worked on in Modi/Modi2
    QString unit;
    QString barcode;  // trimmed by the check and the save
    double factor = 1;
    double purchasePrice = 0;                 // g_jj; also g_cbj, g_scjj, g_pjjj
    double salePrice = 0;                     // g_sj
    std::array<double, 5> levelPrices{};      // g_sj1 .. g_sj5
    double retailPrice = 0;                   // g_lsj
};

// The rows a unit grid shows: the operator's staged rows, or a goods' rows
// (by id).
Db::Rows stagedUnits();
Db::Rows goodsUnits(const QString &goodsSN);
// The row with this id of the mode's table; none when it is gone.
std::optional<Unit> unitRow(Mode mode, qint64 id);

std::optional<QString> checkUnit(const EditorState &editor, const Unit &unit);
// Appends (Add, Add2) or edits (Modi, Modi2) the row after re-checking; one
// transaction. Returns the row id.
qint64 saveUnit(const EditorState &editor, const Unit &unit);

// Deletes the row with this id of the mode's table; one transaction.
void deleteUnit(Mode mode, qint64 id);

// ---- Extra barcodes ---------------------------------------------------------

Db::Rows stagedBarcodes();
Db::Rows goodsBarcodes(const QString &goodsSN);
// The barcode of the row with this id of the mode's table; none when gone.
std::optional<QString> barcodeRow(Mode mode, qint64 id);

// `id` is the row worked on in Modi/Modi2.
std::optional<QString> checkBarcode(const EditorState &editor, qint64 id, const QString &barcode);
qint64 saveBarcode(const EditorState &editor, qint64 id, const QString &barcode);

void deleteBarcode(Mode mode, qint64 id);

// ---- Ingredients ------------------------------------------------------------

// The lines of a kit goods ("-1": the operator's pending lines), by id.
Db::Rows ingredientLines(const QString &kitSN);
// The quantity of a line; none when it is gone.
std::optional<double> ingredientQty(qint64 lineId);
// The ingredient goods' row ("select *"); empty for an unknown code.
Db::Rows ingredientGoods(const QString &goodsSN);

// Adding `ingredientSN` to the kit `kitSN` ("-1" for a goods not saved yet).
// The duplicate test of "-1" counts only the operator's own pending lines.
std::optional<QString> checkAddIngredient(const QString &kitSN, const QString &ingredientSN, double qty);
qint64 addIngredient(const QString &kitSN, const QString &ingredientSN, double qty);
std::optional<QString> checkIngredientQty(double qty);
void setIngredientQty(qint64 lineId, double qty);
void deleteIngredientLine(qint64 lineId);

} // namespace GoodsParts

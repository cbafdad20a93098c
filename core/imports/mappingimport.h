#pragma once

#include "sheet/sheet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Imports of master records from a spreadsheet whose first row holds column
// titles. The user maps each title to a field of the target (titles equal to
// a field caption of jxc_import are mapped at once), the named rows are
// staged with a tick each, and the import walks the staged rows:
//
//   titles -> mapping -> staged rows -> one status per row -> summary
//
// The mapping and the staged rows live in the caller's lists (the wizard's
// models), so two operators' runs never mix. The import is one transaction:
// a refused row is a status, a database failure rolls every row back and
// leaves the staged rows as they were.
namespace MappingImport {

enum class Target { Goods, Suppliers, Customers };

// One sheet column: its title and the field it feeds ("" when none).
struct MappingRow
{
    QString title;
    QString fieldId;
    bool ticked = false;
};
using Mapping = QList<MappingRow>;

// A field the mapping can choose: jxc_import's id and caption.
struct Field
{
    QString id;
    QString caption;
};

// Result icons of a staged row.
enum RowImage : int { ImageStaged = 1, ImageImported = 2, ImageFailed = 3 };

struct StagedRow
{
    int sheetRow = 0;  // 0-based data row of the sheet
    QString text;      // what the grid shows for the row
    bool ticked = true;
    int image = ImageStaged;
    QString status;
};
using Staged = QList<StagedRow>;

// The goods' class (a leaf of the class tree).
struct GoodsClass
{
    QString sn;   // gc_sn
    QString key;  // gc_cid
    QString name; // gc_name
};

struct Options
{
    GoodsClass goodsClass;    // goods only
    bool autoNumber = true;   // goods: "自动编号"
    bool uniqueNames = false; // goods: "商品名称不允许重复"
};

struct Summary
{
    int total = 0;
    int imported = 0;
    int cancelled = 0;
    int failed() const { return total - cancelled - imported; }
    // "导入完毕\r\n\r\n共…条记录…取消导入…条"
    QString text() const;
};

// The jxc_import table name of the target.
QString tableName(Target target);
// The fields of the target in jxc_import's order.
QList<Field> fields(Target target);

// One mapping row per title in sheet order; a title equal to a caption of
// the target is mapped and ticked.
Mapping mapTitles(Target target, const QStringList &titles);

// The sheet rows that have a name, in sheet order, each ticked `tick`.
// Goods show "[" + code + "]" + name (codes proposed from the class with
// `autoNumber`, "------" for none); partners the name cell as it is.
Staged stage(Target target, const Sheet::Table &table, const Mapping &mapping, bool tick,
             const Options &options);

// Imports the staged rows in one transaction and writes each row's image
// and status into `staged` after the commit. `progress` (optional) is told
// the rows done so far. Throws DbError when the database fails; `staged` is
// unchanged then.
Summary importRows(Target target, const Sheet::Table &table, const Mapping &mapping, Staged &staged,
                   const Options &options, const std::function<void(int done)> &progress = {});

namespace Texts {
inline const QString imported = QStringLiteral("导入成功");
inline const QString noData = QStringLiteral("模板中没有数据，不能进行导入操作！");
inline const QString notANumber = QStringLiteral("导入失败,数值格式错误!");
inline const QString goodsCodeExists = QStringLiteral("导入失败,商品编号已经存在!");
inline const QString goodsNameExists = QStringLiteral("导入失败,商品名称已经存在!");
inline const QString goodsNameEmpty = QStringLiteral("导入失败,商品名称不能为空!");
inline const QString supplierExists = QStringLiteral("导入失败,供货商已经存在!");
inline const QString supplierNameEmpty = QStringLiteral("导入失败,供货商名称不能为空!");
inline const QString customerExists = QStringLiteral("导入失败,客户已经存在!");
inline const QString customerNameEmpty = QStringLiteral("导入失败,客户名称不能为空!");
inline const QString supplierOpeningNote = QStringLiteral("导入时应付款");
inline const QString customerOpeningNote = QStringLiteral("导入时应收款");
} // namespace Texts

} // namespace MappingImport

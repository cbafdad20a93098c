#pragma once

#include "db/rows.h"
#include "ledger/documents.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// Imports of a spreadsheet laid out as a shipped template: the columns are
// read by position, not by title. Every such import runs the same steps:
//
//   file -> first sheet -> rows -> a verdict per row -> staged rows
//        -> copy of the accepted rows, in sheet order
//
// Reading stages every row of the sheet, refused ones included, in the
// operator's scratch rows (jxc_tempspxf, a_name = the operator) with its
// verdict code (ts_dzl) and text (ts_note): the window shows them for review.
// The copy takes the rows whose verdict the member copies, in the order they
// were staged, into the member's target and clears the operator's scratch
// rows. Reading is one transaction, the copy is another; a failure of
// either leaves nothing of it behind.
//
// A member describes what differs: the cells it reads, its ordered checks
// giving (verdict, text), how the verdicts combine, what a row stages, what
// the review shows, which verdicts it copies and where to.
namespace TemplateImport {

// Verdict codes as staged in ts_dzl and drawn by the review's icons.
enum Verdict : int {
    Importable = 0,  // "表示数据正确"
    Warning = 1,     // "表示数据存在问题，但可导入"
    Refused = 2      // "表示不可导入"
};

// One sheet row as the checks see it.
struct RowView
{
    int row = 0;          // 0-based data row of the sheet
    QStringList cells;    // the member's cells, trimmed, by position
    Db::Rows lookup;      // what the member's lookup read for the row (may be empty)

    QString cell(int position) const { return cells.value(position); }
    // The record the lookup found; false when it found none.
    bool found() const { return !lookup.isEmpty(); }
    QString looked(const QString &column) const
    {
        return lookup.isEmpty() ? QString() : lookup[0].text(column);
    }
};

struct Rule
{
    Verdict verdict = Importable;
    QString text;
    // True when the rule applies to the row. Runs inside the reading's
    // transaction, after the earlier rows were staged.
    std::function<bool(const RowView &)> applies;
};

enum class VerdictPolicy {
    LastMatchWins, // every rule in order; a later rule that applies overrides
    FirstMatchWins, // the first rule that applies decides
    // every rule in order; a later rule that applies overrides unless its
    // verdict is lower than the one it would replace
    LastMatchNeverLower
};

struct ReviewColumn
{
    QString field;   // a column of reviewRows(); "ts_dzl" is the verdict icon
    QString caption; // "" for the icon column
};

struct Descriptor
{
    int cellCount = 0;  // cells read per row, positions 0 .. cellCount-1
    // Reads what the checks need of a row (the goods of its code); none
    // when unset.
    std::function<Db::Rows(const QStringList &cells)> lookup;
    QList<Rule> rules;  // in order
    VerdictPolicy policy = VerdictPolicy::LastMatchWins;
    // The scratch row's columns for a row (ts_dzl, ts_note and a_name are
    // added). Column names must be jxc_tempspxf's.
    std::function<QVariantMap(const RowView &)> stage;
    // Run for each row after it was staged, inside the reading's
    // transaction (a member's side effect while reading); optional.
    std::function<void(const RowView &, int verdict)> afterRow;
    QList<ReviewColumn> reviewColumns;
    QList<int> copiedVerdicts{Importable, Warning};
    // The scratch column the verdict code is staged in (and the review's
    // icon column); a member whose rows use ts_dzl for a value of their own
    // stages it elsewhere.
    QString verdictColumn = QStringLiteral("ts_dzl");
    // The summary's last paragraph; none when empty.
    QString summaryNote = QStringLiteral("重复的商品不能导入！");
};

struct ReadResult
{
    int read = 0;    // data rows of the sheet
    int failed = 0;  // rows whose verdict the member does not copy
};

// Reads the first sheet of `path` and stages its rows: the operator's
// scratch rows are cleared first, in the same transaction. Throws
// Sheet::SheetError when the file cannot be read (nothing staged then).
ReadResult readFile(const Descriptor &descriptor, const QString &path);

// The operator's scratch rows in staging order, with the goods' g_name,
// gg_name, color_name and dw_name (as goods_dw_name), for the review grid.
Db::Rows reviewRows();

// The operator's scratch rows whose verdict the member copies, in staging
// order.
Db::Rows acceptedRows(const Descriptor &descriptor);

// Runs `copy` over the accepted rows inside one transaction that also clears
// the operator's scratch rows.
void copyAccepted(const Descriptor &descriptor,
                  const std::function<void(const Db::Rows &accepted)> &copy);

struct Imported
{
    QString number; // the entry number the lines went under
    int lines = 0;
};

// Copies the accepted rows, in staging order, as lines of the operator's
// entry of document `kind` under `number` dated `date`, by the entry's
// ownership rule (a number held only by other operators' lines, or by a
// header, moves the lines to a fresh number), and clears the operator's
// scratch rows; one transaction. Each line takes the row's goods, price,
// quantity, amount, factor, unit, barcode and note; `more` adds what the
// kind stages beyond them.
Imported importIntoEntry(const Descriptor &descriptor, const QString &kind, const QString &number,
                         const QString &date,
                         const std::function<void(const Db::Row &, Documents::LineInput &)> &more = {});

// "导入完毕…": the summary shown after an import, with the member's note
// (none when its summaryNote is empty).
QString summaryText(const Descriptor &descriptor, const ReadResult &result);

// ---- The purchase receipt's import ----------------------------------------

// Five cells: code, name, price, quantity, remark; the rules of the
// purchase receipt import, last match winning.
const Descriptor &purchaseReceiptImport();

// Copies the accepted rows into the operator's purchase receipt entry
// `number` dated `date` ("yyyy-MM-dd"), by the entry's ownership rule: a
// number held only by other operators' lines, or by a header, moves the
// lines to a fresh number. The operator's scratch rows are cleared. One
// transaction.
Imported importPurchaseReceipt(const QString &number, const QString &date);

namespace Texts {
inline const QString noData = QStringLiteral("模板中没有数据，不能进行导入操作！");
inline const QString importable = QStringLiteral("可顺利导入");
inline const QString nameDiffers = QStringLiteral("商品名称和编号不一致");
inline const QString noGoods = QStringLiteral("商品不存在");
inline const QString qtyEmpty = QStringLiteral("数量不能为空");
inline const QString qtyNotPositive = QStringLiteral("数量不能为零或负数");
inline const QString notANumber = QStringLiteral("单价或数量不是数字");
inline const QString alreadyStaged = QStringLiteral("该商品已存在");
} // namespace Texts

} // namespace TemplateImport

/*
 * Reads a template spreadsheet row by row, judges each row against a descriptor's ordered rules,
 * stages every row with its verdict in the operator's scratch table, and later copies the accepted
 * rows into a target. readFile clears the scratch rows and stages the new ones in one transaction.
 * reviewRows and acceptedRows read the rows back by operator in id order. copyAccepted runs a
 * caller's copy and clears the rows in a second transaction. The purchase receipt descriptor is
 * built once and feeds importIntoEntry, which turns accepted rows into document lines.
 */
#include "imports/templateimport.h"

#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/documents.h"
#include "ledger/kinds.h"
#include "services/goods.h"
#include "services/session.h"
#include "sheet/sheet.h"

using namespace Qt::Literals::StringLiterals;

namespace TemplateImport {

namespace {

const QString &operatorName()
{
    // The operator's name keys every scratch row: staging writes it to a_name and every read
    // filters on it, so the staged rows of different operators stay apart.
    return Session::state().curOperatorName;
}

// Starts at Importable with empty text, so a row that no rule applies to is importable with no
// note; rules without an applies function are skipped. Under LastMatchNeverLower, a row matching a
// Warning rule and then an Importable rule keeps Warning, since 0 is lower than 1; under
// LastMatchWins it would end Importable.
int verdictOf(const Descriptor &descriptor, const RowView &view, QString &text)
{
    int verdict = Importable;
    text.clear();
    for (const Rule &rule : descriptor.rules) {
        if (!rule.applies || !rule.applies(view))
            continue;
        if (descriptor.policy == VerdictPolicy::LastMatchNeverLower && rule.verdict < verdict)
            continue;
        verdict = rule.verdict;
        text = rule.text;
        // Only FirstMatchWins stops scanning; the other policies go on so that later rules can
        // override.
        if (descriptor.policy == VerdictPolicy::FirstMatchWins)
            break;
    }
    return verdict;
}

// Builds one parameterised insert from the map's keys in the map's key order; each key is checked
// as an identifier because it is spliced into the SQL text, while values go only through
// placeholders.
void insertStaged(const QVariantMap &columns)
{
    QStringList names;
    QStringList marks;
    Db::Params params;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        Db::requireIdentifier(it.key(), "TemplateImport::readFile");
        names << it.key();
        marks << u"?"_s;
        params << it.value();
    }
    Db::execSql(u"insert into jxc_tempspxf (%1) values (%2)"_s.arg(names.join(u','),
                                                                 marks.join(u',')),
                params);
}

} // namespace

// The sheet is read before the transaction opens and before the scratch rows are cleared, so a
// read that throws touches no scratch rows. Every row is staged whatever its verdict.
ReadResult readFile(const Descriptor &descriptor, const QString &path)
{
    const Sheet::Table table = Sheet::readFirstSheet(path);
    ReadResult result;
    result.read = table.rowCount();

    Db::Tx tx;
    // Clearing inside the same transaction as the inserts means rules that query jxc_tempspxf,
    // such as the already-staged check, see only rows staged earlier in this read.
    Goods::clearTempLines();
    for (int row = 0; row < table.rowCount(); ++row) {
        RowView view;
        view.row = row;
        // Cells are trimmed before any rule sees them, so a cell of spaces counts as empty for the
        // empty-quantity and not-a-number checks.
        for (int c = 0; c < descriptor.cellCount; ++c)
            view.cells << table.cell(row, c).trimmed();
        // The lookup runs once per row; all rules and the stage function share its result.
        if (descriptor.lookup)
            view.lookup = descriptor.lookup(view.cells);
        QString text;
        const int verdict = verdictOf(descriptor, view, text);
        // With copiedVerdicts {0, 1}, a verdict of 2 adds one to failed; the row is still staged
        // below so the review can show it.
        if (!descriptor.copiedVerdicts.contains(verdict))
            ++result.failed;
        // Without a stage function only the three added columns are staged; the inserts replace
        // any same-named keys the stage returned.
        QVariantMap columns = descriptor.stage ? descriptor.stage(view) : QVariantMap{};
        columns.insert(descriptor.verdictColumn, verdict);
        columns.insert(u"ts_note"_s, text);
        columns.insert(u"a_name"_s, operatorName());
        insertStaged(columns);
        // Runs after the insert, so it can see its own row in the scratch table.
        if (descriptor.afterRow)
            descriptor.afterRow(view, verdict);
    }
    tx.commit();
    return result;
}

Db::Rows reviewRows()
{
    // The left outer join keeps scratch rows whose code has no goods record, such as rows refused
    // as unknown goods, with null goods columns.
    return Db::openQuerySelect(
        u"select a.*, b.g_name, b.gg_name, b.color_name, b.dw_name as goods_dw_name from jxc_tempspxf a "
        u"left outer join jxc_goods b on a.g_sn=b.g_sn where a.a_name=? order by a.id"_s,
        {operatorName()});
}

Db::Rows acceptedRows(const Descriptor &descriptor)
{
    QStringList marks;
    Db::Params params{operatorName()};
    for (int verdict : descriptor.copiedVerdicts) {
        marks << u"?"_s;
        params << verdict;
    }
    // With no copied verdicts it returns no rows instead of issuing an in-list with no values.
    if (marks.isEmpty())
        return {};
    // Checked because the verdict column's name is spliced into the SQL text.
    Db::requireIdentifier(descriptor.verdictColumn, "TemplateImport::acceptedRows");
    return Db::openQuerySelect(u"select * from jxc_tempspxf where a_name=? and %1 in (%2) "
                               u"order by id"_s.arg(descriptor.verdictColumn, marks.join(u',')),
                               params);
}

void copyAccepted(const Descriptor &descriptor,
                  const std::function<void(const Db::Rows &accepted)> &copy)
{
    // Reading, copying and clearing share one transaction; a copy that throws never reaches the
    // clear, so the scratch rows stay.
    Db::Tx tx;
    const Db::Rows accepted = acceptedRows(descriptor);
    copy(accepted);
    Goods::clearTempLines();
    tx.commit();
}

QString summaryText(const Descriptor &descriptor, const ReadResult &result)
{
    // Derived from the read: 10 rows read with 3 failed gives 7 imported. It counts rows with a
    // copied verdict, not lines a later copy writes.
    const int imported = result.read - result.failed;
    QString text = u"导入完毕\r\n\r\n共"_s + QString::number(result.read) + u"条记录"_s + u"\r\n\r\n"_s
                 + u"成功导入"_s + QString::number(imported) + u"条"_s + u"\r\n\r\n"_s + u"失败"_s
                 + QString::number(result.failed) + u"条"_s;
    if (!descriptor.summaryNote.isEmpty())
        text += u"\r\n\r\n"_s + descriptor.summaryNote;
    return text;
}

// ---- The purchase receipt's import ----------------------------------------

namespace {

// Template column positions; CellCount (5) becomes the descriptor's cellCount.
enum Cell { Code, Name, Price, Qty, Remark, CellCount };

// A non-empty cell that does not read as a number.
bool notANumber(const QString &cell)
{
    // An empty cell passes here: an empty quantity is refused by its own rule, while an empty
    // price stages as 0.
    if (cell.isEmpty())
        return false;
    bool ok = false;
    cell.toDouble(&ok);
    return !ok;
}

// Unparsable or empty text gives 0, so staging never fails on a bad number; such rows are already
// refused by the notANumber rule.
double numberOr0(const QString &cell)
{
    bool ok = false;
    const double value = cell.toDouble(&ok);
    return ok ? value : 0;
}

// Uses the default LastMatchWins policy, so the last rule that applies sets both verdict and text.
// A row with unknown goods and an empty quantity ends Refused with the empty-quantity text,
// because that rule comes after the unknown-goods rule.
Descriptor makePurchaseReceiptImport()
{
    Descriptor d;
    d.cellCount = CellCount;
    d.lookup = [](const QStringList &cells) -> Db::Rows {
        // The discount goods is no goods a sheet can name.
        const QString code = cells.value(Code);
        // The lookup returns nothing for the discount goods code, so found() is false and the
        // unknown-goods rule refuses it.
        if (code == Ledger::discountGoods)
            return {};
        return Db::openQuerySelect(
            u"select g_name, dw_name, gg_name, g_sptm from jxc_goods where g_sn=?"_s, {code});
    };
    d.rules = {
        {Importable, Texts::importable, [](const RowView &) { return true; }},
        {Warning, Texts::nameDiffers,
         [](const RowView &v) { return v.found() && v.looked(u"g_name"_s) != v.cell(Name); }},
        {Refused, Texts::noGoods, [](const RowView &v) { return !v.found(); }},
        {Refused, Texts::qtyEmpty, [](const RowView &v) { return v.cell(Qty).isEmpty(); }},
        {Refused, Texts::qtyNotPositive,
         [](const RowView &v) {
             // The ok check leaves a non-numeric quantity (which parses as 0) to the notANumber
             // rule instead of reporting it as not positive.
             bool ok = false;
             const double qty = v.cell(Qty).toDouble(&ok);
             return ok && qty <= 0;
         }},
        {Refused, Texts::notANumber,
         [](const RowView &v) { return notANumber(v.cell(Price)) || notANumber(v.cell(Qty)); }},
        // Every earlier staged row counts, refused ones included.
        {Refused, Texts::alreadyStaged,
         [](const RowView &v) {
             // Rows are staged in sheet order within the reading's transaction, so the first row
             // with a code passes and each later row with the same code is refused.
             return Db::exists(u"select 1 from jxc_tempspxf where g_sn=? and a_name=?"_s,
                               {v.cell(Code), operatorName()});
         }},
    };
    d.stage = [](const RowView &v) {
        const Session::State &s = Session::state();
        const double price = numberOr0(v.cell(Price));
        const double qty = numberOr0(v.cell(Qty));
        // The amount is rounded only when paramRoundTotals is set: 3.333 × 3 = 9.999, at 2
        // decimals, stages as 10.
        double amount = price * qty;
        if (Session::isTrue(s.paramRoundTotals))
            amount = Db::round(amount, s.paramTotalDecimals.toInt());
        // dw_name and g_sptm come from the lookup and are empty when the goods was not found.
        return QVariantMap{
            {u"g_sn"_s, v.cell(Code)},
            {u"ts_dj"_s, price},
            {u"ts_sl"_s, qty},
            {u"ts_zje"_s, amount},
            {u"ts_zsl"_s, qty},
            {u"g_zhxs"_s, 1},
            {u"dw_name"_s, v.looked(u"dw_name"_s)},
            {u"g_sptm"_s, v.looked(u"g_sptm"_s)},
            {u"t_ph"_s, v.cell(Remark)},
        };
    };
    // The first entry, with an empty caption, is the verdict icon column.
    d.reviewColumns = {
        {u"ts_dzl"_s, {}},
        {u"g_sn"_s, u"商品编号"_s},
        {u"g_name"_s, u"商品名称"_s},
        {u"dw_name"_s, u"单位"_s},
        {u"gg_name"_s, u"规格型号"_s},
        {u"ts_dj"_s, u"单价"_s},
        {u"ts_sl"_s, u"数量"_s},
        {u"ts_note"_s, u"提示信息"_s},
    };
    // Rows whose only issue is a differing name are copied along with importable ones; only
    // refused rows stay behind.
    d.copiedVerdicts = {Importable, Warning};
    return d;
}

} // namespace

const Descriptor &purchaseReceiptImport()
{
    // A function-local static, built on the first call and reused afterwards; C++ makes its
    // initialization thread-safe.
    static const Descriptor descriptor = makePurchaseReceiptImport();
    return descriptor;
}

Imported importIntoEntry(const Descriptor &descriptor, const QString &kind, const QString &number,
                         const QString &date,
                         const std::function<void(const Db::Row &, Documents::LineInput &)> &more)
{
    // If nothing is accepted, the given number comes back with 0 lines. Otherwise it is the number
    // addEntryLines used, which may differ from the one passed in.
    Imported imported{number, 0};
    copyAccepted(descriptor, [&](const Db::Rows &accepted) {
        QList<Documents::LineInput> lines;
        for (const Db::Row &row : accepted) {
            Documents::LineInput line;
            line.goods = row.text(u"g_sn"_s);
            line.price = row.number(u"ts_dj"_s);
            line.qty = row.number(u"ts_sl"_s);
            line.amount = row.number(u"ts_zje"_s);
            // A null factor in the scratch row becomes 1.
            line.factor = row.isNull(u"g_zhxs"_s) ? 1.0 : row.number(u"g_zhxs"_s);
            line.unit = row.text(u"dw_name"_s);
            line.barcode = row.text(u"g_sptm"_s);
            line.note = row.text(u"t_ph"_s);
            // Runs after the standard fields are set, so the kind can add to them or overwrite
            // them.
            if (more)
                more(row, line);
            lines << line;
        }
        // Adds no entry when nothing was accepted; copyAccepted still clears the scratch rows.
        if (lines.isEmpty())
            return;
        const Documents::Added added = Documents::addEntryLines(kind, number, date, lines);
        imported.number = added.number;
        imported.lines = int(added.lineIds.size());
    });
    return imported;
}

Imported importPurchaseReceipt(const QString &number, const QString &date)
{
    // Kind "CJ", with no extra fields beyond the standard ones.
    return importIntoEntry(purchaseReceiptImport(), u"CJ"_s, number, date);
}

} // namespace TemplateImport

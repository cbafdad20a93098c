/*
 * Defines the sale template import as a Descriptor and hands its accepted staged rows to the sale
 * entry. The lookup finds the row's goods by code, the ordered rules give each row its verdict and
 * status text, and stage turns a row into the staged columns. importSale passes those rows to
 * importIntoEntry with a callback that fills each line's discount and cost. The descriptor is
 * built once, on first use.
 */
#include "imports/saleimport.h"

#include "db/numbers.h"
#include "db/sql.h"
#include "ledger/documents.h"
#include "ledger/kinds.h"
#include "services/session.h"
#include "services/text.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace TemplateImport {

namespace {

enum Cell { Code, Name, Price, Discount, Qty, Note, CellCount };

// A cell that reads as a finite number ("inf" and "nan" read as numbers
// but are none a line can carry).
bool isNumber(const QString &cell, double *value = nullptr)
{
    bool ok = false;
    const double v = cell.toDouble(&ok);
    ok = ok && std::isfinite(v);
    if (value)
        *value = ok ? v : 0;
    return ok;
}

double numberOr0(const QString &cell)
{
    double value = 0;
    isNumber(cell, &value);
    return value;
}

// Empty, or text that is no number: no discount.
double discountOf(const QString &cell)
{
    // isNumber writes 0 on failure, so the fallback comes from the ternary: "" or "abc" give 1,
    // "0.9" gives 0.9, and "0" gives 0.
    double value = 1;
    return isNumber(cell, &value) ? value : 1.0;
}

// A cell that holds something, but no number.
bool notANumber(const QString &cell)
{
    // An empty cell is left to the emptiness rules, so it gets only one refusal text.
    return !cell.isEmpty() && !isNumber(cell);
}

bool notPositive(const QString &cell)
{
    double value = 0;
    // Text that is no number is not flagged here; its own rule covers it.
    return isNumber(cell, &value) && value <= 0;
}

double total(double value)
{
    const Session::State &s = Session::state();
    // Rounds only when the totals-rounding parameter is set, to the configured totals decimals.
    return Session::isTrue(s.paramRoundTotals) ? Db::round(value, s.paramTotalDecimals.toInt()) : value;
}

Descriptor makeSaleImport()
{
    Descriptor d;
    d.cellCount = CellCount;
    d.verdictColumn = u"ghs_sn"_s;
    // Rules run in order and a matching rule replaces the status unless its verdict is lower, so a
    // row with a differing name and an empty quantity ends with the empty-quantity text.
    d.policy = VerdictPolicy::LastMatchNeverLower;
    d.lookup = [](const QStringList &cells) -> Db::Rows {
        // The discount goods is no goods a sheet can name.
        const QString code = cells.value(Code);
        // No rows means found() is false, so the row is refused as having no goods.
        if (code.isEmpty() || code == Ledger::discountGoods)
            return {};
        return Db::openQuerySelect(
            u"select g_name, dw_name, gg_name, g_sptm, g_pjjj from jxc_goods where g_sn=?"_s, {code});
    };
    // The first rule always matches, so a row no later rule hits reads as importable.
    d.rules = {
        {Importable, Texts::importable, [](const RowView &) { return true; }},
        // Names are stored escaped: a sheet may hold either form.
        {Warning, Texts::nameDiffers,
         [](const RowView &v) {
             const QString stored = v.looked(u"g_name"_s);
             return v.found() && stored != v.cell(Name) && stored != Text::sanitizeText(v.cell(Name));
         }},
        {Refused, Texts::noGoods, [](const RowView &v) { return !v.found(); }},
        {Refused, Texts::qtyEmpty, [](const RowView &v) { return v.cell(Qty).isEmpty(); }},
        {Refused, Texts::notANumber, [](const RowView &v) { return notANumber(v.cell(Qty)); }},
        {Refused, Texts::qtyNotPositive, [](const RowView &v) { return notPositive(v.cell(Qty)); }},
        {Refused, Texts::priceEmpty, [](const RowView &v) { return v.cell(Price).isEmpty(); }},
        {Refused, Texts::notANumber, [](const RowView &v) { return notANumber(v.cell(Price)); }},
        {Refused, Texts::priceNotPositive, [](const RowView &v) { return notPositive(v.cell(Price)); }},
        // Every earlier staged row of the operator counts, refused ones
        // included (the reading cleared the staging first).
        {Refused, Texts::alreadyStaged,
         [](const RowView &v) {
             return Db::exists(u"select 1 from jxc_tempspxf where g_sn=? and a_name=?"_s,
                               {v.cell(Code), Session::state().curOperatorName});
         }},
    };
    d.stage = [](const RowView &v) {
        const double price = numberOr0(v.cell(Price));
        const double qty = numberOr0(v.cell(Qty));
        const double discount = discountOf(v.cell(Discount));
        // The cost is the goods' average cost at staging time.
        const double cost = v.found() ? numberOr0(v.looked(u"g_pjjj"_s)) : 0.0;
        return QVariantMap{
            {u"g_sn"_s, v.cell(Code)},
            {u"ts_dj"_s, price},
            {u"ts_sl"_s, qty},
            {u"ts_dzl"_s, discount},
            {u"ts_zje"_s, total(qty * price * discount)},
            {u"ts_zsl"_s, qty},
            {u"g_zhxs"_s, 1},
            {u"dw_name"_s, v.looked(u"dw_name"_s)},
            {u"g_sptm"_s, v.looked(u"g_sptm"_s)},
            {u"ts_cbj"_s, cost},
            {u"ts_zcb"_s, total(qty * cost)},
            {u"t_ph"_s, v.cell(Note)},
        };
    };
    // ghs_sn carries no caption; it is the verdict column.
    d.reviewColumns = {
        {u"ghs_sn"_s, {}},
        {u"g_sn"_s, u"商品编号"_s},
        {u"g_name"_s, u"商品名称"_s},
        {u"dw_name"_s, u"单位"_s},
        {u"gg_name"_s, u"规格型号"_s},
        {u"ts_dj"_s, u"单价"_s},
        {u"ts_sl"_s, u"数量"_s},
        {u"ts_note"_s, u"提示信息"_s},
    };
    // Only Importable and Warning rows are copied into the entry.
    d.copiedVerdicts = {Importable, Warning};
    return d;
}

} // namespace

const Descriptor &saleImport()
{
    // Built on the first call and shared by every later one.
    static const Descriptor descriptor = makeSaleImport();
    return descriptor;
}

Imported importSale(const QString &number, const QString &date)
{
    // The sale's rows carry their discount rate and the cost at staging.
    return importIntoEntry(saleImport(), u"XS"_s, number, date,
                           [](const Db::Row &row, Documents::LineInput &line) {
                               line.discount = row.number(u"ts_dzl"_s);
                               line.cost = row.number(u"ts_cbj"_s);
                           });
}

} // namespace TemplateImport

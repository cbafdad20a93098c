#include "stockledger.h"

#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/session.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::Literals::StringLiterals;

// How each stock-ledger flag moves the running state:
//   receipts (cj, sc, pd) enter at their own price and re-average;
//   returns of receipts (ct, st) leave at their own price: with stock on
//     hand the value they take out is their quantity × price, so the
//     average of what stays is (value − returned value) / (stock − returned);
//   issues (xs, ly) and their returns (xt, lt) move stock at the current
//     average without changing it;
//   an opening or carried-forward row (qc) sets the stock to its own gl_kc;
//     the first row of a ledger, when it is one, also sets the average to
//     its own gl_pjjj.
//
// The state a walk starts from is that of the row just before the changed
// row in ledger order (its stock, value and average, 0 included), so a
// second movement on one day and a back-dated entry see exactly the rows
// that precede them. Only a walk with no row before it starts from stock 0,
// value 0 and the goods' preset cost. Every value is rounded where it is
// stored (averages and values to the money decimals, stock to the quantity
// decimals) and the rounded value carries on to the next row; what an
// opening row's writer entered is carried as stored. So a walk started
// anywhere gives the same rows as a walk from the first row, and a walk from
// the first row reads nothing the ledger wrote.

namespace Ledger {

namespace {

enum class Movement { Receipt, ReceiptReturn, Issue, Opening, Other };

Movement movementOf(const QString &flag)
{
    const QString f = flag.trimmed().toLower();
    if (f == u"cj" || f == u"sc" || f == u"pd")
        return Movement::Receipt;
    if (f == u"ct" || f == u"st")
        return Movement::ReceiptReturn;
    if (f == u"xs" || f == u"ly" || f == u"xt" || f == u"lt")
        return Movement::Issue;
    if (f == u"qc")
        return Movement::Opening;
    return Movement::Other;
}

struct RunningState
{
    double stock = 0;   // KC
    double value = 0;   // KZ
    double average = 0; // AVG
};

// Values are stored with six decimals; a row whose stored running values
// already equal the new ones is not written again.
bool sameStored(double stored, double computed)
{
    return Db::round(stored, 6) == Db::round(computed, 6);
}

// The average a goods' ledger starts from when no row precedes the walk:
// its cost price, else its preset purchase price, else 0. Both are entered
// by people and never written by the ledger, so a rebuild from the first row
// starts exactly as the incremental walk did. Nothing the ledger writes (the
// goods' running average, a later row's average) may stand in, and a row
// before the walk whose average is 0 is taken as it is: otherwise the books
// would depend on where the walk that wrote them began.
double presetAverage(Db::Connection &connection, const QString &goods)
{
    const Db::Rows rows = Db::openQuerySelect(
        connection, u"select g_cbj, g_jj from jxc_goods where g_sn=?"_s, {goods});
    if (rows.isEmpty())
        return 0;
    const double cost = rows[0].number(u"g_cbj"_s);
    return cost != 0 ? cost : rows[0].number(u"g_jj"_s);
}

// A walk through a goods' ledger: the running state and whether a row came
// before the one being passed.
class Walk
{
public:
    Walk(const RunningState &start, bool rowBefore)
        : m_state(start)
        , m_rowBefore(rowBefore)
        , m_moneyDecimals(Session::state().paramMoneyDecimals)
        , m_qtyDecimals(Session::state().paramQtyDecimals)
    {
    }

    // The walk starts from the row before (date, id), whatever its values;
    // only a ledger without such a row starts from nothing and the goods'
    // preset cost. One look-up of the (g_sn, gl_kdrq, id) index: SQLite
    // seeks on the date and steps back over the goods' rows of that day
    // after the position, a handful on a shop's day.
    static Walk before(Db::Connection &connection, const QString &goods, const QString &date,
                       qint64 rowId)
    {
        const Db::Rows previous = Db::openQuerySelect(
            connection,
            u"select gl_kc, gl_kczje, gl_pjjj from jxc_goodslist where g_sn=? and "
            "(gl_kdrq, id)<(?, ?) order by gl_kdrq desc, id desc limit 1"_s,
            {goods, date, rowId});
        if (previous.isEmpty())
            return Walk({0, 0, presetAverage(connection, goods)}, false);
        return Walk({previous.cell(0, 0).toDouble(), previous.cell(0, 1).toDouble(),
                     previous.cell(0, 2).toDouble()},
                    true);
    }

    const RunningState &state() const { return m_state; }
    bool hasRow() const { return m_rowBefore; }

    // Moves past one row (its flag, gl_sl and gl_dj, and what its writer
    // entered in gl_kc and gl_pjjj, which only an opening row reads) and
    // returns the running values it stores.
    RunningValues pass(const QString &flag, double sl, double dj, double enteredKc,
                       double enteredPjjj)
    {
        const auto money = [this](double v) { return Db::round(v, m_moneyDecimals); };
        const auto qty = [this](double v) { return Db::round(v, m_qtyDecimals); };
        RunningState &state = m_state;
        RunningValues row;
        row.stockBefore = state.stock;
        row.valueBefore = state.value;
        const double amount = sl * dj;
        // An opening row's stock, and its average when no row precedes it,
        // are what its writer entered: they are carried on as stored, never
        // rounded or rewritten, so that a walk starting after the row reads
        // back exactly what a walk through it carried.
        bool enteredStock = false;
        bool enteredAverage = false;

        switch (movementOf(flag)) {
        case Movement::ReceiptReturn:
            if (state.stock > 0) {
                const double stockAfter = qty(state.stock + sl);
                const double valueAfter = state.value + amount;
                state.average =
                    stockAfter > 0 && money(valueAfter) > 0 ? valueAfter / stockAfter : dj;
                state.stock += sl;
                break;
            }
            [[fallthrough]]; // with no stock on hand a return averages like a receipt
        case Movement::Receipt: {
            double baseQty = state.stock;
            double baseValue = state.value;
            double q = sl;
            double j = amount;
            // Into negative stock (or a loss out of positive stock) the
            // average is taken over absolute quantities and values.
            if ((q > 0 && state.stock < 0) || (q < 0 && state.stock > 0)) {
                baseQty = std::abs(baseQty);
                baseValue = std::abs(baseValue);
                q = std::abs(q);
                j = std::abs(j);
            }
            state.stock += sl;
            baseQty += q;
            baseValue += j;
            if (qty(state.stock) != 0) {
                baseQty = qty(baseQty);
                if (baseQty != 0)
                    state.average = std::abs(baseValue / baseQty);
            }
            if (qty(baseQty) == 0)
                state.average = dj;
            break;
        }
        case Movement::Issue:
            state.stock -= sl;
            break;
        case Movement::Opening:
            // An opening or carried-forward row sets the stock; the first row
            // of a goods also sets the cost, since no average runs before it.
            state.stock = enteredKc;
            enteredStock = true;
            if (!m_rowBefore) {
                state.average = enteredPjjj;
                enteredAverage = true;
            }
            break;
        case Movement::Other:
            break;
        }
        m_rowBefore = true;
        if (state.average < 0 && !enteredAverage)
            state.average = dj;
        state.value = money(qty(state.stock) == 0 ? 0 : state.average * state.stock);
        if (!enteredAverage)
            state.average = money(state.average);
        if (!enteredStock)
            state.stock = qty(state.stock);

        row.stock = state.stock;
        row.average = state.average;
        row.value = state.value;
        return row;
    }

    // Passes every row of `rows` (columns as walkColumns reads them),
    // writing the ones whose stored running values differ; true when there
    // was a row.
    bool passAll(Db::Connection &connection, const Db::Rows &rows,
                 std::optional<Db::Statement> &update)
    {
        for (int r = 0; r < rows.count(); ++r) {
            const auto at = [&](int c) -> const QVariant & { return rows.cell(r, c); };
            const RunningValues v = pass(at(1).toString(), at(2).toDouble(), at(3).toDouble(),
                                         at(4).toDouble(), at(7).toDouble());
            const bool stored = !at(4).isNull() && !at(5).isNull() && !at(6).isNull()
                && !at(7).isNull() && !at(8).isNull();
            if (stored && sameStored(at(5).toDouble(), v.stockBefore)
                && sameStored(at(6).toDouble(), v.valueBefore)
                && sameStored(at(4).toDouble(), v.stock)
                && sameStored(at(7).toDouble(), v.average)
                && sameStored(at(8).toDouble(), v.value))
                continue;
            if (!update)
                update.emplace(connection,
                               u"update jxc_goodslist set gl_sqsl=?, gl_sqje=?, gl_pjjj=?, "
                               "gl_kc=?, gl_kczje=? where id=?"_s);
            update->exec({v.stockBefore, v.valueBefore, v.average, v.stock, v.value, at(0)});
        }
        return !rows.isEmpty();
    }

private:
    RunningState m_state;
    bool m_rowBefore;
    int m_moneyDecimals;
    int m_qtyDecimals;
};

// What a walk reads of each row, in the column order Walk::passAll expects.
const QString walkColumns = u"select id, gl_flag, gl_sl, gl_dj, gl_kc, gl_sqsl, gl_sqje, "
                            "gl_pjjj, gl_kczje from jxc_goodslist "_s;

} // namespace

void recalcStockLedger(qint64 rowId, RecalcMode mode)
{
    Db::Connection &connection = Db::accountSet();
    Db::requireTx(connection, "recalcStockLedger");
    const Db::Rows changed = Db::openQuerySelect(
        connection, u"select g_sn, gl_kdrq from jxc_goodslist where id=?"_s, {rowId});
    if (changed.isEmpty())
        throw DbError(DbError::Kind::Usage, u"recalcStockLedger"_s,
                      u"no stock-ledger row with id "_s + QString::number(rowId));
    recalcStockLedger(changed[0].text(u"g_sn"_s), changed[0].text(u"gl_kdrq"_s), rowId, mode);
}

void recalcStockLedger(const QString &goods, const QString &date, qint64 rowId, RecalcMode mode)
{
    Db::Connection &connection = Db::accountSet();
    Db::requireTx(connection, "recalcStockLedger");

    Walk walk = Walk::before(connection, goods, date, rowId);
    const bool havePrevious = walk.hasRow();
    const RunningState previousState = walk.state();

    // Mode 0 walks the changed row and every later one, mode 1 only the
    // later ones: the day's own rows by id, then the later days, each a
    // range of the (g_sn, gl_kdrq, id) index, so a busy day is not scanned
    // row by row.
    std::optional<Db::Statement> update;
    const bool sameDay = walk.passAll(
        connection,
        Db::openQuerySelect(connection,
                            walkColumns + u"where g_sn=? and gl_kdrq=? and id"_s
                                + (mode == RecalcMode::FromRow ? u">="_s : u">"_s)
                                + u"? order by id"_s,
                            {goods, date, rowId}),
        update);
    const bool laterDays = walk.passAll(
        connection,
        Db::openQuerySelect(connection,
                            walkColumns + u"where g_sn=? and gl_kdrq>? order by "_s + ledgerOrder,
                            {goods, date}),
        update);
    const bool walked = sameDay || laterDays;

    if (mode == RecalcMode::WithoutRow)
        Db::execSql(connection, u"delete from jxc_goodslist where id=?"_s, {rowId});

    // The goods carries the state after its last row: the last walked row,
    // or, when nothing follows the removed row, the row before it. With no
    // row left it holds nothing and keeps the average it last had.
    if (!walked && !havePrevious) {
        Db::execSql(connection, u"update jxc_goods set g_kc=0, g_hyj=0 where g_sn=?"_s, {goods});
        return;
    }
    const RunningState &last = walked ? walk.state() : previousState;
    Db::execSql(connection, u"update jxc_goods set g_kc=?, g_pjjj=?, g_hyj=? where g_sn=?"_s,
                {last.stock, last.average, last.stock * last.average, goods});
}

RunningValues newRowValues(const QString &goods, const QString &date, const QString &flag,
                           double quantity, double price)
{
    Db::Connection &connection = Db::accountSet();
    Db::requireTx(connection, "newRowValues");
    if (movementOf(flag) == Movement::Opening)
        throw DbError(DbError::Kind::Usage, u"newRowValues"_s,
                      u"an opening row carries what its writer entered"_s);
    Walk walk = Walk::before(connection, goods, date, std::numeric_limits<qint64>::max());
    return walk.pass(flag, quantity, price, 0, 0);
}

RunningValues recalcAfterNewRow(const QString &goods, const QString &date,
                                const RunningValues &values)
{
    Db::Connection &connection = Db::accountSet();
    Db::requireTx(connection, "recalcAfterNewRow");
    Walk walk({values.stock, values.value, values.average}, true);
    std::optional<Db::Statement> update;
    // The new row is the last of its day: what follows it are the later days.
    walk.passAll(connection,
                 Db::openQuerySelect(connection,
                                     walkColumns + u"where g_sn=? and gl_kdrq>? order by "_s
                                         + ledgerOrder,
                                     {goods, date}),
                 update);
    RunningValues last = values;
    last.stock = walk.state().stock;
    last.average = walk.state().average;
    last.value = walk.state().value;
    return last;
}

double getCostAtDate(const QString &goodsSN, const QString &date)
{
    // A date without a time stands for the whole day, so the day's rows that
    // carry a time (sales with a time stamp) count as on or before it.
    const QString dayEnd = date.size() == 10 ? date + u" 23:59:59"_s : date;
    Db::Rows rows = Db::openQuerySelect(
        u"select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq<=? "
        "order by gl_kdrq desc, id desc limit 1"_s,
        {goodsSN, dayEnd});
    if (rows.isEmpty() || rows[0].isNull(u"gl_pjjj"_s))
        rows = Db::openQuerySelect(u"select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq>? "
                                   "order by "_s + ledgerOrder + u" limit 1"_s,
                                   {goodsSN, dayEnd});
    double cost = rows.isEmpty() ? 0 : rows[0].number(u"gl_pjjj"_s);
    if (cost == 0)
        cost = Db::getSqlValue(u"select g_pjjj from jxc_goods where g_sn=?"_s, {goodsSN}).toDouble();
    return Db::round(cost, Session::state().paramMoneyDecimals);
}

} // namespace Ledger

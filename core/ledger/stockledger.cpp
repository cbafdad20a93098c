#include "stockledger.h"

#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/session.h"

#include <cmath>
#include <memory>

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

// The rows of a goods after the position (date, id) in ledger order, the
// position itself included when `inclusive`. Read as the day's own rows by
// id, then the later days: each part is a range of the (g_sn, gl_kdrq, id)
// index, so a busy day is not scanned row by row.
Db::Rows rowsFrom(Db::Connection &connection, const QString &goods, const QString &date,
                  qint64 rowId, bool inclusive)
{
    static const QString columns = u"select id, gl_flag, gl_sl, gl_dj, gl_kc, gl_sqsl, gl_sqje, "
                                   "gl_pjjj, gl_kczje from jxc_goodslist "_s;
    const Db::Rows sameDay = Db::openQuerySelect(
        connection,
        columns + u"where g_sn=? and gl_kdrq=? and id"_s + (inclusive ? u">="_s : u">"_s)
            + u"? order by id"_s,
        {goods, date, rowId});
    const Db::Rows laterDays = Db::openQuerySelect(
        connection, columns + u"where g_sn=? and gl_kdrq>? order by "_s + ledgerOrder,
        {goods, date});
    QList<QVariantList> all = sameDay.data();
    all += laterDays.data();
    return Db::Rows(sameDay.columns(), std::move(all));
}

// The row just before the position (date, id) in ledger order.
Db::Rows rowBefore(Db::Connection &connection, const QString &goods, const QString &date,
                   qint64 rowId)
{
    Db::Rows rows = Db::openQuerySelect(
        connection,
        u"select gl_kc, gl_kczje, gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq=? and id<? "
        "order by id desc limit 1"_s,
        {goods, date, rowId});
    if (rows.isEmpty())
        rows = Db::openQuerySelect(
            connection,
            u"select gl_kc, gl_kczje, gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq<? "
            "order by gl_kdrq desc, id desc limit 1"_s,
            {goods, date});
    return rows;
}

} // namespace

void recalcStockLedger(qint64 rowId, RecalcMode mode)
{
    Db::Connection &connection = Db::accountSet();
    Db::requireTx(connection, "recalcStockLedger");
    const int moneyDecimals = Session::state().paramMoneyDecimals;
    const int qtyDecimals = Session::state().paramQtyDecimals;
    const auto money = [=](double v) { return Db::round(v, moneyDecimals); };
    const auto qty = [=](double v) { return Db::round(v, qtyDecimals); };

    const Db::Rows changed = Db::openQuerySelect(
        connection, u"select g_sn, gl_kdrq from jxc_goodslist where id=?"_s, {rowId});
    if (changed.isEmpty())
        throw DbError(DbError::Kind::Usage, u"recalcStockLedger"_s,
                      u"no stock-ledger row with id "_s + QString::number(rowId));
    const QString goods = changed[0].text(u"g_sn"_s);
    const QString date = changed[0].text(u"gl_kdrq"_s);

    // The walk starts from the row before the changed one, whatever its
    // values; only a ledger without such a row starts from nothing and the
    // goods' preset cost.
    const Db::Rows previous = rowBefore(connection, goods, date, rowId);
    const bool havePrevious = !previous.isEmpty();
    RunningState state;
    if (havePrevious) {
        state.stock = previous[0].number(u"gl_kc"_s);
        state.value = previous[0].number(u"gl_kczje"_s);
        state.average = previous[0].number(u"gl_pjjj"_s);
    } else {
        state.average = presetAverage(connection, goods);
    }
    const RunningState previousState = state;

    // Mode 0 walks the changed row and every later one, mode 1 only the
    // later ones.
    const Db::Rows rows = rowsFrom(connection, goods, date, rowId, mode == RecalcMode::FromRow);

    std::unique_ptr<Db::Statement> update;
    bool walked = false;
    bool rowBefore = havePrevious;
    for (const Db::Row &row : rows) {
        walked = true;
        const double stockBefore = state.stock;
        const double valueBefore = state.value;
        const double sl = row.number(u"gl_sl"_s);
        const double dj = row.number(u"gl_dj"_s);
        const double amount = sl * dj;
        // An opening row's stock, and its average when no row precedes it,
        // are what its writer entered: they are carried on as stored, never
        // rounded or rewritten, so that a walk starting after the row reads
        // back exactly what a walk through it carried.
        bool enteredStock = false;
        bool enteredAverage = false;

        switch (movementOf(row.text(u"gl_flag"_s))) {
        case Movement::ReceiptReturn:
            if (state.stock > 0) {
                const double stockAfter = qty(state.stock + sl);
                const double valueAfter = state.value + amount;
                state.average = stockAfter > 0 && money(valueAfter) > 0 ? valueAfter / stockAfter : dj;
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
            state.stock = row.number(u"gl_kc"_s);
            enteredStock = true;
            if (!rowBefore) {
                state.average = row.number(u"gl_pjjj"_s);
                enteredAverage = true;
            }
            break;
        case Movement::Other:
            break;
        }
        rowBefore = true;
        if (state.average < 0 && !enteredAverage)
            state.average = dj;
        state.value = money(qty(state.stock) == 0 ? 0 : state.average * state.stock);
        if (!enteredAverage)
            state.average = money(state.average);
        if (!enteredStock)
            state.stock = qty(state.stock);

        if (sameStored(row.number(u"gl_sqsl"_s), stockBefore)
            && sameStored(row.number(u"gl_sqje"_s), valueBefore)
            && sameStored(row.number(u"gl_kc"_s), state.stock)
            && sameStored(row.number(u"gl_pjjj"_s), state.average)
            && sameStored(row.number(u"gl_kczje"_s), state.value)
            && !row.isNull(u"gl_sqsl"_s) && !row.isNull(u"gl_kc"_s)
            && !row.isNull(u"gl_pjjj"_s) && !row.isNull(u"gl_kczje"_s)
            && !row.isNull(u"gl_sqje"_s))
            continue;
        if (!update)
            update = std::make_unique<Db::Statement>(
                connection, u"update jxc_goodslist set gl_sqsl=?, gl_sqje=?, gl_pjjj=?, gl_kc=?, "
                            "gl_kczje=? where id=?"_s);
        update->exec({stockBefore, valueBefore, state.average, state.stock, state.value,
                      row.integer(u"id"_s)});
    }

    if (mode == RecalcMode::WithoutRow)
        Db::execSql(connection, u"delete from jxc_goodslist where id=?"_s, {rowId});

    // The goods carries the state after its last row: the last walked row,
    // or, when nothing follows the removed row, the row before it. With no
    // row left it holds nothing and keeps the average it last had.
    if (!walked && !havePrevious) {
        Db::execSql(connection, u"update jxc_goods set g_kc=0, g_hyj=0 where g_sn=?"_s, {goods});
        return;
    }
    const double stock = walked ? state.stock : previousState.stock;
    const double average = walked ? state.average : previousState.average;
    Db::execSql(connection, u"update jxc_goods set g_kc=?, g_pjjj=?, g_hyj=? where g_sn=?"_s,
                {stock, average, stock * average, goods});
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

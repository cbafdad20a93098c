// 进销存汇总表 and the issue cost re-pricing on books of a few years with
// every movement kind (books.h, 200,000 default ledger rows and the other
// kinds after them).
//  - The summary over all time and over the last year, at document prices
//    and at cost, timed as the window runs it — the statement through core
//    and its rows handed to the grid — beside the same statement's rows
//    fetched through the sqlite3 API.
//  - The re-pricing of the last year's issues (出库成本价同步), every issue
//    row's cost made wrong beforehand, beside the same reads and writes by
//    hand through the sqlite3 API in one transaction. Each turn runs in a
//    transaction rolled back at its end.
// Engine and bare work run in turns and the figures are medians (pairs.h).
#include "clock.h"
#include "datagrid.h"
#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "edits.h"
#include "ledger/reprice.h"
#include "reports/summary.h"
#include "services/session.h"
#include "tf_jxchz.h"

#include "books.h"
#include "windowbench.h"
#include "pairs.h"

#include <QApplication>
#include <QCheckBox>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace BenchBooks;

constexpr int bookRows = 200000;
// A year ending on lastDay and including it: the day after the same date one year earlier.
const QDate yearStart = lastDay.addYears(-1).addDays(1);

struct Figures
{
    double engine = 0;
    double bare = 0;
    int rows = 0;
};
QMap<QString, Figures> g_figures;

// Builds the summary window over all time or the last year, at document prices or at cost, and
// times its query against a bare fetch of the same statement.
void runSummary(benchmark::State &state, const char *name, bool allTime, bool atCost)
{
    books(bookRows, {true});
    Session::State &s = Session::state();
    // The cost and sale price rights are set on the session before the window is built.
    s.rightShowCost = u"1"_s;
    s.rightShowSalePrice = u"1"_s;
    auto window = std::make_unique<TF_Jxchz>();
    static_cast<FormDialog &>(*window).formActivate();
    // For allTime the bounds are wide enough to take in every ledger row; otherwise the last year
    // up to lastDay.
    window->findChild<DateEdit *>(u"tdate1"_s)->setValue(allTime ? QDate(2000, 1, 1) : yearStart);
    window->findChild<DateEdit *>(u"tdate2"_s)->setValue(allTime ? QDate(9999, 12, 31) : lastDay);
    // The cost box is set before the query is read back, so the statement below carries the same
    // choice.
    window->findChild<QCheckBox *>(u"chkCbj"_s)->setChecked(atCost);
    const Reports::MovementSummaryQuery query = window->currentQuery();
    Db::Params params;
    const QString sql = Reports::movementSummarySql(query, params);

    Bench::Samples engineMs, bareMs;
    Bench::Side engine{{}, [&] { window->runQuery(); }, {}};
    Bench::Side bare{{}, [&] { benchmark::DoNotOptimize(bareFetch(sql, params)); }, {}};
    long i = 0;
    // runPair gives milliseconds; SetIterationTime takes seconds, hence the division by 1000.
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engine, engineMs, bare, bareMs) / 1000.0);
    Figures &f = g_figures[QString::fromLatin1(name)];
    f.engine = engineMs.median();
    f.bare = bareMs.median();
    f.rows = window->grid()->rowCount();
    // A mismatch marks the run skipped, but the figures above are already stored.
    if (f.rows != bareFetch(sql, params))
        state.SkipWithError("the window and the bare fetch show different rows");
    state.counters["rows"] = f.rows;
    state.counters["x_bare"] = f.bare > 0 ? f.engine / f.bare : 0;
}

void BM_SummaryAllTime(benchmark::State &state)
{
    runSummary(state, "summary, all time", true, false);
}
void BM_SummaryAllTimeAtCost(benchmark::State &state)
{
    runSummary(state, "summary, all time, cost", true, true);
}
void BM_SummaryYear(benchmark::State &state)
{
    runSummary(state, "summary, one year", false, false);
}
void BM_SummaryYearAtCost(benchmark::State &state)
{
    runSummary(state, "summary, one year, cost", false, true);
}

// ---- The re-pricing --------------------------------------------------------------

Stmt &bare(Books &b, const char *sql)
{
    // The entry is empty the first time a statement is asked for and is filled in place, so later
    // turns reuse the prepared statement.
    std::unique_ptr<Stmt> &s = b.bare[sql];
    if (!s)
        s = std::make_unique<Stmt>(handle(), sql);
    return *s;
}

// The re-pricing by hand: the same goods, rows, costs and writes.
void bareReprice(Books &b, const std::string &from)
{
    // Costs are rounded to the session's money decimals both when compared and before being
    // written.
    const int money = Session::state().paramMoneyDecimals;
    // Goods with sale, return or requisition rows from the date, excluding one fixed code, in code
    // order.
    Stmt &goods = bare(b, "select distinct g_sn from jxc_goodslist where g_sn<>'00000000' and "
                          "gl_kdrq>=? and gl_flag in ('xs','xt','ly','lt') order by g_sn");
    Stmt &rows = bare(b, "select id,gl_flag,gl_djh,gl_kdrq,gl_dj,gl_cbj,gl_sl,gl_zje from "
                         "jxc_goodslist where g_sn=? and gl_kdrq>=? and gl_flag in "
                         "('xs','xt','ly','lt') order by gl_kdrq, id");
    // The cost lookup tries the latest average cost on or before the row's day, then the first
    // after it, then the goods' own average cost.
    Stmt &upTo = bare(b, "select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq<=? "
                         "order by gl_kdrq desc, id desc limit 1");
    Stmt &after = bare(b, "select gl_pjjj from jxc_goodslist where g_sn=? and gl_kdrq>? "
                          "order by gl_kdrq, id limit 1");
    Stmt &own = bare(b, "select g_pjjj from jxc_goods where g_sn=?");
    Stmt &requisitionRow = bare(b, "update jxc_goodslist set gl_dj=?,gl_zje=? where id=?");
    Stmt &saleRow = bare(b, "update jxc_goodslist set gl_cbj=?,gl_zcb=?,gl_lr=? where id=?");
    Stmt &saleHeader = bare(b, "select id,a_name from jxc_lsxsd where gl_djh=? and ls_status=1 "
                               "order by id limit 1");
    Stmt &returnHeader = bare(b, "select id,a_name from jxc_xsthd where gl_djh=? and th_status=1 "
                                 "order by id limit 1");
    Stmt &requisitionHeader = bare(b, "select id,a_name,ly_flag from jxc_bmlyd where gl_djh=? and "
                                      "ly_status=1 order by id limit 1");
    Stmt &saleLines = bare(b, "update jxc_lsxssp set ls_cbj=round(?*coalesce(nullif(g_zhxs,0),1),6),"
                              "ls_zcb=round(coalesce(ls_zsl,0)*?,6) where gl_djh=? and g_sn=? and "
                              "coalesce(a_name,'')=?");
    Stmt &returnLines = bare(b, "update jxc_xsthsp set th_cbj=round(?*coalesce(nullif(g_zhxs,0),1),6),"
                                "th_zcb=round(coalesce(th_zsl,0)*?,6) where gl_djh=? and g_sn=? and "
                                "coalesce(a_name,'')=?");
    Stmt &requisitionLines = bare(b, "update jxc_bmlysp set ly_dj=round(?*coalesce(nullif(g_zhxs,0),1),6),"
                                     "ly_zje=round(coalesce(ly_zsl,0)*?,6) where gl_djh=? and g_sn=? "
                                     "and coalesce(a_name,'')=?");
    Stmt &requisitionTotal = bare(b, "update jxc_bmlyd set ly_zje=round(?*(select coalesce(sum(ly_zje),0) "
                                     "from jxc_bmlysp where gl_djh=? and coalesce(a_name,'')=?),6) "
                                     "where id=?");
    // Codes are gathered first and the statement reset before the savepoint, so it can run again
    // on the next turn.
    std::vector<std::string> codes;
    goods.bind(1, from);
    while (goods.step())
        codes.push_back(goods.text(0));
    goods.reset();
    // The savepoint nests inside the turn's transaction, so all writes are undone when the turn
    // ends.
    bare(b, "SAVEPOINT bare").run();
    for (const std::string &code : codes) {
        rows.bind(1, code).bind(2, from);
        while (rows.step()) {
            const std::string flag = rows.text(1);
            // ly and lt rows are requisitions: their cost sits in gl_dj, while xs and xt rows
            // carry it in gl_cbj.
            const bool requisition = flag == "ly" || flag == "lt";
            const std::string date = rows.text(3);
            // A 10-character date gets " 23:59:59" appended, so rows later that same day count as
            // on or before it; a longer date is kept as is.
            const std::string dayEnd = date.size() == 10 ? date + " 23:59:59" : date;
            upTo.bind(1, code).bind(2, dayEnd);
            std::optional<double> found;
            // A null cost counts as not found and falls through to the first cost after the day.
            if (upTo.step() && !upTo.isNull(0))
                found = upTo.number(0);
            upTo.reset();
            if (!found) {
                after.bind(1, code).bind(2, dayEnd);
                if (after.step())
                    found = after.number(0);
                after.reset();
            }
            double c = found.value_or(0);
            // A found cost of exactly 0 also falls back to the goods' own average cost.
            if (c == 0) {
                own.bind(1, code);
                c = own.step() ? own.number(0) : 0;
                own.reset();
            }
            c = Db::round(c, money);
            // With 2 money decimals a cost of 3.456 becomes 3.46, and a row already at 3.46 is
            // skipped with no writes.
            if (Db::round(rows.number(requisition ? 4 : 5), money) == c)
                continue;
            const double qty = rows.number(6);
            const std::string number = rows.text(2);
            // A requisition gets the new price and amount; a sale or return gets cost, total cost
            // and profit: quantity 4, cost 2.5 and amount 15 give total cost 10 and profit 5.
            if (requisition)
                requisitionRow.bind(1, c).bind(2, Db::round(qty * c, 6)).bind(3, rows.integer(0)).run();
            else
                saleRow.bind(1, c).bind(2, Db::round(qty * c, 6))
                    .bind(3, Db::round(rows.number(7) - qty * c, 6)).bind(4, rows.integer(0)).run();
            // The header table follows the flag: xs sales, xt returns, anything else requisitions.
            Stmt &header = flag == "xs" ? saleHeader : flag == "xt" ? returnHeader : requisitionHeader;
            header.bind(1, number);
            // The first header with status 1 by id; its values are read before the reset, and the
            // statement is reset when none is found too.
            if (header.step()) {
                const qint64 id = header.integer(0);
                const std::string owner = header.text(1);
                // The sign is −1 only for a requisition header whose ly_flag is negative.
                const double sign = requisition && header.number(2) < 0 ? -1 : 1;
                header.reset();
                Stmt &lines = flag == "xs" ? saleLines : flag == "xt" ? returnLines : requisitionLines;
                // Lines are matched on document number, goods code and owner, with a null owner as
                // empty; unit cost is cost times the conversion factor (0 or null counts as 1),
                // total cost is quantity times cost.
                lines.bind(1, c).bind(2, c).bind(3, number).bind(4, code).bind(5, owner).run();
                // The requisition header total becomes the sign times the sum of its lines'
                // amounts.
                if (requisition)
                    requisitionTotal.bind(1, sign).bind(2, number).bind(3, owner).bind(4, id).run();
            } else {
                header.reset();
            }
        }
        rows.reset();
    }
    bare(b, "RELEASE bare").run();
}

// Counts and rounded sums of the year's issue rows, with profit weighted by id so amounts moved
// between rows still differ, then the sale lines' cost sums after the bar.
QString issuesFingerprint(const QString &from)
{
    return Db::getSqlValue(
        u"select count(*)||':'||round(sum(gl_dj),4)||':'||round(sum(gl_cbj),4)||':'||"
        "round(sum(gl_zcb),4)||':'||round(sum(gl_lr*id),2) from jxc_goodslist where gl_kdrq>=? and "
        "gl_flag in ('xs','xt','ly','lt')"_s,
        {from})
        + u" | "_s
        + Db::getSqlValue(u"select round(sum(ls_cbj),4)||':'||round(sum(ls_zcb*id),2) from jxc_lsxssp"_s);
}

std::optional<Db::Tx> g_turn;
// Set by each engine turn to what repriceIssues returns; the last turn's value is reported.
int g_changed = 0;

void BM_RepriceYear(benchmark::State &state)
{
    Books &b = books(bookRows, {true});
    const QString from = Clock::dateText(yearStart);
    const std::string fromText = from.toStdString();
    // Every issue of the year a little off its cost.
    const auto begin = [&] {
        g_turn.emplace();
        // Requisitions get gl_dj + 1 and sales and returns gl_cbj + 1, so a row that was at its
        // correct cost now fails the comparison and is rewritten.
        Db::execSql(u"update jxc_goodslist set gl_dj=case when gl_flag in ('ly','lt') then gl_dj+1 "
                    "else gl_dj end, gl_cbj=case when gl_flag in ('xs','xt') then gl_cbj+1 else "
                    "gl_cbj end where gl_kdrq>=? and gl_flag in ('xs','xt','ly','lt')"_s,
                    {from});
    };
    const auto end = [] { g_turn.reset(); };
    const Bench::Side engine{begin, [&] { g_changed = Ledger::repriceIssues(from); }, end};
    const Bench::Side bareSide{begin, [&] { bareReprice(b, fromText); }, end};
    QString left[2];
    // One untimed pass of each side; the fingerprint is taken before after() rolls the turn back,
    // so both start from the same books.
    for (int side = 0; side < 2; ++side) {
        const Bench::Side &s = side == 0 ? engine : bareSide;
        s.before();
        s.work();
        left[side] = issuesFingerprint(from);
        s.after();
    }
    // On a mismatch both fingerprints go to stderr and no timing is done, so no figures are
    // stored.
    if (left[0] != left[1]) {
        std::fprintf(stderr, "the engine left %s, the bare work %s\n", qPrintable(left[0]),
                     qPrintable(left[1]));
        state.SkipWithError("the engine and the bare work leave different issues");
        return;
    }
    Bench::Samples engineMs, bareMs;
    long i = 0;
    for (auto _ : state)
        state.SetIterationTime(Bench::runPair(i++, engine, engineMs, bareSide, bareMs) / 1000.0);
    // Stored under the same name that allFigures lists last, so summarize finds it.
    Figures &f = g_figures[u"re-pricing, one year"_s];
    f.engine = engineMs.median();
    f.bare = bareMs.median();
    f.rows = g_changed;
    state.counters["rows_changed"] = g_changed;
    state.counters["x_bare"] = f.bare > 0 ? f.engine / f.bare : 0;
}

const char *const allFigures[] = {"summary, all time", "summary, all time, cost", "summary, one year",
                                  "summary, one year, cost", "re-pricing, one year"};

void summarize()
{
    std::printf("\n进销存汇总表 and re-pricing on %d-row books, medians of interleaved turns, %u cores\n",
                bookRows, std::thread::hardware_concurrency());
    std::printf("%-26s %10s %12s %12s %8s\n", "work", "rows", "engine ms", "bare ms", "x bare");
    for (const char *what : allFigures) {
        const Figures f = g_figures.value(QString::fromLatin1(what));
        // A figure with an engine median of 0 never ran and is skipped.
        if (f.engine == 0)
            continue;
        const double ratio = f.bare > 0 ? f.engine / f.bare : 0;
        // Every row is held to at most 3 times the bare work, the re-pricing included.
        std::printf("%-26s %10d %12.3f %12.3f %8.2f (at most 3.0: %s)\n", what, f.rows, f.engine,
                    f.bare, ratio, ratio <= 3 ? "holds" : "FAILS");
    }
    std::printf("(rows: listed by the window; for the re-pricing, ledger rows changed)\n");
}

} // namespace

int main(int argc, char **argv)
{
    // Each entry names a benchmark and its function, and summarize is handed over to print the
    // table from g_figures.
    return Bench::runWindowBenchmarks(argc, argv, {
        {"BM_SummaryAllTime", BM_SummaryAllTime, 10},
        {"BM_SummaryAllTimeAtCost", BM_SummaryAllTimeAtCost, 10},
        {"BM_SummaryYear", BM_SummaryYear, 10},
        {"BM_SummaryYearAtCost", BM_SummaryYearAtCost, 10},
        {"BM_RepriceYear", BM_RepriceYear, 3},
    }, summarize);
}

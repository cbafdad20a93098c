// The money documents' review on books of a few years (books.h, 200,000
// stock-ledger rows, 1,000 customers), with one busy customer added: 2,400
// collections over the last months, so that a receivable dated before them
// has 2,000 later rows in the receivable ledger. Two commands, each timed
// beside its bare work (the same rows read and written and the same checks
// made through the sqlite3 API on the same connection, statements kept
// prepared):
//  - the review of that back-dated receivable, which rewrites the running
//    balance of every later row;
//  - review all of 200 entered receivables of 200 customers of this month,
//    newest first, each review a command of its own as the window runs
//    them, against the same work by hand in one transaction.
//
// Every turn runs inside a transaction that is rolled back afterwards, with
// its documents entered in it (untimed), so each turn finds the same books;
// the command's own transaction is then a savepoint, for the engine and the
// bare work alike. Before the timed turns one turn of each side checks that
// both leave the same balances. Engine and bare work run in turns and the
// figures are medians (pairs.h).
#include "clock.h"
#include "db/datamodule.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/balances.h"
#include "ledger/commands.h"
#include "ledger/moneydocs.h"
#include "services/session.h"

#include "books.h"
#include "pairs.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

using namespace BenchBooks;

constexpr int bookRows = 200000;
constexpr int busyRows = 2400;
constexpr int reviewAllCount = 200;

const QString busyCustomer = customerCode(0);

struct Figures
{
    double engine = 0;
    double bare = 0;
    int statementsEngine = 0;
    int statementsBare = 0;
};
QMap<QString, Figures> g_figures;
int g_laterRows = 0;

// The busy customer's collections, reviewed, with their ledger rows, six a
// day up to the books' last day; then its balances computed by the engine.
// Returns the date the back-dated receivable takes: the day before its
// 2,000th row from the end.
QString addBusyCustomer()
{
    static QString date;
    if (!date.isEmpty())
        return date;
    sqlite3 *db = handle();
    {
        Db::Tx tx;
        Stmt doc(db, "insert into jxc_ysyfk_dj (gl_djh, k_rq, k_ghskh, a_name, u_sn, k_fkfs, k_yfje, "
                     "k_sfje, k_yhje, k_qcje, k_ljje, k_type, k_djlx, k_djtxt, k_flag, k_note, k_check, "
                     "k_checker, k_chkrq) values (?, ?, ?, 'admin', '', '', 0, ?, 0, 0, 0, 'kh', 'SK', "
                     "'收款单', -1, '', 1, 'admin', ?)");
        Stmt row(db, "insert into jxc_ysyfk (gl_djh, k_rq, k_ghskh, a_name, u_sn, k_fkfs, k_yfje, "
                     "k_sfje, k_yhje, k_qcje, k_ljje, k_type, k_djlx, k_djtxt, k_flag, k_note) values "
                     "(?, ?, ?, 'admin', '', '', 0, ?, 0, 0, 0, 'kh', 'SK', '收款单', -1, '')");
        for (int i = 0; i < busyRows; ++i) {
            const QDate day = lastDay.addDays(-((busyRows - 1 - i) / 6));
            const QString text = day.toString(u"yyyy-MM-dd"_s);
            const QString number =
                u"SK"_s + day.toString(u"yyMMdd"_s) + QString::number(20001 + i % 6);
            const double amount = 3 + i % 7;
            doc.bind(1, number).bind(2, text).bind(3, busyCustomer).bind(4, amount).bind(5, text).run();
            row.bind(1, number).bind(2, text).bind(3, busyCustomer).bind(4, amount).run();
        }
        Ledger::recalcPartyBalances(busyCustomer, u"kh"_s, QString());
        tx.commit();
    }
    const QString nth = Db::getSqlValue(
        u"select k_rq from jxc_ysyfk where k_type='kh' and k_ghskh=? order by k_rq desc, id desc "
        "limit 1 offset ?"_s,
        {busyCustomer, 2000 - 1});
    date = QDate::fromString(nth, u"yyyy-MM-dd"_s).addDays(-1).toString(u"yyyy-MM-dd"_s);
    g_laterRows = Db::getSqlValue(
                      u"select count(*) from jxc_ysyfk where k_type='kh' and k_ghskh=? and k_rq>?"_s,
                      {busyCustomer, date})
                      .toInt();
    return date;
}

// A statement of the bare work, prepared once.
Stmt &bare(Books &b, const char *sql)
{
    std::unique_ptr<Stmt> &s = b.bare[sql];
    if (!s)
        s = std::make_unique<Stmt>(handle(), sql);
    return *s;
}

// The review of one receivable by hand: the kind checked, the document read,
// its ledger row appended after the balance before its date, the later rows
// of the customer walked and rewritten where they change, the customer's
// balance, the document marked reviewed, the log.
void bareReview(Books &b, qint64 id)
{
    Stmt &kind = bare(b, "select k_djlx from jxc_ysyfk_dj where id=?");
    kind.bind(1, id);
    if (!kind.step() || kind.text(0) != "YS")
        throw std::runtime_error("not a receivable");
    kind.reset();
    Stmt &doc = bare(b, "select gl_djh, k_rq, k_ghskh, k_qcje, k_yfje, k_sfje, k_check from "
                        "jxc_ysyfk_dj where id=?");
    doc.bind(1, id);
    doc.step();
    const std::string party = doc.text(2), date = doc.text(1);
    const double change = doc.number(3) + doc.number(4) - doc.number(5);
    const double amount = doc.number(4);
    if (doc.integer(6) == 1)
        throw std::runtime_error("reviewed already");
    doc.reset();

    Stmt &before = bare(b, "select k_ljje from jxc_ysyfk where k_type='kh' and k_ghskh=? and "
                           "k_rq<=? order by k_rq desc, id desc limit 1");
    before.bind(1, party).bind(2, date);
    const double start = before.step() ? before.number(0) : 0;
    before.reset();
    bare(b, "insert into jxc_ysyfk (gl_djh, k_rq, k_ghskh, a_name, u_sn, k_fkfs, k_yfje, k_sfje, "
            "k_yhje, k_qcje, k_type, k_djlx, k_djtxt, k_note, k_flag, k_ljje) select gl_djh, k_rq, "
            "k_ghskh, a_name, u_sn, k_fkfs, k_yfje, k_sfje, k_yhje, k_qcje, k_type, k_djlx, k_djtxt, "
            "k_note, k_flag, ? from jxc_ysyfk_dj where id=?")
        .bind(1, Db::round(start + change, 6)).bind(2, id).run();

    Stmt &earlier = bare(b, "select k_ljje from jxc_ysyfk where k_type='kh' and k_ghskh=? and "
                            "k_rq<? order by k_rq desc, id desc limit 1");
    earlier.bind(1, party).bind(2, date);
    double balance = earlier.step() ? earlier.number(0) : 0;
    earlier.reset();
    Stmt &rows = bare(b, "select id, k_qcje, k_yfje, k_sfje, k_ljje from jxc_ysyfk where "
                         "k_type='kh' and k_ghskh=? and k_rq>=? order by k_rq, id");
    Stmt &update = bare(b, "update jxc_ysyfk set k_ljje=? where id=?");
    rows.bind(1, party).bind(2, date);
    while (rows.step()) {
        balance = Db::round(balance + rows.number(1) + rows.number(2) - rows.number(3), 6);
        if (!rows.isNull(4) && Db::round(rows.number(4), 6) == balance)
            continue;
        update.bind(1, balance).bind(2, rows.integer(0)).run();
    }
    rows.reset();
    bare(b, "update jxc_khxx set kh_lwje=? where kh_sn=?").bind(1, balance).bind(2, party).run();
    bare(b, "update jxc_ysyfk_dj set k_check=1, k_checker='admin', k_chkrq=? where id=?")
        .bind(1, Clock::todayText()).bind(2, id).run();
    Stmt &name = bare(b, "select kh_name from jxc_khxx where kh_sn=?");
    name.bind(1, party);
    name.step();
    const std::string log = "审核应收款，客户：" + name.text(0) + "，金额："
        + Db::numberText(amount).toStdString();
    name.reset();
    bare(b, "insert into jxc_log (log_time, a_name, log_note) values (?, 'admin', ?)")
        .bind(1, Clock::nowText()).bind(2, log).run();
}

// What a turn left: the documents' review state, their customers' ledger
// rows and balances.
QString fingerprint(const QList<qint64> &ids)
{
    QStringList parts;
    for (const qint64 id : ids) {
        parts << Db::getSqlValue(u"select gl_djh||':'||k_check||':'||k_checker||':'||k_chkrq from "
                                 "jxc_ysyfk_dj where id=?"_s,
                                 {id})
              + u" "_s
              + Db::getSqlValue(
                  u"select count(*)||':'||round(sum(y.k_ljje),6)||':'||round(max(k.kh_lwje),6) from "
                  "jxc_ysyfk y join jxc_ysyfk_dj d on d.k_ghskh=y.k_ghskh join jxc_khxx k on "
                  "k.kh_sn=d.k_ghskh where d.id=? and y.k_type='kh'"_s,
                  {id});
    }
    return parts.join(u'|');
}

int countStatement(unsigned, void *context, void *, void *)
{
    ++*static_cast<int *>(context);
    return 0;
}

// One turn's transaction, rolled back when the turn ends.
std::optional<Db::Tx> g_turn;

// Runs `pairs` pairs per iteration; the first iteration is an untimed check
// that both sides leave the same books, with their statements counted.
void runCommand(benchmark::State &state, const char *what,
                const std::function<QList<qint64>()> &enter,
                const std::function<void(const QList<qint64> &)> &engine,
                const std::function<void(Books &, const QList<qint64> &)> &bareWork, int pairs)
{
    Books &b = books(bookRows);
    addBusyCustomer();
    QList<qint64> ids;
    const auto begin = [&] {
        g_turn.emplace();
        ids = enter();
    };
    const auto end = [] { g_turn.reset(); };
    const Bench::Side engineSide{begin, [&] { engine(ids); }, end};
    const Bench::Side bareSide{begin,
                               [&] {
                                   bare(b, "SAVEPOINT bare").run();
                                   bareWork(b, ids);
                                   bare(b, "RELEASE bare").run();
                               },
                               end};
    Figures &f = g_figures[QString::fromLatin1(what)];
    QString left[2];
    int counted[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const Bench::Side &s = side == 0 ? engineSide : bareSide;
        s.before();
        sqlite3_trace_v2(handle(), SQLITE_TRACE_STMT, countStatement, &counted[side]);
        s.work();
        sqlite3_trace_v2(handle(), 0, nullptr, nullptr);
        left[side] = fingerprint(ids);
        s.after();
    }
    f.statementsEngine = counted[0];
    f.statementsBare = counted[1];
    if (left[0] != left[1]) {
        std::fprintf(stderr, "%s: the engine left\n  %s\nthe bare work\n  %s\n", what,
                     qPrintable(left[0].left(2000)), qPrintable(left[1].left(2000)));
        state.SkipWithError("the engine and the bare work leave different books");
        return;
    }
    Bench::Samples engineMs, bareMs;
    long i = 0;
    for (auto _ : state) {
        double ms = 0;
        for (int p = 0; p < pairs; ++p)
            ms += Bench::runPair(i++, engineSide, engineMs, bareSide, bareMs);
        state.SetIterationTime(ms / pairs / 1000);
    }
    f.engine = engineMs.median();
    f.bare = bareMs.median();
    state.counters["engine_ms"] = f.engine;
    state.counters["bare_ms"] = f.bare;
    state.counters["x_bare"] = f.bare > 0 ? f.engine / f.bare : 0;
}

qint64 enterReceivable(const QString &party, const QString &date, double amount)
{
    const MoneyDocs::Saved saved = MoneyDocs::add(u"YS"_s, party, date, amount, QString());
    if (saved.refused())
        throw std::runtime_error(saved.refusal.toStdString());
    return saved.id;
}

void BM_BackdatedReceivable(benchmark::State &state)
{
    runCommand(
        state, "backdated",
        [] { return QList<qint64>{enterReceivable(busyCustomer, addBusyCustomer(), 105.5)}; },
        [](const QList<qint64> &ids) {
            if (!Ledger::review(u"YS"_s, ids[0]).done())
                throw std::runtime_error("the receivable was not reviewed");
        },
        [](Books &b, const QList<qint64> &ids) { bareReview(b, ids[0]); }, 5);
    state.counters["later_rows"] = g_laterRows;
}

// 200 receivables of customers 1 to 200 dated over this month, reviewed
// newest first as review all does.
void BM_ReviewAll200(benchmark::State &state)
{
    runCommand(
        state, "review all",
        [] {
            QList<qint64> ids;
            for (int i = 0; i < reviewAllCount; ++i)
                ids.prepend(enterReceivable(customerCode(1 + i),
                                            QDate(2026, 12, 1 + i % 11).toString(u"yyyy-MM-dd"_s),
                                            10 + i % 13));
            return ids;
        },
        [](const QList<qint64> &ids) {
            for (const qint64 id : ids) {
                if (!Ledger::review(u"YS"_s, id).done())
                    throw std::runtime_error("a receivable was not reviewed");
            }
        },
        [](Books &b, const QList<qint64> &ids) {
            for (const qint64 id : ids)
                bareReview(b, id);
        },
        2);
}

void summarize()
{
    std::printf("\nmoney documents on %d-row books, medians of interleaved turns, %u cores\n",
                bookRows, std::thread::hardware_concurrency());
    std::printf("%-12s %12s %12s %8s %12s %12s\n", "command", "engine ms", "bare ms", "x bare",
                "statements", "bare stmts");
    for (const char *what : {"backdated", "review all"}) {
        const Figures f = g_figures.value(QString::fromLatin1(what));
        if (f.engine == 0)
            continue;
        std::printf("%-12s %12.3f %12.3f %8.2f %12d %12d\n", what, f.engine, f.bare,
                    f.bare > 0 ? f.engine / f.bare : 0, f.statementsEngine, f.statementsBare);
    }
    std::printf("\n");
    const auto verdict = [](const char *text, const char *what, double goal) {
        const Figures f = g_figures.value(QString::fromLatin1(what));
        if (f.bare <= 0)
            return;
        const double ratio = f.engine / f.bare;
        std::printf("%-58s %6.2f (at most %.1f: %s)\n", text, ratio, goal,
                    ratio <= goal ? "holds" : "FAILS");
    };
    std::printf("later ledger rows of the back-dated receivable: %d\n", g_laterRows);
    verdict("back-dated receivable review, x its bare work", "backdated", 3);
    verdict("review all of 200 receivables, x its bare work", "review all", 3);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Clock::setFixed(QDateTime(firstSaleDay, QTime(10, 0, 0)));
    Db::DataModule dataModule;
    benchmark::RegisterBenchmark("BM_BackdatedReceivable", BM_BackdatedReceivable)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
    benchmark::RegisterBenchmark("BM_ReviewAll200", BM_ReviewAll200)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summarize();
    closeAll();
    return 0;
}

/*
 * Builds and opens the benchmark books. Each set is seeded into a fresh account set in a temporary
 * program folder: goods, suppliers, customers and documents go in through bare prepared sqlite3
 * statements inside one transaction. The engine then recomputes every stock ledger and party
 * balance, and the WAL is checkpointed. Built books are cached in g_books by row count and
 * options. use switches the shared connection by repointing the program home and reopening, after
 * dropping the previously open books' kept statements. handle and every helper here act on
 * whichever books were opened last, and bareFetch gives benchmarks a raw sqlite3 read to set
 * against the engine's.
 */
#include "books.h"

#include "apppaths.h"
#include "clock.h"
#include "db/connection.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/balances.h"
#include "ledger/stockledger.h"
#include "schema/firststart.h"
#include "services/session.h"

#include <QMap>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <random>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace BenchBooks {

// Zero-pads to four digits, so goodsCode(0) is G0000, the hotGoods code, and goodsCode(499) is
// G0499.
QString goodsCode(int i)
{
    return u"G%1"_s.arg(i, 4, 10, QLatin1Char('0'));
}

// Same padding as goodsCode with prefix S, e.g. supplierCode(42) is S0042.
QString supplierCode(int i)
{
    return u"S%1"_s.arg(i, 4, 10, QLatin1Char('0'));
}

// Same padding with prefix K, e.g. customerCode(7) is K0007.
QString customerCode(int i)
{
    return u"K%1"_s.arg(i, 4, 10, QLatin1Char('0'));
}

// Reads the connection of whichever account set use or books opened last, so it is fetched anew
// after each switch.
sqlite3 *handle()
{
    return Db::accountSet().handle();
}

// ---- Bare sqlite3 helpers ---------------------------------------------------------

void check(int rc, sqlite3 *db, const char *what)
{
    // SQLITE_ROW and SQLITE_DONE are step results, not errors, so one check serves prepare, exec
    // and step alike; any other code throws with the label and the connection's latest message.
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3 *db, const char *sql)
{
    // sqlite3_exec runs every statement in the string in turn, which lets writeBooks send two
    // updates in one call; the SQL text doubles as the error label.
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

int bareFetch(const QString &statement, const Db::Params &params)
{
    const QByteArray sql = statement.toUtf8();
    sqlite3 *db = handle();
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), db, sql.constData());
    // Only Double values bind as numbers; every other type, integers included, binds as its text
    // form, copied with SQLITE_TRANSIENT because text dies at the end of each iteration.
    for (int i = 0; i < params.size(); ++i) {
        if (params[i].typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, i + 1, params[i].toDouble());
            continue;
        }
        const QByteArray text = params[i].toString().toUtf8();
        sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    int rows = 0;
    const int columns = sqlite3_column_count(stmt);
    // Text cells are copied out and numbers pass through DoNotOptimize so that reading each column
    // is real work; cells itself is never read.
    std::vector<std::string> cells;
    int rc;
    // rc keeps the step result that ended the loop, so the check below accepts SQLITE_DONE but
    // throws on an error code.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                cells.emplace_back(t, size_t(sqlite3_column_bytes(stmt, c)));
            } else {
                benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
            }
        }
        ++rows;
    }
    check(rc, db, "bare fetch");
    sqlite3_finalize(stmt);
    return rows;
}

// Rounds to two decimals through Db::round; each seeded line amount and each document total goes
// through it.
double money(double v)
{
    return Db::round(v, 2);
}

namespace {

// Both sizes' books, each in a program folder of its own; one is open.
std::map<std::pair<int, BookOptions>, std::unique_ptr<Books>> g_books;
// The books whose folder the account set is open on; null while books is building new ones and
// after closeAll.
Books *g_open = nullptr;

// Documents written as posting leaves them: reviewed headers, their lines
// (id2 = id), one stock-ledger row per line with its running values still
// 0, one receivable/payable row per document, customer quotes and the log;
// then every ledger recomputed once by the engine.
void writeBooks(Books &b)
{
    sqlite3 *db = handle();
    // A fixed seed makes every build of the same size write the same books.
    std::mt19937 rng(20261212u);
    // below(n) is in [0, n), taken by modulo.
    const auto below = [&](int n) { return int(rng() % unsigned(n)); };
    // Draws a price from low up to just under high in steps of 0.01, e.g. cents(5, 50) gives 5.00
    // to 49.99.
    const auto cents = [&](int low, int high) { return (low * 100 + below((high - low) * 100)) / 100.0; };

    // One transaction for all inserts; the inner block finalizes every Stmt before the commit at
    // its end.
    Db::Tx tx;
    {
        // Goods start with zero prices, stock and counters; g_cgpl and g_xspl are filled at the
        // end from the ledger rows.
        Stmt goods(db, "insert into jxc_goods (g_sn, g_name, g_jm, dw_name, gg_name, color_name, gc_sn, "
                       "gc_cid, g_jj, g_sj, g_kc, g_pjjj, g_hyj, g_scjj, g_cgpl, g_xspl, g_jy, g_sptm, "
                       "ghs_sn) values (?, ?, ?, '个', '', '', '1000', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, '', '')");
        for (int i = 0; i < goodsCount; ++i)
            goods.bind(1, goodsCode(i)).bind(2, u"商品%1"_s.arg(i)).bind(3, goodsCode(i)).run();
        Stmt supplier(db, "insert into jxc_ghsxx (ghs_sn, ghs_name, ghs_jm, ghs_lxr, ghs_tele, "
                          "ghs_address, ghs_lwje, ghs_default, ghs_pl, ghs_forbid) "
                          "values (?, ?, ?, '', '', '', 0, 0, 0, 0)");
        for (int i = 0; i < supplierCount; ++i)
            supplier.bind(1, supplierCode(i)).bind(2, u"供货商%1"_s.arg(i)).bind(3, supplierCode(i)).run();
        Stmt customer(db, "insert into jxc_khxx (kh_sn, kh_name, kh_jm, kh_lxr, kh_tele, kh_address, "
                          "kh_lwje, kh_default, kh_pl, kh_forbid, kt_sn) "
                          "values (?, ?, ?, '', '', ?, 0, 0, 0, 0, '1000')");
        for (int i = 0; i < customerCount; ++i)
            customer.bind(1, customerCode(i)).bind(2, u"客户%1"_s.arg(i)).bind(3, customerCode(i))
                .bind(4, u"地址%1"_s.arg(i)).run();

        // Headers are written already reviewed: status 1, checker admin and review date equal to
        // the document date.
        Stmt receipt(db, "insert into jxc_jhd (gl_djh, ghs_sn, ck_sn, j_jhrq, j_yfje, j_sfje, u_sn, "
                         "j_note, a_name, j_status, j_checker, j_chkrq, j_yhje, j_hkje, j_th, j_jsfs) "
                         "values (?, ?, '', ?, ?, ?, '', '', 'admin', 1, 'admin', ?, 0, 0, 0, 1)");
        Stmt receiptLine(db, "insert into jxc_jhsp (gl_djh, g_sn, jh_dj, jh_sl, jh_zje, jh_zsl, g_zhxs, "
                             "dw_name, g_sptm, a_name, t_ph) values (?, ?, ?, ?, ?, ?, 1, '个', '', 'admin', '')");
        Stmt sale(db, "insert into jxc_lsxsd (gl_djh, kh_sn, ck_sn, ls_xsrq, ls_yfje, ls_sfje, u_sn, "
                      "ls_note, ls_status, ls_checker, ls_chkrq, ls_jsfs, a_name, ls_yhje, ls_hkje, ls_th, "
                      "ls_qk) values (?, ?, '', ?, ?, ?, '', '', 1, 'admin', ?, 1, 'admin', 0, 0, 0, 0)");
        Stmt saleLine(db, "insert into jxc_lsxssp (gl_djh, g_sn, ls_dj, ls_sl, ls_zje, ls_dzl, ls_zhje, "
                          "ls_cbj, ls_zcb, ls_zsl, g_zhxs, dw_name, g_sptm, a_name, t_ph, t_zp) "
                          "values (?, ?, ?, ?, ?, 1, ?, 0, 0, ?, 1, '个', '', 'admin', '', '')");
        // last_insert_rowid() yields the id of the document line inserted just before, because
        // line.run() always precedes ledger.run(); the running values start at 0 for the
        // recompute.
        Stmt ledger(db,
                    "insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, "
                    "gl_dj, gl_sl, gl_zje, gl_lr, a_name, ghs_sn, ghs_name, gg_name, color_name, gl_sysl, "
                    "gl_fdmc, gl_dqkc, gl_note, gl_kc, gl_pjjj, gl_kczje, gl_checker, gl_chkrq, gl_sqsl, "
                    "gl_sqje, t_ph, id2, ck_name, gl_cbj, gl_zcb) values (?, ?, ?, ?, ?, ?, '个', ?, ?, ?, "
                    "?, 'admin', ?, ?, '', '', ?, '', 0, '', 0, 0, 0, 'admin', ?, 0, 0, '', "
                    "last_insert_rowid(), ?, 0, 0)");
        Stmt party(db, "insert into jxc_ysyfk (gl_djh, k_rq, k_ghskh, k_type, k_djlx, k_djtxt, k_yfje, "
                       "k_sfje, k_yhje, k_qcje, k_ljje, k_flag, k_note, a_name, u_sn, k_fkfs) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 1, '', 'admin', '', '')");
        // Update first and insert only when sqlite3_changes reports no row touched, so a customer
        // and goods pair already quoted is updated rather than given a second row.
        Stmt quote(db, "update jxc_khbj set kb_dj=?, kb_date=? where kh_sn=? and g_sn=?");
        Stmt newQuote(db, "insert into jxc_khbj (g_sn, kh_sn, kb_dj, kb_note, kb_date, a_name) "
                          "values (?, ?, ?, '最近交易价', ?, 'admin')");
        Stmt log(db, "insert into jxc_log (log_time, a_name, log_note) values (?, 'admin', ?)");

        // Document d is dated d*days/documents days after firstDay, so dates never decrease and
        // documents share days when there are more documents than days.
        const int documents = b.rows / linesPerDocument;
        const int days = int(firstDay.daysTo(lastDay));
        QMap<QString, int> perDay;
        for (int d = 0; d < documents; ++d) {
            const QDate day = firstDay.addDays(qint64(d) * days / documents);
            const QString date = day.toString(u"yyyy-MM-dd"_s);
            // Every goods is bought before it is first sold.
            const bool isReceipt = d < goodsCount / linesPerDocument || below(5) < 2;
            const QString kind = isReceipt ? u"CJ"_s : u"XS"_s;
            // Numbers count per kind and day from 10001, so the second sale on a day ends in
            // 10002; writeOtherKinds counts from 20001, so the two never collide.
            const QString number =
                kind + day.toString(u"yyMMdd"_s) + QString::number(10000 + ++perDay[kind + date]);
            const int p = below(isReceipt ? supplierCount : customerCount);
            const QString partner = isReceipt ? supplierCode(p) : customerCode(p);
            const QString partnerName = (isReceipt ? u"供货商%1"_s : u"客户%1"_s).arg(p);
            double total = 0;
            for (int l = 0; l < linesPerDocument; ++l) {
                // Later documents draw 1 + below(499) and so never pick goods 0; it appears only
                // in the first receipt and on the first line of the last hotDocuments documents.
                int g = d < goodsCount / linesPerDocument ? d * linesPerDocument + l
                                                          : 1 + below(goodsCount - 1);
                if (l == 0 && d >= documents - hotDocuments)
                    g = 0;
                // Receipts take 20 to 59 pieces and sales 1 to 10.
                const double qty = isReceipt ? 20 + below(40) : 1 + below(10);
                const double price = isReceipt ? cents(5, 50) : cents(8, 80);
                const double amount = money(qty * price);
                total += amount;
                Stmt &line = isReceipt ? receiptLine : saleLine;
                line.bind(1, number).bind(2, goodsCode(g)).bind(3, price).bind(4, qty).bind(5, amount);
                // Receipt lines take the quantity as jh_zsl at 6; sale lines have one more
                // placeholder, taking the amount as ls_zhje at 6 and the quantity at 7.
                if (isReceipt)
                    line.bind(6, qty);
                else
                    line.bind(6, amount).bind(7, qty);
                line.run();
                // Sales bind their amount as gl_lr and the customer's address as ck_name; receipts
                // bind 0 and an empty text there.
                ledger.bind(1, isReceipt ? "cj" : "xs").bind(2, number).bind(3, date)
                    .bind(4, goodsCode(g)).bind(5, u"商品%1"_s.arg(g)).bind(6, goodsCode(g))
                    .bind(7, price).bind(8, qty).bind(9, amount).bind(10, isReceipt ? 0.0 : amount)
                    .bind(11, partner).bind(12, partnerName).bind(13, qty).bind(14, date)
                    .bind(15, isReceipt ? QString() : u"地址%1"_s.arg(p));
                ledger.run();
                if (!isReceipt) {
                    quote.bind(1, price).bind(2, date).bind(3, partner).bind(4, goodsCode(g));
                    quote.run();
                    if (sqlite3_changes(db) == 0)
                        newQuote.bind(1, goodsCode(g)).bind(2, partner).bind(3, price).bind(4, date).run();
                }
            }
            // The sum of rounded amounts in double can drift off the cent, so the total is rounded
            // once more before it goes into the header and the party row.
            total = money(total);
            Stmt &header = isReceipt ? receipt : sale;
            header.bind(1, number).bind(2, partner).bind(3, date).bind(4, total).bind(5, total)
                .bind(6, date).run();
            // The paid amount is the full total, or half of it for about one document in four,
            // which leaves open balances for recalcPartyBalances.
            party.bind(1, number).bind(2, date).bind(3, partner).bind(4, isReceipt ? "ghs" : "kh")
                .bind(5, kind).bind(6, isReceipt ? "采购进货单" : "商品销售单").bind(7, total)
                .bind(8, total * (below(4) == 0 ? 0.5 : 1)).run();
            log.bind(1, date + u" 09:00:00"_s).bind(2, u"审核%1"_s.arg(number)).run();
        }
        // Sets id2 to each line's own id, one statement per line table, once all lines exist.
        exec(db, "update jxc_jhsp set id2=id; update jxc_lsxssp set id2=id");
        // Counts each goods' receipt and sale ledger rows into g_cgpl and g_xspl with correlated
        // subqueries.
        exec(db, "update jxc_goods set "
                 "g_cgpl=(select count(*) from jxc_goodslist l where l.g_sn=jxc_goods.g_sn and gl_flag='cj'), "
                 "g_xspl=(select count(*) from jxc_goodslist l where l.g_sn=jxc_goods.g_sn and gl_flag='xs')");
    }
    tx.commit();
}


// The other kinds, after the default documents, as their ledger rows:
// purchase and sales returns (negative quantities) of 2.5% of the documents
// each, requisitions of 4% and requisition returns of 1%, production
// receipts of 3% and their returns of 0.5%, all spread over the whole
// range, and a stock taking of every goods on the first day of each
// quarter. Their own random numbers, so the default books stay as they are.
void writeOtherKinds(Books &b)
{
    sqlite3 *db = handle();
    std::mt19937 rng(20261213u);
    const auto below = [&](int n) { return int(rng() % unsigned(n)); };
    const auto cents = [&](int low, int high) { return (low * 100 + below((high - low) * 100)) / 100.0; };

    struct Kind
    {
        const char *flag;
        const char *prefix;
        int perThousand;
        char party; // 's'upplier, 'c'ustomer or 'd'epartment
        double sign;
    };
    // perThousand is taken of the default document count, e.g. 10000 documents give ct
    // 10000*25/1000 = 250; sign makes return quantities negative.
    const Kind kinds[] = {
        {"ct", "CT", 25, 's', -1}, {"xt", "XT", 25, 'c', -1}, {"ly", "LY", 40, 'd', 1},
        {"lt", "LT", 10, 'd', -1}, {"sc", "SC", 30, 'd', 1},  {"st", "ST", 5, 'd', -1},
    };
    Db::Tx tx;
    {
        // Unlike writeBooks' ledger insert, gl_lr and id2 are 0 and ck_name is empty, since these
        // kinds have no lines.
        Stmt ledger(db,
                    "insert into jxc_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, "
                    "gl_dj, gl_sl, gl_zje, gl_lr, a_name, ghs_sn, ghs_name, gg_name, color_name, gl_sysl, "
                    "gl_fdmc, gl_dqkc, gl_note, gl_kc, gl_pjjj, gl_kczje, gl_checker, gl_chkrq, gl_sqsl, "
                    "gl_sqje, t_ph, id2, ck_name, gl_cbj, gl_zcb) values (?, ?, ?, ?, ?, ?, '个', ?, ?, ?, "
                    "0, 'admin', ?, ?, '', '', ?, '', 0, '', 0, 0, 0, 'admin', ?, 0, 0, '', 0, '', 0, 0)");
        // gl_zje comes from the signed quantity, so return rows carry negative amounts, while
        // gl_sysl takes the absolute quantity.
        const auto row = [&](const char *flag, const QString &number, const QString &date, int g,
                             double price, double qty, const QString &party, const QString &partyName) {
            ledger.bind(1, flag).bind(2, number).bind(3, date).bind(4, goodsCode(g))
                .bind(5, u"商品%1"_s.arg(g)).bind(6, goodsCode(g)).bind(7, price).bind(8, qty)
                .bind(9, money(qty * price)).bind(10, party).bind(11, partyName).bind(12, std::abs(qty))
                .bind(13, date);
            ledger.run();
        };
        const int documents = b.rows / linesPerDocument;
        const qint64 days = firstDay.daysTo(lastDay);
        QMap<QString, int> perDay;
        for (const Kind &k : kinds) {
            // With fewer than 40 documents ct gets count 0, and the loop that divides by count
            // never runs.
            const int count = documents * k.perThousand / 1000;
            for (int d = 0; d < count; ++d) {
                const QDate day = firstDay.addDays(qint64(d) * days / count);
                const QString date = day.toString(u"yyyy-MM-dd"_s);
                const QString prefix = QString::fromLatin1(k.prefix);
                const QString number = prefix + day.toString(u"yyMMdd"_s)
                    + QString::number(20000 + ++perDay[prefix + date]);
                QString party, partyName;
                if (k.party == 's') {
                    const int p = below(supplierCount);
                    party = supplierCode(p);
                    partyName = u"供货商%1"_s.arg(p);
                } else if (k.party == 'c') {
                    const int p = below(customerCount);
                    party = customerCode(p);
                    partyName = u"客户%1"_s.arg(p);
                } else {
                    // Departments are one of five codes drawn from 100001 up, all with the same
                    // name.
                    party = QString::number(100001 + below(5));
                    partyName = u"部门"_s;
                }
                // Each line takes any goods but 0, a price of 5.00 to 49.99 and 1 to 5 pieces
                // times the kind's sign.
                for (int l = 0; l < linesPerDocument; ++l)
                    row(k.flag, number, date, 1 + below(goodsCount - 1), cents(5, 50),
                        k.sign * (1 + below(5)), party, partyName);
            }
        }
        // Steps three months from January of firstDay's year and skips quarter days before
        // firstDay.
        for (QDate quarter(firstDay.year(), 1, 1); quarter <= lastDay; quarter = quarter.addMonths(3)) {
            if (quarter < firstDay)
                continue;
            const QString date = quarter.toString(u"yyyy-MM-dd"_s);
            // One stock taking per quarter day, so its suffix is fixed at 20001.
            const QString number = u"PD"_s + quarter.toString(u"yyMMdd"_s) + u"20001"_s;
            for (int g = 0; g < goodsCount; ++g)
                row("pd", number, date, g, 0, below(5) - 2, QString(), QString());
        }
    }
    tx.commit();
}

} // namespace

// Every goods' stock ledger recomputed from its first row.
void recomputeEverything()
{
    // One pass per goods in code order: the first row in Ledger::ledgerOrder is fetched and
    // recalcStockLedger runs FromRow from it.
    const Db::Rows goods = Db::openQuerySelect(u"select g_sn from jxc_goods order by g_sn"_s);
    for (const Db::Row &g : goods) {
        const QString first = Db::getSqlValue(u"select id from jxc_goodslist where g_sn=? order by "_s
                                                  + Ledger::ledgerOrder + u" limit 1"_s,
                                              {g.text(u"g_sn"_s)});
        // Goods without ledger rows return an empty string and are skipped.
        if (!first.isEmpty())
            Ledger::recalcStockLedger(first.toLongLong(), Ledger::RecalcMode::FromRow);
    }
}

void loginAsAdmin()
{
    // Both session structs are reset to defaults before loadSettings, so nothing from books opened
    // before carries over; the fields set after it override what loadSettings read.
    Session::state() = Session::State{};
    Session::handOver() = Session::HandOver{};
    Session::loadSettings();
    Session::State &s = Session::state();
    s.curOperatorName = u"admin"_s;
    s.curRoleSN = u"100001"_s;
    s.paramMoneyDecimals = 2;
    s.paramQtyDecimals = 2;
    // The window has asked about negative stock before the review.
    s.paramAllowZeroStockIssue = u"1"_s;
}

// Makes `b` the open account set. The bare work's statements on the books
// open before go first: SQLite closes a file only without statements on it.
void use(Books &b)
{
    if (g_open == &b)
        return;
    if (g_open)
        g_open->bare.clear();
    // The home variable is set before AppPaths::reset so the paths are re-read from the new folder
    // before the account set file is opened there.
    qputenv("PALVEX_HOME", b.home->path().toUtf8());
    AppPaths::reset();
    Db::openAccountSet(QString::fromLatin1(Db::builtInDatabaseFile));
    loginAsAdmin();
    g_open = &b;
}

// The books of `rows` ledger rows, built once per size and opened.
Books &books(int rows, BookOptions options)
{
    // Books already built are only reopened, never rewritten.
    if (const auto found = g_books.find({rows, options}); found != g_books.end()) {
        use(*found->second);
        return *found->second;
    }
    // The open books' statements go before another account set is opened, as in use; g_open stays
    // null until the new books are written.
    if (g_open)
        g_open->bare.clear();
    g_open = nullptr;
    auto b = std::make_unique<Books>();
    b->rows = rows;
    b->options = options;
    b->home = std::make_unique<QTemporaryDir>();
    // The clock is fixed to 10:00 on firstSaleDay, the day after lastDay, so anything the engine
    // stamps falls after every seeded document.
    Clock::setFixed(QDateTime(firstSaleDay, QTime(10, 0, 0)));
    qputenv("PALVEX_HOME", b->home->path().toUtf8());
    AppPaths::reset();
    FirstStart::openBuiltInSet();
    loginAsAdmin();

    const auto started = std::chrono::steady_clock::now();
    writeBooks(*b);
    if (options.everyKind)
        writeOtherKinds(*b);
    const auto written = std::chrono::steady_clock::now();
    {
        // Every stock ledger and every party balance are recomputed in one engine transaction,
        // timed apart from the seeding.
        Db::Tx tx;
        recomputeEverything();
        // One balance recompute per distinct party type and code in the receivable/payable rows.
        for (const Db::Row &p : Db::openQuerySelect(u"select distinct k_type, k_ghskh from jxc_ysyfk"_s))
            Ledger::recalcPartyBalances(p.text(u"k_ghskh"_s), p.text(u"k_type"_s), QString());
        tx.commit();
    }
    const auto recomputed = std::chrono::steady_clock::now();
    b->seedSeconds = std::chrono::duration<double>(written - started).count();
    b->recomputeSeconds = std::chrono::duration<double>(recomputed - written).count();
    // TRUNCATE folds the WAL into the database file and empties it, so benchmarks start without a
    // write-ahead backlog.
    exec(handle(), "PRAGMA wal_checkpoint(TRUNCATE)");
    std::fprintf(stderr, "books of %d rows: written in %.1f s, recomputed in %.1f s\n", rows,
                 b->seedSeconds, b->recomputeSeconds);
    g_open = b.get();
    // g_open was set just above, so the new books are the open ones when this returns.
    return *g_books.emplace(std::pair{rows, options}, std::move(b)).first->second;
}


void closeAll()
{
    // Statements go first for the same reason as in use; the account set closes before
    // g_books.clear destroys each Books and its temporary folder.
    for (auto &[key, b] : g_books)
        b->bare.clear();
    Db::accountSet().close();
    g_books.clear();
    g_open = nullptr;
}

} // namespace BenchBooks

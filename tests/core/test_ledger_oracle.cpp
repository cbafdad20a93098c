#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "ledger/balances.h"
#include "ledger/checks.h"
#include "ledger/commands.h"
#include "ledger/kinds.h"
#include "ledger/posting.h"
#include "ledger/stockledger.h"
#include "ledgerfixture.h"
#include "services/session.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <iostream>
#include <random>

using namespace Qt::Literals::StringLiterals;

// The ledger oracle. A random but seeded stream of documents of the nine
// stock kinds is entered, reviewed, cancelled (one by one and in the stock
// taking's bulk mode) and reviewed again, many of them back-dated, together
// with receivable/payable entries of the money windows and carried-forward
// stock (opening rows). Free goods (receipts at price 0) land in empty and
// negative stock, stock takings count goods down to nothing, and the first
// receipt of a goods is cancelled while its sales stand. The books are kept
// incrementally: every review and cancel recomputes only from the rows it
// changes. Afterwards every stock ledger is recomputed from its first row and
// every partner's balance from the beginning, once from the kept values and
// once with every running value of the stock ledgers zeroed (all but what an
// opening row's writer entered); the rebuilt rows must equal the kept ones,
// after rounding to their decimals. On a mismatch the stream is shrunk to
// the fewest actions that still show one, and that stream is printed with
// the differences.
//
// PALVEX_ORACLE_SEEDS=first-last (e.g. 1-100) runs every seed of that range
// in each stream test instead of the fixed ones, for a sweep by hand.
//
// Beside the rebuild, invariants that need no recomputation at all:
//   - each row's stock before equals the previous row's stock and value;
//   - each row's stock is the previous stock moved by the row's quantity
//     (a `qc` row sets its own);
//   - the goods record carries its last row's stock, average and value;
//   - an opening row keeps the stock it was entered with, and the ledger
//     that begins with one keeps its cost;
//   - k_ljje is the running sum of k_qcje + k_yfje - k_sfje;
//   - a reviewed document has one stock-ledger row per line (and a trade
//     document one receivable/payable row); an unreviewed one has none.

namespace {

const QStringList goodsCodes = {u"G1"_s, u"G2"_s, u"G3"_s, u"G4"_s, u"G5"_s};
const QStringList suppliers = {u"100001"_s, u"S2"_s, u"S3"_s, u"S9"_s}; // S9: no record
const QStringList customers = {u"100001"_s, u"C2"_s, u"C3"_s, u"C9"_s}; // C9: no record
const QStringList departments = {u"100001"_s, u"100002"_s, u"100003"_s};
const QString boxUnit = u"箱"_s;
constexpr double boxFactor = 12; // G1 comes in boxes of 12
const QString streamStart = u"2026-11-01"_s; // no document of a stream is dated earlier

// ---- The stream ---------------------------------------------------------------

struct LineSpec
{
    int goods = 0;          // index into goodsCodes
    double qty = 0;         // in the line's unit
    double price = 0;       // per line unit
    bool box = false;       // G1 in boxes
    double discount = 1;    // XS
    bool gift = false;      // XS
    int sourceDoc = -1;     // LT: the requisition given back to
    int sourceLine = -1;    // LT: its line
};

enum class ReviewWay {
    Window,       // saved amounts, rest to the partner's account
    DialogRest,   // review dialog, paid as typed, rest to the account
    DialogSettle  // review dialog, settled at the amount paid
};

enum class CancelWay { Routine, Dispatcher, Bulk };

struct Action
{
    enum class Type { Enter, Review, Cancel, BulkCancelAfterStocktake, PartyEntry, Opening } type;
    int doc = -1; // Enter: the document it creates; Review, Cancel: the one it acts on

    // Enter
    QString kind;
    QString date;
    QString partner;
    QList<LineSpec> lines;
    bool reviewNow = true;
    ReviewWay way = ReviewWay::Window;
    double paidShare = 1;            // paid = due × share
    QString discountBalance = u"1"_s; // how a settlement at the paid amount balances
    // Cancel
    CancelWay cancelWay = CancelWay::Routine;
    // PartyEntry (a money window's entry)
    QString partyKind;
    double due = 0, paid = 0;
    // Opening: a carried-forward row of goods `goods` (index into
    // goodsCodes) setting its stock to `stock` at `average`, dated `date`
    int goods = 0;
    double stock = 0, average = 0;

    QString describe() const
    {
        switch (type) {
        case Type::Enter: {
            QStringList parts;
            for (const LineSpec &l : lines) {
                QString p = goodsCodes[l.goods] + u' ' + Db::numberText(l.qty)
                    + (l.box ? boxUnit : QString());
                p += kind == u"PD" ? u" counted"_s : u'@' + Db::numberText(l.price);
                if (l.discount != 1)
                    p += u" ×"_s + Db::numberText(l.discount);
                if (l.gift)
                    p += u" gift"_s;
                if (l.sourceDoc >= 0)
                    p += u" <- doc %1 line %2"_s.arg(l.sourceDoc).arg(l.sourceLine);
                parts << p;
            }
            QString text = u"doc %1: enter %2 %3 %4 [%5]"_s.arg(doc).arg(kind, date, partner,
                                                                   parts.join(u", "_s));
            if (reviewNow)
                text += u", review"_s + reviewText();
            return text;
        }
        case Type::Review:
            return u"doc %1: review"_s.arg(doc);
        case Type::Cancel:
            return u"doc %1: cancel (%2)"_s.arg(doc).arg(
                cancelWay == CancelWay::Routine      ? u"routine"_s
                : cancelWay == CancelWay::Dispatcher ? u"dispatcher"_s
                                                     : u"bulk mode"_s);
        case Type::BulkCancelAfterStocktake:
            return u"bulk cancel after the last stock taking"_s;
        case Type::PartyEntry:
            return u"party entry %1 %2 %3 due %4 paid %5"_s.arg(partyKind, partner, date,
                                                                Db::numberText(due),
                                                                Db::numberText(paid));
        case Type::Opening:
            return u"opening row %1 %2: stock %3 at %4"_s.arg(goodsCodes[goods], date,
                                                              Db::numberText(stock),
                                                              Db::numberText(average));
        }
        return {};
    }

    QString reviewText() const
    {
        if (Ledger::kind(kind).family != Ledger::Family::Trade)
            return {};
        if (way == ReviewWay::Window)
            return u" (window, paid ×%1)"_s.arg(Db::numberText(paidShare));
        return u" (dialog, paid ×%1, %2, balance %3)"_s.arg(
            Db::numberText(paidShare),
            way == ReviewWay::DialogSettle ? u"settle at paid"_s : u"rest to account"_s,
            discountBalance);
    }
};

class Random
{
public:
    explicit Random(unsigned seed) : m_engine(seed) {}
    int below(int n) { return int(m_engine() % unsigned(n)); }
    bool chance(int percent) { return below(100) < percent; }
    // A value in [low, high] with `decimals` decimals.
    double amount(double low, double high, int decimals)
    {
        const double scale = std::pow(10.0, decimals);
        const int steps = int((high - low) * scale);
        return Db::round(low + below(steps + 1) / scale, decimals);
    }
    template<typename T>
    const T &pick(const QList<T> &list)
    {
        return list[below(int(list.size()))];
    }

private:
    std::mt19937 m_engine;
};

// How the goods' ledgers begin before the stream.
enum class Start {
    WithReceipts, // every goods bought before the stream (one also carried forward)
    AsTheyCome    // some from nothing, one from an opening row, one from a price only
};

struct StreamShape
{
    unsigned seed;
    int actions;
    int moneyDecimals;
    int qtyDecimals;
    Start start;
};

// The stream's clock runs from 2026-11-01 to the fixed today, 2026-12-12;
// most documents are dated on the stream's day, a quarter of them up to ten
// days back (and never before 2026-11-01), and a few sales carry a time.
QList<Action> generateStream(const StreamShape &shape)
{
    Random r(shape.seed);
    const QDate first(2026, 11, 1);
    const int days = int(first.daysTo(QDate(2026, 12, 12)));
    const QStringList stockKinds = {u"CJ"_s, u"CT"_s, u"XS"_s, u"XT"_s, u"LY"_s,
                                    u"LT"_s, u"SC"_s, u"ST"_s, u"PD"_s};
    // Weights: receipts and sales are the bulk of a shop's documents.
    const QList<int> weights = {22, 6, 26, 6, 10, 6, 8, 5, 3};

    QList<Action> stream;
    QList<int> requisitions; // docs of kind LY, for returns to give back to
    QList<int> firstReceipts; // per goods, the first receipt entered and reviewed (-1 none)
    firstReceipts.fill(-1, goodsCodes.size());
    int docs = 0;
    for (int i = 0; i < shape.actions; ++i) {
        const QDate today = first.addDays(i * days / std::max(1, shape.actions - 1));
        const int roll = r.below(100);
        if (docs > 0 && roll < 12) {
            Action a{Action::Type::Cancel};
            a.doc = r.below(docs);
            // A third of the cancels take back a goods' first receipt, which
            // the later movements of the goods were walked from.
            if (r.chance(33)) {
                const int receipt = firstReceipts[r.below(int(goodsCodes.size()))];
                if (receipt >= 0)
                    a.doc = receipt;
            }
            const int how = r.below(10);
            a.cancelWay = how < 5 ? CancelWay::Routine : how < 8 ? CancelWay::Dispatcher
                                                                 : CancelWay::Bulk;
            stream << a;
            continue;
        }
        if (docs > 0 && roll < 18) {
            Action a{Action::Type::Review};
            a.doc = r.below(docs);
            stream << a;
            continue;
        }
        if (roll < 20) {
            stream << Action{Action::Type::BulkCancelAfterStocktake};
            continue;
        }
        QDate date = today;
        if (r.chance(25))
            date = std::max(first, today.addDays(-1 - r.below(10)));
        if (roll < 25) {
            Action a{Action::Type::PartyEntry};
            a.partyKind = r.chance(50) ? u"ghs"_s : u"kh"_s;
            a.partner = r.pick(a.partyKind == u"ghs" ? suppliers : customers);
            a.date = date.toString(u"yyyy-MM-dd"_s);
            const double amount = r.amount(1, 500, 2);
            (r.chance(50) ? a.due : a.paid) = amount;
            stream << a;
            continue;
        }
        if (roll < 27) {
            // Stock carried forward, at times to nothing or at no cost.
            Action a{Action::Type::Opening};
            a.goods = r.below(int(goodsCodes.size()));
            a.date = date.toString(u"yyyy-MM-dd"_s);
            a.stock = r.chance(30) ? 0 : r.amount(0, 30, 2);
            a.average = r.chance(30) ? 0 : r.amount(2, 30, 2);
            stream << a;
            continue;
        }

        int w = r.below(std::accumulate(weights.cbegin(), weights.cend(), 0));
        int k = 0;
        while (w >= weights[k]) {
            w -= weights[k];
            ++k;
        }
        QString kind = stockKinds[k];
        if (kind == u"LT" && requisitions.isEmpty())
            kind = u"LY"_s;

        Action a{Action::Type::Enter};
        a.doc = docs++;
        a.kind = kind;
        a.date = date.toString(u"yyyy-MM-dd"_s);
        if (kind == u"XS" && r.chance(30))
            a.date += QTime(8 + r.below(10), r.below(60)).toString(u" HH:mm:ss"_s);
        if (kind == u"CJ" || kind == u"CT")
            a.partner = r.pick(suppliers);
        else if (kind == u"XS" || kind == u"XT")
            a.partner = r.pick(customers);
        else if (kind != u"PD")
            a.partner = r.pick(departments);

        if (kind == u"LT") {
            // Gives back part of the lines of one earlier requisition.
            const int source = r.pick(requisitions);
            const Action *ly = nullptr;
            for (const Action &s : stream)
                if (s.type == Action::Type::Enter && s.doc == source)
                    ly = &s;
            for (int l = 0; l < ly->lines.size(); ++l) {
                if (l > 0 && r.chance(40))
                    continue;
                LineSpec line = ly->lines[l];
                line.qty = std::max(Db::round(line.qty * (1 + r.below(4)) / 4, 2), 0.01);
                line.sourceDoc = source;
                line.sourceLine = l;
                a.lines << line;
            }
        } else {
            const int count = kind == u"PD" ? 1 + r.below(2) : 1 + r.below(4);
            QList<int> used;
            for (int l = 0; l < count; ++l) {
                LineSpec line;
                line.goods = r.below(int(goodsCodes.size()));
                if (kind == u"PD") {
                    // One count per goods; the book quantity is the stock at entry.
                    if (used.contains(line.goods))
                        continue;
                    used << line.goods;
                    line.qty = r.chance(20) ? 0 : r.amount(0, 40, 1);
                    a.lines << line;
                    continue;
                }
                line.qty = r.chance(20) ? r.amount(0.5, 8, 2) : 1 + r.below(15);
                line.price = r.amount(2, 30, 2);
                if (line.goods == 0 && r.chance(30)) {
                    line.box = true;
                    line.qty = 1 + r.below(3);
                    line.price = Db::round(line.price * boxFactor, 2);
                }
                if ((kind == u"CJ" || kind == u"SC") && r.chance(10))
                    line.price = 0; // free goods
                if (kind == u"XS") {
                    if (r.chance(15))
                        line.discount = 0.9;
                    if (r.chance(8)) {
                        line.gift = true;
                        line.price = 0;
                    }
                }
                a.lines << line;
            }
        }

        a.reviewNow = kind == u"PD" || r.chance(88);
        if (kind == u"CJ" || kind == u"XS" || kind == u"CT" || kind == u"XT") {
            const int how = r.below(10);
            a.way = how < 4 ? ReviewWay::Window : how < 7 ? ReviewWay::DialogRest
                                                          : ReviewWay::DialogSettle;
            if ((kind == u"CT" || kind == u"XT") && a.way == ReviewWay::DialogSettle)
                a.way = ReviewWay::DialogRest; // returns always go to the account
            a.paidShare = r.pick(QList<double>{1, 1, 0, 0.5, 0.93, 1.1});
            a.discountBalance = r.chance(50) ? u"1"_s : u"0"_s;
        }
        if (kind == u"LY")
            requisitions << a.doc;
        if ((kind == u"CJ" || kind == u"SC") && a.reviewNow) {
            for (const LineSpec &l : std::as_const(a.lines))
                if (firstReceipts[l.goods] < 0)
                    firstReceipts[l.goods] = a.doc;
        }
        stream << a;
    }
    return stream;
}

// ---- Snapshots of the books -----------------------------------------------------

struct Books
{
    // id -> "sqsl sqje kc pjjj kczje", each rounded to its decimals
    QMap<qint64, QString> stockRows;
    QMap<QString, QString> goods;       // g_sn -> "g_kc g_pjjj g_hyj"
    QMap<qint64, QString> partyRows;    // id -> k_ljje
    QMap<QString, QString> partners;    // "ghs S2" -> balance field
};

class OracleTest : public LedgerTest
{
protected:
    // A fresh account set with the master data the stream needs, for each
    // stream and each try of the shrinking.
    void restart(const StreamShape &shape)
    {
        LedgerTest::TearDown();
        LedgerTest::SetUp();
        m_openings.clear();
        Session::State &s = Session::state();
        s.paramAllowZeroStockIssue = u"1"_s;
        s.paramDiscountBalance = u"1"_s;
        s.paramMoneyDecimals = shape.moneyDecimals;
        s.paramQtyDecimals = shape.qtyDecimals;

        makeGoods(u"G1"_s, u"螺丝"_s);
        addUnit(u"G1"_s, boxUnit, boxFactor);
        makeGoods(u"G2"_s, u"螺母"_s, u"个"_s, 8, shape.start == Start::AsTheyCome ? 50 : 0);
        makeGoods(u"G3"_s, u"垫片"_s, u"个"_s, 5);
        makeGoods(u"G4"_s, u"扳手"_s, u"把"_s);
        makeGoods(u"G5"_s, u"钳子"_s, u"把"_s);
        makeSupplier(u"S2"_s, u"华东五金"_s);
        makeSupplier(u"S3"_s, u"南方工具"_s);
        makeCustomer(u"C2"_s, u"城北五金店"_s, u"城北路1号"_s);
        makeCustomer(u"C3"_s, u"城南建材"_s);

        if (shape.start == Start::AsTheyCome) {
            // G2 from an opening row (at a cost of its own, with more
            // decimals than the money decimals), G3 from the price in its
            // record, the others from nothing.
            openingRow(u"G2"_s, u"2026-01-01"_s, 50, 7.125);
            return;
        }
        // Every goods bought once before the stream begins; G5 then carried
        // forward at a new stock and cost, which later walks start from.
        for (const QString &goods : goodsCodes) {
            const QString number = makeDocument(
                {.kind = u"CJ"_s, .date = u"2026-10-01"_s, .lines = {{.goods = goods, .qty = 10, .price = 10}}});
            Ledger::review(u"CJ"_s, value(u"select id from jxc_jhd where gl_djh=?"_s, {number}).toLongLong());
        }
        openingRow(u"G5"_s, u"2026-10-15"_s, 30, 9);
    }

    // An opening or carried-forward row as its writers post it: written,
    // then the ledger recomputed from it.
    void openingRow(const QString &goods, const QString &date, double stock, double average)
    {
        Db::Tx tx;
        const bool first =
            value(u"select count(*) from jxc_goodslist where g_sn=? and gl_kdrq<=?"_s, {goods, date})
            == u"0";
        const qint64 id = addOpeningRow(goods, date, stock, average);
        Ledger::recalcStockLedger(id, Ledger::RecalcMode::FromRow);
        tx.commit();
        m_openings.insert(id, {stock, average, first && date < streamStart});
    }

    // What an opening row was entered with. Its cost is checked only on
    // rows written before the stream began as the first of their goods:
    // those stay first, while a row of the stream may be preceded for a
    // while by a back-dated document and take the running cost then.
    struct Opening
    {
        double stock = 0, average = 0;
        bool staysFirst = false;
    };

    // ---- Running a stream -------------------------------------------------

    struct Doc
    {
        QString kind;
        QString number;
        const Action *entered = nullptr;
    };

    struct Counts
    {
        int reviewed = 0, refused = 0, cancelled = 0, cancelRefused = 0;
    };

    void run(const QList<Action> &stream, const QList<int> &keep)
    {
        m_docs.clear();
        m_counts = {};
        for (int index : keep)
            apply(stream[index]);
    }

    void apply(const Action &a)
    {
        switch (a.type) {
        case Action::Type::Enter: {
            const QString number = makeDocument(document(a));
            m_docs.insert(a.doc, {a.kind, number, &a});
            if (a.reviewNow)
                review(m_docs[a.doc]);
            break;
        }
        case Action::Type::Review:
            if (m_docs.contains(a.doc) && !isReviewed(m_docs[a.doc]))
                review(m_docs[a.doc]);
            break;
        case Action::Type::Cancel:
            if (m_docs.contains(a.doc) && isReviewed(m_docs[a.doc]))
                cancel(m_docs[a.doc], a.cancelWay);
            break;
        case Action::Type::BulkCancelAfterStocktake:
            bulkCancel();
            break;
        case Action::Type::PartyEntry: {
            Db::Tx tx;
            addPartyRow(a.partyKind, a.partner, a.date, a.due, a.paid);
            Ledger::recalcPartyBalances(a.partner, a.partyKind, a.date);
            tx.commit();
            break;
        }
        case Action::Type::Opening:
            traced([&] { openingRow(goodsCodes[a.goods], a.date, a.stock, a.average); });
            break;
        }
    }

    Document document(const Action &a)
    {
        Document d{.kind = a.kind, .date = a.date, .partner = a.partner};
        for (const LineSpec &l : a.lines) {
            Line line{.goods = goodsCodes[l.goods], .qty = l.qty, .price = l.price};
            if (l.box) {
                line.factor = boxFactor;
                line.unit = boxUnit;
            }
            line.discount = l.discount;
            if (l.gift)
                line.gift = u"(赠品)"_s;
            if (l.sourceDoc >= 0 && m_docs.contains(l.sourceDoc)) {
                const Doc &source = m_docs[l.sourceDoc];
                const QList<qint64> ids = lineIds(u"LY"_s, source.number);
                if (l.sourceLine < ids.size()) {
                    line.sourceLine = ids[l.sourceLine];
                    line.sourceNumber = source.number;
                }
            }
            d.lines << line;
        }
        if (a.way == ReviewWay::Window && (a.kind == u"CJ" || a.kind == u"XS")) {
            // Saved with what was paid; the rest goes to the account.
            double due = 0;
            for (const Line &l : d.lines)
                due += Db::round(l.qty * l.price * (a.kind == u"XS" ? l.discount : 1.0),
                                 Session::state().paramMoneyDecimals);
            d.paid = Db::round(due * a.paidShare, Session::state().paramMoneyDecimals);
        }
        return d;
    }

    bool isReviewed(const Doc &d)
    {
        const Ledger::Kind &k = Ledger::kind(d.kind);
        return value(u"select max("_s + k.statusColumn + u") from "_s + k.header
                         + u" where gl_djh=?"_s,
                     {d.number})
            == u"1";
    }

    void traced(const std::function<void()> &command)
    {
        if (!m_tracing) {
            command();
            return;
        }
        for (const QString &sql : statementsRun(command))
            m_statements.insert(sql);
    }

    // Reviews as the windows do, through the review command with every
    // question answered Yes: purchases and sales from the window or the
    // review dialog, stock movements as they stand.
    void review(const Doc &d)
    {
        const Ledger::Kind &k = Ledger::kind(d.kind);
        const Action &a = *d.entered;
        const qint64 headerId = value(u"select id from "_s + k.header
                                          + u" where gl_djh=? order by id desc limit 1"_s,
                                      {d.number})
                                    .toLongLong();
        std::optional<Ledger::ReviewDialogInput> dialog;
        if (k.family == Ledger::Family::Trade && a.way != ReviewWay::Window) {
            const double due = std::abs(number(u"select "_s + k.dueColumn + u" from "_s
                                                   + k.header + u" where id=?"_s,
                                               {headerId}));
            dialog = Ledger::ReviewDialogInput{
                Db::round(due * a.paidShare, Session::state().paramMoneyDecimals),
                a.way == ReviewWay::DialogSettle ? 0 : 1, QString()};
        }
        Session::state().paramDiscountBalance = a.discountBalance;
        bool refused = false;
        traced([&] {
            const Ledger::Answers yes = Ledger::Answers::allOf(Ledger::checkReview(d.kind, headerId));
            refused = Ledger::review(d.kind, headerId, {dialog, yes}).refused();
        });
        if (refused)
            ++m_counts.refused;
        else
            ++m_counts.reviewed;
    }

    // The user answers Yes to the shortage question and the confirmation.
    bool cancelNumber(const QString &kind, const QString &number, CancelWay way)
    {
        const Ledger::CancelMode mode =
            way == CancelWay::Bulk ? Ledger::CancelMode::Bulk : Ledger::CancelMode::Single;
        bool done = false;
        traced([&] {
            const Ledger::Check check = Ledger::checkCancelReview(number, mode);
            if (check.refused())
                return;
            done = Ledger::cancelReview(number, Ledger::Answers::allOf(check), mode).done();
        });
        if (done) {
            ++m_counts.cancelled;
        } else {
            ++m_counts.cancelRefused;
        }
        return done;
    }

    void cancel(const Doc &d, CancelWay way)
    {
        cancelNumber(d.kind, d.number, way);
    }

    // The stock taking's bulk cancel: every document posted after the last
    // reviewed stock taking, newest first.
    void bulkCancel()
    {
        const QString last = value(u"select max(pd_rq) from jxc_kcpd where pd_status=1"_s);
        if (last.isEmpty())
            return;
        const Db::Rows later = Db::openQuerySelect(
            u"select gl_djh from jxc_goodslist where gl_flag<>'pd' and gl_flag<>'qc' and gl_kdrq>? "
            "group by gl_djh order by max(gl_kdrq) desc, max(id) desc"_s,
            {last});
        for (const Db::Row &row : later) {
            const QString number = row.text(u"gl_djh"_s);
            if (const Ledger::Kind *k = Ledger::kindOfNumber(number))
                cancelNumber(k->code, number, CancelWay::Bulk);
        }
    }

    // ---- Reading and rebuilding -----------------------------------------------

    Books readBooks()
    {
        const int money = Session::state().paramMoneyDecimals;
        const int qty = Session::state().paramQtyDecimals;
        const auto m = [&](const Db::Row &r, const QString &c) {
            return Db::numberText(Db::round(r.number(c), money));
        };
        const auto q = [&](const Db::Row &r, const QString &c) {
            return Db::numberText(Db::round(r.number(c), qty));
        };
        Books b;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select id, gl_sqsl, gl_sqje, gl_kc, gl_pjjj, gl_kczje from jxc_goodslist "
                 "where g_sn<>?"_s,
                 {Ledger::discountGoods})) {
            b.stockRows.insert(r.integer(u"id"_s),
                               QStringList{q(r, u"gl_sqsl"_s), m(r, u"gl_sqje"_s), q(r, u"gl_kc"_s),
                                           m(r, u"gl_pjjj"_s), m(r, u"gl_kczje"_s)}
                                   .join(u' '));
        }
        for (const Db::Row &r :
             Db::openQuerySelect(u"select g_sn, g_kc, g_pjjj, g_hyj from jxc_goods where g_sn<>?"_s,
                                 {Ledger::discountGoods})) {
            b.goods.insert(r.text(u"g_sn"_s),
                           QStringList{q(r, u"g_kc"_s), m(r, u"g_pjjj"_s), m(r, u"g_hyj"_s)}.join(u' '));
        }
        for (const Db::Row &r : Db::openQuerySelect(u"select id, k_ljje from jxc_ysyfk"_s))
            b.partyRows.insert(r.integer(u"id"_s), m(r, u"k_ljje"_s));
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select 'ghs '||ghs_sn as p, ghs_lwje as b from jxc_ghsxx "
                 "union all select 'kh '||kh_sn, kh_lwje from jxc_khxx"_s))
            b.partners.insert(r.text(u"p"_s), m(r, u"b"_s));
        return b;
    }

    // Every goods' ledger from its first row and every partner's balances
    // from the beginning, read and then rolled back. With `zeroed`, every
    // running value of the stock ledgers and of the goods that have rows is
    // cleared first; what opening rows' writers entered stays: a `qc` row's
    // stock, and its cost when it is the first row of its goods.
    Books rebuiltBooks(bool zeroed)
    {
        Db::Tx tx;
        if (zeroed) {
            Db::execSql(
                u"update jxc_goodslist set gl_sqsl=0, gl_sqje=0, gl_kczje=0, "
                "gl_kc=case when gl_flag='qc' then gl_kc else 0 end, "
                "gl_pjjj=case when gl_flag='qc' and id=(select f.id from jxc_goodslist f "
                "where f.g_sn=jxc_goodslist.g_sn order by f.gl_kdrq, f.id limit 1) "
                "then gl_pjjj else 0 end where g_sn<>?"_s,
                {Ledger::discountGoods});
            Db::execSql(u"update jxc_goods set g_kc=0, g_pjjj=0, g_hyj=0 where g_sn<>? and "
                        "exists (select 1 from jxc_goodslist l where l.g_sn=jxc_goods.g_sn)"_s,
                        {Ledger::discountGoods});
        }
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select g_sn from jxc_goods where g_sn<>? order by g_sn"_s,
                 {Ledger::discountGoods})) {
            const QString first = value(u"select id from jxc_goodslist where g_sn=? order by "_s
                                            + Ledger::ledgerOrder + u" limit 1"_s,
                                        {r.text(u"g_sn"_s)});
            if (!first.isEmpty())
                Ledger::recalcStockLedger(first.toLongLong(), Ledger::RecalcMode::FromRow);
        }
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select distinct k_type, k_ghskh from jxc_ysyfk"_s))
            Ledger::recalcPartyBalances(r.text(u"k_ghskh"_s), r.text(u"k_type"_s), QString());
        return readBooks();
    }

    // What differs between the kept books and the rebuilt ones, one line
    // per row or record, naming the row.
    QStringList differences(const Books &kept, const Books &rebuilt)
    {
        QStringList out;
        for (auto it = kept.stockRows.cbegin(); it != kept.stockRows.cend(); ++it) {
            const QString again = rebuilt.stockRows.value(it.key());
            if (again != it.value())
                out << u"stock row %1 (%2): kept sqsl sqje kc pjjj kczje %3, rebuilt %4"_s.arg(
                    QString::number(it.key()), rowName(it.key()), it.value(), again);
        }
        for (auto it = kept.goods.cbegin(); it != kept.goods.cend(); ++it) {
            if (rebuilt.goods.value(it.key()) != it.value())
                out << u"goods %1: kept kc pjjj hyj %2, rebuilt %3"_s.arg(
                    it.key(), it.value(), rebuilt.goods.value(it.key()));
        }
        for (auto it = kept.partyRows.cbegin(); it != kept.partyRows.cend(); ++it) {
            if (rebuilt.partyRows.value(it.key()) != it.value())
                out << u"party row %1: kept k_ljje %2, rebuilt %3"_s.arg(
                    QString::number(it.key()), it.value(), rebuilt.partyRows.value(it.key()));
        }
        for (auto it = kept.partners.cbegin(); it != kept.partners.cend(); ++it) {
            if (rebuilt.partners.value(it.key()) != it.value())
                out << u"partner %1: kept balance %2, rebuilt %3"_s.arg(
                    it.key(), it.value(), rebuilt.partners.value(it.key()));
        }
        return out;
    }

    QString rowName(qint64 id)
    {
        const Db::Rows r = Db::openQuerySelect(
            u"select g_sn, gl_flag, gl_djh, gl_kdrq, gl_sl, gl_dj from jxc_goodslist where id=?"_s,
            {id});
        if (r.isEmpty())
            return {};
        return u"%1 %2 %3 %4 %5@%6"_s.arg(r[0].text(u"g_sn"_s), r[0].text(u"gl_flag"_s),
                                          r[0].text(u"gl_djh"_s), r[0].text(u"gl_kdrq"_s),
                                          r[0].text(u"gl_sl"_s), r[0].text(u"gl_dj"_s));
    }

    // The invariants that hold without recomputing anything.
    QStringList brokenInvariants()
    {
        const int money = Session::state().paramMoneyDecimals;
        const int qty = Session::state().paramQtyDecimals;
        QStringList out;
        for (const QString &goods : goodsCodes) {
            double stock = 0, value = 0;
            double average = 0;
            bool any = false;
            for (const LedgerRow &r : ledgerRows(goods)) {
                const QString name = u"%1 row %2 (%3 %4 %5)"_s.arg(goods).arg(r.id).arg(r.flag, r.number, r.date);
                if (!Db::sameAmount(r.stockBefore, stock, qty) || !Db::sameAmount(r.valueBefore, value, money))
                    out << name + u": stock before %1/%2, previous row %3/%4"_s.arg(
                               Db::numberText(r.stockBefore), Db::numberText(r.valueBefore),
                               Db::numberText(stock), Db::numberText(value));
                const bool outflow = QStringList{u"xs"_s, u"ly"_s, u"xt"_s, u"lt"_s}.contains(r.flag);
                const double expected = r.flag == u"qc" ? r.stock
                    : Db::round(stock + (outflow ? -r.qty : r.qty), qty);
                if (!Db::sameAmount(r.stock, expected, qty))
                    out << name + u": stock %1, expected %2"_s.arg(Db::numberText(r.stock),
                                                                   Db::numberText(expected));
                if (r.flag == u"qc" && m_openings.contains(r.id)) {
                    const Opening &entered = m_openings[r.id];
                    if (!Db::sameAmount(r.stock, entered.stock, 6))
                        out << name + u": stock %1, entered %2"_s.arg(
                                   Db::numberText(r.stock), Db::numberText(entered.stock));
                    if (entered.staysFirst && !Db::sameAmount(r.average, entered.average, 6))
                        out << name + u": cost %1, entered %2"_s.arg(
                                   Db::numberText(r.average), Db::numberText(entered.average));
                }
                stock = r.stock;
                value = r.value;
                average = r.average;
                any = true;
            }
            const GoodsState g = goodsState(goods);
            if (any && (!Db::sameAmount(g.stock, stock, qty) || !Db::sameAmount(g.average, average, money)))
                out << u"goods %1 carries %2 x %3, its last row %4 x %5"_s.arg(
                    goods, Db::numberText(g.stock), Db::numberText(g.average), Db::numberText(stock),
                    Db::numberText(average));
            if (!any && !Db::sameAmount(g.stock, 0, qty))
                out << u"goods %1 without rows carries stock %2"_s.arg(goods, Db::numberText(g.stock));
            if (!Db::sameAmount(g.value, g.stock * g.average, money))
                out << u"goods %1: value %2 is not %3 x %4"_s.arg(goods, Db::numberText(g.value),
                                                                  Db::numberText(g.stock),
                                                                  Db::numberText(g.average));
        }

        // The running balances, and each partner's field.
        QHash<QString, double> balances;
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select id, k_type, k_ghskh, k_qcje, k_yfje, k_sfje, k_ljje from jxc_ysyfk "
                 "order by k_type, k_ghskh, "_s + Ledger::partyOrder)) {
            const QString key = r.text(u"k_type"_s) + u' ' + r.text(u"k_ghskh"_s);
            double &b = balances[key];
            b += r.number(u"k_qcje"_s) + r.number(u"k_yfje"_s) - r.number(u"k_sfje"_s);
            if (!Db::sameAmount(r.number(u"k_ljje"_s), b, money))
                out << u"party row %1 of %2: k_ljje %3, running sum %4"_s.arg(
                    QString::number(r.integer(u"id"_s)), key, r.text(u"k_ljje"_s), Db::numberText(b));
        }
        for (const Db::Row &r : Db::openQuerySelect(
                 u"select 'ghs '||ghs_sn as p, ghs_lwje as b from jxc_ghsxx "
                 "union all select 'kh '||kh_sn, kh_lwje from jxc_khxx"_s)) {
            const double expected = balances.value(r.text(u"p"_s));
            if (!Db::sameAmount(r.number(u"b"_s), expected, money))
                out << u"partner %1: balance field %2, ledger %3"_s.arg(
                    r.text(u"p"_s), r.text(u"b"_s), Db::numberText(expected));
        }

        // Documents and their ledger rows.
        for (const Doc &d : std::as_const(m_docs)) {
            const Ledger::Kind &k = Ledger::kind(d.kind);
            const bool reviewed = isReviewed(d);
            const int lines = value(u"select count(*) from "_s + k.lines + u" where gl_djh=?"_s,
                                    {d.number}).toInt();
            const int rows = value(u"select count(*) from jxc_goodslist where gl_djh=?"_s,
                                   {d.number}).toInt();
            if (rows != (reviewed ? lines : 0))
                out << u"%1 (%2): %3 stock-ledger rows for %4 lines"_s.arg(
                    d.number, reviewed ? u"reviewed"_s : u"not reviewed"_s).arg(rows).arg(lines);
            if (k.family == Ledger::Family::Trade) {
                const int partyRows = value(u"select count(*) from jxc_ysyfk where gl_djh=?"_s,
                                            {d.number}).toInt();
                if (partyRows != (reviewed ? 1 : 0))
                    out << u"%1 (%2): %3 receivable/payable rows"_s.arg(
                        d.number, reviewed ? u"reviewed"_s : u"not reviewed"_s).arg(partyRows);
            }
        }
        return out;
    }

    // Everything that is wrong after the stream: broken invariants, then
    // the differences from the rebuilds.
    QStringList faults()
    {
        QStringList out = brokenInvariants();
        const Books kept = readBooks();
        out << differences(kept, rebuiltBooks(false));
        for (const QString &d : differences(kept, rebuiltBooks(true)))
            out << u"from zeroed values: "_s + d;
        return out;
    }

    QStringList faultsOf(const QList<Action> &stream, const QList<int> &keep, const StreamShape &shape)
    {
        restart(shape);
        run(stream, keep);
        return faults();
    }

    // Removes chunks of actions while a fault still shows (delta debugging),
    // then single actions; returns the indexes kept.
    QList<int> shrink(const QList<Action> &stream, QList<int> keep, const StreamShape &shape)
    {
        int tries = 0;
        const int maxTries = 600;
        int chunks = 2;
        while (keep.size() >= 2 && tries < maxTries) {
            const int size = int(keep.size());
            const int chunk = (size + chunks - 1) / chunks;
            bool reduced = false;
            for (int start = 0; start < size && tries < maxTries; start += chunk) {
                QList<int> candidate = keep.mid(0, start) + keep.mid(start + chunk);
                ++tries;
                if (!faultsOf(stream, candidate, shape).isEmpty()) {
                    keep = candidate;
                    chunks = std::max(chunks - 1, 2);
                    reduced = true;
                    break;
                }
            }
            if (!reduced) {
                if (chunk == 1)
                    break;
                chunks = std::min(chunks * 2, int(keep.size()));
            }
        }
        return keep;
    }

    QString describe(const QList<Action> &stream, const QList<int> &keep)
    {
        QStringList lines;
        for (int index : keep)
            lines << u"  %1. %2"_s.arg(index).arg(stream[index].describe());
        return lines.join(u'\n');
    }

    void checkStreams(const QList<StreamShape> &shapes);

    QMap<int, Doc> m_docs;
    QHash<qint64, Opening> m_openings; // opening rows written, by id
    Counts m_counts;
    bool m_tracing = false;
    QSet<QString> m_statements;
};

QList<int> everyIndex(const QList<Action> &stream)
{
    QList<int> all(stream.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

// ---- The oracle -------------------------------------------------------------------

// The shapes a stream test runs: the given ones, or, with
// PALVEX_ORACLE_SEEDS=first-last set, one per seed of that range, each in
// the shape of one of the given ones in turn.
QList<StreamShape> sweptOr(const QList<StreamShape> &given)
{
    const QStringList range = qEnvironmentVariable("PALVEX_ORACLE_SEEDS").split(u'-');
    if (range.size() != 2)
        return given;
    QList<StreamShape> shapes;
    for (unsigned seed = range[0].toUInt(); seed <= range[1].toUInt(); ++seed) {
        StreamShape shape = given[int(seed % unsigned(given.size()))];
        shape.seed = seed;
        shapes << shape;
    }
    return shapes;
}

// Runs each stream, and on a fault shrinks it and fails with the smallest
// stream that still shows one.
void OracleTest::checkStreams(const QList<StreamShape> &given)
{
    const QList<StreamShape> shapes = sweptOr(given);
    int faulty = 0;
    for (const StreamShape &shape : shapes) {
        SCOPED_TRACE("seed " + std::to_string(shape.seed));
        const QList<Action> stream = generateStream(shape);
        const QList<int> all = everyIndex(stream);
        restart(shape);
        run(stream, all);
        // The stream must have taken documents both in and out of the books.
        EXPECT_GT(m_counts.reviewed, 0);
        EXPECT_GT(m_counts.cancelled, 0);
        const QStringList found = faults();
        if (found.isEmpty())
            continue;
        ++faulty;
        const QList<int> smallest = shrink(stream, all, shape);
        const QStringList shown = faultsOf(stream, smallest, shape);
        ADD_FAILURE() << "the kept books differ from a rebuild (" << found.size()
                      << " faults after the whole stream); the smallest stream that shows a "
                      << "fault (decimals " << shape.moneyDecimals << "/" << shape.qtyDecimals
                      << "):\n"
                      << describe(stream, smallest).toStdString() << "\nits faults:\n  "
                      << shown.mid(0, 12).join(u"\n  "_s).toStdString();
    }
    if (shapes.size() != given.size())
        std::cout << "streams run: " << shapes.size() << ", with faults: " << faulty << std::endl;
}

// Seed 16 here and seed 10 below put free goods into the empty stock of a
// goods with a preset cost, and sell from it afterwards.
TEST_F(OracleTest, RebuildingFromScratchGivesTheIncrementallyKeptBooks)
{
    checkStreams({
        {20261212u, 300, 2, 2, Start::WithReceipts},
        {16u, 300, 2, 2, Start::WithReceipts},
        {99u, 300, 2, 2, Start::WithReceipts},
        {4242u, 240, 4, 3, Start::WithReceipts},
    });
}

// Ledgers that begin with an issue (a sale into empty stock), with an
// opening row, or with nothing but the goods' price: the first row of such a
// ledger takes its average from outside the rows before it.
TEST_F(OracleTest, LedgersBeginningWithoutAReceiptRebuildTheSame)
{
    checkStreams({
        {10u, 300, 2, 2, Start::AsTheyCome},
        {4242u, 240, 4, 3, Start::AsTheyCome},
    });
}

// ---- Index use ----------------------------------------------------------------------

// The names a statement gives the ledger tables: the table itself and any
// alias it reads it under.
QStringList ledgerNames(const QString &sql)
{
    static const QRegularExpression use(
        u"\\b(jxc_goodslist|jxc_ysyfk)\\b(?:\\s+(?:as\\s+)?([a-z_][a-z0-9_]*))?"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList keywords = {u"where"_s, u"on"_s,    u"join"_s,  u"left"_s,
                                         u"inner"_s, u"order"_s, u"group"_s, u"set"_s,
                                         u"limit"_s, u"select"_s, u"union"_s, u"values"_s};
    QStringList names;
    auto it = use.globalMatch(sql);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        names << m.captured(1).toLower();
        const QString alias = m.captured(2).toLower();
        if (!alias.isEmpty() && !keywords.contains(alias))
            names << alias;
    }
    names.removeDuplicates();
    return names;
}

Action entered(int doc, const QString &kind, const QString &date, const QString &partner,
              const QList<LineSpec> &lines, ReviewWay way = ReviewWay::Window, double paidShare = 1,
              const QString &discountBalance = u"1"_s)
{
    Action a{Action::Type::Enter, doc, kind, date, partner, lines};
    a.way = way;
    a.paidShare = paidShare;
    a.discountBalance = discountBalance;
    return a;
}

Action cancelled(int doc, CancelWay way = CancelWay::Routine)
{
    Action a{Action::Type::Cancel, doc};
    a.cancelWay = way;
    return a;
}

// Every kind reviewed and cancelled, by every way there is, then a random
// stream: each statement they run on a ledger reads it through an index
// and in index order, never the whole table and never sorted afterwards.
TEST_F(OracleTest, ReviewsAndCancelsReadTheLedgersThroughTheirIndexes)
{
    // Goods without rows make the first reviews look for a starting average.
    const StreamShape shape{20261212u, 200, 2, 2, Start::AsTheyCome};
    const QList<Action> everyKind = {
        entered(0, u"LY"_s, u"2026-12-01"_s, u"100002"_s, {{.goods = 0, .qty = 4, .price = 10}, {.goods = 1, .qty = 2, .price = 8}}),
        entered(1, u"CJ"_s, u"2026-12-02"_s, u"S2"_s, {{.goods = 0, .qty = 10, .price = 12}, {.goods = 2, .qty = 5, .price = 7}},
                ReviewWay::DialogSettle, 0.9, u"0"_s),
        entered(2, u"CJ"_s, u"2026-12-02"_s, u"S3"_s, {{.goods = 3, .qty = 3, .price = 9}}, ReviewWay::DialogSettle, 0.9),
        entered(3, u"XS"_s, u"2026-12-03 09:30:00"_s, u"C2"_s,
                {{.goods = 0, .qty = 2, .price = 20}, {.goods = 1, .qty = 1, .gift = true}}, ReviewWay::DialogSettle, 0.95),
        entered(4, u"XT"_s, u"2026-12-04"_s, u"C2"_s, {{.goods = 0, .qty = 1, .price = 20}}, ReviewWay::DialogRest),
        entered(5, u"CT"_s, u"2026-12-04"_s, u"S2"_s, {{.goods = 0, .qty = 2, .price = 12}}),
        entered(6, u"SC"_s, u"2026-12-05"_s, u"100001"_s, {{.goods = 4, .qty = 6, .price = 11}}),
        entered(7, u"ST"_s, u"2026-12-05"_s, u"100001"_s, {{.goods = 4, .qty = 1, .price = 11}}),
        entered(8, u"LT"_s, u"2026-12-06"_s, u"100002"_s,
                {{.goods = 0, .qty = 1, .price = 10, .sourceDoc = 0, .sourceLine = 0}}),
        // Back-dated: its review walks the later rows of G1.
        entered(9, u"CJ"_s, u"2026-11-20"_s, u"S2"_s, {{.goods = 0, .qty = 3, .price = 10}}),
        cancelled(8), cancelled(7, CancelWay::Dispatcher), cancelled(6), cancelled(5),
        cancelled(4, CancelWay::Dispatcher), cancelled(3), cancelled(2), cancelled(1), cancelled(9),
        cancelled(0),
        // A stock taking, a sale after it and the bulk cancel of that sale;
        // then the stock taking cancelled.
        entered(10, u"PD"_s, u"2026-12-07"_s, {}, {{.goods = 0, .qty = 20}, {.goods = 2, .qty = 2}}),
        entered(11, u"XS"_s, u"2026-12-08"_s, u"C3"_s, {{.goods = 0, .qty = 1, .price = 20}}),
        Action{Action::Type::BulkCancelAfterStocktake},
        cancelled(10),
    };
    const QList<Action> stream = generateStream(shape);

    restart(shape);
    m_tracing = true;
    run(everyKind, everyIndex(everyKind));
    EXPECT_EQ(m_counts.cancelled, 12);
    run(stream, everyIndex(stream));
    m_tracing = false;

    QStringList statements(m_statements.cbegin(), m_statements.cend());
    statements.sort();
    int checked = 0;
    for (const QString &sql : std::as_const(statements)) {
        const QStringList names = ledgerNames(sql);
        if (names.isEmpty())
            continue;
        ++checked;
        const QStringList plan = queryPlan(sql);
        for (const QString &step : plan) {
            bool scan = false;
            for (const QString &name : names)
                scan = scan || step.startsWith(u"SCAN "_s + name, Qt::CaseInsensitive);
            EXPECT_FALSE(scan || step.contains(u"USE TEMP B-TREE FOR ORDER BY"_s))
                << sql.toStdString() << "\n  " << plan.join(u"\n  "_s).toStdString();
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace

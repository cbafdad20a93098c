#pragma once

#include "fixture.h"
#include "ledger/documents.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cmath>
#include <functional>
#include <limits>
#include <initializer_list>

// Refusal texts the ledger tests compare with, as the checks word them.
namespace LedgerTexts {

inline const QString unreviewedStocktake =
    QStringLiteral("还有未审核的库存盘点单，请先审核库存盘点单，\r\n\r\n在库存盘点单未审核之前不能审核任何单据！");

// The shortage refusal or question naming `goods`, followed by the kind's ending.
inline QString shortage(const QString &goods, const QString &ending)
{
    return QStringLiteral("该单据中至少一种商品库存不足，\r\n\r\n“") + goods + ending;
}

} // namespace LedgerTexts

// Documents and ledgers for the tests of the ledger engine.
//
// LedgerTest is AccountSetTest (fresh built-in account set, clock fixed at
// 2026-12-12 10:00:00, scripted dialogs) logged in as the windows would be:
// the parameters loaded from the new set, operator "admin" of role "100001"
// (every right), money and quantity decimals 2, the hand-over values empty.
//
// The new set already holds supplier "100001" (普通供货商), customer
// "100001" (普通客户), departments "100001".."100005" and the discount
// goods "00000000". Every writer below runs in a transaction of its own
// (nested into the caller's when one is open) and writes what the entry
// windows write: headers and lines of an entered document (status 0), never
// ledger rows — posting is the engine's job. Dates are "yyyy-MM-dd" (a sale
// may carry " HH:mm:ss").
//
// Example:
//     makeGoods(u"G1"_s, u"螺丝"_s);
//     const QString cj = makeDocument({u"CJ"_s, u"2026-12-01"_s, {}, {{u"G1"_s, 10, 12}}});
//     // ... post cj with the engine, then:
//     EXPECT_EQ(goodsState(u"G1"_s).average, 12);
//     EXPECT_EQ(ledgerText(u"G1"_s), u"cj 10@12: 0/0 -> 10 x 12 = 120"_s);
class LedgerTest : public AccountSetTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // ---- Master data ------------------------------------------------------

    // A goods of the default class with base unit `unit`; `averageCost`
    // and `stock` go to g_pjjj and g_kc (g_hyj their product, g_jj the
    // cost), no opening ledger row (see addOpeningRow).
    void makeGoods(const QString &code, const QString &name, const QString &unit = QStringLiteral("个"),
                   double averageCost = 0, double stock = 0);
    // An auxiliary unit holding `factor` base units (jxc_goodsdw).
    void addUnit(const QString &goods, const QString &unit, double factor);
    void makeSupplier(const QString &code, const QString &name);
    void makeCustomer(const QString &code, const QString &name, const QString &address = {});
    void makeDepartment(const QString &code, const QString &name);

    // A role with the given right strings ("" leaves a column NULL, which
    // denies every position) and an operator of that role.
    struct Rights
    {
        QString cggl, xsgl, kcgl, tjgl, wlzk, qtcz;
    };
    void makeRole(const QString &roleSN, const Rights &rights);
    void makeOperator(const QString &name, const QString &roleSN);
    // Makes `name` the current operator with the role stored for it.
    void loginAs(const QString &name);
    // A right string of `length` "0" with "1" at the given 1-based positions.
    static QString rightString(std::initializer_list<int> granted, int length = 20);

    // ---- Documents ----------------------------------------------------------

    static constexpr double unset = std::numeric_limits<double>::quiet_NaN();

    // One document line. Quantity and price are in the line's unit; the
    // base quantity is qty × factor; the amount qty × price × discount,
    // rounded to the money decimals.
    struct Line
    {
        QString goods{};
        double qty = 0;        // PD: the counted quantity (base units)
        double price = 0;      // PD: unused (stock taking is priced at review)
        double factor = 1;     // base units per line unit (g_zhxs)
        QString unit{};          // "" = the goods' base unit
        double discount = 1;   // XS: ls_dzl
        double cost = unset;   // XS, XT: cost per base unit; unset = getCostAtDate
        QString gift{};          // XS: t_zp, e.g. "(赠品)"
        QString note{};          // t_ph
        double bookQty = unset; // PD: kc_sl; unset = the goods' current g_kc
        qint64 sourceLine = 0;  // LT: id of the requisition line returned (id2)
        QString sourceNumber{};   // LT: its requisition's number (gl_djh2)
    };

    // One document of the nine stock kinds (CJ CT XS XT LY LT SC ST PD).
    struct Document
    {
        QString kind{};
        QString date{};
        QString partner{};       // supplier, customer or department; "" = "100001"
        QList<Line> lines{};
        // Amounts as the user sees them (positive); returns (CT, XT) are
        // stored negative as their windows store them. unset = the sum of
        // the line amounts; paid unset = due.
        double due = unset;
        double paid = unset;
        int settlement = 1;    // 0 at the paid amount, 1 rest to the account (returns: 1)
        QString note{};
        QString number{};        // "" = the next number of the kind for the date
        QString operatorName{};  // a_name of header and lines; "" = curOperatorName
    };

    // Writes the lines and the header (status 0, no reviewer) through the
    // document store; returns the number. Line ids follow the order of
    // `lines`. Without a number the lines are entered and saved as a window
    // does (the number the store gives); a given number, or no lines, writes
    // the store's rows under that number without its rules, so tests can
    // build copies of a number. No log is written.
    QString makeDocument(const Document &document);
    // Only the lines, under `number` and the operator (an unsaved document,
    // or more lines of a saved one), written by the store's row writer
    // without the number ownership rule.
    void addLines(const QString &kind, const QString &number, const QList<Line> &lines,
                  const QString &operatorName = {});
    // The store's input for the lines of a document dated `date` ("" =
    // today): XS and XT costs per line unit from Line::cost (unset: the cost
    // at the date), PD book quantities from Line::bookQty (unset: g_kc).
    QList<Documents::LineInput> lineInputs(const QString &kind, const QList<Line> &lines,
                                           const QString &date);
    // An entered money document (YS SK YF FK) of `amount` for the party.
    QString makeMoneyDocument(const QString &kind, const QString &date, const QString &partner,
                              double amount, const QString &note = {});
    // Sets the header's status column (1 with reviewer and review date, or
    // 0 with both empty) without posting anything.
    void setStatus(const QString &kind, const QString &number, int status,
                   const QString &checker = {});

    // The ids of the document's lines in entry order (e.g. the requisition
    // line a return line points at through Line::sourceLine).
    QList<qint64> lineIds(const QString &kind, const QString &number);

    // ---- Raw ledger rows --------------------------------------------------

    // Appends a stock-ledger row as posting would before its recomputation
    // (running columns 0, gl_pjjj the goods' g_pjjj) and returns its id; no
    // recomputation. `number` "" gives flag + date as a number.
    qint64 addLedgerRow(const QString &flag, const QString &date, const QString &goods, double qty,
                        double price, const QString &number = {});
    // addLedgerRow, then Ledger::recalcStockLedger(id, FromRow), in one Tx.
    qint64 postLedgerRow(const QString &flag, const QString &date, const QString &goods,
                         double qty, double price, const QString &number = {});
    // A `qc` row that sets the stock to `stock` at `average` (note "期初数").
    qint64 addOpeningRow(const QString &goods, const QString &date, double stock, double average);
    // Appends a receivable/payable row (k_type "kh" or "ghs") with the given
    // amounts and k_ljje 0; no recomputation.
    qint64 addPartyRow(const QString &partyKind, const QString &partner, const QString &date,
                       double due, double paid, double opening = 0, const QString &number = {});

    // ---- Readers ----------------------------------------------------------

    struct GoodsState
    {
        double stock = 0;   // g_kc
        double average = 0; // g_pjjj
        double value = 0;   // g_hyj
    };
    GoodsState goodsState(const QString &goods);

    struct LedgerRow
    {
        qint64 id = 0;
        QString flag, number, date;
        double qty = 0, price = 0, amount = 0;        // gl_sl, gl_dj, gl_zje
        double stockBefore = 0, valueBefore = 0;      // gl_sqsl, gl_sqje
        double stock = 0, average = 0, value = 0;     // gl_kc, gl_pjjj, gl_kczje
    };
    // The goods' stock-ledger rows in ledger order (gl_kdrq, id).
    QList<LedgerRow> ledgerRows(const QString &goods);
    // The same as text, one line per row: "flag qty@price: sqsl/sqje -> kc x
    // pjjj = kczje", numbers as Db::numberText; rows joined by "\n".
    QString ledgerText(const QString &goods);

    // The party's balance field (kh_lwje or ghs_lwje) as a number.
    double partyBalanceField(const QString &partyKind, const QString &partner);
    // k_ljje of the party's rows in ledger order (k_rq, id), as numberText.
    QStringList partyBalances(const QString &partyKind, const QString &partner);
    // Every jxc_log note, oldest first.
    QStringList logNotes();
    // Every statement SQLite runs on the account set while `action` runs, as
    // prepared (placeholders, not values), in order.
    QStringList statementsRun(const std::function<void()> &action);
    // EXPLAIN QUERY PLAN of a statement with "?" placeholders (bound as
    // NULL): the plan's detail lines, e.g. "SEARCH jxc_goodslist USING
    // INDEX ... (g_sn=? AND ...)".
    QStringList queryPlan(const QString &sql);
    // Shorthands for one value of the open account set.
    QString value(const QString &sql, const QVariantList &params = {});
    double number(const QString &sql, const QVariantList &params = {});
};

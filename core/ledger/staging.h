#pragma once

#include "db/rows.h"
#include "ledger/documents.h"

#include <QString>
#include <functional>
#include <optional>

// The operator's staging rows (jxc_tempspxf) of the goods pickers and line
// editors, the goods lists the pickers offer, the purchase history the line
// editors show, and the copy of the staged rows into a document.
//
// Staging rows belong to their operator (a_name): two operators stage at
// the same time without seeing each other's rows. Rows with ts_dzl <= 0 are
// work rows of other commands and are never listed or copied here. Each
// write is one transaction (nested into the caller's when one is open).
namespace Staging {

// One staged row as the picker and the line editor write it. Quantity and
// price are in `unit`; the base quantity is qty × factor.
struct Row
{
    QString goods;
    double price = 0;
    double qty = 0;
    double amount = 0;
    double factor = 1;
    QString unit;
    QString barcode;
    QString note;
    // Sales rows: the discount rate ts_dzl (1 = none), the cost per line
    // unit ts_cbj (its total ts_zcb = qty × cost by lineAmount; unset
    // leaves both empty) and the gift mark t_zp.
    double discount = 1;
    std::optional<double> cost;
    QString gift;
    // ts_cbj2, written when the row is added (a gift's quick pick: its cost
    // once more); unset leaves it empty.
    std::optional<double> cost2;
};

// The gift mark (t_zp) of gift rows and lines.
extern const QString giftMark;

// The operator's staged rows, newest first: the row's columns with the
// goods' g_name, gg_name, color_name and g_sj = ts_dj × ts_dzl.
Db::Rows stagedRows();
// One staged row of the operator by id (its columns); empty when gone.
Db::Rows stagedRow(qint64 id);
// One line of the kind's line table by id (its columns, with the line's
// price, quantity, amount, unit and note under the kind's column names);
// empty when gone.
Db::Rows documentLine(const QString &kind, qint64 lineId);
// True when the operator has a staged row.
bool hasStagedRows();

qint64 addStagedRow(const Row &row);
// False when the row is gone or another operator's.
bool modifyStagedRow(qint64 id, const Row &row);
bool deleteStagedRow(qint64 id);
// Deletes every staged row of the operator.
void clearStaged();

// ---- Rules the pickers and editors share -------------------------------------

// quantity × price, rounded to paramTotalDecimals when paramRoundTotals is on
// (after adding 1e-9), else as it is.
double lineAmount(double qty, double price);

// The purchase price of the goods in `unit` by paramPurchasePriceSource
// ("1" last purchase g_scjj, "2" preset g_jj, else the average g_pjjj): from
// jxc_goods for the base unit ("" or the goods' own unit), from jxc_goodsdw
// for an auxiliary unit. 0 when empty or unknown. Not rounded.
double purchasePrice(const QString &goods, const QString &unit = {});

// The row the picker stages for a goods picked from its list: the purchase
// price rounded to the money decimals, `qty` in the base unit (factor 1),
// the amount by lineAmount, the goods' barcode, no note.
Row pickedRow(const QString &goods, double qty);

// The goods' stored average cost g_pjjj: from jxc_goods for the base unit
// ("" or the goods' own unit), from the unit's jxc_goodsdw row for an
// auxiliary unit. 0 when empty or unknown.
double averageCost(const QString &goods, const QString &unit = {});

// The row a picker of a document issued at cost stages for a goods picked
// from its list: quantity 1 in the base unit at the cost at `date`
// (Ledger::getCostAtDate), the amount by lineAmount, the goods' barcode.
Row costRow(const QString &goods, const QString &date);

// True when the operator has staged the goods, or a line of `number` in the
// kind's line table carries it (whoever's line it is).
bool isDuplicate(const QString &kind, const QString &goods, const QString &number);
// True when the operator has staged the goods (the document's lines are not
// looked at).
bool isStaged(const QString &goods);

// The number of the kind's document header `headerId`; "" when gone.
QString pendingNumber(const QString &kind, qint64 headerId);

// The goods record (every column of jxc_goods); empty for an unknown code.
Db::Rows goodsRecord(const QString &goods);
// The goods' stock g_kc as a number (0 when unknown).
double goodsStock(const QString &goods);

// ---- Goods lists ------------------------------------------------------------

struct GoodsFilter
{
    enum class Source {
        All,                  // every enabled goods
        ReviewedReceipts,     // goods on reviewed receipts of `supplier`
        AnyReceipt,           // goods on any receipt of `supplier`, reviewed or not
        ReviewedSales,        // goods on reviewed sales to the customer in `supplier`
        AnySale               // goods on any sale to the customer in `supplier`, reviewed
                              // or not, gift lines included
    };
    // The most purchased first (g_cgpl), the most sold (g_xspl), or as the
    // goods were created (id).
    enum class Order { Purchases, Sales, Id };
    Source source = Source::All;
    QString supplier;         // the supplier, or the customer of the sales sources
    QString classCode;        // gc_sn of one class (not its sub-classes); "" = every class
    bool inStockOnly = false; // only goods with g_kc > 0
    Order order = Order::Purchases;
    bool giftsOnly = false;   // only goods marked as giveaways (g_iszp)
};

// Enabled goods (g_jy = 0) without the discount goods "00000000", each once,
// by the filter's order (the counters descending, ids ascending), with g_kc
// as kc_sl.
Db::Rows goodsList(const GoodsFilter &filter);

// The filter of a purchase receipt picker's page: the tick box "only the
// supplier's goods" takes the goods on reviewed receipts of the supplier.
GoodsFilter receiptGoodsFilter(const QString &supplier, bool supplierOnly,
                               const QString &classCode = {});
// The filter of a purchase return picker's page: with paramReturnSupplierGoodsOnly
// the goods on any receipt of the return's supplier; without
// paramAllowZeroStockIssue only goods in stock.
GoodsFilter returnGoodsFilter(const QString &supplier, const QString &classCode = {});

// The filter of a picker of goods issued at cost (requisitions): every
// enabled goods, only those in stock without paramAllowZeroStockIssue.
GoodsFilter issueGoodsFilter(const QString &classCode = {});

// The filter of a sales picker's page: the tick box "only the customer's
// goods" takes the goods on reviewed sales to the customer; without
// paramAllowZeroStockIssue only goods in stock; the most sold first.
GoodsFilter saleGoodsFilter(const QString &customer, bool customerOnly,
                            const QString &classCode = {});

// The filter of the gift picker's page: the goods marked as giveaways,
// only those in stock without paramAllowZeroStockIssue, the most sold first.
GoodsFilter giftGoodsFilter(const QString &classCode = {});
// The filter of a sales return picker's page: with paramReturnCustomerGoodsOnly
// (on unless "0" or "False") only the goods on any sale to the customer, else
// every enabled goods; in id order, whatever their stock (goods without stock
// can come back).
GoodsFilter saleReturnGoodsFilter(const QString &customer, const QString &classCode = {});

// ---- Sales rows -----------------------------------------------------------------

// The sale price of the goods in `unit` by the customer's level (the
// level column g_sj1 .. g_sj5 of a type "1001" .. "1005" when level prices
// are on, else g_sj): from jxc_goods for the base unit ("" or the goods' own
// unit), from the unit's jxc_goodsdw row for an auxiliary unit. The
// customer's last price is not read. 0 when empty or unknown; not rounded.
double salePrice(const QString &goods, const QString &unit, const QString &customer);

// The row a sales picker stages for a goods picked from its list: `qty` in
// the base unit at the customer's price (Goods::getCustomerPrice), discount
// rate 1, the amount by lineAmount, the cost at `date` (Ledger::getCostAtDate)
// with its total, the goods' barcode, no note and no gift mark.
Row saleRow(const QString &goods, double qty, const QString &customer, const QString &date);

// A gift row: `qty` in the base unit (factor 1) at price 0, amount 0 and
// discount rate 1 with the gift mark, the cost at `date` (its total by
// lineAmount), the goods' barcode, no note. ts_cbj2 is left unset.
Row giftRow(const QString &goods, double qty, const QString &date);

// The ten latest lines of the goods on sales of any status, newest line
// first, with the sale's date ls_xsrq; only the sales to `customer` when
// paramShowCustomerHistory is on.
Db::Rows saleHistory(const QString &goods, const QString &customer);

// The ten latest lines of the goods on saved purchase receipts, newest line
// first, with the receipt's date j_jhrq; only the receipts of `supplier`
// when paramShowSupplierHistory is on.
Db::Rows purchaseHistory(const QString &goods, const QString &supplier);

// ---- Copy into a document -----------------------------------------------------

// Which staged rows go into the document; every staged row when unset.
using RowFilter = std::function<bool(const Db::Row &)>;

// Copies the operator's staged rows (goods code set) in id order into the
// operator's entry of `kind` under `number`, dated `date` (a number of
// another day first moves to the date's number, Documents::renumberEntry;
// then the entry's ownership rule: a number held by other operators' lines
// or by a header gives a fresh number), and clears the operator's staging rows, in
// one transaction. Returns the entry number afterwards and the new lines.
// Without `followDate` the number keeps its day (only the ownership rule
// gives a fresh one, for `date`).
Documents::Added copyToEntry(const QString &kind, const QString &number, const QString &date,
                             const RowFilter &filter = {}, bool followDate = true);
// The same into the pending document `headerId` (then its re-total). When
// the document is gone nothing is copied, and the staging is cleared all the
// same.
Documents::Pending copyToPending(const QString &kind, qint64 headerId,
                                 const RowFilter &filter = {});

} // namespace Staging

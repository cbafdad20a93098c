#pragma once

#include "db/rows.h"

#include <QString>
#include <optional>

// Suppliers and customers: one service over both kinds, each described by a
// Def. Lists, add, modify, delete, the disable flag, the short code and the
// exclusive default flag are each one transaction; questions and refusals
// are returned as data before it and re-checked inside (Ledger::Refusal).
//
// A partner's opening balance is its opening entry: a reviewed money
// document in jxc_ysyfk_dj and its copy in the ledger jxc_ysyfk, written by
// writeOpeningEntry (the editors and the spreadsheet imports call it).
namespace Partners {

enum class Kind { Supplier, Customer };

struct Def
{
    QString table;          // jxc_ghsxx, jxc_khxx
    QString prefix;         // column prefix: "ghs", "kh"
    QString ledgerType;     // k_type of its money rows: "ghs", "kh"
    QString documentKind;   // number kind of its opening entry: "YF", "YS"
    QString openingText;    // k_fkfs and k_djtxt of the opening entry
    QString openingNote;    // k_note written by the editors
    QString emptyNameText;
    QString duplicateOnAdd;
    QString duplicateOnModify;
    QString inUseText;
    QString builtInText;
    QString deleteQuestion;
    QStringList ledgerFlags; // gl_flag of its own stock-ledger rows

    QString column(const QString &suffix) const { return prefix + u'_' + suffix; }
};

const Def &def(Kind kind);

// The built-in partner of each kind.
inline const QString builtInCode = QStringLiteral("100001");
// The customer type whose customers keep the retail type.
inline const QString retailType = QStringLiteral("1000");

// What an editor hands back: the typed texts, not yet trimmed or escaped.
struct Party
{
    QString name;
    QString contact;   // _lxr
    QString telephone; // _tele
    QString address;
    QString note;
    QString zone;      // region name; added to jxc_zone when missing
    QString typeName;  // gt_name / kt_name as shown
    QString typeCode;  // kt_sn (customers only)
    double amount = 0; // opening amount (add) or balance shown (modify)
    bool isDefault = false;
    bool forbid = false;
};

// The window's list. Suppliers: every row by id. Customers: joined with
// their type (a customer whose kt_sn has no type row is not listed), the
// column "ktname" carrying the type table's current name.
Db::Rows rows(Kind kind);

// The customers a sale may be entered for: those not forbidden, joined with
// their type as rows() joins them ("ktname"), in id order.
Db::Rows saleCustomers();

// One partner by code ("select *"); empty rows when it is gone.
Db::Rows record(Kind kind, const QString &code);

// One partner by id ("select *"): what an editor opened on a list's row
// reads; empty rows when it is gone.
Db::Rows recordById(Kind kind, qint64 id);

// Name as stored: trimmed, escaped with sanitizeTextLight.
QString storedName(const QString &typed);

std::optional<QString> checkName(Kind kind, const QString &typed);

// The duplicate-name question when another partner (another id than
// `exceptId`, 0 for a new one) carries the stored name.
std::optional<QString> duplicateQuestion(Kind kind, const QString &typed, qint64 exceptId = 0);

// Whether the modify editor lets the opening amount change. Suppliers: only
// while their latest ledger row is the opening entry. Customers: while their
// ledger holds nothing but opening entries (also when it holds nothing).
bool openingEditable(Kind kind, const QString &code);

// Refusal of deleting a partner (business done, the built-in one); none
// when it may go.
std::optional<QString> checkDelete(Kind kind, const QString &code);

// Adds the partner with a new code, its opening entry for a non-zero
// amount and its region when missing. One transaction; returns the code.
QString add(Kind kind, const Party &party);

// Rewrites the partner. While openingEditable holds, the amount goes into
// the balance and the opening entry (a customer without one gets one for a
// non-zero amount); otherwise the balance is kept. A rename carries the new
// name to the partner's own stock-ledger rows. One transaction.
void modify(Kind kind, const QString &code, const Party &party);

// Deletes the partner with its opening entry and unreviewed money
// documents; suppliers' goods are re-pointed to the default supplier.
void remove(Kind kind, const QString &code);

void setForbidden(Kind kind, const QString &code, bool forbid);

// Stores the typed short code trimmed, upper-cased, sanitizeTextLight.
void setShortCode(Kind kind, const QString &code, const QString &typed);

// Writes the opening entry for `amount` dated today by the current operator;
// nothing for 0. Needs an open Db::Tx. Returns the document number ("" for 0).
QString writeOpeningEntry(Kind kind, const QString &code, double amount, const QString &note);

// ---- Customer types ---------------------------------------------------------

Db::Rows customerTypes();
inline const QString typeEmptyNameText = QStringLiteral("级别名称必须填写！");
// Renames a type (sanitizeText) and carries the name to its customers'
// kt_name by kt_sn. One transaction. Throws Ledger::Refusal for an empty name.
void renameCustomerType(const QString &typeCode, const QString &typed);

// ---- Customer prices (jxc_khbj) ---------------------------------------------

// The goods a price can be given for: enabled goods without the discount
// placeholder, by code.
Db::Rows priceableGoods();

// The customer's prices joined with their goods, in the order they were given.
Db::Rows prices(const QString &customerCode);
// One price row by id (empty when gone).
Db::Rows price(qint64 id);
// What the price dialog shows of a goods: code, name, spec, unit, maker,
// colour, stock, note and the preset purchase price g_jj it proposes.
Db::Rows priceGoods(const QString &goodsSN);
std::optional<QString> checkPrice(double price);
// "add": refused when the customer already has a price for the goods.
std::optional<QString> checkAddPrice(const QString &customerCode, const QString &goodsSN, double price);
qint64 addPrice(const QString &customerCode, const QString &goodsSN, double price, const QString &note);
void modifyPrice(qint64 id, double price, const QString &note);
void removePrice(qint64 id);
inline const QString priceDeleteQuestion = QStringLiteral("您确定要删除当前客户报价吗！");

} // namespace Partners

#include "printdata.h"

#include "balances.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "kinds.h"
#include "services/session.h"
#include "services/text.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace Ledger {

namespace {

enum class LineOrder {
    Entry,        // a.id
    NewestFirst,  // a.id desc
    ByParameter   // paramPrintLineOrder
};

// The line statement of a kind: the line table is `a`, the goods `b`.
struct LineQuery
{
    QString columns; // after a.*
    QString from;
    QString condition; // beyond the number (and the operator in entry mode)
    LineOrder order = LineOrder::Entry;
};

// The goods' name column the name order sorts by, fetched beside the
// printed columns and dropped afterwards (a sale prints the name with its
// gift mark, but sorts by the goods' own name).
const QString sortNameColumn = u"print_sort_name"_s;

bool lineQuery(const QString &kind, LineQuery &q)
{
    const QString goodsColumns = u"b.g_name, b.gg_name, b.color_name, b.g_sccs, b.hj_name, b.g_bz"_s;
    if (kind == u"XS") {
        q.columns = u"b.g_name || coalesce(a.t_zp, '') as g_name, b.gg_name, b.color_name, "
                    "round(a.ls_dj * a.ls_dzl, 6) as sj, b.g_sccs, b.hj_name, b.g_bz"_s;
        q.from = u"jxc_lsxssp a join jxc_goods b on a.g_sn = b.g_sn"_s;
        q.order = LineOrder::ByParameter;
    } else if (kind == u"XT") {
        q.columns = goodsColumns;
        q.from = u"jxc_xsthsp a join jxc_goods b on a.g_sn = b.g_sn"_s;
    } else if (kind == u"CJ" || kind == u"CT") {
        q.columns = goodsColumns;
        q.from = (kind == u"CJ" ? u"jxc_jhsp"_s : u"jxc_thsp"_s)
            + u" a join jxc_goods b on a.g_sn = b.g_sn"_s;
        q.condition = u"a.g_sn <> ''"_s;
        if (kind == u"CJ")
            q.order = LineOrder::ByParameter;
    } else if (kind == u"PD") {
        q.columns = u"b.g_name, b.dw_name, b.gg_name, b.color_name, b.hj_name, "
                    "round(a.pd_sl - a.kc_sl, 6) as cysl"_s;
        q.from = u"jxc_kcpdsp a join jxc_goods b on a.g_sn = b.g_sn"_s;
        q.order = LineOrder::NewestFirst;
    } else if (kind == u"SC" || kind == u"ST") {
        q.columns = goodsColumns;
        q.from = u"jxc_scrksp a join jxc_goods b on a.g_sn = b.g_sn"_s;
    } else if (kind == u"LY" || kind == u"LT") {
        // A goods whose class row has gone still prints, with no class name.
        q.columns = u"b.g_name, b.gg_name, b.color_name, b.hj_name, b.g_bz, c.gc_name"_s;
        q.from = u"jxc_bmlysp a join jxc_goods b on a.g_sn = b.g_sn "
                 "left join jxc_goodsclass c on b.gc_sn = c.gc_sn"_s;
    } else {
        return false;
    }
    return true;
}

// Goods names in the order a Chinese reader expects: by pinyin, as ICU's
// collation for zh (China) sorts Han characters, not by code point.
void sortByName(Db::Rows &rows)
{
    const int nameColumn = rows.requireColumn(sortNameColumn);
    QList<QVariantList> data = rows.data();
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    std::stable_sort(data.begin(), data.end(), [&](const QVariantList &x, const QVariantList &y) {
        return collator.compare(x[nameColumn].toString(), y[nameColumn].toString()) < 0;
    });
    rows = Db::Rows(rows.columns(), data);
}

Db::Rows withoutColumn(const Db::Rows &rows, const QString &column)
{
    const int drop = rows.columnIndex(column);
    if (drop < 0)
        return rows;
    QStringList columns = rows.columns();
    columns.removeAt(drop);
    QList<QVariantList> data = rows.data();
    for (QVariantList &row : data)
        row.removeAt(drop);
    return Db::Rows(columns, data);
}

// The first header of the number (a number shared by several headers prints
// the oldest), or an empty row set.
Db::Rows headerRows(const QString &sql, const QString &number)
{
    return Db::openQuerySelect(sql + u" order by a.id limit 1"_s, {number});
}

QString field(const Db::Rows &rows, const QString &column)
{
    return rows.isEmpty() ? QString() : rows[0].text(column);
}

void setCompany(QMap<QString, QString> &v)
{
    const Session::State &s = Session::state();
    v[u"comName"_s] = s.companyName;
    v[u"comTele"_s] = s.companyTele;
    v[u"comAddress"_s] = s.companyAddress;
}

// Header variables of a purchase or sales document.
void setTradeVariables(QMap<QString, QString> &v, const Kind &k, const QString &number,
                       const QString &discountColumn)
{
    Db::requireIdentifier(k.header, "getPrintVariables");
    const Db::Rows header =
        headerRows(u"select a.* from "_s + k.header + u" a where a.gl_djh = ?"_s, number);
    v[u"jhDate"_s] = field(header, k.dateColumn);
    v[u"Note"_s] = field(header, k.noteColumn);
    v[u"checker"_s] = field(header, k.checkerColumn);
    v[u"chkrq"_s] = field(header, k.checkDateColumn);
    if (!discountColumn.isEmpty()) {
        v[u"xxyh"_s] = field(header, discountColumn);
        v[u"xxyf"_s] = field(header, k.dueColumn);
        v[u"xxsf"_s] = field(header, k.paidColumn);
    }
    v[u"yf"_s] = Text::getAmountInCapitals(field(header, k.dueColumn));
    v[u"sf"_s] = Text::getAmountInCapitals(field(header, k.paidColumn));

    const QString partner = field(header, k.partnerColumn);
    if (k.partnerKind == u"ghs") {
        const Db::Rows party = Db::openQuerySelect(
            u"select * from jxc_ghsxx where ghs_sn = ? order by id limit 1"_s, {partner});
        v[u"ghsName"_s] = field(party, u"ghs_name"_s);
        v[u"ghsLxr"_s] = field(party, u"ghs_lxr"_s);
        v[u"ghsTele"_s] = field(party, u"ghs_tele"_s);
        v[u"ghsAddress"_s] = field(party, u"ghs_address"_s);
        return;
    }

    const Db::Rows party = Db::openQuerySelect(
        u"select * from jxc_khxx where kh_sn = ? order by id limit 1"_s, {partner});
    v[u"khName"_s] = field(party, u"kh_name"_s);
    v[u"khLxr"_s] = field(party, u"kh_lxr"_s);
    v[u"khTele"_s] = field(party, u"kh_tele"_s);
    v[u"khAddress"_s] = field(party, u"kh_address"_s);
    if (k.code == u"XS")
        v[u"khNote"_s] = field(party, u"kh_note"_s);

    // The balance before the document and the balance it leaves: before
    // posting the remainder is still to come, after posting it is already
    // in the customer's balance.
    const QString balanceText = getPartyBalance(partner, u"kh"_s);
    const double balance = balanceText.toDouble();
    const double due = header.isEmpty() ? 0 : header[0].number(k.dueColumn);
    const double paid = header.isEmpty() ? 0 : header[0].number(k.paidColumn);
    const QString status = field(header, k.statusColumn);
    const bool toAccount = field(header, k.settlementColumn) == u"1";
    v[u"khqk"_s] = balanceText;
    v[u"ljqkje"_s] = balanceText;
    if (toAccount && status == u"0")
        v[u"ljqkje"_s] = Db::numberText(Db::round(balance + due - paid, 6));
    if (toAccount && status == u"1")
        v[u"khqk"_s] = Db::numberText(Db::round(balance - due + paid, 6));
}

} // namespace

Db::Rows getPrintDetail(const QString &number, const QString &kind, PrintMode mode)
{
    LineQuery q;
    if (!lineQuery(kind, q))
        return {};

    const QString order = q.order == LineOrder::ByParameter
        ? Session::state().paramPrintLineOrder
        : QString();
    QString sql = u"select a.*, "_s + q.columns;
    if (order == u"2")
        sql += u", b.g_name as "_s + sortNameColumn;
    sql += u" from "_s + q.from + u" where a.gl_djh = ?"_s;
    Db::Params params{number};
    if (!q.condition.isEmpty())
        sql += u" and "_s + q.condition;
    if (mode == PrintMode::Entry) {
        sql += u" and a.a_name = ?"_s;
        params << Session::state().curOperatorName;
    }
    if (q.order == LineOrder::NewestFirst)
        sql += u" order by a.id desc"_s;
    else if (order == u"1")
        sql += u" order by a.g_sn, a.id"_s;
    else
        sql += u" order by a.id"_s;

    Db::Rows rows = Db::openQuerySelect(sql, params);
    if (order == u"2") {
        sortByName(rows);
        rows = withoutColumn(rows, sortNameColumn);
    }

    Db::Tx tx;
    Session::writeLog(Ledger::kind(kind).printLog);
    tx.commit();
    return rows;
}

QMap<QString, QString> getPrintVariables(const QString &number, const QString &word)
{
    QMap<QString, QString> v;
    if (word == u"cgjh") {
        setCompany(v);
        setTradeVariables(v, kind(u"CJ"_s), number, u"j_yhje"_s);
    } else if (word == u"cgth") {
        setCompany(v);
        setTradeVariables(v, kind(u"CT"_s), number, {});
    } else if (word == u"spxs") {
        setCompany(v);
        setTradeVariables(v, kind(u"XS"_s), number, u"ls_yhje"_s);
    } else if (word == u"xsth") {
        setCompany(v);
        setTradeVariables(v, kind(u"XT"_s), number, {});
    } else if (word == u"scrk" || word == u"bmly") {
        // The department is joined loosely: a document whose department row
        // has gone still prints its date and note.
        setCompany(v);
        const bool production = word == u"scrk";
        const Db::Rows header = headerRows(
            u"select a.*, c.de_name from "_s + (production ? u"jxc_scrkd"_s : u"jxc_bmlyd"_s)
                + u" a left join jxc_dept c on a.de_sn = c.de_sn where a.gl_djh = ?"_s,
            number);
        v[u"jhDate"_s] = field(header, production ? u"sc_rq"_s : u"ly_rq"_s);
        v[u"deName"_s] = field(header, u"de_name"_s);
        v[u"Note"_s] = field(header, production ? u"sc_note"_s : u"ly_note"_s);
    } else if (word == u"kcpd") {
        setCompany(v);
        const Db::Rows header =
            headerRows(u"select a.* from jxc_kcpd a where a.gl_djh = ?"_s, number);
        v[u"jhDate"_s] = field(header, u"pd_rq"_s);
        v[u"Note"_s] = field(header, u"pd_note"_s);
    }
    return v;
}

} // namespace Ledger

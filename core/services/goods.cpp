/*
 * Answers small questions about partners, prices, units and barcodes with single-row reads of the
 * open account set, each taking the first matching row by id. Prices and unit factors go through
 * storedNumber. It tells an empty value (no answer, so a fallback applies) from a stored number,
 * and throws on text that is neither. The price rules read the parameters of Session::state() at
 * each call, so a changed parameter applies from the next call.
 */
#include "goods.h"

#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/numbers.h"
#include "db/sql.h"
#include "db/tx.h"
#include "services/session.h"

#include <optional>

namespace Goods {

namespace {

// The customer type of plain retail prices; getCustomerTypeSN falls back to it, and
// getCustomerPrice reads no level column for it.
const QString retailType = QStringLiteral("1000");

// One field of the default partner's row: the first marked default among
// the partners not forbidden, else the first not forbidden.
QString defaultPartnerField(const QString &table, const QString &field, const QString &defaultFlag,
                            const QString &forbidFlag)
{
    // The table, field and flag names are fixed text from the four callers below and are placed
    // into the statement, not bound.
    const QString marked = QStringLiteral("select %1 from %2 where %3<>0 and %4=0 order by id limit 1")
                               .arg(field, table, defaultFlag, forbidFlag);
    const Db::Rows rows = Db::openQuerySelect(marked);
    if (!rows.isEmpty())
        return rows[0].text(field);
    const QString first = QStringLiteral("select %1 from %2 where %3=0 order by id limit 1")
                              .arg(field, table, forbidFlag);
    const Db::Rows any = Db::openQuerySelect(first);
    return any.isEmpty() ? QString() : any[0].text(field);
}

// A stored number read by `sql`: nothing for no row, NULL or empty text.
// Text that is no number is a damaged row and is reported, not read as 0.
std::optional<double> storedNumber(const char *routine, const QString &sql, const Db::Params &params)
{
    const QVariant v = Db::getSqlVariant(Db::accountSet(), sql, params);
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok)
            throw DbError(DbError::Kind::Statement, QString::fromLatin1(routine),
                          QStringLiteral("stored value is not a number: ") + text, sql);
        return number;
    }
    return v.toDouble();
}

// The goods column holding the level price of a customer type: "1001" ..
// "1005" read g_sj1 .. g_sj5 (the type's fourth character). Types are a
// fixed list, but the code is stored in every customer row; one that names
// no level gives no column rather than a statement on a missing one.
QString levelPriceColumn(const QString &type)
{
    if (type.size() < 4)
        return {};
    // Example: "1003" has '3' at index 3 and reads g_sj3; "1000" and "100" read no column.
    const QChar level = type.at(3);
    if (level < u'1' || level > u'5')
        return {};
    return QStringLiteral("g_sj") + level;
}

std::optional<double> goodsPrice(const QString &column, const QString &goodsSN)
{
    // The column is written into the statement text, so it is checked as an identifier first; a
    // bad name throws before any read.
    Db::requireIdentifier(column, "getCustomerPrice");
    return storedNumber("getCustomerPrice",
                        QStringLiteral("select %1 from jxc_goods where g_sn=? order by id limit 1").arg(column),
                        {goodsSN});
}

} // namespace

QString getDefaultSupplierSN()
{
    return defaultPartnerField(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_sn"),
                               QStringLiteral("ghs_default"), QStringLiteral("ghs_forbid"));
}

QString getDefaultSupplierName()
{
    return defaultPartnerField(QStringLiteral("jxc_ghsxx"), QStringLiteral("ghs_name"),
                               QStringLiteral("ghs_default"), QStringLiteral("ghs_forbid"));
}

QString getDefaultCustomerSN()
{
    return defaultPartnerField(QStringLiteral("jxc_khxx"), QStringLiteral("kh_sn"),
                               QStringLiteral("kh_default"), QStringLiteral("kh_forbid"));
}

QString getDefaultCustomerName()
{
    return defaultPartnerField(QStringLiteral("jxc_khxx"), QStringLiteral("kh_name"),
                               QStringLiteral("kh_default"), QStringLiteral("kh_forbid"));
}

void clearTempLines()
{
    clearTempLines(Db::accountSet());
}

void clearTempLines(Db::Connection &connection)
{
    // Refuses to write unless a transaction is open on this connection; rows are matched by the
    // operator's name, not by a code.
    Db::requireTx(connection, "clearTempLines");
    Db::execSql(connection, QStringLiteral("delete from jxc_tempspxf where a_name=?"),
                {Session::state().curOperatorName});
}

QString getCustomerTypeSN(const QString &customerSN)
{
    // With level prices off, every customer prices as retail and jxc_khxx is not read.
    if (!Session::isTrue(Session::state().paramLevelPrices))
        return retailType;
    const QString type = Db::getSqlValue(
        QStringLiteral("select kt_sn from jxc_khxx where kh_sn=? order by id limit 1"), {customerSN});
    return type.isEmpty() ? retailType : type;
}

QString getCustomerPrice(const QString &customerSN, const QString &goodsSN)
{
    const Session::State &s = Session::state();
    const QString type = getCustomerTypeSN(customerSN);
    // Retail reads no level column; any other type takes its column from its fourth character, or
    // none.
    const QString levelColumn = type == retailType ? QString() : levelPriceColumn(type);
    std::optional<double> price;

    // A source other than "1" or "0" reads neither branch and goes straight to g_sj.
    if (s.paramSalePriceSource == u"1") {
        if (type != retailType) {
            if (!levelColumn.isEmpty())
                price = goodsPrice(levelColumn, goodsSN);
        } else {
            price = storedNumber("getCustomerPrice",
                                 QStringLiteral("select kb_dj from jxc_khbj where kh_sn=? and g_sn=? "
                                                "order by id limit 1"),
                                 {customerSN, goodsSN});
        }
    } else if (s.paramSalePriceSource == u"0") {
        if (!levelColumn.isEmpty())
            price = goodsPrice(levelColumn, goodsSN);
    }

    // A found price, 0 included, is kept; only "nothing" falls back to the base price g_sj.
    // Example: source "0", type "1002", g_sj2 NULL, g_sj 8.456 and 2 money decimals: 8.456 is
    // rounded to 8.46 before it becomes text.
    if (!price)
        price = goodsPrice(QStringLiteral("g_sj"), goodsSN);
    return Db::numberText(Db::round(price.value_or(0.0), s.paramMoneyDecimals));
}

QList<Combos::Item> fillSettlementCombo(const QString &kind)
{
    QString rest;
    // The kind only picks the wording of the code "2" item; the first item is shared.
    if (kind == u"cg")
        rest = QStringLiteral("余款记入应付帐");
    else if (kind == u"xs")
        rest = QStringLiteral("余款记入应收帐");
    else
        throw DbError(DbError::Kind::Usage, QStringLiteral("fillSettlementCombo"),
                      QStringLiteral("unknown settlement kind: ") + kind);
    return {
        {QStringLiteral("按实付款结算"), QStringLiteral("1")},
        {rest, QStringLiteral("2")},
    };
}

QList<Combos::Item> fillUnitCombo(const QString &goodsSN)
{
    QList<Combos::Item> items;
    // limit 1 keeps the base unit to at most one item.
    const Db::Rows base = Db::openQuerySelect(
        QStringLiteral("select dw_name from jxc_goods where g_sn=? order by id limit 1"), {goodsSN});
    for (const Db::Row &row : base)
        items.append({row.text(QStringLiteral("dw_name")), QString()});

    // The base unit is not compared with the auxiliary names, so a name present in both lists
    // appears twice.
    if (Session::isTrue(Session::state().paramAuxUnits)) {
        // A unit entered twice is offered once, at its first place.
        const Db::Rows aux = Db::openQuerySelect(
            QStringLiteral("select dw_name from jxc_goodsdw where g_sn=? group by dw_name order by min(id)"),
            {goodsSN});
        for (const Db::Row &row : aux)
            items.append({row.text(QStringLiteral("dw_name")), QString()});
    }
    return items;
}

double getUnitFactor(const QString &goodsSN, const QString &unit)
{
    const std::optional<double> factor = storedNumber(
        "getUnitFactor",
        QStringLiteral("select g_zhxs from jxc_goodsdw where g_sn=? and dw_name=? order by id limit 1"),
        {goodsSN, unit});
    // Example: a 箱 row with g_zhxs 12 gives 12. The base unit has no jxc_goodsdw row and gives 1,
    // as does an empty factor.
    return factor.value_or(1.0);
}

QString getUnitBarcode(const QString &goodsSN, const QString &unit)
{
    const QString own = QStringLiteral("select g_sptm from jxc_goods where g_sn=? order by id limit 1");
    // With auxiliary units off, only the goods' own barcode is read, whatever `unit` is.
    if (!Session::isTrue(Session::state().paramAuxUnits))
        return Db::getSqlValue(own, {goodsSN});

    QString barcode = Db::getSqlValue(
        QStringLiteral("select g_sptm from jxc_goodsdw where g_sn=? and dw_name=? order by id limit 1"),
        {goodsSN, unit});
    // Each fallback runs only when the step before gave "", so the unit's barcode wins over the
    // goods' own, and the goods' own over its extra barcodes.
    if (barcode.isEmpty())
        barcode = Db::getSqlValue(own, {goodsSN});
    if (barcode.isEmpty())
        barcode = Db::getSqlValue(
            QStringLiteral("select g_sptm from jxc_goodstm where g_sn=? order by id limit 1"), {goodsSN});
    return barcode;
}

QString getImportFieldId(const QString &fieldName, const QString &tableName)
{
    // The values are bound in placeholder order, table first and then field, which is the reverse
    // of the argument order.
    return Db::getSqlValue(QStringLiteral("select i_fieldid from jxc_import where i_tablename=? "
                                          "and i_fieldname=? order by id limit 1"),
                           {tableName, fieldName});
}

} // namespace Goods

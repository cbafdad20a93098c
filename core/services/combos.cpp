/*
 * Builds combo-box item lists from a table of the open account set, or, for account sets, from the
 * catalogue. Each function checks the names it splices into the SQL, selects every row and turns
 * each row into an Item of display text and code. Plain lists give their items a null code, while
 * coded lists give every row a non-null code. Extra entries go before or after the rows in an
 * order that differs between the functions.
 */
#include "combos.h"

#include "db/datamodule.h"
#include "db/dberror.h"
#include "db/rows.h"
#include "db/sql.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

// The code given to the extra entries that codeComboItems and codeComboWhereItems add around the
// rows.
const QString extraItemCode = u"-1"_s;

// An order is built into the statement, so it may only name columns.
void requireOrder(const QString &order, const char *routine)
{
    // Each comma-separated term must be one identifier, optionally followed by asc or desc in any
    // letter case. For example, "sort_no desc, id" passes. "name collate nocase" has three words
    // and throws, and so does a trailing comma, which gives an empty term.
    const QStringList terms = order.split(u',');
    for (const QString &term : terms) {
        const QStringList words = term.simplified().split(u' ', Qt::SkipEmptyParts);
        const bool directionOk = words.size() == 1
            || (words.size() == 2
                && (words[1].compare(u"asc"_s, Qt::CaseInsensitive) == 0
                    || words[1].compare(u"desc"_s, Qt::CaseInsensitive) == 0));
        if (words.isEmpty() || !directionOk)
            throw DbError(DbError::Kind::Usage, QString::fromLatin1(routine),
                          u"not an order of columns: "_s + order);
        Db::requireIdentifier(words[0], routine);
    }
}

QString selectAll(const QString &table, const QString &order, const char *routine,
                  const QString &where = {})
{
    // Only the table and the order are checked here. A non-empty where clause is placed between
    // the table and the order by as given.
    Db::requireIdentifier(table, routine);
    requireOrder(order, routine);
    QString sql = u"select * from "_s + table;
    if (!where.isEmpty())
        sql += u' ' + where;
    return sql + u" order by "_s + order;
}

QList<Combos::Item> plainItems(const QString &table, const QString &field, const QString &order,
                               const char *routine)
{
    Db::requireIdentifier(field, routine);
    const Db::Rows rows = Db::openQuerySelect(selectAll(table, order, routine));
    QList<Combos::Item> items;
    items.reserve(rows.count());
    for (const Db::Row row : rows)
        items.append({row.text(field).trimmed(), QString()});
    return items;
}

QList<Combos::Item> codedItems(const Db::Rows &rows, const QString &displayField,
                               const QString &codeField)
{
    QList<Combos::Item> items;
    items.reserve(rows.count());
    for (const Db::Row row : rows) {
        // A NULL code still marks the item as carrying one ("").
        QString code = row.text(codeField);
        if (code.isNull())
            code = u""_s;
        items.append({row.text(displayField), code});
    }
    return items;
}

} // namespace

QList<Combos::Item> Combos::comboBoxItems(const QString &table, const QString &field,
                                          const QString &order, const QString &emptyFlag,
                                          const QString &firstItem)
{
    QList<Item> items;
    // The empty entry comes before firstItem here, while cxComboBoxItems puts firstItem first. For
    // example, emptyFlag "1" and firstItem "All" give "", "All" here, and "All", "" there. Only
    // the exact flag "1" adds the empty entry.
    if (emptyFlag == u"1"_s)
        items.append({u""_s, QString()});
    if (!firstItem.isEmpty())
        items.append({firstItem, QString()});
    return items + plainItems(table, field, order, "fillComboBox");
}

QList<Combos::Item> Combos::cxComboBoxItems(const QString &table, const QString &field,
                                            const QString &order, const QString &emptyFlag,
                                            const QString &firstItem)
{
    QList<Item> items;
    if (!firstItem.isEmpty())
        items.append({firstItem, QString()});
    if (emptyFlag == u"1"_s)
        items.append({u""_s, QString()});
    return items + plainItems(table, field, order, "fillCxComboBox");
}

QList<Combos::Item> Combos::accountSetItems(const QString &table, const QString &displayField,
                                            const QString &codeField, const QString &order)
{
    const char *routine = "fillAccountSetCombo";
    // The rows come from the catalogue connection, not from the open set's, and sets with
    // zt_forbid other than 0 are left out.
    Db::requireIdentifier(table, routine);
    Db::requireIdentifier(displayField, routine);
    Db::requireIdentifier(codeField, routine);
    requireOrder(order, routine);
    // The default flag is stored 1/0: descending puts the default set first.
    const Db::Rows rows = Db::openQuerySelect(
        Db::catalogue(),
        u"select * from "_s + table + u" where zt_forbid=0 order by zt_default desc, "_s + order);
    return codedItems(rows, displayField, codeField);
}

QList<Combos::Item> Combos::codeComboItems(const QString &table, const QString &displayField,
                                           const QString &codeField, const QString &order,
                                           const QString &firstItem)
{
    const char *routine = "fillCodeCombo";
    Db::requireIdentifier(displayField, routine);
    Db::requireIdentifier(codeField, routine);
    QList<Item> items;
    if (!firstItem.isEmpty())
        items.append({firstItem, extraItemCode});
    const Db::Rows rows = Db::openQuerySelect(selectAll(table, order, routine));
    return items + codedItems(rows, displayField, codeField);
}

QList<Combos::Item> Combos::codeComboWhereItems(const QString &table, const QString &displayField,
                                                const QString &codeField, const QString &order,
                                                const QString &where, const QString &lastItem,
                                                const QVariantList &params)
{
    const char *routine = "fillCodeComboWhere";
    Db::requireIdentifier(displayField, routine);
    Db::requireIdentifier(codeField, routine);
    // params are bound to the placeholders of the where clause.
    const Db::Rows rows = Db::openQuerySelect(selectAll(table, order, routine, where), params);
    QList<Item> items = codedItems(rows, displayField, codeField);
    // The last entry is added only when a where clause was given; with an empty where, lastItem is
    // dropped.
    if (!where.isEmpty() && !lastItem.isEmpty())
        items.append({lastItem, extraItemCode});
    return items;
}

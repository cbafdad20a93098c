#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// The items of the combo boxes that list rows of a table. An item may carry
// the code of the record it shows (a department code, an operator code, an
// account set's database file name, "-1" for an extra item such as
// "所有部门" or "添加新部门..."), so the code travels with the text. The widget
// side (ui/combos.h) puts these items into a QComboBox.
//
// Table and column names are checked with Db::requireIdentifier; an order is
// one or more column names, each optionally followed by asc or desc.
// Database errors are not caught.
namespace Combos {

struct Item
{
    QString text;
    // The item's code; a null QString when the item carries none (the plain
    // lists), which reads back as "".
    QString code;
    bool hasCode() const { return !code.isNull(); }
};

// The plain lists, without codes: an empty item when emptyFlag is "1", then
// firstItem when it is not empty, then the trimmed text of `field` of every
// row of `table` in `order`.
QList<Item> comboBoxItems(const QString &table, const QString &field, const QString &order,
                          const QString &emptyFlag, const QString &firstItem);
// The same with firstItem (when not empty) before the empty item.
QList<Item> cxComboBoxItems(const QString &table, const QString &field, const QString &order,
                            const QString &emptyFlag, const QString &firstItem);

// The account sets of the catalogue that are not disabled, the default set
// first, then in `order`: text `displayField` (untrimmed), code `codeField`.
// The login dialog lists (jxc_xtzt, zt_name, zt_dbname, zt_sn).
QList<Item> accountSetItems(const QString &table, const QString &displayField,
                            const QString &codeField, const QString &order);

// firstItem (when not empty) with the code "-1", then every row of `table`
// in `order`: text `displayField` (untrimmed), code `codeField`.
QList<Item> codeComboItems(const QString &table, const QString &displayField,
                           const QString &codeField, const QString &order,
                           const QString &firstItem);

// Every row of "select * from table <where> order by <order>" with its code,
// then lastItem with the code "-1" when both `where` and lastItem are not
// empty. `where` is program text with its keyword ("where 1=1",
// "where de_sn<>?"); any value in it is a "?" bound from `params`.
QList<Item> codeComboWhereItems(const QString &table, const QString &displayField,
                                const QString &codeField, const QString &order,
                                const QString &where, const QString &lastItem,
                                const QVariantList &params = {});

} // namespace Combos

/*
 * Fills QComboBox widgets with items that the Combos service functions build from a table, and
 * reads an item's code back by index. Each fill wrapper passes its arguments unchanged to the
 * matching builder and hands the resulting list to fillItems, so every combo is filled the same
 * way. The code goes into the item's user data, where getComboCode reads it back.
 */
#include "combos.h"

#include "db/dberror.h"

#include <QComboBox>
#include <QSignalBlocker>

using namespace Qt::Literals::StringLiterals;

void Combos::fillItems(QComboBox *combo, const QList<Item> &items)
{
    // Filling is not a choice of the user: no change signals, no selection.
    const QSignalBlocker blocker(combo);
    // Clearing first makes each fill a full replacement, so refilling the same combo never doubles
    // its items.
    combo->clear();
    for (const Item &item : items)
        combo->addItem(item.text, item.hasCode() ? QVariant(item.code) : QVariant());
    // With signals blocked, this -1 emits nothing, so a slot on currentIndexChanged runs only once
    // the caller picks an index.
    combo->setCurrentIndex(-1);
}

void Combos::fillComboBox(QComboBox *combo, const QString &table, const QString &field,
                          const QString &order, const QString &emptyFlag,
                          const QString &firstItem)
{
    fillItems(combo, comboBoxItems(table, field, order, emptyFlag, firstItem));
}

void Combos::fillCxComboBox(QComboBox *combo, const QString &table, const QString &field,
                            const QString &order, const QString &emptyFlag,
                            const QString &firstItem)
{
    fillItems(combo, cxComboBoxItems(table, field, order, emptyFlag, firstItem));
}

void Combos::fillAccountSetCombo(QComboBox *combo, const QString &table,
                                 const QString &displayField, const QString &codeField,
                                 const QString &order)
{
    fillItems(combo, accountSetItems(table, displayField, codeField, order));
}

void Combos::fillCodeCombo(QComboBox *combo, const QString &table, const QString &displayField,
                           const QString &codeField, const QString &order,
                           const QString &firstItem)
{
    fillItems(combo, codeComboItems(table, displayField, codeField, order, firstItem));
}

void Combos::fillCodeComboWhere(QComboBox *combo, const QString &table,
                                const QString &displayField, const QString &codeField,
                                const QString &order, const QString &where,
                                const QString &lastItem, const QVariantList &params)
{
    fillItems(combo,
              codeComboWhereItems(table, displayField, codeField, order, where, lastItem, params));
}

QString Combos::getComboCode(const QComboBox *combo, int index)
{
    // Without this check an out-of-range index would give an invalid QVariant and read as "",
    // which looks the same as an item without a code. For a combo with 3 items, index 3 or -1
    // throws, and the message names the index, the count 3 and the combo's objectName.
    if (index < 0 || index >= combo->count())
        throw DbError(DbError::Kind::Usage, u"getComboCode"_s,
                      u"item index %1 is outside the %2 items of %3"_s.arg(index)
                          .arg(combo->count())
                          .arg(combo->objectName()));
    // QComboBox::addItem stores its second argument under Qt::UserRole, so this is the code
    // written by fillItems.
    return combo->itemData(index, Qt::UserRole).toString();
}

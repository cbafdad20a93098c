#pragma once

#include "services/combos.h"

#include <QString>
#include <QVariantList>

class QComboBox;

// Combo boxes filled from a table. Each item's code (see services/combos.h)
// is kept in the item's Qt::UserRole data; getComboCode reads it back.
// Every filler clears the items first and selects none (current index -1),
// without emitting the combo's signals; the caller sets the index.
namespace Combos {

// Replaces the items of the combo with `items`.
void fillItems(QComboBox *combo, const QList<Item> &items);

// Empty item when emptyFlag is "1", then firstItem, then the rows' trimmed
// `field`; no codes.
void fillComboBox(QComboBox *combo, const QString &table, const QString &field,
                  const QString &order, const QString &emptyFlag, const QString &firstItem);
// As fillComboBox, with firstItem before the empty item.
void fillCxComboBox(QComboBox *combo, const QString &table, const QString &field,
                    const QString &order, const QString &emptyFlag, const QString &firstItem);
// The account sets of the catalogue, the default first; codes from codeField.
void fillAccountSetCombo(QComboBox *combo, const QString &table, const QString &displayField,
                         const QString &codeField, const QString &order);
// firstItem (code "-1") when not empty, then the rows with their codes.
void fillCodeCombo(QComboBox *combo, const QString &table, const QString &displayField,
                   const QString &codeField, const QString &order, const QString &firstItem);
// The rows selected by `where` (values bound from `params`) with their codes,
// then lastItem (code "-1") when `where` and lastItem are not empty.
void fillCodeComboWhere(QComboBox *combo, const QString &table, const QString &displayField,
                        const QString &codeField, const QString &order, const QString &where,
                        const QString &lastItem, const QVariantList &params = {});

// The code of the item at `index`; "" for an item without one. Throws
// DbError (kind Usage) for an index outside the items.
QString getComboCode(const QComboBox *combo, int index);

} // namespace Combos

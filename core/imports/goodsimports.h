#pragma once

#include "imports/templateimport.h"

#include <QString>

// The fixed-template imports of the goods' own lists: a kit's ingredient
// lines and the goods' auxiliary units. Both copy only the rows without a
// problem (verdict 0); a row repeating an earlier row of the sheet that
// will be imported is refused like one already stored.
namespace TemplateImport {

// Two cells: ingredient code, quantity. The first failing check decides.
// `kit` is the goods whose lines are imported; "-1" (the pending code) for
// a goods not yet saved, whose existing lines are the operator's own.
Descriptor ingredientImport(const QString &kit);

// Copies the accepted rows as lines of `kit` (quantity and ingredient, the
// operator) in sheet order and clears the operator's scratch rows; one
// transaction. Returns the lines added.
int importIngredients(const QString &kit);

// Five cells: goods code, goods name, unit, factor, barcode. A later
// failing check replaces the verdict but never with a lower one. A unit
// name not yet in the unit list is added while reading, for refused rows
// too.
const Descriptor &auxUnitImport();

// Copies the accepted rows into the goods' auxiliary units with the factor
// and every price of the goods times the factor (retail price 0), in sheet
// order, and clears the operator's scratch rows; one transaction. Returns
// the units added.
int importAuxUnits();

namespace Texts {
inline const QString kitItself = QStringLiteral("该配料信息不能加入");
inline const QString ingredientExists = QStringLiteral("该配料已存在");
inline const QString badNumber = QStringLiteral("数值格式错误");
inline const QString factorZeroOrOne = QStringLiteral("转换系数不能为0或1");
inline const QString factorNotPositive = QStringLiteral("转换系数不能为零或负数");
inline const QString barcodeExists = QStringLiteral("商品条码已存在");
inline const QString unitRepeated = QStringLiteral("单位不能重复");
} // namespace Texts

} // namespace TemplateImport

#pragma once

#include <QString>

// The texts the stock windows show, in one place.
namespace StockTexts {

inline const QString noDepartment = QStringLiteral("请选择领用部门！");
inline const QString noProductionDepartment = QStringLiteral("请选择生产部门！");
inline const QString deleteProductLine = QStringLiteral("您确定要删除当前选中的产品吗！");
inline const QString reviewOne = QStringLiteral("您确定要审核当前选中的单据吗！");
inline const QString scanShort = QStringLiteral("库存数量小于领用数量，不能出库！");
inline const QString scanShortQuestion =
    QStringLiteral("库存数量小于领用数量，领用后将产生负库存，继续领用吗?");
// The goods picker's stock answer, once per add command.
inline const QString pickShort = QStringLiteral("领用数量不能大于库存数量，重新输入！");
inline const QString pickShortQuestion =
    QStringLiteral("领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?");
// The line editor's stock test.
inline const QString editShort = QStringLiteral("库存数量小于销售数量，不能出库！");
inline const QString editShortQuestion =
    QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?");

} // namespace StockTexts

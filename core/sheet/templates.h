#pragma once

#include "writer.h"

#include <QList>
#include <QString>
#include <QStringList>

// The spreadsheet templates of the imports, shipped in 模板文件/ beside the
// program and opened from the import dialogs' "软件提供的Excel模板" link.
// The column-mapping imports (goods, suppliers, customers) match titles
// against the captions of jxc_import, so their templates carry exactly those
// captions; the fixed-template imports read columns by position, so their
// titles only name what each position means. Required columns have red
// titles.
namespace Sheet {

enum class TemplateKind {
    Goods,           // 商品信息模板
    Suppliers,       // 供货商模板
    Customers,       // 客户模板
    Ingredients,     // 配料模板
    AuxiliaryUnits,  // 商品辅助单位模板
    PurchaseReceipt, // 采购进货单模板
    Sale,            // 商品销售单模板
    Stocktake,       // 库存盘点模板
    Count
};

struct ImportTemplate
{
    TemplateKind kind;
    QString fileName;     // "商品信息模板.xlsx"
    QStringList titles;   // in column order
    QStringList required; // the titles drawn in red
};

// The folder of the templates under the program folder.
inline const QString templateFolder = QStringLiteral("模板文件");

// Every template, in TemplateKind order.
const QList<ImportTemplate> &importTemplates();
const ImportTemplate &importTemplate(TemplateKind kind);

// The template's file in the program folder: AppPaths::path("模板文件/" + name).
QString installedTemplatePath(TemplateKind kind);

// The template as a grid: its titles, red where required; columns holding
// codes, barcodes and telephone numbers are formatted as text so that what
// a user types there keeps its leading zeros.
Grid templateGrid(const ImportTemplate &importTemplate);

// Writes one template, or all of them, into `folder` (which must exist);
// returns the paths written. Throws SheetError.
QString writeTemplate(const ImportTemplate &importTemplate, const QString &folder);
QStringList writeTemplates(const QString &folder);

} // namespace Sheet

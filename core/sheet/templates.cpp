#include "templates.h"

#include "apppaths.h"
#include "schema/schema.h"

#include <QDir>
#include <QTimeZone>

namespace Sheet {

namespace {

// Titles of columns where users type codes, barcodes or telephone numbers:
// in a General column Excel would turn "00012" into 12 and "0755..." into a
// number without its zero.
const QStringList &textTitles()
{
    static const QStringList titles{
        QStringLiteral("商品编号"),
        QStringLiteral("商品条码"),
        QStringLiteral("联系电话"),
    };
    return titles;
}

// The captions a column-mapping import matches titles against, in the order
// of the jxc_import rows.
QStringList importCaptions(const QString &tableName)
{
    const Schema::DefaultRows &rows = Schema::table(QStringLiteral("jxc_import")).defaults;
    const qsizetype captionColumn = rows.columns.indexOf(QStringLiteral("i_fieldname"));
    const qsizetype tableColumn = rows.columns.indexOf(QStringLiteral("i_tablename"));
    QStringList captions;
    for (const QVariantList &row : rows.rows) {
        if (row.at(tableColumn).toString() == tableName)
            captions << row.at(captionColumn).toString();
    }
    return captions;
}

QList<ImportTemplate> buildTemplates()
{
    using K = TemplateKind;
    QList<ImportTemplate> list{
        {K::Goods, QStringLiteral("商品信息模板.xlsx"), importCaptions(QStringLiteral("jxc_goods")),
         {QStringLiteral("商品名称")}},
        {K::Suppliers, QStringLiteral("供货商模板.xlsx"), importCaptions(QStringLiteral("jxc_ghsxx")),
         {QStringLiteral("供货商名称")}},
        {K::Customers, QStringLiteral("客户模板.xlsx"), importCaptions(QStringLiteral("jxc_khxx")),
         {QStringLiteral("客户名称")}},
        // Position 0 the ingredient's goods code, 1 its quantity.
        {K::Ingredients, QStringLiteral("配料模板.xlsx"),
         {QStringLiteral("商品编号"), QStringLiteral("数量")},
         {QStringLiteral("商品编号"), QStringLiteral("数量")}},
        // A name that differs from the goods' name keeps the row out of the
        // import, so the name is required as well.
        {K::AuxiliaryUnits, QStringLiteral("商品辅助单位模板.xlsx"),
         {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("转换系数"),
          QStringLiteral("商品条码")},
         {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("转换系数")}},
        // An empty price is taken as 0 and a differing name only warns.
        {K::PurchaseReceipt, QStringLiteral("采购进货单模板.xlsx"),
         {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("数量"),
          QStringLiteral("备注")},
         {QStringLiteral("商品编号"), QStringLiteral("数量")}},
        // An empty discount rate is taken as 1 (no discount).
        {K::Sale, QStringLiteral("商品销售单模板.xlsx"),
         {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("打折率"),
          QStringLiteral("数量"), QStringLiteral("备注")},
         {QStringLiteral("商品编号"), QStringLiteral("单价"), QStringLiteral("数量")}},
        // The counted quantity comes first, then the goods code.
        {K::Stocktake, QStringLiteral("库存盘点模板.xlsx"),
         {QStringLiteral("盘点数量"), QStringLiteral("商品编号")},
         {QStringLiteral("盘点数量"), QStringLiteral("商品编号")}},
    };
    return list;
}

// The templates are shipped files: a fixed creation time makes every
// regeneration byte for byte the same, so unchanged templates never show up
// as changed.
QDateTime templateCreated()
{
    return QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
}

} // namespace

const QList<ImportTemplate> &importTemplates()
{
    static const QList<ImportTemplate> templates = buildTemplates();
    return templates;
}

const ImportTemplate &importTemplate(TemplateKind kind)
{
    return importTemplates().at(int(kind));
}

QString installedTemplatePath(TemplateKind kind)
{
    return AppPaths::path(templateFolder + QLatin1Char('/') + importTemplate(kind).fileName);
}

Grid templateGrid(const ImportTemplate &importTemplate)
{
    Grid grid;
    grid.titles = importTemplate.titles;
    for (int column = 0; column < grid.titles.size(); ++column) {
        const QString &title = grid.titles.at(column);
        if (importTemplate.required.contains(title))
            grid.redTitles.insert(column);
        if (textTitles().contains(title))
            grid.textColumns.insert(column);
    }
    grid.created = templateCreated();
    return grid;
}

QString writeTemplate(const ImportTemplate &importTemplate, const QString &folder)
{
    return writeXlsx(QDir(folder).filePath(importTemplate.fileName), templateGrid(importTemplate));
}

QStringList writeTemplates(const QString &folder)
{
    QStringList written;
    for (const ImportTemplate &importTemplate : importTemplates())
        written << writeTemplate(importTemplate, folder);
    return written;
}

} // namespace Sheet

/*
 * Builds the report templates the program ships as code and registers them by name. The Build
 * helpers make A4 page formats, text and line objects, and a table's column titles, data row,
 * totals row and page footer. makeListTemplate turns a ListSpec into a list report. It calls
 * fitColumns first so that the title, data and totals rows all use the same fitted widths and line
 * up. names, byName and writeAll look a template up among the documents, the barcode labels, the
 * price tags, the money vouchers and the list specs, in that order.
 */
#include "templates.h"

#include "templates_build.h"

#include <QDir>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Report::Templates {

namespace Build {

PageFormat a4Portrait()
{
    PageFormat page;
    page.paper = u"A4"_s;
    page.widthMm = 210;
    page.heightMm = 297;
    page.marginLeftMm = 12;
    page.marginRightMm = 12;
    page.marginTopMm = 10;
    page.marginBottomMm = 10;
    return page;
}

PageFormat a4Landscape()
{
    PageFormat page = a4Portrait();
    page.landscape = true;
    return page;
}

// On a landscape page the sheet's height runs across, so the printable width is 210 − 12 − 12 =
// 186 mm in portrait and 297 − 24 = 273 mm in landscape.
double printableWidth(const PageFormat &page)
{
    const double sheet = page.landscape ? page.heightMm : page.widthMm;
    return sheet - page.marginLeftMm - page.marginRightMm;
}

Object text(double x, double y, double w, double h, const QString &expression, double fontPt,
            int alignment)
{
    Object o;
    o.type = ObjectType::Text;
    o.rectMm = QRectF(x, y, w, h);
    o.text = expression;
    o.fontSizePt = fontPt;
    o.alignment = alignment;
    return o;
}

Object boldText(double x, double y, double w, double h, const QString &expression, double fontPt,
                int alignment)
{
    Object o = text(x, y, w, h, expression, fontPt, alignment);
    o.bold = true;
    return o;
}

Object hLine(double x, double y, double w, double widthMm)
{
    Object o;
    o.type = ObjectType::Line;
    o.rectMm = QRectF(x, y, w, 0);
    o.lineWidthMm = widthMm;
    return o;
}

// "#,0.00", "0.000", "money" and "qty" count as number formats; "yyyy-MM-dd", "capitals" and the
// empty format do not. Any other pattern counts only if it contains a '0'.
bool isNumberFormat(const QString &format)
{
    if (format.isEmpty() || format == u"yyyy-MM-dd"_s || format == u"capitals"_s)
        return false;
    return format == u"money"_s || format == u"qty"_s || format.contains(u'0');
}

namespace {

// Rounds to the nearest tenth of a millimetre: 33.333 gives 33.3.
double roundTenth(double mm)
{
    return std::round(mm * 10) / 10;
}

const QString rowNumberCaption = u"序号"_s;
constexpr double rowNumberWidth = 9;

// A framed cell of the table; the frame is thinner than the outline lines.
Object cell(double x, double w, double h, const QString &expression, int alignment)
{
    Object o = text(x, 0, w, h, expression, bodyFontPt, alignment);
    o.frame = true;
    o.lineWidthMm = 0.2;
    return o;
}

} // namespace

// The row number column stays at 9 mm. Every other column is scaled by (width − 9) / declared and
// rounded to a tenth. Example: three 30 mm columns, width 100, no row numbers: the scale is 1.111,
// each column becomes 33.3 and 99.9 mm is used. The first widest column takes the missing 0.1 mm
// and becomes 33.4.
QList<ListColumn> fitColumns(const QList<ListColumn> &columns, double width, bool rowNumbers)
{
    QList<ListColumn> fitted;
    if (rowNumbers)
        fitted.append({rowNumberCaption, QString(), rowNumberWidth, QString(), false});
    fitted.append(columns);

    double declared = 0;
    for (const ListColumn &c : columns)
        declared += c.widthMm;
    const double fixed = rowNumbers ? rowNumberWidth : 0;
    // With no declared width (no columns, or all zero) the scale is 1 and the widths are left as
    // given.
    const double scale = declared > 0 ? (width - fixed) / declared : 1;
    double used = 0;
    qsizetype widest = -1;
    for (qsizetype i = rowNumbers ? 1 : 0; i < fitted.size(); ++i) {
        fitted[i].widthMm = roundTenth(fitted[i].widthMm * scale);
        used += fitted[i].widthMm;
        if (widest < 0 || fitted[i].widthMm > fitted[widest].widthMm)
            widest = i;
    }
    // Rounding leaves a few tenths over or short; the widest column absorbs
    // them so the table closes exactly at the right margin.
    if (widest >= 0)
        fitted[widest].widthMm = roundTenth(fitted[widest].widthMm + (width - fixed - used));
    return fitted;
}

// The title row is 0.5 mm taller than a data row. x accumulates, so each cell starts where the
// previous one ends.
Band columnTitles(const QList<ListColumn> &columns)
{
    Band band;
    band.type = BandType::PageHeader;
    band.heightMm = rowHeightMm + 0.5;
    double x = 0;
    for (const ListColumn &c : columns) {
        Object o = cell(x, c.widthMm, band.heightMm, c.caption, alignCenter);
        o.bold = true;
        band.objects.append(o);
        x += c.widthMm;
    }
    return band;
}

Band dataRow(const QList<ListColumn> &columns, const QString &dataset)
{
    Band band;
    band.type = BandType::MasterData;
    band.heightMm = rowHeightMm;
    band.dataset = dataset;
    double x = 0;
    for (const ListColumn &c : columns) {
        // Any column without a field is treated as the row number column and prints [LINE#],
        // centred.
        const bool rowNumber = c.field.isEmpty();
        const QString expression =
            rowNumber ? u"[LINE#]"_s : u"["_s + dataset + u'.' + c.field + u']';
        const int alignment =
            rowNumber ? alignCenter : (isNumberFormat(c.format) ? alignRight : alignLeft);
        Object o = cell(x, c.widthMm, band.heightMm, expression, alignment);
        o.format = c.format;
        band.objects.append(o);
        x += c.widthMm;
    }
    return band;
}

QList<Object> totalsRow(const QList<ListColumn> &columns, const QString &dataset,
                        const QString &label, double y)
{
    QList<Object> objects;
    // When no column is totalled, firstTotal stays at size(). The label then spans every column
    // and no value cells follow.
    qsizetype firstTotal = columns.size();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].total) {
            firstTotal = i;
            break;
        }
    }
    double labelWidth = 0;
    for (qsizetype i = 0; i < firstTotal; ++i)
        labelWidth += columns[i].widthMm;
    // When the first column is itself a total, the label width is 0 and no label cell is made.
    if (labelWidth > 0) {
        Object o = cell(0, labelWidth, rowHeightMm, label, alignCenter);
        o.bold = true;
        o.rectMm.moveTop(y);
        objects.append(o);
    }
    // From the first total onward every column gets a cell. Columns that are not totalled get an
    // empty framed cell, so the row's frame runs to the right margin.
    double x = labelWidth;
    for (qsizetype i = firstTotal; i < columns.size(); ++i) {
        const ListColumn &c = columns[i];
        const QString expression =
            c.total ? u"[SUM("_s + dataset + u'.' + c.field + u")]"_s : QString();
        Object o = cell(x, c.widthMm, rowHeightMm, expression, alignRight);
        o.format = c.total ? c.format : QString();
        o.bold = c.total;
        o.rectMm.moveTop(y);
        objects.append(o);
        x += c.widthMm;
    }
    return objects;
}

// The left text takes 60% of the width and the page count takes the right 40%. Both sit 1.5 mm
// down, under a rule at 0.8 mm.
Band pageFooter(double width, const QString &left)
{
    Band band;
    band.type = BandType::PageFooter;
    band.heightMm = 7;
    band.objects.append(hLine(0, 0.8, width, 0.2));
    const QString leftText = left.isEmpty() ? u"打印时间：[DATE] [TIME]"_s : left;
    band.objects.append(text(0, 1.5, width * 0.6, 5, leftText, 8));
    band.objects.append(
        text(width * 0.6, 1.5, width * 0.4, 5, u"第 [PAGE#] 页 / 共 [TOTALPAGES#] 页"_s, 8, alignRight));
    return band;
}

} // namespace Build

// ---- Lists -------------------------------------------------------------------

Template makeListTemplate(const ListSpec &spec)
{
    using namespace Build;
    // The 9 mm here must match rowNumberWidth. The declared widths decide only the orientation;
    // fitColumns then stretches or shrinks the columns to fill the page.
    double declared = spec.rowNumbers ? 9 : 0;
    for (const ListColumn &c : spec.columns)
        declared += c.widthMm;

    Template report;
    report.name = spec.name;
    // Example: declared widths totalling 200 mm exceed the portrait's 186 mm, so the page turns
    // landscape and the columns are fitted to 273 mm.
    report.page = declared > printableWidth(a4Portrait()) ? a4Landscape() : a4Portrait();
    const double width = printableWidth(report.page);
    const QList<ListColumn> columns = fitColumns(spec.columns, width, spec.rowNumbers);

    Band title;
    title.type = BandType::ReportTitle;
    title.objects.append(boldText(0, 0, width, 9, spec.title, 15, alignCenter));
    title.heightMm = 11;
    if (!spec.subtitle.isEmpty()) {
        title.objects.append(text(0, 10, width, 5, spec.subtitle, 9, alignCenter));
        // A subtitle is placed at 10 mm, which grows the title band from 11 to 17 mm.
        title.heightMm = 17;
    }
    report.bands.append(title);
    report.bands.append(columnTitles(columns));
    report.bands.append(dataRow(columns, spec.dataset));

    Band summary;
    summary.type = BandType::Summary;
    // The totals row sits at the band's top and the record count 1 mm below it. The band is 6.5 +
    // 7 = 13.5 mm high.
    summary.objects = totalsRow(columns, spec.dataset, spec.totalsLabel, 0);
    summary.objects.append(text(0, rowHeightMm + 1, width, 5,
                                u"记录数：[COUNT("_s + spec.dataset + u")]"_s, 9));
    summary.heightMm = rowHeightMm + 7;
    report.bands.append(summary);
    report.bands.append(pageFooter(width));
    return report;
}

void writeListTemplate(const ListSpec &spec, const QString &path)
{
    saveTemplate(makeListTemplate(spec), path);
}

// ---- Registry ----------------------------------------------------------------

namespace {

const QString barcodeLabelName = u"txm"_s;
const QString priceTagName = u"goodsprice"_s;

} // namespace

// The order is the document templates, txm, goodsprice, the money vouchers and then the list
// specs; writeAll writes them in this order.
QStringList names()
{
    QStringList all = Build::documentNames();
    all << barcodeLabelName << priceTagName;
    all << Build::moneyVoucherNames();
    for (const ListSpec &spec : listSpecs())
        all << spec.name;
    return all;
}

// The groups are checked in the same order as names(), and the first match wins.
Template byName(const QString &name)
{
    if (Build::documentNames().contains(name))
        return Build::documentTemplate(name);
    if (name == barcodeLabelName)
        return Build::barcodeLabels();
    if (name == priceTagName)
        return Build::priceTags();
    if (Build::moneyVoucherNames().contains(name))
        return Build::moneyVoucher(name);
    for (const ListSpec &spec : listSpecs()) {
        if (spec.name == name)
            return makeListTemplate(spec);
    }
    throw ReportError(u"没有名为“"_s + name + u"”的内置报表模板"_s);
}

QStringList writeAll(const QString &folder)
{
    QStringList written;
    const QDir dir(folder);
    for (const QString &name : names()) {
        const QString path = dir.filePath(name + u".pvr"_s);
        // saveTemplate's ReportError leaves the loop at once. Templates already saved stay on
        // disk, and no list is returned.
        saveTemplate(byName(name), path);
        written << path;
    }
    return written;
}

} // namespace Report::Templates

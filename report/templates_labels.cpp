// Sheets of small items on A4: barcode labels (one row of "frxDBDataset1" per
// label) and goods price tags (one row per goods). Both print three to a row
// with a gap between them, so that a sheet can be cut or peeled apart.

#include "templates_build.h"

using namespace Qt::StringLiterals;

namespace Report::Templates::Build {

namespace {

// Items per sheet row. It drives both the item width in itemWidth and band.columns in each
// template, so the two always agree.
constexpr int sheetColumns = 3;
// Millimetres between neighbouring items. Like sheetColumns, it is used both to size items and as
// the band's columnGapMm, so the widths plus the gaps fill the printable width.
constexpr double columnGap = 3;

// Both templates print on this page: A4 portrait with 8 mm left and right margins. A change here
// resizes every item through itemWidth.
PageFormat labelSheet()
{
    PageFormat page = a4Portrait();
    page.marginLeftMm = 8;
    page.marginRightMm = 8;
    return page;
}

// Splits what is left after the two inner gaps evenly over the three columns. If printableWidth
// gives 194 mm (A4's 210 less both 8 mm margins), each item is (194 − 2 × 3) / 3 ≈ 62.67 mm wide.
double itemWidth(const PageFormat &page)
{
    return (printableWidth(page) - (sheetColumns - 1) * columnGap) / sheetColumns;
}

// Wraps a column name as a bracketed reference into lineDataset, e.g. "g_name" becomes "[" +
// lineDataset + ".g_name]", so each label reads the row its band is printing.
QString field(const QString &name)
{
    return u"["_s + lineDataset + u'.' + name + u']';
}

// Outline box drawn from the band origin at the item's full size, thin (0.2 mm) and grey.
// priceTags keeps the size but overrides colour and width.
Object frame(double w, double h)
{
    Object o;
    o.type = ObjectType::Rect;
    o.rectMm = QRectF(0, 0, w, h);
    o.lineWidthMm = 0.2;
    o.color = QColor(0x80, 0x80, 0x80);
    return o;
}

} // namespace

// One MasterData band printed once per dataset row and flowed into three columns. Each cell
// stacks, top to bottom: name, spec line, barcode and price, all inside the 36 mm frame.
Template barcodeLabels()
{
    Template report;
    report.name = u"txm"_s;
    report.page = labelSheet();
    const double w = itemWidth(report.page);
    const double h = 36;

    Band band;
    band.type = BandType::MasterData;
    band.dataset = lineDataset;
    band.columns = sheetColumns;
    band.columnGapMm = columnGap;
    band.heightMm = h + 3;  // the gap between rows
    band.objects.append(frame(w, h));
    // Bold goods name across the top. The x of 2 and width w − 4 leave a 2 mm inset on each side,
    // as do the other text rows.
    band.objects.append(boldText(2, 1.5, w - 4, 5.5, field(u"g_name"_s), 10, alignCenter));
    // Spec, colour and unit joined by full-width spaces on one smaller 7.5 pt line under the name.
    band.objects.append(text(2, 7, w - 4, 4.5,
                             field(u"gg_name"_s) + u"　"_s + field(u"color_name"_s) + u"　"_s +
                                 field(u"dw_name"_s),
                             7.5, alignCenter));

    // Code 128 carries any code a shop gives its goods, EAN digits included,
    // and scans back exactly as stored.
    Object barcode;
    barcode.type = ObjectType::Barcode;
    // Inset 5 mm on each side (width w − 10). It spans 12 to 27.5 mm, so it sits between the spec
    // line (ending at 11.5) and the price (starting at 28.5).
    barcode.rectMm = QRectF(5, 12, w - 10, 15.5);
    barcode.text = field(u"tm_code"_s);
    barcode.symbology = Symbology::Code128;
    barcode.showBarcodeText = true;
    band.objects.append(barcode);

    // Price line from 28.5 to 34.5 mm, ending inside the 36 mm frame. It is tagged with the money
    // format.
    Object price = boldText(2, 28.5, w - 4, 6, u"零售价：￥"_s + field(u"g_sj"_s), 11, alignCenter);
    price.format = u"money"_s;
    band.objects.append(price);
    report.bands.append(band);
    return report;
}

// Same sheet, column count and gap as the barcode labels, but with taller 44 mm cells. The band is
// 47 mm high, keeping the same 3 mm gap between rows.
Template priceTags()
{
    Template report;
    report.name = u"goodsprice"_s;
    report.page = labelSheet();
    const double w = itemWidth(report.page);
    const double h = 44;

    Band band;
    band.type = BandType::MasterData;
    band.dataset = lineDataset;
    band.columns = sheetColumns;
    band.columnGapMm = columnGap;
    band.heightMm = h + 3;

    // Heavier black border in place of frame's thin grey one.
    Object border = frame(w, h);
    border.color = Qt::black;
    border.lineWidthMm = 0.4;
    band.objects.append(border);
    // Company name at the top, then a full-width rule at 7.5 mm that separates it from the detail
    // rows.
    band.objects.append(boldText(1, 1, w - 2, 6, field(u"company"_s), 10, alignCenter));
    band.objects.append(hLine(0, 7.5, w, 0.3));

    // Each detail row has an 11 mm caption column and a 5 mm height. The value column starts right
    // after the caption.
    const double labelW = 11;
    const double rowH = 5;
    const QList<std::pair<QString, QString>> rows = {
        {u"品名"_s, field(u"g_name"_s)},
        {u"规格"_s, field(u"gg_name"_s) + u"　单位："_s + field(u"dw_name"_s)},
        {u"产地"_s, field(u"g_sccs"_s)},
        {u"类别"_s, field(u"gc_name"_s)},
    };
    for (int i = 0; i < rows.size(); ++i) {
        // Rows fall at 8.5, 13.5, 18.5 and 23.5 mm. The last ends at 28.5, before the rule at
        // 29.5; adding a fifth row would run past that rule.
        const double y = 8.5 + i * rowH;
        band.objects.append(text(2, y, labelW, rowH, rows[i].first + u"："_s, 8.5));
        // Value column starts at 2 + 11 = 13 mm. Its width, w − 4 − labelW, keeps the same 2 mm
        // right inset as the caption row above.
        Object value = text(2 + labelW, y, w - 4 - labelW, rowH, rows[i].second, 8.5);
        // Only the first row, the goods name, is bold.
        value.bold = i == 0;
        band.objects.append(value);
    }
    band.objects.append(hLine(0, 29.5, w, 0.3));

    Object barcode;
    barcode.type = ObjectType::Barcode;
    // Barcode takes the left 48 % of the cell, from 31 to 42.5 mm, under the lower rule.
    barcode.rectMm = QRectF(2, 31, w * 0.48, 11.5);
    barcode.text = field(u"g_sptm"_s);
    barcode.symbology = Symbology::Code128;
    barcode.showBarcodeText = true;
    band.objects.append(barcode);

    // Small caption right-aligned in the right half, from 30 to 34.5 mm.
    band.objects.append(text(w * 0.5, 30, w * 0.5 - 2, 4.5, u"零售价"_s, 8, alignRight));
    // Large price starts 4 mm left of centre with width w × 0.5 + 2, so its right edge is w − 2.
    // That matches the 2 mm inset and gives the right-aligned amount more room.
    Object price = boldText(w * 0.5 - 4, 34, w * 0.5 + 2, 9, u"￥"_s + field(u"g_sj"_s), 18, alignRight);
    price.format = u"money"_s;
    band.objects.append(price);
    report.bands.append(band);
    return report;
}

} // namespace Report::Templates::Build

// The text layer of an exported PDF, read back by poppler: what a customer
// copies from a PDF, or a bookkeeper searches a month of PDFs for, is the
// text the pages show.

#include "fixture.h"
#include "pdfreader.h"
#include "test_engine_support.h"

#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;
using namespace EngineTest;
using Report::BandType;

namespace {

// A document with a bold title, one text per row of `lines` in `family` (""
// for the default), a barcode with its text under it and the page numbers in
// the footer.
Report::Document document(const QStringList &lines, const QString &barcodeData, const QString &family = {})
{
    Report::Template t;
    Report::Object title = text({0, 0, 190, 10}, u"[title]"_s, {}, Qt::AlignCenter);
    title.bold = true;
    title.fontSizePt = 14;
    Report::Object line = text({0, 0, 190, 7}, u"[lines.text]"_s);
    line.fontFamily = family;
    Report::Object code = barcode({0, 0, 60, 15}, barcodeData, Report::Symbology::Code128);
    code.showBarcodeText = true;
    t.bands = {
        band(BandType::ReportTitle, 12, {title}),
        band(BandType::MasterData, 7, {line}, u"lines"_s),
        band(BandType::Summary, 18, {code}),
        band(BandType::PageFooter, 8,
             {text({0, 0, 190, 8}, u"第 [PAGE#] 页 / 共 [TOTALPAGES#] 页"_s, {}, Qt::AlignCenter)}),
    };
    Report::Inputs inputs;
    inputs.variables = {{u"title"_s, u"商品销售单 XS26121310001"_s}};
    Report::Dataset rows{u"lines"_s, {u"text"_s}, {}};
    for (const QString &line : lines)
        rows.rows.append({line});
    inputs.datasets = {rows};
    return Report::render(t, inputs);
}

// The page as poppler draws it at 100 dpi.
QImage pageImage(const QString &pdf, const QString &base)
{
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    QProcess process;
    process.start(pdftoppm, {u"-png"_s, u"-r"_s, u"100"_s, u"-singlefile"_s, pdf, base});
    process.waitForFinished(60000);
    return QImage(base + u".png"_s);
}

class PdfTextLayer : public HomeTest
{
protected:
    QString out(const QString &name) const { return home() + u'/' + name; }
};

TEST_F(PdfTextLayer, EveryTextReadsBackAsThePageShowsIt)
{
    struct Case
    {
        const char *name;
        QStringList lines;
        QString barcode;
        QString family;
    };
    const Case cases[] = {
        {"a sale's number, codes and specs",
         {u"单号：XS26121310001"_s, u"WJ001"_s, u"A1b2C3"_s, u"PH2×100mm"_s, u"M8×80"_s,
          u"WJ002　电工胶布　6×150mm　卷"_s, u"电话：0755-83216688 手机：13800138000"_s, u"日期：2026-12-13"_s,
          u"合计：1,234.50 大写：壹仟贰佰叁拾肆元伍角"_s},
         u"WJ001"_s},
        // Noto CJK draws these with the glyphs of 胶, 日 and 户: the map names
        // the character the text used.
        {"characters that share a glyph with a more common one", {u"㬵 ⽇ ⼾"_s}, u"A1b2C3"_s},
        {"Latin text of every kind", {u"Office fittings: ff fi fl, 0123456789 (x2)"_s}, u"6901234567892"_s},
        // Chinese in a Latin font comes from the font Qt falls back to: two
        // fonts in one line.
        {"a line in a Latin font", {u"WJ003 扳手 M8×80 第 2 页"_s, u"A1b2C3：电工胶布"_s}, u"WJ003"_s,
         u"DejaVu Sans"_s},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = out(QString::number(++index) + u".pdf"_s);
        Report::exportPdf(document(c.lines, c.barcode, c.family), path);
        const PdfReader::Reading reading = PdfReader::read(path);
        EXPECT_TRUE(reading.problems.isEmpty()) << reading.problems.toStdString();
        const QStringList shown = c.lines + QStringList{u"商品销售单 XS26121310001"_s, c.barcode, u"第 1 页 / 共 1 页"_s};
        const QStringList missing = PdfReader::missing(reading.text, shown);
        EXPECT_TRUE(missing.isEmpty()) << "[" << missing.join(u" | "_s).toStdString() << "] not in\n"
                                       << reading.text.toStdString();
    }
}

// The map is all that changes: the pages draw as Qt's own file of the same
// document draws them, with the font embedded.
TEST_F(PdfTextLayer, ThePagesDrawAsBefore)
{
    const Report::Document shown = document({u"单号：XS26121310001"_s, u"WJ002　电工胶布　PH2×100mm"_s}, u"WJ001"_s);
    const QString exported = out(u"exported.pdf"_s);
    Report::exportPdf(shown, exported);

    const QString plain = out(u"plain.pdf"_s);
    {
        QPdfWriter writer(plain);
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(shown.pageSizeMm, QPageSize::Millimeter, QString(),
                                                   QPageSize::ExactMatch),
                                         QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        Report::drawPage(painter, shown, 0, QRectF(0, 0, writer.width(), writer.height()));
    }

    const QImage before = pageImage(plain, out(u"plain"_s));
    const QImage after = pageImage(exported, out(u"exported"_s));
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(before.size(), after.size());
    EXPECT_TRUE(before == after) << "the exported page draws otherwise than Qt's own file";

    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/FontFile2")) << "font not embedded";
}

} // namespace

#include "fixture.h"
#include "test_engine_support.h"

#include "sheet/sheet.h"
#include "xlsxparts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;
using namespace EngineTest;
using Report::BandType;

namespace {

// A sale with Chinese text, capitals and the company name, two pages long.
Report::Template saleTemplate()
{
    Report::Template t;
    t.name = u"spxs"_s;
    Report::Object frame;
    frame.type = Report::ObjectType::Rect;
    frame.rectMm = QRectF(0, 0, 190, 8);
    Report::Object rule;
    rule.type = Report::ObjectType::Line;
    rule.rectMm = QRectF(0, 0.5, 190, 0);
    rule.lineWidthMm = 0.4;
    t.bands = {
        band(BandType::ReportTitle, 24,
             {text({0, 0, 190, 10}, u"[comName]"_s, {}, Qt::AlignCenter),
              text({0, 10, 190, 6}, u"商品销售单"_s, {}, Qt::AlignCenter),
              text({0, 17, 95, 6}, u"客户：[khName]"_s), text({95, 17, 95, 6}, u"日期：[jhDate]"_s)}),
        band(BandType::PageHeader, 8,
             {frame, text({0, 0, 100, 8}, u"商品名称"_s),
              text({100, 0, 40, 8}, u"数量"_s, {}, Qt::AlignRight | Qt::AlignVCenter),
              text({140, 0, 50, 8}, u"金额"_s, {}, Qt::AlignRight | Qt::AlignVCenter)}),
        band(BandType::MasterData, 7,
             {text({0, 0, 100, 7}, u"[frxDBDataset1.g_name]"_s),
              text({100, 0, 40, 7}, u"[frxDBDataset1.ls_sl]"_s, u"qty"_s, Qt::AlignRight | Qt::AlignVCenter),
              text({140, 0, 50, 7}, u"[frxDBDataset1.ls_zje]"_s, u"money"_s, Qt::AlignRight | Qt::AlignVCenter)},
             u"frxDBDataset1"_s),
        band(BandType::Summary, 16,
             {rule, text({0, 1, 190, 7}, u"合计：[SUM(frxDBDataset1.ls_zje)]"_s, u"money"_s),
              text({0, 8, 190, 7}, u"大写：[yf]"_s)}),
        band(BandType::PageFooter, 8, {text({0, 0, 190, 8}, u"第[PAGE#]页 共[TOTALPAGES#]页"_s, {}, Qt::AlignCenter)}),
    };
    return t;
}

Report::Inputs saleInputs(int count)
{
    Report::Inputs inputs;
    inputs.variables = {{u"comName"_s, u"龙华便利店 <总店> & 分店"_s}, {u"khName"_s, u"张三"_s},
                        {u"jhDate"_s, u"2026-12-12"_s}, {u"yf"_s, u"壹佰贰拾叁元整"_s}};
    Report::Dataset d{u"frxDBDataset1"_s, {u"g_name"_s, u"ls_sl"_s, u"ls_zje"_s, u"ls_rq"_s}, {}};
    for (int i = 1; i <= count; ++i)
        d.rows.append({u"农夫山泉 %1"_s.arg(i), 2, 4.5 * i, QDate(2026, 12, 12)});
    inputs.datasets = {d};
    return inputs;
}

// The box around the dark pixels of an image.
QRect inkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ReportExport : public HomeTest
{
protected:
    QString out(const QString &name) const { return home() + u"/导出 #1/"_s + name; }
    void SetUp() override
    {
        HomeTest::SetUp();
        QDir().mkpath(home() + u"/导出 #1"_s);
    }
};

TEST_F(ReportExport, PdfHasThePagesAtTheirSizeAndEmbedsTheChineseFont)
{
    const Report::Document document = Report::render(saleTemplate(), saleInputs(60));
    ASSERT_EQ(2, document.pages.size());
    const QString path = out(u"销售单.pdf"_s);
    Report::exportPdf(document, path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(2, pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/"));
    EXPECT_TRUE(pdf.contains("/FontFile2")) << "font not embedded";
    const QRegularExpression mediaBox(u"/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"_s);
    const QRegularExpressionMatch box = mediaBox.match(QString::fromLatin1(pdf));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(595.3, box.captured(1).toDouble(), 0.5);
    EXPECT_NEAR(841.9, box.captured(2).toDouble(), 0.5);

    // With poppler at hand: the text reads back, Chinese included, and the
    // page image has the title where the template puts it.
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    if (pdftotext.isEmpty() || pdftoppm.isEmpty())
        GTEST_SKIP() << "poppler-utils not installed: the PDF was not read back";
    const QString text = run(pdftotext, {u"-layout"_s, path, u"-"_s});
    // Glyphs Noto shares with radicals read back as the ideographs (页, 日, 户
    // and 龙 are among them), and spaces as spaces.
    for (const QString &expected : {u"龙华便利店 <总店> & 分店"_s, u"客户：张三"_s, u"日期：2026-12-12"_s,
                                    u"农夫山泉 60"_s, u"合计：8,235.00"_s /* 4.5 * (1 + ... + 60) */,
                                    u"大写：壹佰贰拾叁元整"_s, u"第1页 共2页"_s, u"第2页 共2页"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    for (QChar c : text)
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << "radical in the text layer";

    run(pdftoppm, {u"-png"_s, u"-r"_s, u"50"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, path, out(u"page"_s)});
    QImage page(out(u"page-1.png"_s));
    ASSERT_FALSE(page.isNull());
    const QRect ink = inkBox(page);
    const double pxPerMm = page.width() / 210.0;
    EXPECT_NEAR(13, ink.top() / pxPerMm, 3); // the title centred in its box at the top margin
    EXPECT_NEAR(10, ink.left() / pxPerMm, 2);  // the header frame at the left margin
    EXPECT_NEAR(200, ink.right() / pxPerMm, 2);
}

TEST_F(ReportExport, JpegWritesOneImagePerPage)
{
    const Report::Document document = Report::render(saleTemplate(), saleInputs(60));
    const QStringList files = Report::exportJpeg(document, out(u"销售单.jpg"_s), 100);
    EXPECT_EQ((QStringList{out(u"销售单_1.jpg"_s), out(u"销售单_2.jpg"_s)}), files);
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const QImage image(file);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(QSize(827, 1169), image.size()); // A4 at 100 dpi
        const QRect ink = inkBox(image);
        EXPECT_NEAR(10 / 25.4 * 100, ink.left(), 3);
    }
    EXPECT_THROW(Report::exportJpeg(document, out(u"x"_s), 0), Report::ReportError);
}

TEST_F(ReportExport, HtmlHasOnePicturePerPageWithItsTextAsText)
{
    const Report::Document document = Report::render(saleTemplate(), saleInputs(60));
    const QString path = out(u"销售单.html"_s);
    Report::exportHtml(document, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_EQ(2, html.count(u"<svg "_s));
    EXPECT_TRUE(html.contains(u"width=\"210.0mm\" height=\"297.0mm\" viewBox=\"0 0 2100.0 2970.0\""_s));
    EXPECT_TRUE(html.contains(u"商品销售单"_s));
    EXPECT_TRUE(html.contains(u"&lt;总店&gt; &amp; 分店"_s));
    EXPECT_FALSE(html.contains(u"<总店>"_s));
    // Per page the header frame's four sides; the rule above the totals.
    EXPECT_EQ(2 * 4 + 1, html.count(u"<line "_s));
}

TEST_F(ReportExport, SpreadsheetHoldsTheDataRows)
{
    const Report::Document document = Report::render(saleTemplate(), saleInputs(3));
    const QString path = out(u"销售单.xls"_s);
    Report::exportXlsx(document, path);
    const Sheet::Table table = Sheet::readFirstSheet(out(u"销售单.xlsx"_s));
    EXPECT_EQ((QStringList{u"g_name"_s, u"ls_sl"_s, u"ls_zje"_s, u"ls_rq"_s}), table.titles());
    ASSERT_EQ(3, table.rowCount());
    EXPECT_EQ(u"农夫山泉 3"_s, table.cell(2, u"g_name"_s));
    EXPECT_EQ(u"2"_s, table.cell(2, u"ls_sl"_s));
    EXPECT_EQ(u"13.5"_s, table.cell(2, u"ls_zje"_s));
    EXPECT_EQ(u"2026-12-12"_s, table.cell(2, u"ls_rq"_s));

    Report::Document noData = Report::render(Report::Template(), Report::Inputs());
    EXPECT_THROW(Report::exportXlsx(noData, out(u"空.xlsx"_s)), Report::ReportError);
}

TEST_F(ReportExport, SpreadsheetHoldsEachNumberAsTheDataBandShowsIt)
{
    // Columns: B shown as money (2 decimals), C as qty (3), D under a fixed
    // pattern, E only inside a longer text, F not shown at all: the last
    // two keep the value as it is.
    Report::Template t;
    t.bands = {band(BandType::MasterData, 7,
                    {text({0, 0, 30, 7}, u"[Lines.name]"_s), text({30, 0, 30, 7}, u"[ lines.AMOUNT ]"_s, u"money"_s),
                     text({60, 0, 30, 7}, u"[Lines.qty]"_s, u"qty"_s),
                     text({90, 0, 30, 7}, u"[Lines.rate]"_s, u"0.0###"_s),
                     text({120, 0, 30, 7}, u"单价：[Lines.price]"_s, u"#,0.00"_s)},
                    u"Lines"_s)};
    Report::Inputs inputs;
    inputs.moneyDecimals = 2;
    inputs.qtyDecimals = 3;
    Report::Dataset d{u"Lines"_s, {u"name"_s, u"amount"_s, u"qty"_s, u"rate"_s, u"price"_s, u"cost"_s}, {}};
    d.rows = {
        {u"一"_s, 4.35 * 100, 24 * 0.1 * 3, 0.3 * 3, 4.35 * 100, 0.1 + 0.2},
        {u"二"_s, -1.005, 1.00049, 0.123456, 1.005, 7},
        {u"三"_s, u"不是数"_s, 4, QVariant(), 0.5, -0.25},
    };
    inputs.datasets = {d};
    const QString path = out(u"明细.xlsx"_s);
    Report::exportXlsx(Report::render(t, inputs), path);

    const QStringList expected[] = {
        {u"435"_s, u"7.2"_s, u"0.9"_s, u"434.99999999999994"_s, u"0.30000000000000004"_s},
        {u"-1.01"_s, u"1"_s, u"0.1235"_s, u"1.005"_s, u"7"_s},
        {u"(text)"_s, u"4"_s, u"(none)"_s, u"0.5"_s, u"-0.25"_s},
    };
    for (int r = 0; r < int(std::size(expected)); ++r) {
        QStringList stored;
        for (const QString &column : {u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s})
            stored << XlsxParts::storedValue(path, column + QString::number(r + 2));
        EXPECT_EQ(stored, expected[r]) << "row " << r;
    }
    EXPECT_EQ(Sheet::readFirstSheet(path).cell(2, u"amount"_s), u"不是数"_s);
}

TEST_F(ReportExport, FailuresAreReportedAndLeaveNoFile)
{
    const Report::Document document = Report::render(saleTemplate(), saleInputs(3));
    const QString missing = home() + u"/没有这个文件夹/x"_s;
    EXPECT_THROW(Report::exportPdf(document, missing + u".pdf"_s), Report::ReportError);
    EXPECT_THROW(Report::exportHtml(document, missing + u".html"_s), Report::ReportError);
    EXPECT_THROW(Report::exportJpeg(document, missing), Report::ReportError);
    EXPECT_THROW(Report::exportXlsx(document, missing + u".xlsx"_s), Report::ReportError);
    EXPECT_THROW(Report::exportPdf(Report::Document(), out(u"empty.pdf"_s)), Report::ReportError);
    EXPECT_FALSE(QFileInfo::exists(out(u"empty.pdf"_s)));
}

TEST_F(ReportExport, DrawPagePlacesThePageTheSameAtEveryResolution)
{
    Report::Template t;
    Report::Object frame;
    frame.type = Report::ObjectType::Rect;
    frame.rectMm = QRectF(0, 0, 190, 277);
    frame.lineWidthMm = 1;
    t.bands = {band(BandType::ReportTitle, 277, {frame})};
    const Report::Document document = Report::render(t, Report::Inputs());
    for (int dpi : {72, 96, 300, 600}) {
        SCOPED_TRACE(dpi);
        QImage image(420, 594, QImage::Format_RGB32); // 2 pixels to the millimetre
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            Report::drawPage(painter, document, 0, QRectF(0, 0, 420, 594));
        }
        const QRect ink = inkBox(image);
        EXPECT_NEAR(19, ink.left(), 1.5);
        EXPECT_NEAR(19, ink.top(), 1.5);
        EXPECT_NEAR(400, ink.right(), 1.5);
        EXPECT_NEAR(574, ink.bottom(), 1.5);
    }
}

} // namespace

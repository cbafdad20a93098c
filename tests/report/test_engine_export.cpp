#include "fixture.h"
#include "test_engine_support.h"

#include "db/numbers.h"
#include "services/text.h"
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
#include <QXmlStreamReader>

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

// The first worksheet as rows of texts as the program's reader gives them,
// from its first row and column, every row as wide as the widest.
QList<QStringList> sheetRows(const QString &path)
{
    const Sheet::RawSheet sheet = Sheet::readBook(path).sheets.value(0);
    int columns = 0;
    for (const QMap<int, QString> &row : sheet.cells)
        columns = row.isEmpty() ? columns : std::max(columns, row.lastKey() + 1);
    QList<QStringList> rows(sheet.cells.isEmpty() ? 0 : sheet.cells.lastKey() + 1, QStringList(columns));
    for (auto row = sheet.cells.cbegin(); row != sheet.cells.cend(); ++row) {
        for (auto cell = row->cbegin(); cell != row->cend(); ++cell)
            rows[row.key()][cell.key()] = cell.value();
    }
    return rows;
}

// The number format code of cell `name` ("B2") of the first worksheet; ""
// for the General format or a cell that is not there.
QString numberFormatOf(const QString &path, const QString &name)
{
    int style = -1;
    QXmlStreamReader sheet(XlsxParts::part(path, "xl/worksheets/sheet1.xml"));
    while (!sheet.atEnd() && style < 0) {
        if (sheet.readNext() == QXmlStreamReader::StartElement && sheet.name() == u"c"
            && sheet.attributes().value(u"r"_s) == name)
            style = sheet.attributes().value(u"s"_s).toInt();
    }
    if (style < 0)
        return {};
    QMap<int, QString> codes;
    QList<int> formatOfStyle;
    bool inCellStyles = false;
    QXmlStreamReader styles(XlsxParts::part(path, "xl/styles.xml"));
    while (!styles.atEnd()) {
        const QXmlStreamReader::TokenType token = styles.readNext();
        if (token == QXmlStreamReader::StartElement && styles.name() == u"numFmt")
            codes.insert(styles.attributes().value(u"numFmtId"_s).toInt(),
                         styles.attributes().value(u"formatCode"_s).toString());
        else if (token == QXmlStreamReader::StartElement && styles.name() == u"cellXfs")
            inCellStyles = true;
        else if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
            inCellStyles = false;
        else if (token == QXmlStreamReader::StartElement && inCellStyles && styles.name() == u"xf")
            formatOfStyle.append(styles.attributes().value(u"numFmtId"_s).toInt());
    }
    const int id = formatOfStyle.value(style);
    return id == 0 ? QString() : codes.value(id, u"#"_s + QString::number(id));
}

// The widths of the first worksheet's columns as a spreadsheet program
// reads them, by 0-based column; a column the sheet sets no width for is
// not there.
QMap<int, double> columnWidths(const QString &path)
{
    QMap<int, double> widths;
    QXmlStreamReader sheet(XlsxParts::part(path, "xl/worksheets/sheet1.xml"));
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement || sheet.name() != u"col")
            continue;
        const int last = sheet.attributes().value(u"max"_s).toInt();
        for (int c = sheet.attributes().value(u"min"_s).toInt(); c <= last; ++c)
            widths.insert(c - 1, sheet.attributes().value(u"width"_s).toDouble());
    }
    return widths;
}

// A list with a report title, column titles under a caption over two of
// them, totals and a footer around its table. The size column (规格) shows
// nothing in any row and has no title; the note column shows nothing under
// its title.
Report::Template listTemplate()
{
    Report::Template t;
    t.bands = {
        band(BandType::ReportTitle, 14,
             {text({0, 0, 190, 8}, u"商品清单"_s, {}, Qt::AlignCenter), text({0, 8, 90, 6}, u"客户：[khName]"_s),
              text({100, 8, 90, 6}, u"日期：[jhDate]"_s)}),
        band(BandType::PageHeader, 12,
             {text({65, 0, 80, 6}, u"本期数量与金额"_s, {}, Qt::AlignCenter), text({5, 6, 12, 6}, u"序号"_s),
              text({17, 6, 35, 6}, u"名称"_s), text({65, 6, 40, 6}, u"数量"_s), text({105, 6, 40, 6}, u"金额"_s),
              text({145, 6, 45, 6}, u"备注"_s)}),
        band(BandType::MasterData, 6,
             {text({5, 0, 12, 6}, u"[LINE#]"_s), text({17, 0, 35, 6}, u"[L.name]"_s),
              text({52, 0, 13, 6}, u"[L.size]"_s), text({65, 0, 40, 6}, u"[L.qty]"_s, u"qty"_s),
              text({105, 0, 40, 6}, u"[L.amount]"_s, u"money"_s), text({145, 0, 45, 6}, u"[L.note]"_s)},
             u"L"_s),
        band(BandType::Summary, 12,
             {text({5, 0, 60, 6}, u"合计"_s), text({65, 0, 40, 6}, u"[SUM(L.qty)]"_s, u"qty"_s),
              text({105, 0, 40, 6}, u"[SUM(L.amount)]"_s, u"money"_s), text({5, 6, 40, 6}, u"经手人："_s),
              text({45, 6, 55, 6}, u"审核人：李四"_s), text({100, 6, 45, 6}, u"审核日期：[jhDate]"_s)}),
        band(BandType::PageFooter, 6,
             {text({0, 0, 140, 6}, u"打印时间：2026-12-12 09:30:00"_s), text({150, 0, 20, 6}, u"第1页"_s),
              text({170, 0, 20, 6}, u"共1页"_s)}),
    };
    return t;
}

Report::Inputs listInputs()
{
    Report::Inputs inputs;
    inputs.variables = {{u"khName"_s, u"张三"_s}, {u"jhDate"_s, u"2026-12-12"_s}};
    inputs.datasets = {{u"L"_s,
                        {u"name"_s, u"size"_s, u"qty"_s, u"amount"_s, u"note"_s},
                        {{u"农夫山泉矿泉水550ml"_s, u""_s, 2, 4.5, u""_s}, {u"可乐"_s, u""_s, 1000, 12345.67, u""_s}}}};
    return inputs;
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

    // Poppler (scripts/install-deps installs it) reads the text back, Chinese
    // included, and draws the title where the template puts it.
    const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    ASSERT_FALSE(pdftotext.isEmpty() || pdftoppm.isEmpty()) << "poppler-utils not installed: run scripts/install-deps";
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

TEST_F(ReportExport, SpreadsheetIsTheReportAsItShows)
{
    // Two pages: the column titles (a page header) and the page number (a
    // page footer) are on both, and go in once; the footer is the last
    // page's. The lines' dates, which no object prints, and the datasets'
    // column names are nowhere.
    const Report::Document document = Report::render(saleTemplate(), saleInputs(60));
    ASSERT_EQ(2, document.pages.size());
    const QString path = out(u"销售单.xls"_s);
    Report::exportXlsx(document, path);

    // The columns are the lines' (names, quantities, amounts); the date,
    // whose cell over the names is taken by the customer, goes into the next.
    QList<QStringList> expected = {
        {u"龙华便利店 <总店> & 分店"_s, {}, {}},
        {u"商品销售单"_s, {}, {}},
        {u"客户：张三"_s, u"日期：2026-12-12"_s, {}},
        {u"商品名称"_s, u"数量"_s, u"金额"_s},
    };
    for (int i = 1; i <= 60; ++i)
        expected.append({u"农夫山泉 %1"_s.arg(i), u"2"_s, Db::numberText(4.5 * i)});
    expected += QList<QStringList>{{u"合计：8,235.00"_s, {}, {}},
                                   {u"大写：壹佰贰拾叁元整"_s, {}, {}},
                                   {u"第2页 共2页"_s, {}, {}}};
    EXPECT_EQ(sheetRows(out(u"销售单.xlsx"_s)), expected);
    // Quantities and amounts are numbers showing two decimals, as the page does.
    for (const QString &cell : {u"B5"_s, u"C5"_s, u"B64"_s, u"C64"_s})
        EXPECT_EQ(numberFormatOf(out(u"销售单.xlsx"_s), cell), u"0.00"_s) << cell.toStdString();
    EXPECT_EQ(XlsxParts::storedValue(out(u"销售单.xlsx"_s), u"C64"_s), u"270"_s);
}

TEST_F(ReportExport, SpreadsheetColumnsAreTheTablesAndTheOtherTextsGoIntoThem)
{
    // Columns A-E are the table's: 序号, 名称, 数量, 金额 and 备注, which
    // shows nothing under its title; the size, which shows nothing and has no
    // title, is none. The title left of every column is in the first; the
    // date, the caption over 数量 and 金额, and the signatures between two
    // columns are in the one nearest before them; 共1页, whose cell is taken
    // by 第1页, is in the next, past the table.
    const QString path = out(u"清单.xlsx"_s);
    Report::exportXlsx(Report::render(listTemplate(), listInputs()), path);
    EXPECT_EQ(sheetRows(path),
              (QList<QStringList>{
                  {u"商品清单"_s, {}, {}, {}, {}, {}},
                  {u"客户：张三"_s, {}, u"日期：2026-12-12"_s, {}, {}, {}},
                  {{}, {}, u"本期数量与金额"_s, {}, {}, {}},
                  {u"序号"_s, u"名称"_s, u"数量"_s, u"金额"_s, u"备注"_s, {}},
                  {u"1"_s, u"农夫山泉矿泉水550ml"_s, u"2"_s, u"4.5"_s, {}, {}},
                  {u"2"_s, u"可乐"_s, u"1000"_s, u"12345.67"_s, {}, {}},
                  {u"合计"_s, {}, u"1002"_s, u"12350.17"_s, {}, {}},
                  {u"经手人："_s, u"审核人：李四"_s, u"审核日期：2026-12-12"_s, {}, {}, {}},
                  {u"打印时间：2026-12-12 09:30:00"_s, {}, {}, {}, u"第1页"_s, u"共1页"_s},
              }));
    EXPECT_EQ(numberFormatOf(path, u"D6"_s), u"#,##0.00"_s);
}

TEST_F(ReportExport, SpreadsheetColumnsAreAsWideAsTheirDataAndTitles)
{
    // A table's column fits its data and its column title, within the
    // narrowest and widest a column gets; the report title, the caption over
    // two columns and the footer run over the cells beside them. Without data
    // bands a column fits its widest text. libxlsxwriter stores a width of
    // n characters as n + 0.71.
    struct Case
    {
        const char *name;
        Report::Template report;
        Report::Inputs inputs;
        QList<double> widths;
    };
    Report::Template texts;
    texts.bands = {band(BandType::ReportTitle, 12,
                        {text({0, 0, 140, 6}, u"打印时间：2026-12-12 09:30:00"_s), text({150, 0, 20, 6}, u"第1页"_s),
                         text({0, 6, 140, 6}, u"[note]"_s)})};
    Report::Inputs longNote;
    longNote.variables = {{u"note"_s, QString(80, u'x')}};
    const Case cases[] = {
        {"table", listTemplate(), listInputs(), {8, 21, 9, 11, 8, 8}},
        {"no data bands", texts, Report::Inputs(), {31, 8}},
        {"no wider than 60", texts, longNote, {60, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = out(u"宽.xlsx"_s);
        Report::exportXlsx(Report::render(c.report, c.inputs), path);
        const QMap<int, double> widths = columnWidths(path);
        ASSERT_EQ(widths.size(), c.widths.size());
        for (int column = 0; column < c.widths.size(); ++column)
            EXPECT_NEAR(widths.value(column), c.widths.at(column) + 0.71, 0.01) << column;
    }
}

TEST_F(ReportExport, SpreadsheetRowsFollowTheTopsOfTheObjects)
{
    // Labels two to a line: a line of labels is one band position, each
    // distinct top of its objects a row; an object whose cell is taken
    // goes into a row of its own below.
    Report::Band labels = band(BandType::MasterData, 12,
                               {text({0, 0, 40, 5}, u"[L.name]"_s), text({40, 0, 40, 5}, u"[L.qty]"_s, u"qty"_s),
                                text({0, 5, 80, 5}, u"编号：[L.code]"_s), text({0, 5, 80, 5}, u"[L.note]"_s)},
                               u"L"_s);
    labels.columns = 2;
    Report::Template t;
    t.bands = {labels};
    Report::Inputs inputs;
    inputs.datasets = {{u"L"_s, {u"name"_s, u"qty"_s, u"code"_s, u"note"_s}, {}}};
    for (const QString &name : {u"甲"_s, u"乙"_s, u"丙"_s})
        inputs.datasets[0].rows.append({name, int(inputs.datasets[0].rows.size() + 1), u"0"_s + name, name + u"注"_s});
    const QString path = out(u"标签.xlsx"_s);
    Report::exportXlsx(Report::render(t, inputs), path);
    EXPECT_EQ(sheetRows(path), (QList<QStringList>{{u"甲"_s, u"1"_s, u"乙"_s, u"2"_s},
                                                   {u"编号：0甲"_s, {}, u"编号：0乙"_s, {}},
                                                   {u"甲注"_s, {}, u"乙注"_s, {}},
                                                   {u"丙"_s, u"3"_s, {}, {}},
                                                   {u"编号：0丙"_s, {}, {}, {}},
                                                   {u"丙注"_s, {}, {}, {}}}));
}

TEST_F(ReportExport, SpreadsheetCellsHoldTheTextsAsTheyFitTheirBoxes)
{
    // A text cut at its box's edge is cut in its cell too, a number so cut
    // is no number; a wrapped text keeps its lines.
    const QString note = u"普通供货商为一些零碎的,不固定的商品供货商"_s;
    Report::Object wrapped = text({0, 10, 60, 12}, u"[note]"_s);
    wrapped.wordWrap = true;
    Report::Template t;
    t.bands = {band(BandType::ReportTitle, 30,
                    {text({0, 0, 30, 5}, u"[note]"_s), text({40, 0, 12, 5}, u"[amount]"_s, u"money"_s), wrapped})};
    Report::Inputs inputs;
    inputs.variables = {{u"note"_s, note}, {u"amount"_s, u"12345678"_s}};
    const Report::Document document = Report::render(t, inputs);
    const QList<Line> lines = pageLines(document, 0);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).text.endsWith(u"…"_s)) << lines.at(0).text.toStdString();
    EXPECT_TRUE(lines.at(1).text.endsWith(u"…"_s)) << lines.at(1).text.toStdString();
    EXPECT_EQ(lines.at(2).text + lines.at(3).text, note);

    const QString path = out(u"裁切.xlsx"_s);
    Report::exportXlsx(document, path);
    EXPECT_EQ(sheetRows(path), (QList<QStringList>{{lines.at(0).text, lines.at(1).text},
                                                   {lines.at(2).text + u'\n' + lines.at(3).text, {}}}));
    EXPECT_EQ(XlsxParts::storedValue(path, u"B1"_s), u"(text)"_s);
}

TEST_F(ReportExport, SpreadsheetHoldsEachNumberAndDateAsThePageShowsIt)
{
    // An object that shows one number holds the number it shows, with a
    // format that shows it the same; a date shown as a date holds the date.
    // Anything else, and a number no simple format reproduces, is its text.
    struct Case
    {
        QString format;
        QVariant value;
        QString shown;    // on the page
        QString readBack; // by the program's reader
        QString stored;   // in the cell: a number's text, "(text)" or "(none)"
        QString code;     // the cell's number format
        int qtyDecimals = 2;
    };
    const QString date = QString::number(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 12)));
    const Case cases[] = {
        {u"money"_s, 4.35 * 100, u"435.00"_s, u"435"_s, u"435"_s, u"0.00"_s},
        {u"money"_s, 8235.0, u"8,235.00"_s, u"8235"_s, u"8235"_s, u"#,##0.00"_s},
        {u"money"_s, -1.005, u"-1.01"_s, u"-1.01"_s, u"-1.01"_s, u"0.00"_s},
        {u"money"_s, u"92.4"_s, u"92.40"_s, u"92.4"_s, u"92.4"_s, u"0.00"_s},
        {u"qty"_s, 24 * 0.1 * 3, u"7.200"_s, u"7.2"_s, u"7.2"_s, u"0.000"_s, 3},
        {u"qty"_s, -0.5, u"-.500"_s, u"-0.5"_s, u"-0.5"_s, u"#.000"_s, 3},
        {u"qty"_s, 0.0, u""_s, u""_s, u"(none)"_s, u""_s, 0},
        {u"qty"_s, 1e17, u"100000000000000000.00"_s, u"100000000000000000.00"_s, u"(text)"_s, u""_s},
        {u""_s, 3, u"3"_s, u"3"_s, u"3"_s, u"0"_s},
        {u""_s, 0.1 + 0.2, u"0.3"_s, u"0.3"_s, u"0.3"_s, u"0.0"_s},
        {u"0.0###"_s, 0.123456, u"0.1235"_s, u"0.1235"_s, u"0.1235"_s, u"0.0000"_s},
        {Text::moneyFormat(2, false), -1234.5, u"-￥1,234.50"_s, u"-1234.5"_s, u"-1234.5"_s,
         u"\"￥\"#,##0.00"_s},
        {u"￥0.00;￥-0.00"_s, -1.0, u"￥-1.00"_s, u"-1"_s, u"-1"_s, u"\"￥\"0.00;\"￥\"-0.00"_s},
        {u"0.00元"_s, 92.4, u"92.40元"_s, u"92.40元"_s, u"(text)"_s, u""_s},
        {u""_s, u"0012"_s, u"0012"_s, u"0012"_s, u"(text)"_s, u""_s},
        {u"capitals"_s, 123.0, u"壹佰贰拾叁元整"_s, u"壹佰贰拾叁元整"_s, u"(text)"_s, u""_s},
        {u"yyyy-MM-dd"_s, QDate(2026, 12, 12), u"2026-12-12"_s, u"2026-12-12"_s, date, u"yyyy-mm-dd"_s},
        {u""_s, u"2026-12-12"_s, u"2026-12-12"_s, u"2026-12-12"_s, date, u"yyyy-mm-dd"_s},
        {u""_s, u"2026-12-12 09:30:00"_s, u"2026-12-12 09:30:00"_s, u"2026-12-12 09:30:00"_s, u"(text)"_s,
         u""_s},
        {u"yyyy年MM月dd日"_s, QDate(2026, 12, 12), u"2026年12月12日"_s, u"2026年12月12日"_s, u"(text)"_s,
         u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.format + u" "_s + c.shown).toStdString());
        Report::Template t;
        t.bands = {band(BandType::MasterData, 7,
                        {text({0, 0, 30, 7}, u"值"_s), text({30, 0, 60, 7}, u"[Lines.value]"_s, c.format)},
                        u"Lines"_s)};
        Report::Inputs inputs;
        inputs.qtyDecimals = c.qtyDecimals;
        inputs.datasets = {{u"Lines"_s, {u"value"_s, u"cost"_s}, {{c.value, 777.77}}}};
        const Report::Document document = Report::render(t, inputs);
        EXPECT_EQ(allTexts(document).value(1), c.shown);
        const QString path = out(u"值.xlsx"_s);
        Report::exportXlsx(document, path);
        const QStringList row = c.readBack.isEmpty() ? QStringList{u"值"_s} : QStringList{u"值"_s, c.readBack};
        EXPECT_EQ(sheetRows(path), QList<QStringList>{row});
        EXPECT_EQ(XlsxParts::storedValue(path, u"B1"_s), c.stored);
        EXPECT_EQ(numberFormatOf(path, u"B1"_s), c.code);
    }
}

TEST_F(ReportExport, SpreadsheetOfAReportWithoutTextIsRefused)
{
    Report::Object rule;
    rule.type = Report::ObjectType::Line;
    rule.rectMm = QRectF(0, 0, 190, 0);
    Report::Template t;
    t.bands = {band(BandType::ReportTitle, 20,
                    {rule, barcode({0, 2, 60, 15}, u"6901234567892"_s, Report::Symbology::Ean13),
                     text({0, 18, 60, 2}, u"[nothing]"_s)})};
    for (const Report::Document &document : {Report::render(t, Report::Inputs()), Report::Document()}) {
        try {
            Report::exportXlsx(document, out(u"空.xlsx"_s));
            ADD_FAILURE() << "exported";
        } catch (const Report::ReportError &e) {
            EXPECT_EQ(e.text(), u"报表没有可以导出的数据"_s);
        }
        EXPECT_FALSE(QFileInfo::exists(out(u"空.xlsx"_s)));
    }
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

    // A sheet whose name is taken by a folder: the reason names the file,
    // and nothing of the attempt stays beside it.
    QDir().mkpath(out(u"占用.xlsx"_s));
    try {
        Report::exportXlsx(document, out(u"占用.xls"_s));
        ADD_FAILURE() << "exported";
    } catch (const Report::ReportError &e) {
        EXPECT_TRUE(e.text().startsWith(u"文件无法写入："_s + QDir::toNativeSeparators(out(u"占用.xlsx"_s))))
            << e.text().toStdString();
    }
    EXPECT_EQ(QDir(out(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"占用.xlsx"_s});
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

/*
 * Tests the report engine: saving and loading template files, resolving template names, refusing
 * broken files, and rendering templates with inputs into pages whose texts, positions, fills and
 * images are then checked. Templates are built in code with the band, text and barcode helpers and
 * rendered with Report::render. The results are read back through pageTexts, pageLines, pageFills,
 * allTexts and Report::Record::recordPage. File and render tests derive from HomeTest and build
 * every path with AppPaths or templatePath; the barcode encoder test uses no fixture. Expected
 * strings are exact, so a change in number formatting, band order or page breaking fails here.
 */
#include "filesizelimit.h"
#include "fixture.h"
#include "test_engine_support.h"

#include "apppaths.h"
#include "db/numbers.h"
#include "render.h"
#include "services/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace Qt::Literals::StringLiterals;
using namespace EngineTest;
using Report::BandType;

namespace {

// ---- A purchase receipt of many lines ----------------------------------------

const QString lines = u"frxDBDataset1"_s;

// Builds a receipt as title, page header, one data band over the lines dataset, summary and page
// footer. The summary uses SUM and COUNT over the whole dataset, while the footer uses PAGESUM and
// the page numbers. This lets the render tests check that the per-page subtotals add up to the
// grand total and that PAGE# and TOTALPAGES# agree.
Report::Template receiptTemplate()
{
    Report::Template t;
    t.name = u"cgjh"_s;
    t.bands = {
        band(BandType::ReportTitle, 20,
             {text({0, 0, 190, 9}, u"[comName]"_s, {}, Qt::AlignCenter),
              text({0, 9, 190, 5}, u"采购进货单"_s, {}, Qt::AlignCenter),
              text({0, 14, 95, 6}, u"供货商：[ghsName]"_s), text({95, 14, 95, 6}, u"日期：[jhDate]"_s)}),
        band(BandType::PageHeader, 8,
             {text({0, 0, 12, 8}, u"序号"_s), text({12, 0, 88, 8}, u"商品名称"_s),
              text({100, 0, 25, 8}, u"数量"_s, {}, Qt::AlignRight | Qt::AlignVCenter),
              text({125, 0, 30, 8}, u"单价"_s, {}, Qt::AlignRight | Qt::AlignVCenter),
              text({155, 0, 35, 8}, u"金额"_s, {}, Qt::AlignRight | Qt::AlignVCenter)}),
        band(BandType::MasterData, 6,
             {text({0, 0, 12, 6}, u"[LINE#]"_s), text({12, 0, 88, 6}, u"[frxDBDataset1.g_name]"_s),
              text({100, 0, 25, 6}, u"[frxDBDataset1.jh_sl]"_s, u"qty"_s, Qt::AlignRight | Qt::AlignVCenter),
              text({125, 0, 30, 6}, u"[frxDBDataset1.jh_dj]"_s, u"money"_s, Qt::AlignRight | Qt::AlignVCenter),
              text({155, 0, 35, 6}, u"[frxDBDataset1.jh_zje]"_s, u"money"_s, Qt::AlignRight | Qt::AlignVCenter)},
             lines),
        band(BandType::Summary, 14,
             {text({0, 0, 190, 7}, u"合计：[SUM(frxDBDataset1.jh_zje)]"_s, u"money"_s),
              text({0, 7, 95, 7}, u"大写：[SUM(frxDBDataset1.jh_zje)]"_s, u"capitals"_s),
              text({95, 7, 95, 7}, u"共[COUNT(frxDBDataset1)]行"_s)}),
        band(BandType::PageFooter, 8,
             {text({0, 0, 95, 8}, u"本页小计：[PAGESUM(frxDBDataset1.jh_zje)]"_s, u"money"_s),
              text({95, 0, 95, 8}, u"第[PAGE#]页 共[TOTALPAGES#]页"_s, {}, Qt::AlignRight | Qt::AlignVCenter)}),
    };
    return t;
}

// Pairs the receipt's inputs with a grand total summed here in plain double arithmetic, apart from
// the renderer, so the rendered SUM can be checked against an independent value.
struct Receipt
{
    Report::Inputs inputs;
    double total = 0;
};

// Builds count rows, each with the same bill number, a name padded to three digits (row 7 is named
// with 007), a quantity, a price and their product as the amount. With count 0 the dataset keeps
// its name and columns but has no rows, which the empty-receipt test relies on.
Receipt receipt(int count)
{
    Receipt r;
    // Keys match the bracketed placeholders of the title band.
    r.inputs.variables = {{u"comName"_s, u"龙华便利店"_s}, {u"ghsName"_s, u"可口可乐公司"_s},
                          {u"jhDate"_s, u"2026-12-12"_s}};
    Report::Dataset d;
    d.name = lines;
    // Row values below follow this column order; gl_djh is carried but never printed by the
    // receipt template.
    d.columns = {u"gl_djh"_s, u"g_name"_s, u"jh_sl"_s, u"jh_dj"_s, u"jh_zje"_s};
    for (int i = 1; i <= count; ++i) {
        // Quantity cycles 2, 3, 4, 5, 1 while the price rises by one per row: row 1 is 2 × 2.25 =
        // 4.50, row 2 is 3 × 3.25 = 9.75, row 3 is 4 × 4.25 = 17.00, so three rows total 31.25.
        const double quantity = i % 5 + 1;
        const double price = 1.25 + i;
        d.rows.append({u"CJ26121210001"_s, u"商品%1"_s.arg(i, 3, 10, QChar(u'0')), quantity, price,
                       quantity * price});
        r.total += quantity * price;
    }
    // The dataset carries the same name that the data band and the SUM, COUNT and PAGESUM
    // expressions refer to.
    r.inputs.datasets = {d};
    return r;
}

// ---- Template files -------------------------------------------------------------

// Every field set away from its default, every enum value used.
Report::Template everyFieldTemplate()
{
    Report::Template t;
    // The quote, the backslash and the Chinese text make the writer escape and encode the name.
    t.name = u"价签 \"试\"\\样"_s;
    // Non-integer sizes and margins, together with landscape set, make a save and load that loses
    // precision or a flag fail expectSame.
    t.page = {u"Custom"_s, 100.5, 60.25, true, 1, 2, 3, 4.5};
    const BandType types[] = {BandType::ReportTitle, BandType::PageHeader, BandType::GroupHeader,
                              BandType::MasterData, BandType::GroupFooter, BandType::Summary,
                              BandType::PageFooter};
    const Report::ObjectType objectTypes[] = {Report::ObjectType::Text, Report::ObjectType::Line,
                                              Report::ObjectType::Rect, Report::ObjectType::Picture,
                                              Report::ObjectType::Barcode};
    const Report::Symbology symbologies[] = {Report::Symbology::Ean13, Report::Symbology::Ean8,
                                             Report::Symbology::UpcA, Report::Symbology::Code128,
                                             Report::Symbology::Code39};
    const int alignments[] = {Qt::AlignLeft | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignVCenter,
                              Qt::AlignRight | Qt::AlignBottom, Qt::AlignJustify | Qt::AlignTop,
                              Qt::AlignLeft | Qt::AlignVCenter};
    // n counts objects across all bands and is not reset per band, so band i starts at n = 5i. For
    // example, the third band (GroupHeader) gets height 15.5, dataset ds10, 11 columns and a 5 mm
    // gap.
    int n = 0;
    for (BandType type : types) {
        Report::Band b;
        b.type = type;
        b.heightMm = 5.5 + n;
        b.dataset = u"ds%1"_s.arg(n);
        b.columns = n + 1;
        b.columnGapMm = 0.5 * n;
        b.groupField = u"ds.g%1"_s.arg(n);
        // Each band holds one object of every ObjectType. Properties derive from n with different
        // moduli, so neighbouring objects differ in most fields and every boolean takes both
        // values.
        for (int k = 0; k < 5; ++k, ++n) {
            Report::Object o;
            o.type = objectTypes[k];
            // Gives fractional coordinates, e.g. n = 1 gives x 0.25, and a height of 0.3 that has
            // no exact binary form.
            o.rectMm = QRectF(n / 4.0, 1.25, 20 + n, 0.3);
            // The newline, tab and quotes make the file escape control characters and quotes
            // inside strings.
            o.text = u"[v%1] 第\n行\t\"引号\""_s.arg(n);
            o.format = n % 2 ? u"money"_s : u"yyyy年MM月dd日"_s;
            o.fontFamily = n % 3 ? QString() : u"Noto Serif CJK SC"_s;
            o.fontSizePt = 7.5 + n;
            o.bold = n % 2;
            // Alignment index 2 (right and bottom) is reached when n + k is 2 mod 5, e.g. n = 1, k
            // = 1; the round-trip test looks for it as "right bottom".
            o.alignment = alignments[(n + k) % 5];
            o.wordWrap = n % 3 == 1;
            o.frame = n % 4 == 1;
            // The second colour has alpha 128, so the file must keep transparency as well as RGB.
            o.color = n % 2 ? QColor(0x12, 0x34, 0x56) : QColor(200, 10, 20, 128);
            o.lineWidthMm = (n % 7) / 8.0;
            // Index 2 (UpcA) comes up whenever n is a multiple of 5, which is each band's first
            // object; the round-trip test looks for "UPCA".
            o.symbology = symbologies[(n + 2) % 5];
            o.showBarcodeText = n % 2 == 0;
            b.objects.append(o);
        }
        t.bands.append(b);
    }
    t.bands.append(Report::Band()); // a band of defaults and no objects
    return t;
}

// Compares two templates field by field with exact equality, doubles included, so a load that
// rounds any length fails here. ASSERT on the band and object counts returns from the helper
// before indexing past the shorter list. SCOPED_TRACE tags each failure with band index i and
// object index k.
void expectSame(const Report::Template &a, const Report::Template &b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.page.paper, b.page.paper);
    EXPECT_EQ(a.page.widthMm, b.page.widthMm);
    EXPECT_EQ(a.page.heightMm, b.page.heightMm);
    EXPECT_EQ(a.page.landscape, b.page.landscape);
    EXPECT_EQ(a.page.marginLeftMm, b.page.marginLeftMm);
    EXPECT_EQ(a.page.marginTopMm, b.page.marginTopMm);
    EXPECT_EQ(a.page.marginRightMm, b.page.marginRightMm);
    EXPECT_EQ(a.page.marginBottomMm, b.page.marginBottomMm);
    ASSERT_EQ(a.bands.size(), b.bands.size());
    for (int i = 0; i < a.bands.size(); ++i) {
        const Report::Band &x = a.bands.at(i);
        const Report::Band &y = b.bands.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.heightMm, y.heightMm);
        EXPECT_EQ(x.dataset, y.dataset);
        EXPECT_EQ(x.columns, y.columns);
        EXPECT_EQ(x.columnGapMm, y.columnGapMm);
        EXPECT_EQ(x.groupField, y.groupField);
        ASSERT_EQ(x.objects.size(), y.objects.size());
        for (int k = 0; k < x.objects.size(); ++k) {
            const Report::Object &o = x.objects.at(k);
            const Report::Object &p = y.objects.at(k);
            SCOPED_TRACE(k);
            EXPECT_EQ(o.type, p.type);
            EXPECT_EQ(o.rectMm, p.rectMm);
            EXPECT_EQ(o.text, p.text);
            EXPECT_EQ(o.format, p.format);
            EXPECT_EQ(o.fontFamily, p.fontFamily);
            EXPECT_EQ(o.fontSizePt, p.fontSizePt);
            EXPECT_EQ(o.bold, p.bold);
            EXPECT_EQ(o.alignment, p.alignment);
            EXPECT_EQ(o.wordWrap, p.wordWrap);
            EXPECT_EQ(o.frame, p.frame);
            EXPECT_EQ(o.color, p.color);
            EXPECT_EQ(o.lineWidthMm, p.lineWidthMm);
            EXPECT_EQ(o.symbology, p.symbology);
            EXPECT_EQ(o.showBarcodeText, p.showBarcodeText);
        }
    }
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing file compares
// unequal to written content instead of throwing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ReportTemplateFile : public HomeTest
{
};

TEST_F(ReportTemplateFile, RoundTripKeepsEveryFieldAndWritesTheSameBytes)
{
    const Report::Template original = everyFieldTemplate();
    const QString path = Report::templatePath(u"roundtrip"_s);
    Report::saveTemplate(original, path);
    const Report::Template loaded = Report::loadTemplate(path);
    expectSame(original, loaded);

    // Saving what was loaded must give identical bytes: the writer's output depends only on the
    // template, and loading loses nothing the writer emits.
    const QByteArray first = readAll(path);
    Report::saveTemplate(loaded, path);
    EXPECT_EQ(first, readAll(path));

    // Readable: keys in reading order, enums by name, Chinese as it is.
    const QString json = QString::fromUtf8(first);
    // Compares the first occurrence of each quoted key, so name must come before page and page
    // before bands.
    EXPECT_LT(json.indexOf(u"\"name\""_s), json.indexOf(u"\"page\""_s));
    EXPECT_LT(json.indexOf(u"\"page\""_s), json.indexOf(u"\"bands\""_s));
    // Enums are written by name and alignment flags as words, with the exact ": " spacing part of
    // the expected text.
    EXPECT_TRUE(json.contains(u"\"type\": \"MasterData\""_s));
    EXPECT_TRUE(json.contains(u"\"symbology\": \"UPCA\""_s));
    EXPECT_TRUE(json.contains(u"\"align\": \"right bottom\""_s));
    // The Chinese name must appear as UTF-8 text in the file, not as escape sequences.
    EXPECT_TRUE(json.contains(u"价签"_s));
}

TEST_F(ReportTemplateFile, ComputedLengthsAreWrittenAsTheirShortDecimal)
{
    Report::Template t;
    Report::Band b;
    // 0.1 * 3 is not exactly 0.3 as a double, and 1/3 has no short decimal. The file must show 0.3
    // and 0.3333, and the trailing commas also require more keys to follow each of them.
    b.heightMm = 0.1 * 3;
    b.columnGapMm = 1.0 / 3;
    t.bands.append(b);
    const QString path = Report::templatePath(u"lengths"_s);
    Report::saveTemplate(t, path);
    const QString json = QString::fromUtf8(readAll(path));
    EXPECT_TRUE(json.contains(u"\"heightMm\": 0.3,"_s)) << json.toStdString();
    EXPECT_TRUE(json.contains(u"\"columnGapMm\": 0.3333,"_s)) << json.toStdString();
    // The value read back equals the literal 0.3, not the computed 0.1 * 3 that was saved.
    EXPECT_EQ(0.3, Report::loadTemplate(path).bands.at(0).heightMm);
}

TEST_F(ReportTemplateFile, DefaultsAreLeftOutOfObjectsAndComeBack)
{
    Report::Template t;
    t.name = u"x"_s;
    Report::Band b;
    b.objects.append(Report::Object());
    t.bands.append(b);
    const QString path = Report::templatePath(u"defaults"_s);
    Report::saveTemplate(t, path);
    const QString json = QString::fromUtf8(readAll(path));
    // A default-constructed Object is written with only its type and rect, on one line with
    // exactly this spacing. Loading fills every other field back to its default, which expectSame
    // then confirms.
    EXPECT_TRUE(json.contains(u"{\"type\": \"Text\", \"rect\": [0, 0, 0, 0]}"_s)) << json.toStdString();
    expectSame(t, Report::loadTemplate(path));
}

TEST_F(ReportTemplateFile, NamesResolveUnderTheReportFolder)
{
    const QString folder = AppPaths::path(u"report/"_s);
    const struct
    {
        const char16_t *name;
        const char16_t *file;
    } cases[] = {
        {u"spxs", u"spxs.pvr"},
        {u"spxs.fr3", u"spxs.pvr"},
        {u"spxs4.FR3", u"spxs4.pvr"},
        {u"cgjh.pvr", u"cgjh.pvr"},
        {u"report\\cgjh.fr3", u"cgjh.pvr"},
        {u"../../etc/txm", u"txm.pvr"},
        {u" 商品标价签 ", u"商品标价签.pvr"},
    };
    // Each name maps into the report folder with the extension .pvr. A missing extension is added,
    // .fr3 in any letter case is replaced, and folder parts with either separator are dropped, so
    // ../../etc/txm stays inside the folder. Surrounding spaces are trimmed.
    for (const auto &c : cases)
        EXPECT_EQ(folder + QString::fromUtf16(c.file), Report::templatePath(QString::fromUtf16(c.name)));
}

TEST_F(ReportTemplateFile, MissingTemplateGivesTheMessageWithItsPath)
{
    // No file was written under this name, so the load must throw a ReportError whose text is the
    // fixed message followed by the path in native separators.
    const QString path = Report::templatePath(u"spxs.fr3"_s);
    try {
        Report::loadTemplate(path);
        // FAIL() ends the test, so reaching it means loadTemplate returned instead of throwing.
        FAIL() << "no error for a missing template";
    } catch (const Report::ReportError &e) {
        EXPECT_EQ(u"报表模板文件不存在："_s + QDir::toNativeSeparators(path), e.text());
    }
}

TEST_F(ReportTemplateFile, BrokenFilesAreRefusedWithTheReason)
{
    const struct
    {
        const char *content;
        const char16_t *reason;
    } cases[] = {
        {"not json", u"格式错误"},
        {"[1, 2]", u"不是报表模板文件"},
        {R"({"format": "something-else", "version": 1})", u"不是报表模板文件"},
        {R"({"format": "palvex-report", "version": 99})", u"较新版本"},
        {R"({"format": "palvex-report", "version": 1, "titel": "x"})", u"未知的键 titel"},
        {R"({"format": "palvex-report", "version": 1, "page": {"widthMm": "210"}})", u"widthMm 应为数字"},
        {R"({"format": "palvex-report", "version": 1, "bands": [{"type": "Header"}]})", u"未知的取值 Header"},
        {R"({"format": "palvex-report", "version": 1, "bands": [{"columns": 0}]})", u"columns 应不小于 1"},
        {R"({"format": "palvex-report", "version": 1, "bands": [{"objects": [{"rect": [1, 2]}]}]})",
         u"rect 应为四个数字"},
        {R"({"format": "palvex-report", "version": 1, "bands": [{"objects": [{"rect": [0,0,1,1], "align": "up"}]}]})",
         u"无法识别 up"},
        {R"({"format": "palvex-report", "version": 1, "bands": [{"objects": [{"rect": [0,0,1,1], "color": "nix"}]}]})",
         u"不是颜色 nix"},
    };
    // Every case rewrites the same file, so each load sees only that case's content. The message
    // must start with the common prefix and contain the reason. Each reason names the offending
    // key or value: a non-object root, a different format tag, a newer version, an unknown key, a
    // string where a number belongs, columns below 1, a two-number rect, or an unrecognised
    // alignment or colour word.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        writeFile(u"report/broken.pvr"_s, c.content);
        try {
            Report::loadTemplate(Report::templatePath(u"broken"_s));
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
            ADD_FAILURE() << "accepted";
        } catch (const Report::ReportError &e) {
            EXPECT_TRUE(e.text().startsWith(u"报表模板文件格式错误："_s)) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromUtf16(c.reason))) << e.text().toStdString();
        }
    }
}

TEST_F(ReportTemplateFile, SavingIntoAFolderThatCannotBeMadeFails)
{
    // A plain file named blocker sits where the template's folder would have to be created, so the
    // save cannot make the folder and must throw.
    writeFile(u"blocker"_s, "a file where a folder should be");
    EXPECT_THROW(Report::saveTemplate(Report::Template(), AppPaths::path(u"blocker/x.pvr"_s)), Report::ReportError);
}

TEST_F(ReportTemplateFile, ASaveThatFallsShortLeavesTheOldTemplateWhole)
{
    // A full disk, made by a file size limit just above the old template:
    // the longer template cannot be written whole and must not replace it.
    Report::Template small;
    small.name = u"old"_s;
    const QString path = Report::templatePath(u"short"_s);
    Report::saveTemplate(small, path);
    const QByteArray old = readAll(path);

    // Two hundred bands, each with a long text, make the new file far larger than the 64 bytes of
    // headroom allowed over the old one.
    Report::Template large = small;
    for (int i = 0; i < 200; ++i) {
        Report::Band b;
        Report::Object o;
        o.text = u"一段足够长的文字，让模板比原来大得多"_s;
        b.objects.append(o);
        large.bands.append(b);
    }
    try {
        // The limit object is declared inside the try block, so it is gone before the checks below
        // read the file.
        FileSizeLimit limit(old.size() + 64);
        Report::saveTemplate(large, path);
        ADD_FAILURE() << "a short write was reported as saved";
    } catch (const Report::ReportError &e) {
        EXPECT_TRUE(e.text().contains(u"写入不完整，磁盘可能已满"_s)) << e.text().toStdString();
    }
    // After the failed save the old bytes must be unchanged, and the folder must hold nothing but
    // short.pvr, so no partial or temporary file is left beside it.
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{u"short.pvr"_s});
}

// ---- Pages ------------------------------------------------------------------------

class ReportRender : public HomeTest
{
};

TEST_F(ReportRender, LongReceiptRepeatsThePageHeaderAndPrintsTheTotalsOnceAtTheEnd)
{
    // 120 rows of 6 mm cannot fit on one A4 page with title, header and footer, hence at least
    // three pages are asserted.
    const Receipt r = receipt(120);
    const Report::Document document = Report::render(receiptTemplate(), r.inputs);
    const int pages = int(document.pages.size());
    ASSERT_GE(pages, 3);
    // The template sets no page fields, so the default page is 210 × 297 mm portrait.
    EXPECT_EQ(QSizeF(210, 297), document.pageSizeMm);

    QStringList rowNames;
    double pageSums = 0;
    for (int p = 0; p < pages; ++p) {
        SCOPED_TRACE(p + 1);
        const QList<Line> page = pageLines(document, p);
        const QStringList texts = pageTexts(document, p);
        // Each page repeats the column header once, shows the title text only on page 1 and its
        // own "page p of n" line, and shows the total line only on the last page.
        EXPECT_EQ(1, texts.count(u"商品名称"_s));
        EXPECT_EQ(p == 0 ? 1 : 0, texts.count(u"龙华便利店"_s));
        EXPECT_EQ(1, texts.count(u"第%1页 共%2页"_s.arg(p + 1).arg(pages)));
        EXPECT_EQ(p == pages - 1 ? 1 : 0, texts.filter(u"合计："_s).size());

        double lastRowBaseline = 0;
        double footerBaseline = 0;
        for (const Line &line : page) {
            // Row names share their first two characters with the header cell, so the header is
            // excluded by exact match; baselines must rise strictly within each page, keeping the
            // rows in order.
            if (line.text.startsWith(u"商品"_s) && line.text != u"商品名称"_s) {
                rowNames.append(line.text);
                EXPECT_GT(line.baseline, lastRowBaseline);
                lastRowBaseline = line.baseline;
            }
            if (line.text.startsWith(u"本页小计："_s)) {
                footerBaseline = line.baseline;
                // mid(5) drops the five-character subtotal label, and commas are removed because
                // the money format groups thousands, e.g. 1,234.50 becomes 1234.50.
                pageSums += line.text.mid(5).remove(u',').toDouble();
            }
        }
        // The rows stay above the footer, which sits at the bottom margin.
        EXPECT_LT(lastRowBaseline, footerBaseline - 6);
        // 297 − 10 − 8 = 279, so the footer's baseline must fall within its 8 mm band just above
        // the 10 mm bottom margin.
        EXPECT_GT(footerBaseline, 297 - 10 - 8);
    }

    QStringList expected;
    for (int i = 1; i <= 120; ++i)
        expected.append(u"商品%1"_s.arg(i, 3, 10, QChar(u'0')));
    // Names across all pages must be exactly rows 1 to 120 in order, with none lost or repeated at
    // a page break.
    EXPECT_EQ(expected, rowNames);

    const QStringList all = allTexts(document);
    // The grand total, the row count and the last line number must each appear exactly once in the
    // whole document.
    EXPECT_EQ(1, all.count(u"合计："_s + Text::formatMoneySummary(r.total, 2)));
    EXPECT_EQ(1, all.count(u"共120行"_s));
    // Only LINE# can print a bare 120, because quantities, prices and amounts all print with
    // decimals.
    EXPECT_EQ(1, all.count(u"120"_s)); // the last line number
    // The page subtotals, rounded to cents, must add up to the independently summed total.
    EXPECT_DOUBLE_EQ(Db::round(r.total, 2), Db::round(pageSums, 2));
}

TEST_F(ReportRender, ShortReceiptIsOnePageWithTitleHeaderRowsAndTotals)
{
    const Receipt r = receipt(3);
    const Report::Document document = Report::render(receiptTemplate(), r.inputs);
    ASSERT_EQ(1, document.pages.size());
    // As traced in receipt, three rows give amounts 4.50, 9.75 and 17.00 and a total of 31.25.
    // Quantities print with two decimals under the default Inputs, and the texts come out in band
    // order: title, header, rows, summary, footer.
    const QStringList expected = {
        u"龙华便利店"_s, u"采购进货单"_s, u"供货商：可口可乐公司"_s, u"日期：2026-12-12"_s,
        u"序号"_s, u"商品名称"_s, u"数量"_s, u"单价"_s, u"金额"_s,
        u"1"_s, u"商品001"_s, u"2.00"_s, u"2.25"_s, u"4.50"_s,
        u"2"_s, u"商品002"_s, u"3.00"_s, u"3.25"_s, u"9.75"_s,
        u"3"_s, u"商品003"_s, u"4.00"_s, u"4.25"_s, u"17.00"_s,
        u"合计：31.25"_s, u"大写：叁拾壹元贰角伍分"_s, u"共3行"_s,
        u"本页小计：31.25"_s, u"第1页 共1页"_s,
    };
    EXPECT_EQ(expected, pageTexts(document, 0));
}

TEST_F(ReportRender, AnEmptyDatasetStillGivesOnePageWithTitleAndSummary)
{
    // With no rows, the title, summary and footer still render, and SUM over nothing prints as a
    // zero amount in both money and capitals.
    Receipt r = receipt(0);
    const Report::Document document = Report::render(receiptTemplate(), r.inputs);
    ASSERT_EQ(1, document.pages.size());
    const QStringList texts = pageTexts(document, 0);
    EXPECT_TRUE(texts.contains(u"龙华便利店"_s));
    EXPECT_TRUE(texts.contains(u"合计：0.00"_s));
    EXPECT_TRUE(texts.contains(u"大写：零元整"_s));
    EXPECT_TRUE(texts.contains(u"第1页 共1页"_s));
}

// One text object per case, rendered alone.
TEST_F(ReportRender, ExpressionsAndFormats)
{
    // The money format groups thousands and rounds to moneyDecimals (1234.5 with 0 decimals gives
    // 1,235), while qty uses qtyDecimals. An empty format prints the raw number, and an explicit
    // pattern such as #,0.000 is applied as given. A format on a non-number text leaves it
    // unchanged. Bracketed names ignore case and inner spaces. A null field, an unknown variable,
    // an unknown column or an unknown dataset prints nothing, and an unclosed bracket is printed
    // as it stands.
    const struct
    {
        const char16_t *expression;
        const char16_t *format;
        int moneyDecimals;
        int qtyDecimals;
        const char16_t *expected;
    } cases[] = {
        {u"[ds.je]", u"money", 2, 2, u"1,234.50"},
        {u"[ds.je]", u"money", 0, 2, u"1,235"},
        {u"[ds.je]", u"money", 4, 2, u"1,234.5000"},
        {u"[ds.sl]", u"qty", 2, 3, u"2.500"},
        {u"[ds.sl]", u"qty", 2, 0, u"3"},
        {u"[ds.je]", u"", 2, 2, u"1234.5"},
        {u"[ds.je]", u"#,0.000", 2, 2, u"1,234.500"},
        {u"[ds.je]", u"capitals", 2, 2, u"壹仟贰佰叁拾肆元伍角"},
        {u"[yfje]", u"capitals", 2, 2, u"壹佰元整"},
        {u"[yfje]", u"money", 2, 2, u"100.00"},
        {u"[ghsName]", u"money", 2, 2, u"可口可乐公司"},
        {u"[ds.rq]", u"yyyy年MM月dd日", 2, 2, u"2026年12月05日"},
        {u"[DATE] [TIME]", u"", 2, 2, u"2026-12-12 10:00:00"},
        {u"[Date]", u"yyyy/MM/dd", 2, 2, u"2026/12/12"},
        {u"单号：[ds.gl_djh]，供货商：[ghsName]", u"", 2, 2, u"单号：CJ26121210001，供货商：可口可乐公司"},
        {u"[GHSNAME]/[DS.G_NAME]", u"", 2, 2, u"可口可乐公司/可乐"},
        {u"[ds.kong][nosuch]x", u"money", 2, 2, u"x"},
        {u"[ds.nosuch][other.g_name]y", u"", 2, 2, u"y"},
        {u"[ SUM( ds.je ) ]", u"money", 2, 2, u"1,234.50"},
        {u"[COUNT(ds)]/[PAGECOUNT(ds)]/[LINE#]", u"", 2, 2, u"1/0/0"}, // no data band prints ds
        {u"[ 未闭合", u"", 2, 2, u"[ 未闭合"},
    };
    // Each case renders a template of one band with one text object, and the page must yield
    // exactly the one expected string.
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.expression).toStdString());
        Report::Template t;
        t.bands = {band(BandType::ReportTitle, 10,
                        {text({0, 0, 190, 10}, QString::fromUtf16(c.expression), QString::fromUtf16(c.format))})};
        Report::Inputs inputs;
        inputs.moneyDecimals = c.moneyDecimals;
        inputs.qtyDecimals = c.qtyDecimals;
        // yfje is given as text, yet the money and capitals formats print it as the number 100.
        inputs.variables = {{u"ghsName"_s, u"可口可乐公司"_s}, {u"yfje"_s, u"100"_s}};
        inputs.datasets = {{u"ds"_s,
                            {u"gl_djh"_s, u"g_name"_s, u"je"_s, u"sl"_s, u"rq"_s, u"kong"_s},
                            {{u"CJ26121210001"_s, u"可乐"_s, 1234.5, 2.5, u"2026-12-05"_s, QVariant()}}}};
        const QStringList texts = pageTexts(Report::render(t, inputs), 0);
        EXPECT_EQ(QStringList{QString::fromUtf16(c.expected)}, texts);
    }
}

TEST_F(ReportRender, GroupsPrintHeadersAndSumsWhereTheirFieldChanges)
{
    Report::Template t;
    // The header already knows its group's sum: the layout pass runs first.
    Report::Band header = band(BandType::GroupHeader, 7,
                               {text({0, 0, 100, 7}, u"类别：[ds.gc_name]（[COUNT(ds)]种）"_s),
                                text({100, 0, 90, 7}, u"[SUM(ds.je)]"_s, u"money"_s)},
                               u"ds"_s);
    header.groupField = u"ds.gc_name"_s;
    Report::Band footer = band(BandType::GroupFooter, 7, {text({0, 0, 190, 7}, u"小计：[SUM(ds.je)]"_s, u"money"_s)});
    footer.groupField = u"ds.gc_name"_s; // the dataset comes from the field
    // The bands are listed as summary, footer, data, header. The expected texts still come out per
    // group as header, rows and footer, with the summary last.
    t.bands = {
        band(BandType::Summary, 7, {text({0, 0, 190, 7}, u"合计：[SUM(ds.je)]"_s, u"money"_s)}),
        footer,
        band(BandType::MasterData, 6, {text({0, 0, 190, 6}, u"[ds.g_name] [ds.je]"_s, u"money"_s)}, u"ds"_s),
        header,
    };
    Report::Inputs inputs;
    // gc_name changes at rows 3 and 6, so the last row opens a third group rather than joining the
    // first. Group sums are 3.5 + 3 = 6.50, 6.8 + 4.2 + 1 = 12.00 and 5.00, the total is 23.50,
    // and COUNT gives 2, 3 and 1.
    inputs.datasets = {{u"ds"_s,
                        {u"gc_name"_s, u"g_name"_s, u"je"_s},
                        {{u"饮料"_s, u"可乐"_s, 3.5},
                         {u"饮料"_s, u"雪碧"_s, 3},
                         {u"零食"_s, u"薯片"_s, 6.8},
                         {u"零食"_s, u"饼干"_s, 4.2},
                         {u"零食"_s, u"糖果"_s, 1},
                         {u"饮料"_s, u"果汁"_s, 5}}}};
    const QStringList expected = {
        u"类别：饮料（2种）"_s, u"6.50"_s, u"可乐 3.50"_s, u"雪碧 3.00"_s, u"小计：6.50"_s,
        u"类别：零食（3种）"_s, u"12.00"_s, u"薯片 6.80"_s, u"饼干 4.20"_s, u"糖果 1.00"_s, u"小计：12.00"_s,
        u"类别：饮料（1种）"_s, u"5.00"_s, u"果汁 5.00"_s, u"小计：5.00"_s,
        u"合计：23.50"_s,
    };
    EXPECT_EQ(expected, allTexts(Report::render(t, inputs)));
}

TEST_F(ReportRender, AGroupHeaderDoesNotStayAloneAtTheFootOfAPage)
{
    Report::Template t;
    t.page.paper = u"Custom"_s;
    t.page.widthMm = 100;
    t.page.heightMm = 60; // 40 mm of body
    Report::Band header = band(BandType::GroupHeader, 8, {text({0, 0, 80, 8}, u"组[ds.g]"_s)}, u"ds"_s);
    header.groupField = u"ds.g"_s;
    // LINE# numbers rows across groups, so group B's only row prints as row 3 on page 2.
    t.bands = {header, band(BandType::MasterData, 10, {text({0, 0, 80, 10}, u"行[LINE#]"_s)}, u"ds"_s)};
    Report::Inputs inputs;
    // Group A: header + 2 rows = 28 mm; group B's header would fit (36 mm)
    // but not with its first row, so it opens page 2.
    inputs.datasets = {{u"ds"_s, {u"g"_s}, {{u"A"_s}, {u"A"_s}, {u"B"_s}}}};
    const Report::Document document = Report::render(t, inputs);
    ASSERT_EQ(2, document.pages.size());
    EXPECT_EQ((QStringList{u"组A"_s, u"行1"_s, u"行2"_s}), pageTexts(document, 0));
    EXPECT_EQ((QStringList{u"组B"_s, u"行3"_s}), pageTexts(document, 1));
}

TEST_F(ReportRender, SevenLabelsFillThreeColumnsLeftToRightThenDown)
{
    Report::Template t;
    t.page.marginLeftMm = 10;
    t.page.marginRightMm = 10;
    Report::Band labels = band(BandType::MasterData, 30,
                               {text({2, 2, 50, 6}, u"[frxDBDataset1.g_name]"_s),
                                barcode({2, 9, 50, 18}, u"[frxDBDataset1.tm_code]"_s, Report::Symbology::Ean13)},
                               u"frxDBDataset1"_s);
    // Three columns with 5 mm gaps share the 190 mm between the 10 mm margins.
    labels.columns = 3;
    labels.columnGapMm = 5;
    t.bands = {labels};
    Report::Inputs inputs;
    Report::Dataset d{u"frxDBDataset1"_s, {u"g_name"_s, u"tm_code"_s}, {}};
    for (int i = 1; i <= 7; ++i)
        d.rows.append({u"标签%1"_s.arg(i), u"6901234567892"_s});
    inputs.datasets = {d};
    const Report::Document document = Report::render(t, inputs);
    ASSERT_EQ(1, document.pages.size());

    // Column pitch: (190 - 2 * 5) / 3 + 5 = 65 mm; row pitch 30 mm.
    const QList<Line> page = pageLines(document, 0);
    int found = 0;
    for (const Line &line : page) {
        if (!line.text.startsWith(u"标签"_s))
            continue;
        // mid(2) drops the two-character prefix, so the fifth label gives i = 4: column 4 % 3 = 1
        // and row 4 / 3 = 1, for an expected left of 10 + 2 + 0.5 + 65 = 77.5 and a baseline
        // within 6 mm of 42. found++ also requires the labels to come in order 1 to 7.
        const int i = line.text.mid(2).toInt() - 1;
        SCOPED_TRACE(line.text.toStdString());
        EXPECT_NEAR(10 + 2 + 0.5 + (i % 3) * 65, line.left, 0.05);
        EXPECT_NEAR(10 + 2 + (i / 3) * 30, line.baseline, 6);
        EXPECT_EQ(i, found++);
    }
    EXPECT_EQ(7, found);
    // Distinct label baselines must number three, holding 3, 3 and 1 labels, so the columns fill
    // left to right before moving down.
    QList<double> rows;
    for (const Line &line : page) {
        if (line.text.startsWith(u"标签"_s) && !rows.contains(line.baseline))
            rows.append(line.baseline);
    }
    ASSERT_EQ(3, rows.size());
    for (int r = 0; r < 3; ++r) {
        int inRow = 0;
        for (const Line &line : page)
            inRow += line.text.startsWith(u"标签"_s) && line.baseline == rows.at(r);
        EXPECT_EQ(r < 2 ? 3 : 1, inRow);
    }
    // Each of the seven barcodes also prints its digits as text.
    EXPECT_EQ(7, pageTexts(document, 0).count(u"6901234567892"_s));
}

TEST_F(ReportRender, FieldsOutsideDataBandsShowThePagesFirstAndLastRow)
{
    Report::Template t;
    t.page.paper = u"Custom"_s;
    t.page.widthMm = 100;
    t.page.heightMm = 60; // 40 mm of body: header 8 + footer 8 + 4 rows of 6
    // The page header is evaluated with the first row on its page and the footer with the last, so
    // page 1 reads 1 to 4 and page 2 reads 5 to 6.
    t.bands = {
        band(BandType::PageHeader, 8, {text({0, 0, 80, 8}, u"从[ds.n]起"_s)}),
        band(BandType::MasterData, 6, {text({0, 0, 80, 6}, u"[ds.n]"_s)}, u"ds"_s),
        band(BandType::PageFooter, 8, {text({0, 0, 80, 8}, u"到[ds.n]止"_s)}),
    };
    Report::Inputs inputs;
    Report::Dataset d{u"ds"_s, {u"n"_s}, {}};
    for (int i = 1; i <= 6; ++i)
        d.rows.append(QVariantList{i});
    inputs.datasets = {d};
    const Report::Document document = Report::render(t, inputs);
    ASSERT_EQ(2, document.pages.size());
    EXPECT_EQ((QStringList{u"从1起"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"到4止"_s}), pageTexts(document, 0));
    EXPECT_EQ((QStringList{u"从5起"_s, u"5"_s, u"6"_s, u"到6止"_s}), pageTexts(document, 1));
}

TEST_F(ReportRender, LongTextsAreCutToTheirBoxNotDrawnOverTheirNeighbours)
{
    Report::Template t;
    // Thirty characters cannot fit in 30 mm, either on the single 6 mm line above or in this 10 mm
    // box with wrapping on.
    Report::Object wrapped = text({0, 10, 30, 10}, u"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"_s);
    wrapped.wordWrap = true;
    t.bands = {band(BandType::ReportTitle, 30,
                    {text({0, 0, 30, 6}, u"一二三四五六七八九十一二三四五六七八九十"_s), wrapped})};
    const Report::Document document = Report::render(t, Report::Inputs());
    const QList<Line> page = pageLines(document, 0);
    ASSERT_EQ(3, page.size()); // one cut line, two wrapped lines of the 10 mm box
    for (const Line &line : page) {
        // The right edge is bounded by the 10 mm margin plus the 30 mm box width, and the baseline
        // by the margin plus box top 10 plus box height 10.
        EXPECT_LE(line.right, 10 + 30 + 0.01) << line.text.toStdString();
        EXPECT_LE(line.baseline, 10 + 10 + 10) << line.text.toStdString();
    }
    // A cut line ends in an ellipsis: the single-line box's only line and the wrapped box's last
    // line.
    EXPECT_TRUE(page.at(0).text.endsWith(u"…"_s));
    EXPECT_TRUE(page.at(2).text.endsWith(u"…"_s));
}

TEST_F(ReportRender, PagesFollowPaperAndOrientation)
{
    const struct
    {
        const char16_t *paper;
        double width;
        double height;
        bool landscape;
        QSizeF expected;
    } cases[] = {
        {u"A4", 1, 1, false, {210, 297}},
        {u"A4", 1, 1, true, {297, 210}},
        {u"A5", 1, 1, false, {148, 210}},
        {u"Custom", 80, 40, false, {80, 40}},
        {u"Custom", 60, 40, true, {40, 60}},
    };
    // A named paper sets the size and ignores widthMm and heightMm, given here as 1 × 1, while
    // Custom uses them. Landscape swaps the sides, so a Custom 60 × 40 page in landscape comes out
    // 40 × 60.
    for (const auto &c : cases) {
        Report::Template t;
        t.page.paper = QString::fromUtf16(c.paper);
        t.page.widthMm = c.width;
        t.page.heightMm = c.height;
        t.page.landscape = c.landscape;
        EXPECT_EQ(c.expected, Report::render(t, Report::Inputs()).pageSizeMm) << QString::fromUtf16(c.paper).toStdString();
    }
}

TEST_F(ReportRender, PicturesComeFromTheProgramFolderAndKeepTheirProportions)
{
    QImage wide(40, 20, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QDir().mkpath(AppPaths::path(u"picture"_s));
    ASSERT_TRUE(wide.save(AppPaths::path(u"picture/10001.jpg"_s), "JPG"));
    ASSERT_TRUE(wide.save(home() + u"/绝对 路径.png"_s, "PNG"));

    const struct
    {
        QString file;
        bool drawn;
    } cases[] = {
        {u"picture/[ds.g_sn].jpg"_s, true},
        {u"picture\\10001.jpg"_s, true},
        {home() + u"/绝对 路径.png"_s, true},
        {u"picture/10002.jpg"_s, false},
        {u"[ds.nosuch]"_s, false},
    };
    // A path built from a field, a path with a backslash, and an absolute path with a space and
    // Chinese characters all draw. A missing file or a field that resolves to nothing draws no
    // image.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        Report::Object picture;
        picture.type = Report::ObjectType::Picture;
        picture.rectMm = QRectF(0, 0, 40, 40);
        picture.text = c.file;
        Report::Template t;
        t.bands = {band(BandType::ReportTitle, 40, {picture})};
        Report::Inputs inputs;
        inputs.datasets = {{u"ds"_s, {u"g_sn"_s}, {{u"10001"_s}}}};
        QList<Report::Record::Item> images;
        for (const Report::Record::Item &item : Report::Record::recordPage(Report::render(t, inputs), 0)) {
            if (item.kind == Report::Record::Item::Kind::Image)
                images.append(item);
        }
        ASSERT_EQ(c.drawn ? 1 : 0, images.size());
        if (!c.drawn)
            continue;
        // 2:1 in a square box: full width, half height, centred.
        EXPECT_EQ(QRectF(100, 200, 400, 200), images.at(0).rect);
        // The recorded image keeps its source pixel size; only its rect is scaled.
        EXPECT_EQ(QSize(40, 20), images.at(0).image.size());
    }
}

// A code is a file name in "picture/[...].jpg": one that cannot be names no
// picture, whatever file lies where it points.
TEST_F(ReportRender, APictureNamedByACodeThatCannotBeAFileNameDrawsNothing)
{
    QImage decoy(40, 20, QImage::Format_RGB32);
    decoy.fill(Qt::red);
    QDir().mkpath(AppPaths::path(u"picture/sub"_s));
    // Files exist at each place the refused codes would point to, so a refusal cannot be explained
    // by a missing file.
    for (const QString &file : {u"x.jpg"_s, u"picture/sub/x.jpg"_s, u"picture/G1.jpg"_s})
        ASSERT_TRUE(decoy.save(AppPaths::path(file), "JPG"));

    const struct
    {
        QString code;
        bool drawn;
    } cases[] = {
        {u"G1"_s, true},
        {u"../x"_s, false},
        {u"sub/x"_s, false},
        {u"sub\\x"_s, false},
        {AppPaths::path(u"x"_s), false},
        {QString(), false},
    };
    // Only the plain code G1 draws. A code with a parent step, a separator of either kind or an
    // absolute path draws nothing, and neither does an empty code.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        Report::Object picture;
        picture.type = Report::ObjectType::Picture;
        picture.rectMm = QRectF(0, 0, 40, 40);
        picture.text = u"picture/[ds.g_sn].jpg"_s;
        Report::Template t;
        t.bands = {band(BandType::ReportTitle, 40, {picture})};
        Report::Inputs inputs;
        inputs.datasets = {{u"ds"_s, {u"g_sn"_s}, {{c.code}}}};
        int images = 0;
        for (const Report::Record::Item &item : Report::Record::recordPage(Report::render(t, inputs), 0))
            images += item.kind == Report::Record::Item::Kind::Image ? 1 : 0;
        EXPECT_EQ(images, c.drawn ? 1 : 0);
    }
}

// ---- Barcodes -----------------------------------------------------------------------

TEST(ReportBarcode, ZintEncodesWhatTheSymbologyAcceptsAndRefusesTheRest)
{
    using Report::Symbology;
    const struct
    {
        Symbology symbology;
        const char16_t *data;
        const char16_t *text; // "" when refused
        double modules;
    } cases[] = {
        {Symbology::Ean13, u"6901234567892", u"6901234567892", 95},
        {Symbology::Ean13, u"690123456789", u"6901234567892", 95}, // check digit added
        {Symbology::Ean13, u"6901234567891", u"", 0},              // wrong check digit
        {Symbology::Ean13, u"12345670", u"", 0},                   // an EAN-8 number
        {Symbology::Ean13, u"69012345678X", u"", 0},
        {Symbology::Ean8, u"1234567", u"12345670", 67},
        {Symbology::Ean8, u"12345670", u"12345670", 67},
        {Symbology::Ean8, u"12345671", u"", 0},
        {Symbology::UpcA, u"03600029145", u"036000291452", 95},
        {Symbology::UpcA, u"036000291453", u"", 0},
        {Symbology::Code128, u"ABC-123abc", u"ABC-123abc", 0},
        {Symbology::Code128, u"可乐", u"", 0},
        {Symbology::Code39, u"abc-12", u"*ABC-12*", 0},
        {Symbology::Code39, u"AB*C", u"", 0},
        {Symbology::Code39, u"", u"", 0},
    };
    // Twelve-digit EAN-13, seven-digit EAN-8 and eleven-digit UPC-A input get the check digit
    // appended, while a full number with a wrong check digit is refused. EAN-13 also refuses an
    // EAN-8 number and a non-digit. Code 39 upper-cases its input, adds the star delimiters, and
    // refuses a star or empty input. Code 128 refuses non-ASCII text. EAN-13 and UPC-A are 95
    // modules wide and EAN-8 is 67, and a modules value of 0 skips the width check.
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.data).toStdString());
        const Report::Render::Bars bars = Report::Render::encodeBarcode(c.symbology, QString::fromUtf16(c.data));
        const QString text = QString::fromUtf16(c.text);
        // ok must be true exactly when the case expects a text, and the encoder's error is shown
        // on a mismatch.
        EXPECT_EQ(!text.isEmpty(), bars.ok) << bars.error.toStdString();
        if (!bars.ok)
            continue;
        EXPECT_EQ(text, bars.text);
        if (c.modules > 0) {
            EXPECT_EQ(c.modules, bars.widthModules);
        }
        // Every bar must lie between 0 and widthModules, so bar coordinates are in modules and are
        // scaled to the box later.
        for (const QRectF &bar : bars.bars) {
            EXPECT_GE(bar.left(), 0);
            EXPECT_LE(bar.right(), bars.widthModules);
        }
    }
}

TEST_F(ReportRender, ValidBarcodesDrawBarsAndRefusedOnesPrintTheirText)
{
    const struct
    {
        Report::Symbology symbology;
        const char16_t *data;
        int bars; // 0: refused; -1: any number
        const char16_t *shown;
    } cases[] = {
        {Report::Symbology::Ean13, u"6901234567892", 30, u"6901234567892"},
        {Report::Symbology::Ean13, u"6901234567891", 0, u"6901234567891"},
        {Report::Symbology::Code39, u"可乐330", 0, u"可乐330"},
        {Report::Symbology::Code128, u"A-01", -1, u"A-01"},
    };
    // Refused data draws no fills but still prints its raw text. A valid EAN-13 draws 30 filled
    // bars, and the Code 128 bar count is left unchecked.
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.data).toStdString());
        Report::Template t;
        t.bands = {band(BandType::ReportTitle, 30,
                        {barcode({20, 5, 60, 20}, u"[ds.tm]"_s, c.symbology)})};
        Report::Inputs inputs;
        inputs.datasets = {{u"ds"_s, {u"tm"_s}, {{QString::fromUtf16(c.data)}}}};
        const Report::Document document = Report::render(t, inputs);
        const QList<QRectF> fills = pageFills(document, 0);
        const QList<Line> texts = pageLines(document, 0);
        ASSERT_EQ(1, texts.size());
        EXPECT_EQ(QString::fromUtf16(c.shown), texts.at(0).text);
        if (c.bars == 0) {
            EXPECT_TRUE(fills.isEmpty());
            continue;
        }
        if (c.bars > 0) {
            EXPECT_EQ(c.bars, fills.size());
        }
        QRectF all;
        for (const QRectF &bar : fills)
            all |= bar;
        // Bars across the box, the text below them.
        EXPECT_NEAR(30, all.left(), 0.01);
        EXPECT_NEAR(90, all.right(), 0.01);
        EXPECT_NEAR(15, all.top(), 0.01);
        EXPECT_GT(texts.at(0).baseline, all.bottom());
        EXPECT_LE(texts.at(0).baseline, 35);
    }
}

} // namespace

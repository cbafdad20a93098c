/*
 * Checks the RTF export of rendered report documents. One kind is a purchase receipt built through
 * the ledger fixture and rendered from the cgjh template; the other is a hand-made template with a
 * picture and a barcode. Each export goes through exported(), which writes the file under the test
 * home, copies it aside and returns its bytes. The tests match RTF control words against counts
 * taken from Report::Record::recordPage for the same page, and read the plain text back with
 * Rtf::read. Errors are checked by the ReportError text thrown for an empty document and for a
 * path whose folder does not exist.
 */
#include "export_recorder.h"
#include "ledger/printdata.h"
#include "ledgerfixture.h"
#include "report.h"
#include "rtf/rtf.h"
#include "templates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

class RtfExportTest : public LedgerTest
{
protected:
    // Builds a receipt of `lines` lines over two goods and one supplier. It reads the print
    // variables and detail rows the ledger gives for that number, then renders them with the cgjh
    // template.
    Report::Document purchaseReceipt(int lines)
    {
        makeGoods(u"10010001"_s, u"不锈钢合页"_s, u"副"_s);
        // The braces in this name are RTF group characters, so the text check in the first test
        // also covers how the export writes them.
        makeGoods(u"10010002"_s, u"十字螺丝刀 {PH2}"_s, u"把"_s);
        makeSupplier(u"100002"_s, u"永康市建材五金批发部"_s);
        Document receipt{u"CJ"_s, u"2026-12-10"_s, u"100002"_s};
        for (int i = 0; i < lines; ++i)
            receipt.lines.append(i % 2 ? Line{u"10010002"_s, 6, 18.8} : Line{u"10010001"_s, 20, 12.5});
        const QString number = makeDocument(receipt);
        Report::Inputs inputs;
        inputs.variables = Ledger::getPrintVariables(number, u"cgjh"_s);
        const Db::Rows rows = Ledger::getPrintDetail(number, u"CJ"_s);
        inputs.datasets = {{Report::Templates::lineDataset, rows.columns(), rows.data()}};
        return Report::render(Report::Templates::byName(u"cgjh"_s), inputs);
    }

    // Also leaves a copy under the build folder for people to open in a
    // word processor; never compared.
    QByteArray exported(const Report::Document &document, const QString &name)
    {
        const QString path = home() + u'/' + name;
        Report::exportRtf(document, path);
        const QString look = QCoreApplication::applicationDirPath() + u"/../screenshots/templates"_s;
        QDir().mkpath(look);
        // QFile::copy does not overwrite an existing file, so the old copy goes first.
        QFile::remove(look + u'/' + name);
        QFile::copy(path, look + u'/' + name);
        QFile file(path);
        // An unreadable file gives empty bytes, which then fail the startsWith check instead of
        // crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(RtfExportTest, PurchaseReceiptPagesKeepTheirPaperAndEveryText)
{
    const Report::Document document = purchaseReceipt(2);
    ASSERT_EQ(document.pages.size(), 1);
    const QByteArray rtf = exported(document, u"采购入库单.rtf"_s);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    // 11906 × 16838 twips is 210 × 297 mm, width first, so the page is portrait.
    EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838"));
    EXPECT_FALSE(rtf.contains("\\landscape"));
    // Every byte is below 0x80, yet the Chinese texts are still found below, so non-ASCII text
    // must be written as escapes.
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uchar(c) < 0x80; }));

    const QString text = Rtf::read(rtf).plainText();
    int texts = 0;
    int lines = 0;
    for (const Report::Record::Item &item : Report::Record::recordPage(document, 0)) {
        if (item.kind == Report::Record::Item::Kind::Line || item.kind == Report::Record::Item::Kind::Frame)
            ++lines;
        // Blank texts are skipped here, so they are neither counted nor looked for in the
        // read-back text.
        if (item.kind != Report::Record::Item::Kind::Text || item.text.trimmed().isEmpty())
            continue;
        ++texts;
        EXPECT_TRUE(text.contains(item.text)) << item.text.toStdString();
    }
    EXPECT_GT(texts, 20);
    // Each text run in its own frame on the page; each rule and box a shape.
    EXPECT_EQ(rtf.count("\\phpg\\pvpg\\posx"), texts);
    EXPECT_EQ(rtf.count("{\\shp{"), lines);
    EXPECT_GT(lines, 0);
}

TEST_F(RtfExportTest, EveryPageIsASectionAndPlacesAreInTwips)
{
    const Report::Document document = purchaseReceipt(120);
    ASSERT_GE(document.pages.size(), 3);
    const QByteArray rtf = exported(document, u"long.rtf"_s);
    // Each page opens with \sectd, and only the breaks between pages carry \sect, so three pages
    // give counts of 3 and 2.
    EXPECT_EQ(rtf.count("\\sectd"), document.pages.size());
    EXPECT_EQ(rtf.count("\\sect\\sectd"), document.pages.size() - 1);

    // The first text of page 1 at its place: 0.1 mm units to twips.
    const auto items = Report::Record::recordPage(document, 0);
    const auto first = std::find_if(items.begin(), items.end(), [](const Report::Record::Item &i) {
        return i.kind == Report::Record::Item::Kind::Text && !i.text.trimmed().isEmpty();
    });
    ASSERT_NE(first, items.end());
    // A rect in 0.1 mm converts to twips by ×144/25.4. A left of 100 (10 mm) gives 14400/25.4 ≈
    // 566.9, written as \posx567.
    const QByteArray place = "\\posx" + QByteArray::number(qRound64(first->rect.left() * 144 / 25.4)) + "\\posy"
        + QByteArray::number(qRound64(first->rect.top() * 144 / 25.4));
    EXPECT_TRUE(rtf.contains(place)) << place.toStdString();

    // A landscape copy says so.
    Report::Document wide = document;
    // transposed swaps width and height, so the paper words come out as 16838 by 11906.
    wide.pageSizeMm = document.pageSizeMm.transposed();
    const QByteArray landscape = exported(wide, u"wide.rtf"_s);
    EXPECT_TRUE(landscape.contains("\\paperw16838\\paperh11906"));
    EXPECT_TRUE(landscape.contains("\\landscape"));
}

TEST_F(RtfExportTest, PicturesArePngAndBarcodeBarsAreFilledShapes)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString file = home() + u"/图片.png"_s;
    ASSERT_TRUE(image.save(file));
    Report::Object picture;
    picture.type = Report::ObjectType::Picture;
    picture.rectMm = QRectF(10, 10, 40, 20);
    picture.text = file;
    Report::Object barcode;
    barcode.type = Report::ObjectType::Barcode;
    barcode.rectMm = QRectF(10, 40, 40, 20);
    barcode.text = u"6901234567892"_s;
    Report::Band title;
    title.type = Report::BandType::ReportTitle;
    title.heightMm = 70;
    title.objects = {picture, barcode};
    Report::Template t;
    t.bands = {title};
    const Report::Document document = Report::render(t, Report::Inputs());
    int fills = 0;
    for (const Report::Record::Item &item : Report::Record::recordPage(document, 0))
        fills += item.kind == Report::Record::Item::Kind::Fill;
    // The 13-digit code is drawn as many bars, and each bar is a Fill item on the page.
    ASSERT_GT(fills, 20);

    const QByteArray rtf = exported(document, u"barcode.rtf"_s);
    EXPECT_EQ(rtf.count("{\\sn fFilled}{\\sv 1}"), fills);
    // Only the picture is embedded as PNG, because the bars are shapes and not an image.
    EXPECT_EQ(rtf.count("\\pngblip"), 1);
    // Captures the pixel width and height, the goal width and height in twips, and the hex data up
    // to the group's closing brace.
    const QRegularExpression pict(u"\\\\pngblip\\\\picw(\\d+)\\\\pich(\\d+)\\\\picwgoal(\\d+)\\\\pichgoal(\\d+)([0-9a-f\\s]+)\\}"_s);
    const QRegularExpressionMatch m = pict.match(QString::fromLatin1(rtf));
    ASSERT_TRUE(m.hasMatch());
    // The image is 40 × 20 pixels. The 40 × 20 mm rect gives goals of 40×1440/25.4 ≈ 2268 and
    // 20×1440/25.4 ≈ 1134 twips.
    EXPECT_EQ((QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4)}),
              (QStringList{u"40"_s, u"20"_s, u"2268"_s, u"1134"_s}));
    QString digits = m.captured(5);
    // The hex may be broken across lines, so whitespace is removed before it is decoded back to a
    // PNG.
    digits.remove(QRegularExpression(u"\\s"_s));
    const QImage stored = QImage::fromData(QByteArray::fromHex(digits.toLatin1()), "PNG");
    EXPECT_EQ(stored.size(), QSize(40, 20));
    EXPECT_EQ(stored.pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(RtfExportTest, RefusesAnEmptyDocumentAndAnUnwritablePlace)
{
    try {
        // A default Document has no pages, which the export refuses.
        Report::exportRtf(Report::Document(), home() + u"/x.rtf"_s);
        ADD_FAILURE() << "no error";
    } catch (const Report::ReportError &e) {
        EXPECT_EQ(e.text(), u"报表没有可以导出的页面"_s);
    }
    const Report::Document document = purchaseReceipt(1);
    // This folder does not exist, so the file cannot be written. The message gives the path with
    // native separators after a line break.
    const QString path = home() + u"/no such folder/x.rtf"_s;
    try {
        Report::exportRtf(document, path);
        ADD_FAILURE() << "no error";
    } catch (const Report::ReportError &e) {
        EXPECT_TRUE(e.text().startsWith(u"文件无法写入：\n"_s + QDir::toNativeSeparators(path))) << e.text().toStdString();
    }
}

} // namespace

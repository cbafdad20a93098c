/*
 * Drives the preview window TF_Preview and the report entry points through paging, zoom, export
 * and printing. PreviewTest installs TestPrinters in SetUp and removes it in TearDown, and the
 * fixture's m_files and m_messages answer the save dialogs and record messages. makeDocument
 * records a small document into QPictures and notes its texts, and readAll, pdfPageCount and
 * pdfText read back what was written. A preview that showReport opens is modal, so each test
 * queues a zero-delay timer before the call that inspects the window and then closes it.
 */
#include "apppaths.h"
#include "fixture.h"
#include "preview.h"
#include "previewprint.h"
#include "report.h"
#include "rtf/rtf.h"
#include "sheet/sheet.h"
#include "templatenames.h"
#include "templates.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

// The exact message every no-printer path must show; tests compare it against the whole text of
// the message.
const QString noPrinter = u"没有可用的打印机！"_s;

// A receipt-like document built by hand: A5 landscape pages, each with a
// heading, a framed table of lines and its page number, drawn in the
// renderer's units (tenths of a millimetre), and its texts noted as the
// renderer notes them.
Report::Document makeDocument(int pageCount, QSizeF pageSizeMm = QSizeF(210, 148))
{
    Report::Document document;
    document.pageSizeMm = pageSizeMm;
    const QString family = u"Noto Sans CJK SC"_s;
    // The page counter starts at 1 because it appears in the drawn texts, while each noted text
    // stores page - 1, the index the document's pages use.
    for (int page = 1; page <= pageCount; ++page) {
        QPicture picture;
        QPainter painter(&picture);
        // put draws and notes in one step, so the noted rectangle always matches the drawn one. It
        // converts from tenths of a millimetre, so the box (100, 220, 1000, 50) is noted as (10,
        // 22, 100, 5) mm.
        const auto put = [&](Report::BandType band, const QRectF &box, int alignment, const QString &text,
                             const QVariant &value = {}) {
            painter.drawText(box, alignment, text);
            const QRectF mm(box.topLeft() / Report::unitsPerMm, box.size() / Report::unitsPerMm);
            // Each noted text carries the page index, its band, its top and rectangle in
            // millimetres and the text. Amount cells also carry a numeric value.
            document.texts.append({page - 1, band, mm.top(), mm, text, value});
        };
        QFont title(family);
        // Pixel sizes are given in the picture's units, so the title is 6 mm tall and the body
        // text 3.5 mm.
        title.setPixelSize(60);
        title.setBold(true);
        painter.setFont(title);
        put(Report::BandType::PageHeader, QRectF(100, 100, 1900, 90), Qt::AlignCenter, u"采购入库单"_s);
        QFont body(family);
        body.setPixelSize(35);
        painter.setFont(body);
        put(Report::BandType::PageHeader, QRectF(100, 220, 1000, 50), Qt::AlignLeft | Qt::AlignVCenter,
            u"供货商：东方贸易有限公司"_s);
        painter.setPen(QPen(Qt::black, 3));
        // Eight framed rows, each 80 units high, start at 300, so the last one ends at 300 + 8 ×
        // 80 = 940, well above the footer at 1320.
        for (int line = 0; line < 8; ++line) {
            const QRectF row(100, 300 + line * 80, 1900, 80);
            painter.drawRect(row);
            put(Report::BandType::MasterData, QRectF(120, row.top(), 1400, 80), Qt::AlignLeft | Qt::AlignVCenter,
                u"商品%1-%2  矿泉水 550ml"_s.arg(page).arg(line + 1));
            put(Report::BandType::MasterData, QRectF(1520, row.top(), 480, 80), Qt::AlignRight | Qt::AlignVCenter,
                u"%1.50"_s.arg(line + 2), line + 2.5);
        }
        put(Report::BandType::PageFooter, QRectF(100, 1320, 1900, 50), Qt::AlignCenter,
            u"第%1页 共%2页"_s.arg(page).arg(pageCount));
        painter.end();
        // The painter is ended before the picture is stored, so the recorded drawing is complete
        // when it is copied into the pages.
        document.pages << picture;
    }
    return document;
}

// Printers for tests: none, or a PDF printer writing to a known file. The
// print dialog is answered by queued functions that set what the user
// chose on the printer.
class TestPrinters : public Report::PrinterService
{
public:
    using Answer = std::function<bool(QPrinter &)>;

    // hasPrinter returns this flag, so a test can make the program believe no printer is
    // installed.
    bool installed = true;
    // Every printer that defaultPrinter hands out writes its PDF here, and the tests count the
    // pages in this file.
    QString outputPath;
    QList<Answer> answers;
    int dialogs = 0;
    // Set only by choose, so after a print they show what the dialog was offered.
    int dialogPageCount = -1;
    // -2 differs from the -1 passed when there is no current page, so a dialog that never ran
    // cannot match an expected -1.
    int dialogCurrentPage = -2;

    bool hasPrinter() override { return installed; }
    // A high-resolution printer with PDF output, so the report code prints on it as it would on
    // paper while the result lands in a file.
    std::unique_ptr<QPrinter> defaultPrinter() override
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(outputPath);
        return printer;
    }
    // Records the page count and current page the dialog was offered, then hands the printer to
    // the first queued answer. That answer may set a range, copies or collation, and returns true
    // to confirm or false to cancel. An empty queue throws, so an unexpected dialog fails the test
    // instead of waiting for a user.
    bool choose(QPrinter &printer, int pageCount, int currentPage, QWidget *) override
    {
        ++dialogs;
        dialogPageCount = pageCount;
        dialogCurrentPage = currentPage;
        if (answers.isEmpty())
            throw std::logic_error("print dialog shown with no answer queued");
        return answers.takeFirst()(printer);
    }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, which pdfPageCount counts as zero pages.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int pdfPageCount(const QByteArray &pdf)
{
    // The lookahead rejects a lowercase letter after Page. So "/Type /Pages", the page tree, is
    // not counted, while "/Type /Page" and "/Type/Page" both are.
    static const QRegularExpression page(u"/Type\\s*/Page(?![a-z])"_s);
    // Latin-1 turns every byte into exactly one character, so binary streams in the file cannot
    // disturb the decoding.
    return int(QString::fromLatin1(pdf).count(page));
}

// The text of a PDF through pdftotext when it is installed; a null string
// when it is not. Compatibility forms are folded: the PDF's text map names
// some glyphs by the Kangxi radical that shares the glyph (⽅ for 方).
QString pdfText(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable(u"pdftotext"_s);
    // A null string, unlike an empty one, tells callers to skip their text checks.
    if (tool.isEmpty())
        return {};
    QProcess process;
    // -layout keeps texts in their positions on the page, and "-" sends the text to standard
    // output instead of a file.
    process.start(tool, {u"-layout"_s, path, u"-"_s});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC);
}

template<typename T>
T *child(QWidget &parent, const QString &name)
{
    T *found = parent.findChild<T *>(name);
    // ADD_FAILURE does not stop the test, so the caller still receives nullptr when the control is
    // missing.
    if (!found)
        ADD_FAILURE() << "no control " << name.toStdString();
    return found;
}

class PreviewTest : public HomeTest
{
protected:
    void SetUp() override
    {
        // The base fixture runs first because outputPath lies in its home folder.
        HomeTest::SetUp();
        m_printers.outputPath = home() + u"/printed.pdf"_s;
        Report::setPrinters(&m_printers);
    }
    void TearDown() override
    {
        // The service is removed before the fixture and its member are destroyed, so later code
        // never reaches a destroyed TestPrinters.
        Report::setPrinters(nullptr);
        HomeTest::TearDown();
    }

    // The label reads "第 N 页 / 共 M 页", and the step tables below compare it whole.
    QString pageText(TF_Preview &preview) { return child<QLabel>(preview, u"lPage"_s)->text(); }

    TestPrinters m_printers;
};

// ---- Pages and zoom -----------------------------------------------------------

TEST_F(PreviewTest, ShowsPageOfPagesAndNavigates)
{
    TF_Preview preview(makeDocument(3), u"采购入库单"_s);
    preview.show();
    EXPECT_EQ(preview.windowTitle(), u"采购入库单"_s);
    EXPECT_EQ(pageText(preview), u"第 1 页 / 共 3 页"_s);

    // Each step, the page it leads to, and whether there is a page before
    // and after it (the buttons that lead there are enabled).
    struct Step
    {
        const char *name;
        std::function<void()> act;
        QString label;
        bool before;
        bool after;
    };
    // click and key only build actions that run later, so each step acts on the preview as the
    // step before left it.
    auto click = [&](const char *name) {
        return [&preview, name] { child<QPushButton>(preview, QString::fromLatin1(name))->click(); };
    };
    auto key = [&](Qt::Key k) { return [&preview, k] { QTest::keyClick(&preview, k); }; };
    // Steps run in order, each from the page the previous one reached. setPage(7) asks for a page
    // beyond the three that exist, and the preview stays on the last one.
    const Step steps[] = {
        {"next", click("btnNext"), u"第 2 页 / 共 3 页"_s, true, true},
        {"last", click("btnLast"), u"第 3 页 / 共 3 页"_s, true, false},
        {"next past the end stays", [&] { preview.setPage(7); }, u"第 3 页 / 共 3 页"_s, true, false},
        {"prior", click("btnPrior"), u"第 2 页 / 共 3 页"_s, true, true},
        {"first", click("btnFirst"), u"第 1 页 / 共 3 页"_s, false, true},
        {"PgDn", key(Qt::Key_PageDown), u"第 2 页 / 共 3 页"_s, true, true},
        {"End", key(Qt::Key_End), u"第 3 页 / 共 3 页"_s, true, false},
        {"PgUp", key(Qt::Key_PageUp), u"第 2 页 / 共 3 页"_s, true, true},
        {"Home", key(Qt::Key_Home), u"第 1 页 / 共 3 页"_s, false, true},
    };
    // First and prior share the before flag, and next and last share the after flag, so a step
    // checks both pairs of buttons.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(pageText(preview), step.label);
        EXPECT_EQ(child<QPushButton>(preview, u"btnFirst"_s)->isEnabled(), step.before);
        EXPECT_EQ(child<QPushButton>(preview, u"btnPrior"_s)->isEnabled(), step.before);
        EXPECT_EQ(child<QPushButton>(preview, u"btnNext"_s)->isEnabled(), step.after);
        EXPECT_EQ(child<QPushButton>(preview, u"btnLast"_s)->isEnabled(), step.after);
    }
    EXPECT_TRUE(preview.isVisible());
}

TEST_F(PreviewTest, DocumentWithoutPagesOffersNothing)
{
    Report::Document empty;
    empty.pageSizeMm = QSizeF(210, 297);
    TF_Preview preview(empty, QString());
    preview.show();
    // With no pages there is no current page, so the index is -1 and the label counts 0 of 0.
    EXPECT_EQ(preview.currentPage(), -1);
    EXPECT_EQ(pageText(preview), u"第 0 页 / 共 0 页"_s);
    for (const QString &name : {u"btnPrint"_s, u"btnFirst"_s, u"btnNext"_s})
        EXPECT_FALSE(child<QWidget>(preview, name)->isEnabled()) << name.toStdString();
    // Printing an empty document returns before it asks the printer service for a dialog.
    preview.printPages();
    EXPECT_EQ(m_printers.dialogs, 0);
}

TEST_F(PreviewTest, ZoomChangesTheScale)
{
    TF_Preview preview(makeDocument(2, QSizeF(210, 297)), u"spxs"_s);
    preview.resize(1000, 760);
    preview.show();
    auto *view = child<QWidget>(preview, u"pageView"_s);
    auto *scroll = child<QScrollArea>(preview, u"scrollPage"_s);
    auto *zoom = child<QComboBox>(preview, u"comZoom"_s);
    // Pixels per millimetre at 100%, taken from the screen's logical DPI: at 96 dpi this comes to
    // about 3.78.
    const double actualSize = preview.logicalDpiX() / 25.4;

    // Fixed percentages scale the page's real size on the screen.
    for (int percent : {50, 100, 150, 200}) {
        SCOPED_TRACE(percent);
        zoom->setCurrentIndex(zoom->findText(QString::number(percent) + u'%'));
        // setCurrentIndex does not emit activated, so the signal is raised by hand, as a user's
        // choice would raise it.
        emit zoom->activated(zoom->currentIndex());
        EXPECT_EQ(preview.zoomMode(), Report::Zoom::Percent);
        EXPECT_NEAR(preview.pixelsPerMm(), actualSize * percent / 100, 1e-9);
        EXPECT_EQ(preview.zoomPercent(), percent);
        EXPECT_NEAR(view->width(), 210 * actualSize * percent / 100, 2 + 2 * 16);
    }

    // Fit width: the page's width fills the window's width (less the
    // vertical scroll bar, as an A4 page is taller than the window).
    zoom->setCurrentIndex(0);
    // Combo entries 0 and 1 are the two fit modes, and the percentages follow them.
    emit zoom->activated(0);
    EXPECT_EQ(preview.zoomMode(), Report::Zoom::FitWidth);
    EXPECT_LE(view->width(), scroll->maximumViewportSize().width());
    EXPECT_GT(view->width(), scroll->maximumViewportSize().width() - 40);
    EXPECT_GT(view->height(), scroll->viewport()->height());

    // Fit page: the whole page shows, its height filling the window.
    zoom->setCurrentIndex(1);
    emit zoom->activated(1);
    EXPECT_EQ(preview.zoomMode(), Report::Zoom::FitPage);
    EXPECT_LE(view->height(), scroll->viewport()->height());
    EXPECT_LE(view->width(), scroll->viewport()->width());
    EXPECT_GT(view->height(), scroll->viewport()->height() - 4);
    // Kept so that, after the resize below, the test can show the scale shrank with the window.
    const double fitted = preview.pixelsPerMm();

    // The fit follows the window's size.
    preview.resize(700, 500);
    // processEvents lets the resize reach the layout before the fit is checked.
    QApplication::processEvents();
    EXPECT_LT(preview.pixelsPerMm(), fitted);
    EXPECT_LE(view->height(), scroll->viewport()->height());

    // +/- step from the shown percentage through the list, within 50..200.
    preview.setZoom(Report::Zoom::Percent, 100);
    // From 100, plus steps to 125, 150 and 200, then stays at 200 at the top. Minus from 200 gives
    // 150, so the steps follow the combo's list rather than a fixed increment.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Plus, 125}, {Qt::Key_Plus, 150},
                                            {Qt::Key_Plus, 200}, {Qt::Key_Plus, 200},
                                            {Qt::Key_Minus, 150}};
    for (const auto &[key, percent] : keys) {
        QTest::keyClick(&preview, key);
        EXPECT_EQ(preview.zoomPercent(), percent);
        EXPECT_EQ(zoom->currentText(), QString::number(percent) + u'%');
    }
    // Starting from a fit mode, six presses of minus end at 50, the bottom of the range, whatever
    // percentage the fit had.
    preview.setZoom(Report::Zoom::FitPage);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&preview, Qt::Key_Minus);
    EXPECT_EQ(preview.zoomPercent(), 50);
}

TEST_F(PreviewTest, ScreenshotsAtTwoZooms)
{
    TF_Preview preview(makeDocument(2), u"cgjh"_s);
    preview.resize(1000, 700);
    preview.show();
    preview.setZoom(Report::Zoom::FitPage);
    // processEvents lets the window lay out and paint before each capture.
    QApplication::processEvents();
    saveScreenshot(preview, u"preview_fit_page"_s);
    // setPage takes a 0-based index, so 1 is the second page, as the label checked below confirms.
    preview.setPage(1);
    preview.setZoom(Report::Zoom::Percent, 150);
    QApplication::processEvents();
    saveScreenshot(preview, u"preview_150_page2"_s);
    EXPECT_EQ(pageText(preview), u"第 2 页 / 共 2 页"_s);
}

// ---- Exports ------------------------------------------------------------------

TEST_F(PreviewTest, EachExportWritesItsFiles)
{
    const Report::Document document = makeDocument(3);
    TF_Preview preview(document, u"cgjh"_s);
    preview.show();
    // The folder name has non-ASCII characters and a space, so each export must write to such a
    // path.
    const QString dir = home() + u"/导出 文件"_s;
    QDir().mkpath(dir);

    // The menu entry, the name the user gives, and the files that appear.
    struct Case
    {
        const char *action;
        QString chosen;
        QStringList written;
    };
    // The cases cover the suffix rule: a name without one gets it added, so "no suffix" becomes
    // "no suffix.pdf". JPEG export writes one file per page, numbered from 1 after an underscore.
    const Case cases[] = {
        {"actPdf", dir + u"/单据.pdf"_s, {dir + u"/单据.pdf"_s}},
        {"actPdf", dir + u"/no suffix"_s, {dir + u"/no suffix.pdf"_s}},
        {"actJpeg", dir + u"/页.jpg"_s, {dir + u"/页_1.jpg"_s, dir + u"/页_2.jpg"_s, dir + u"/页_3.jpg"_s}},
        {"actHtml", dir + u"/单据.html"_s, {dir + u"/单据.html"_s}},
        {"actXlsx", dir + u"/数据"_s, {dir + u"/数据.xlsx"_s}},
        {"actRtf", dir + u"/单据"_s, {dir + u"/单据.rtf"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // One answer is queued per export, and allAnswered then shows that the save dialog
        // consumed it.
        m_files.queue(c.chosen);
        child<QAction>(preview, QString::fromLatin1(c.action))->trigger();
        EXPECT_TRUE(m_files.allAnswered());
        for (const QString &file : c.written)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.texts().join(u'\n').toStdString();
    // The captions are kept in order, so the last one belongs to the RTF export, the final case.
    EXPECT_EQ(m_files.captions().last(), u"导出RTF文档"_s);

    EXPECT_TRUE(readAll(dir + u"/单据.pdf"_s).startsWith("%PDF"));
    // The three pages of the document give three page objects in the PDF.
    EXPECT_EQ(pdfPageCount(readAll(dir + u"/单据.pdf"_s)), 3);
    EXPECT_FALSE(QFileInfo::exists(dir + u"/页_4.jpg"_s));
    for (int page = 1; page <= 3; ++page) {
        const QImage image(dir + u"/页_%1.jpg"_s.arg(page));
        ASSERT_FALSE(image.isNull());
        // A5 landscape keeps its proportions.
        EXPECT_NEAR(double(image.width()) / image.height(), 210.0 / 148.0, 0.02);
    }
    const QString html = QString::fromUtf8(readAll(dir + u"/单据.html"_s));
    for (const QString &text : {u"采购入库单"_s, u"供货商：东方贸易有限公司"_s, u"第3页 共3页"_s})
        EXPECT_TRUE(html.contains(text)) << text.toStdString();

    const QByteArray rtf = readAll(dir + u"/单据.rtf"_s);
    EXPECT_TRUE(rtf.contains("\\landscape"));
    // One section per page: three pages give three sections, marked landscape for the A5 landscape
    // paper.
    EXPECT_EQ(rtf.count("\\sectd"), 3);
    const QString rtfText = Rtf::read(rtf).plainText();
    for (const QString &text : {u"采购入库单"_s, u"供货商：东方贸易有限公司"_s, u"第3页 共3页"_s})
        EXPECT_TRUE(rtfText.contains(text)) << text.toStdString();

    // The pages as rows, the heading and the page number once.
    const Sheet::Table table = Sheet::readFirstSheet(dir + u"/数据.xlsx"_s);
    // The heading becomes the sheet's title. The rows are the supplier line, 3 pages × 8 lines and
    // one page-number line: 1 + 24 + 1 = 26. Row 24 is page 3's eighth line, whose amount 9.50
    // reads back as its value 9.5.
    EXPECT_EQ(table.titles(), (QStringList{u"采购入库单"_s, QString(), QString()}));
    ASSERT_EQ(table.rowCount(), 1 + 3 * 8 + 1);
    EXPECT_EQ(table.cell(0, 0), u"供货商：东方贸易有限公司"_s);
    EXPECT_EQ(table.cell(1, 1), u"商品1-1  矿泉水 550ml"_s);
    EXPECT_EQ(table.cell(24, 1), u"商品3-8  矿泉水 550ml"_s);
    EXPECT_EQ(table.cell(24, 2), u"9.5"_s);
    EXPECT_EQ(table.cell(25, 0), u"第3页 共3页"_s);
}

TEST_F(PreviewTest, CancelledExportWritesNothing)
{
    TF_Preview preview(makeDocument(1), u"cgjh"_s);
    // A listing of the home folder is taken before the exports, so any file a cancelled export
    // leaves behind shows up as a difference.
    const QStringList before = QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const char *action : {"actPdf", "actJpeg", "actHtml", "actXlsx", "actRtf"}) {
        // An empty answer is how a cancelled save dialog reaches each action.
        m_files.queue(QString());
        child<QAction>(preview, QString::fromLatin1(action))->trigger();
    }
    EXPECT_TRUE(m_files.allAnswered());
    EXPECT_EQ(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

TEST_F(PreviewTest, FailedExportShowsItsReason)
{
    TF_Preview preview(makeDocument(1), u"cgjh"_s);
    // The folder does not exist, so the PDF cannot be written, and that failure must reach the
    // user as exactly one message.
    m_files.queue(home() + u"/no such folder/单据.pdf"_s);
    child<QAction>(preview, u"actPdf"_s)->trigger();
    ASSERT_EQ(m_messages.shown().size(), 1);
    EXPECT_EQ(m_messages.shown().first().title, u"系统提示"_s);
    EXPECT_FALSE(m_messages.shown().first().text.isEmpty());

    // Pages that hold no text give no spreadsheet.
    Report::Document pictures = makeDocument(1);
    // Clearing the noted texts keeps the drawn pages but leaves the spreadsheet export with
    // nothing to write, which gets its own message.
    pictures.texts.clear();
    TF_Preview withoutText(pictures, u"cgjh"_s);
    m_files.queue(home() + u"/单据.xlsx"_s);
    child<QAction>(withoutText, u"actXlsx"_s)->trigger();
    ASSERT_EQ(m_messages.shown().size(), 2);
    EXPECT_EQ(m_messages.shown().last().text, u"报表没有可以导出的数据"_s);
    EXPECT_FALSE(QFileInfo::exists(home() + u"/单据.xlsx"_s));
}

// ---- Printing -----------------------------------------------------------------

TEST_F(PreviewTest, NoPrinterShowsItsMessageAndPrintsNothing)
{
    // With installed false, hasPrinter reports no printer, and every way of printing must stop
    // before a dialog or an output file.
    m_printers.installed = false;
    const Report::Document document = makeDocument(2);
    TF_Preview preview(document, u"cgjh"_s);

    // Five ways to print. The preview's button returns nothing, so its lambda returns false to fit
    // the table.
    const std::pair<const char *, std::function<bool()>> ways[] = {
        {"print", [&] { return Report::print(document, false); }},
        {"print with dialog", [&] { return Report::print(document, true); }},
        {"window's print", [&] { return Report::showDocument(document, u"x"_s, Report::Mode::Print); }},
        {"window's print with dialog",
         [&] { return Report::showDocument(document, u"x"_s, Report::Mode::PrintWithDialog); }},
        {"preview's print button", [&] {
             child<QPushButton>(preview, u"btnPrint"_s)->click();
             return false;
         }},
    };
    for (const auto &[name, way] : ways) {
        SCOPED_TRACE(name);
        m_messages.clear();
        EXPECT_FALSE(way());
        ASSERT_EQ(m_messages.shown().size(), 1);
        EXPECT_EQ(m_messages.shown().first().kind, Dialogs::Shown::Kind::Information);
        EXPECT_EQ(m_messages.shown().first().title, u"系统提示"_s);
        EXPECT_EQ(m_messages.shown().first().text, noPrinter);
    }
    EXPECT_EQ(m_printers.dialogs, 0);
    EXPECT_FALSE(QFileInfo::exists(m_printers.outputPath));
}

TEST_F(PreviewTest, SystemWithoutPrintersShowsTheMessage)
{
    // Runs only on a machine without system printers.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    // Takes the fake service away for this test; the message is then expected because the skip
    // above has already made sure the machine has no printers.
    Report::setPrinters(nullptr);
    EXPECT_FALSE(Report::print(makeDocument(1), true));
    EXPECT_EQ(m_messages.texts(), QStringList{noPrinter});
}

TEST_F(PreviewTest, PrintsTheChosenPagesOnTheDocumentsPaper)
{
    const Report::Document document = makeDocument(3);
    // range builds an answer that picks pages from..to, as a user would in the dialog.
    auto range = [](int from, int to) {
        return [from, to](QPrinter &printer) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
            return true;
        };
    };
    // How the print is asked for, what the user answers, and the pages
    // that come out (0 for nothing printed).
    struct Case
    {
        const char *name;
        bool withDialog;
        TestPrinters::Answer answer;
        int currentPage;
        int pages;
    };
    // Ranges are 1-based: 2..3 prints two pages, and 3..9 is cut to the one page that exists. Two
    // collated copies of three pages give 6.
    const Case cases[] = {
        {"straight to the default printer", false, nullptr, -1, 3},
        {"dialog confirmed", true, [](QPrinter &) { return true; }, -1, 3},
        {"dialog cancelled", true, [](QPrinter &) { return false; }, -1, 0},
        {"pages 2 to 3", true, range(2, 3), -1, 2},
        {"range past the end", true, range(3, 9), -1, 1},
        {"current page", true, [](QPrinter &printer) {
             printer.setPrintRange(QPrinter::CurrentPage);
             return true;
         }, 1, 1},
        {"two copies, collated", true, [](QPrinter &printer) {
             printer.setCopyCount(2);
             printer.setCollateCopies(true);
             return true;
         }, -1, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no output file and no dialogs counted, so the file and the count
        // belong to that case alone.
        QFile::remove(m_printers.outputPath);
        m_printers.dialogs = 0;
        if (c.answer)
            m_printers.answers << c.answer;
        // A currentPage of -1 means none is given, and the dialog checks show it arrives
        // unchanged.
        const bool printed = Report::print(document, c.withDialog, nullptr, c.currentPage);
        EXPECT_EQ(printed, c.pages > 0);
        EXPECT_EQ(m_printers.dialogs, c.withDialog ? 1 : 0);
        if (c.withDialog) {
            EXPECT_EQ(m_printers.dialogPageCount, 3);
            EXPECT_EQ(m_printers.dialogCurrentPage, c.currentPage);
        }
        const QByteArray pdf = readAll(m_printers.outputPath);
        EXPECT_EQ(pdfPageCount(pdf), c.pages);
        if (c.pages > 0) {
            // A5 landscape in points: 210 x 148 mm.
            static const QRegularExpression box(u"/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"_s);
            const auto match = box.match(QString::fromLatin1(pdf));
            ASSERT_TRUE(match.hasMatch());
            // Points are mm / 25.4 × 72: 210 mm gives about 595.3 and 148 mm about 419.5, allowed
            // within 1.5.
            EXPECT_NEAR(match.captured(1).toDouble(), 210 / 25.4 * 72, 1.5);
            EXPECT_NEAR(match.captured(2).toDouble(), 148 / 25.4 * 72, 1.5);
        }
    }
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

TEST_F(PreviewTest, PrintedPagesCarryTheirText)
{
    // Two pages are printed straight to the PDF printer, then pdftotext reads the text back;
    // without pdftotext the test is skipped.
    Report::print(makeDocument(2), false);
    const QString text = pdfText(m_printers.outputPath);
    if (text.isNull())
        GTEST_SKIP() << "pdftotext is not installed";
    // The text ending in 2-8 is the last row on the second page, so finding it shows every page
    // was printed.
    for (const QString &expected : {u"采购入库单"_s, u"东方贸易"_s, u"第1"_s, u"共2"_s, u"商品2-8"_s})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(PreviewTest, PreviewPrintsThroughTheDialogWithItsCurrentPage)
{
    TF_Preview preview(makeDocument(3), u"cgjh"_s);
    // Index 2 is the third page. Ctrl+P hands it to the dialog as the current page, and choosing
    // CurrentPage prints only that page.
    preview.setPage(2);
    m_printers.answers << [](QPrinter &printer) {
        printer.setPrintRange(QPrinter::CurrentPage);
        return true;
    };
    QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(m_printers.dialogs, 1);
    EXPECT_EQ(m_printers.dialogCurrentPage, 2);
    EXPECT_EQ(pdfPageCount(readAll(m_printers.outputPath)), 1);
}

// ---- The windows' entry -------------------------------------------------------

TEST_F(PreviewTest, MissingTemplateShowsItsMessage)
{
    // A missing template must fail the same way in every mode.
    for (Report::Mode mode : {Report::Mode::Preview, Report::Mode::Print, Report::Mode::PrintWithDialog}) {
        m_messages.clear();
        // A preview that opened in spite of the message would wait for the
        // user; close it so that the test fails instead of hanging.
        bool opened = false;
        // Queued before showReport so that it runs inside any event loop the call starts; when
        // nothing modal is open it does nothing.
        QTimer::singleShot(0, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        EXPECT_FALSE(Report::showReport(u"nosuch.fr3"_s, Report::Inputs(), mode));
        // Runs the queued check in case showReport returned without entering a loop of its own.
        QApplication::processEvents();
        EXPECT_FALSE(opened);
        // The message names the full template path, resolved from the bare name nosuch although
        // nosuch.fr3 was asked for.
        EXPECT_EQ(m_messages.texts(),
                  QStringList{u"报表模板文件不存在："_s + Report::templatePath(u"nosuch"_s)});
        EXPECT_EQ(m_messages.shown().first().title, u"系统提示"_s);
    }
    EXPECT_EQ(m_printers.dialogs, 0);
    EXPECT_FALSE(QFileInfo::exists(m_printers.outputPath));
}

// A small receipt template: a title, a page header and one master band.
Report::Template receiptTemplate()
{
    Report::Template report;
    report.name = u"预览测试"_s;
    // A5 given as 148 × 210 and marked landscape, so the pages come out 210 × 148 mm, which the
    // media-box checks below expect.
    report.page.paper = u"A5"_s;
    report.page.widthMm = 148;
    report.page.heightMm = 210;
    report.page.landscape = true;
    // Objects built here keep the default type, with only the rectangle and the expression set.
    auto text = [](QRectF rect, const QString &expression) {
        Report::Object object;
        object.rectMm = rect;
        object.text = expression;
        return object;
    };
    Report::Band title;
    title.type = Report::BandType::ReportTitle;
    title.heightMm = 12;
    title.objects << text(QRectF(0, 0, 190, 10), u"[comName] 采购入库单"_s);
    Report::Band data;
    data.type = Report::BandType::MasterData;
    // The band repeats once per row of the dataset with this name, which receiptInputs supplies.
    data.dataset = u"frxDBDataset1"_s;
    data.heightMm = 6;
    data.objects << text(QRectF(0, 0, 40, 6), u"[frxDBDataset1.g_sn]"_s)
                 << text(QRectF(40, 0, 80, 6), u"[frxDBDataset1.g_name]"_s);
    report.bands << title << data;
    return report;
}

Report::Inputs receiptInputs()
{
    Report::Inputs inputs;
    // Fills [comName] in the title band.
    inputs.variables[u"comName"_s] = u"东方商贸"_s;
    Report::Dataset lines;
    lines.name = u"frxDBDataset1"_s;
    lines.columns = {u"g_sn"_s, u"g_name"_s};
    // Three rows, with codes 10010001 to 10010003 and names numbered 1 to 3.
    for (int i = 1; i <= 3; ++i)
        lines.rows << QVariantList{u"1001000%1"_s.arg(i), u"商品%1"_s.arg(i)};
    inputs.datasets << lines;
    return inputs;
}

TEST_F(PreviewTest, WindowsEntryLoadsRendersAndPreviewsOrPrints)
{
    // Saved as ylcs in the template folder, so showReport finds it both as ylcs.fr3 and as plain
    // ylcs.
    Report::saveTemplate(receiptTemplate(), Report::templatePath(u"ylcs"_s));

    int pages = 0;
    QString caption;
    // The preview is modal, so it is read and closed from a timer that fires inside its loop.
    QTimer::singleShot(0, [&] {
        if (auto *preview = qobject_cast<TF_Preview *>(QApplication::activeModalWidget())) {
            pages = preview->pageCount();
            caption = preview->windowTitle();
            preview->close();
        }
    });
    EXPECT_TRUE(Report::showReport(u"ylcs.fr3"_s, receiptInputs(), Report::Mode::Preview));
    // Three rows fit on a single page.
    EXPECT_EQ(pages, 1);
    // A template the program does not know is called by its file name.
    EXPECT_EQ(caption, u"ylcs"_s);

    // Print mode without a dialog goes straight to the default printer, the PDF file.
    EXPECT_TRUE(Report::showReport(u"ylcs"_s, receiptInputs(), Report::Mode::Print));
    EXPECT_EQ(pdfPageCount(readAll(m_printers.outputPath)), 1);
    const QString text = pdfText(m_printers.outputPath);
    // The text is checked only where pdftotext is installed.
    if (!text.isNull()) {
        EXPECT_TRUE(text.contains(u"东方商贸 采购入库单"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(u"商品3"_s)) << text.toStdString();
    }
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.texts().join(u'\n').toStdString();
}

// Sees the name each save dialog proposes; answers with nothing (cancel).
class ProposedNames : public Dialogs::FileDialogService
{
public:
    // The file names, without folders, of each save dialog's starting suggestion, in the order the
    // dialogs opened.
    QStringList proposed;

protected:
    QString showOpen(const QString &, const QString &, const QString &) override { return {}; }
    QString showSave(const QString &, const QString &start, const QString &) override
    {
        proposed << QFileInfo(start).fileName();
        return {};
    }
    QString showDirectory(const QString &, const QString &) override { return {}; }
};

TEST(ReportNames, APreviewIsCalledAsTheTemplateWindowCallsItsReport)
{
    // As the windows name a template, and what its preview is called.
    const struct
    {
        QString templateName;
        QString title;
    } cases[] = {
        {u"spxs"_s, u"商品销售单"_s},
        {u"spxs4.fr3"_s, u"销售单(不含售价)"_s},
        {u"report\\cgjh.fr3"_s, u"采购入库单"_s},
        {u"CGJHDJB"_s, u"采购入库单据表"_s},
        {u"kcpddsh"_s, u"库存盘点待审核"_s},
        {u"kcpdmxb.pvr"_s, u"库存盘点明细表"_s},
        {u"txm"_s, u"商品条码标签"_s},
        {u"ylcs"_s, u"ylcs"_s},
    };
    // reportTitle accepts names with or without a suffix or a folder prefix, and gives back the
    // name itself when it does not know the template.
    for (const auto &c : cases)
        EXPECT_EQ(Report::TemplateNames::reportTitle(c.templateName), c.title) << c.templateName.toStdString();
    // Every shipped template has a name of its own, and no two share one.
    QSet<QString> titles;
    // Checked through caption rather than reportTitle, so no shipped template may fall back to an
    // empty title.
    for (const QString &name : Report::Templates::names()) {
        const QString title = Report::TemplateNames::caption(name);
        EXPECT_FALSE(title.isEmpty()) << name.toStdString();
        EXPECT_FALSE(titles.contains(title)) << title.toStdString();
        titles.insert(title);
    }
}

TEST_F(PreviewTest, ASalesPreviewIsTitledByItsNameAndExportsProposeItWithTheDate)
{
    // Installs the shipped templates from the resources, so spxs.fr3 can be loaded.
    AppPaths::installShipped(u":/shipped"_s);
    ProposedNames files;
    // ProposedNames cancels every save dialog, so the exports write nothing and only the suggested
    // names are kept.
    Dialogs::setFileDialogs(&files);
    QString caption;
    QTimer::singleShot(0, [&] {
        if (auto *preview = qobject_cast<TF_Preview *>(QApplication::activeModalWidget())) {
            caption = preview->windowTitle();
            for (const char *action : {"actPdf", "actXlsx"})
                child<QAction>(*preview, QString::fromLatin1(action))->trigger();
            preview->close();
        }
    });
    EXPECT_TRUE(Report::showReport(u"spxs.fr3"_s, receiptInputs(), Report::Mode::Preview));
    // The fixture's own dialogs go back in before the local service goes out of scope.
    Dialogs::setFileDialogs(&m_files);
    EXPECT_EQ(caption, u"商品销售单"_s);
    // Each suggestion is the preview's title, a date and the export's suffix.
    EXPECT_EQ(files.proposed, (QStringList{u"商品销售单-2026-12-12.pdf"_s, u"商品销售单-2026-12-12.xlsx"_s}));
}

TEST_F(PreviewTest, WindowsEntryGathersItsInputsOnlyForAReportThatIsShown)
{
    Report::saveTemplate(receiptTemplate(), Report::templatePath(u"ylcs"_s));
    const auto confirm = [](QPrinter &) { return true; };
    const auto cancel = [](QPrinter &) { return false; };
    // The template, whether a printer exists, the mode, the dialog's answer,
    // and what follows: the inputs gathered, the message, the pages printed.
    struct Case
    {
        const char *name;
        QString templateName;
        bool printer;
        Report::Mode mode;
        TestPrinters::Answer answer;
        int gathered;
        QString message;
        int pages;
    };
    const QString missing = u"报表模板文件不存在："_s + Report::templatePath(u"nosuch"_s);
    // Only a report that is actually shown gathers its inputs. A missing template, a missing
    // printer or a cancelled dialog stops before the gathering function runs, so the count stays
    // 0.
    const Case cases[] = {
        {"missing template", u"nosuch"_s, true, Report::Mode::PrintWithDialog, nullptr, 0, missing, 0},
        {"no printer, dialog", u"ylcs"_s, false, Report::Mode::PrintWithDialog, nullptr, 0, noPrinter, 0},
        {"no printer, straight", u"ylcs"_s, false, Report::Mode::Print, nullptr, 0, noPrinter, 0},
        {"dialog cancelled", u"ylcs"_s, true, Report::Mode::PrintWithDialog, cancel, 0, QString(), 0},
        {"dialog confirmed", u"ylcs"_s, true, Report::Mode::PrintWithDialog, confirm, 1, QString(), 1},
        {"straight", u"ylcs"_s, true, Report::Mode::Print, nullptr, 1, QString(), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        QFile::remove(m_printers.outputPath);
        m_printers.installed = c.printer;
        m_printers.dialogs = 0;
        if (c.answer)
            m_printers.answers << c.answer;
        int gathered = 0;
        // The inputs are passed as a function, and the counter shows how many times the entry
        // called it.
        const bool shown = Report::showReport(c.templateName, std::function<Report::Inputs()>([&] {
            ++gathered;
            return receiptInputs();
        }), c.mode);
        EXPECT_EQ(shown, c.pages > 0);
        EXPECT_EQ(gathered, c.gathered);
        EXPECT_EQ(m_messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // A dialog is expected exactly in the cases that queue an answer.
        EXPECT_EQ(m_printers.dialogs, c.answer ? 1 : 0);
        const QByteArray pdf = readAll(m_printers.outputPath);
        EXPECT_EQ(pdfPageCount(pdf), c.pages);
        if (c.pages > 0) {
            // The template's A5 landscape paper was offered before the data.
            static const QRegularExpression box(u"/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"_s);
            const auto match = box.match(QString::fromLatin1(pdf));
            ASSERT_TRUE(match.hasMatch());
            EXPECT_NEAR(match.captured(1).toDouble(), 210 / 25.4 * 72, 1.5);
            EXPECT_NEAR(match.captured(2).toDouble(), 148 / 25.4 * 72, 1.5);
        }
    }
}

// The shipped purchase receipt with 40 lines, previewed through the
// windows' entry: the screenshots show a real document at two zooms.
TEST_F(PreviewTest, ShippedReceiptPreviewScreenshots)
{
    // Writes the shipped purchase-receipt template into the template folder under its own name.
    Report::saveTemplate(Report::Templates::byName(u"cgjh"_s), Report::templatePath(u"cgjh"_s));
    Report::Inputs inputs;
    const std::pair<QString, QString> variables[] = {
        {u"comName"_s, u"东方商贸有限公司"_s}, {u"comTele"_s, u"0571-88886666"_s},
        {u"comAddress"_s, u"杭州市西湖区文三路 100 号"_s}, {u"ghsName"_s, u"宏达食品批发部"_s},
        {u"ghsLxr"_s, u"王经理"_s}, {u"ghsTele"_s, u"13800138000"_s},
        {u"ghsAddress"_s, u"杭州市余杭区"_s}, {u"jhDate"_s, u"2026-12-12"_s},
        {u"Note"_s, u"月底结清"_s}, {u"xxyf"_s, u"2940"_s}, {u"xxsf"_s, u"2000"_s},
        {u"yf"_s, u"贰仟玖佰肆拾元整"_s}, {u"sf"_s, u"贰仟元整"_s}};
    for (const auto &[name, value] : variables)
        inputs.variables[name] = value;
    Report::Dataset lines;
    lines.name = u"frxDBDataset1"_s;
    lines.columns = {u"gl_djh"_s, u"g_sn"_s, u"g_name"_s, u"gg_name"_s, u"dw_name"_s,
                     u"jh_sl"_s, u"jh_dj"_s, u"jh_zje"_s, u"t_ph"_s};
    // Forty rows with codes padded to two digits, 10010001 to 10010040. Quantities cycle 2, 3, 4,
    // 5, 1 (i % 5 + 1), and each total is quantity × 24.5, so row 1 has 2 and 49.
    for (int i = 1; i <= 40; ++i)
        lines.rows << QVariantList{u"CJ26121210001"_s, u"100100%1"_s.arg(i, 2, 10, QChar(u'0')),
                                   u"矿泉水 %1"_s.arg(i), u"550ml×24"_s, u"箱"_s, i % 5 + 1,
                                   24.5, (i % 5 + 1) * 24.5, QString()};
    inputs.datasets << lines;

    int pages = 0;
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<TF_Preview *>(QApplication::activeModalWidget());
        // If nothing modal is open, pages stays 0 and the check after showReport fails.
        if (!preview)
            return;
        pages = preview->pageCount();
        // showNormal and then a fixed size give both screenshots a known window size.
        preview->showNormal();
        preview->resize(1000, 760);
        preview->setZoom(Report::Zoom::FitWidth);
        QApplication::processEvents();
        saveScreenshot(*preview, u"preview_cgjh_fit_width"_s);
        // pageCount() - 1 is the 0-based index of the last page.
        preview->setPage(preview->pageCount() - 1);
        preview->setZoom(Report::Zoom::FitPage);
        QApplication::processEvents();
        saveScreenshot(*preview, u"preview_cgjh_last_page"_s);
        preview->close();
    });
    EXPECT_TRUE(Report::showReport(u"cgjh"_s, inputs, Report::Mode::Preview));
    // Forty lines need at least two pages.
    EXPECT_GE(pages, 2);
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.texts().join(u'\n').toStdString();
}

} // namespace

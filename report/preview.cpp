/*
 * Turns a report template, or a document already rendered, into either a print job or a modal
 * preview window. showReport loads the template, picks the printer before it calls the inputs
 * function, renders, and then prints or hands the document to showDocument, which opens
 * TF_Preview. TF_Preview owns its copy of the document, and PageView holds a reference to that
 * copy and paints one page of it at the scale pixelsPerMm gives. Every change of page or zoom goes
 * through updateView, which resizes the view and refreshes the label, buttons and zoom box. An
 * event filter on the viewport refits on resize and turns Ctrl+wheel into zoom steps.
 */
#include "preview.h"

#include "clock.h"
#include "dialogs.h"
#include "previewprint.h"
#include "templatenames.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Space of desk around the page, in pixels.
constexpr int deskMargin = 16;

// The fixed steps of the zoom list and of +/-.
const QList<int> zoomSteps = {50, 75, 100, 125, 150, 200};

// The exports every preview offers: menu entry, file dialog and the file
// suffixes taken as they are (any other name gets the first one appended).
struct ExportEntry
{
    QString actionName;
    QString caption;
    QString dialogCaption;
    QString filter;
    QStringList suffixes;
};

// Indexed both by ExportKind and by the position of the commands in the constructor, so the
// entries must stay in the order Pdf, Jpeg, Html, Xlsx, Rtf. The first suffix of each entry is the
// one proposed and the one appended.
const ExportEntry exportEntries[] = {
    {u"actPdf"_s, u"PDF文件(&P)"_s, u"导出PDF文件"_s, u"PDF文件 (*.pdf)"_s, {u"pdf"_s}},
    {u"actJpeg"_s, u"JPEG图片(&J)"_s, u"导出JPEG图片"_s, u"JPEG图片 (*.jpg *.jpeg)"_s,
     {u"jpg"_s, u"jpeg"_s}},
    {u"actHtml"_s, u"HTML网页(&H)"_s, u"导出HTML网页"_s, u"HTML网页 (*.html *.htm)"_s,
     {u"html"_s, u"htm"_s}},
    {u"actXlsx"_s, u"Excel表格(&E)"_s, u"导出Excel表格"_s, u"Excel表格 (*.xlsx)"_s, {u"xlsx"_s}},
    {u"actRtf"_s, u"RTF文档(&R)"_s, u"导出RTF文档"_s, u"RTF文档 (*.rtf)"_s, {u"rtf"_s}},
};

// The button never takes keyboard focus, so a click leaves focus where it was.
QPushButton *makeButton(const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The file an export proposes: the report's name and the day it is made,
// "商品销售单-2026-12-13.pdf".
QString exportFileName(const QString &title, const QString &suffix)
{
    // An empty title falls back to a generic report name, so the proposed name never starts with
    // the dash.
    return (title.isEmpty() ? u"报表"_s : title) + u'-' + Clock::todayText() + u'.' + suffix;
}

} // namespace

namespace Report {

// The current page on the desk, drawn at the zoom's scale.
class PageView : public QWidget
{
public:
    // Only a reference is kept, so the document must outlive the view; TF_Preview passes its own
    // member copy.
    explicit PageView(const Document &document) : m_document(document)
    {
        setObjectName(u"pageView"_s);
    }

    // Sizes the widget to the page plus the desk margin on each side, and the scroll area takes
    // its scroll bars from that size. For example, a page 210 mm wide at 4 px/mm is 840 px, and
    // the widget is 872 px wide.
    void showPage(int page, double pixelsPerMm)
    {
        m_page = page;
        m_pixelsPerMm = pixelsPerMm;
        const QSize size = pagePixels();
        resize(size.width() + 2 * deskMargin, size.height() + 2 * deskMargin);
        update();
    }

    // The page in whole pixels; paintEvent draws the sheet into exactly this rectangle.
    QSize pagePixels() const
    {
        return QSize(qRound(m_document.pageSizeMm.width() * m_pixelsPerMm),
                     qRound(m_document.pageSizeMm.height() * m_pixelsPerMm));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Page -1, a document without pages, leaves the view unpainted.
        if (m_page < 0)
            return;
        const QRect page(QPoint(deskMargin, deskMargin), pagePixels());
        // A translucent shadow 3 px down and to the right, then the white sheet, then a grey
        // border one pixel inside its edge.
        painter.fillRect(page.translated(3, 3), QColor(0, 0, 0, 70));
        painter.fillRect(page, Qt::white);
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.drawRect(page.adjusted(0, 0, -1, -1));
        // A page draws on what a fresh printer painter holds: black pen,
        // no brush.
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        // drawPage gets the page rectangle in widget pixels, the way printOn passes it a rectangle
        // in printer dots.
        drawPage(painter, m_document, m_page, QRectF(page));
    }

private:
    // Refers to TF_Preview's own document.
    const Document &m_document;
    // Stays -1 until showPage is called, so nothing is drawn before the first layout.
    int m_page = -1;
    double m_pixelsPerMm = 1;
};

// The print modes print at once and return whether printing went through. The preview runs modal
// and returns true however it is closed.
bool showDocument(const Document &document, const QString &title, Mode mode, QWidget *parent)
{
    switch (mode) {
    case Mode::Print:
        return print(document, false, parent);
    case Mode::PrintWithDialog:
        return print(document, true, parent);
    case Mode::Preview:
        break;
    }
    TF_Preview preview(document, title, parent);
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.openModal();
    return true;
}

bool showReport(const QString &templateName, const Inputs &inputs, Mode mode, QWidget *parent)
{
    // Wraps the ready inputs in a function that returns them, so both overloads share one path.
    // Capturing them by reference holds because the function runs only inside this call.
    return showReport(templateName, [&inputs] { return inputs; }, mode, parent);
}

bool showReport(const QString &templateName, const std::function<Inputs()> &inputs, Mode mode,
                QWidget *parent)
{
    Template report;
    try {
        report = loadTemplate(templatePath(templateName));
    } catch (const ReportError &error) {
        Dialogs::messages().information(error.text());
        return false;
    }
    // The printer and its dialog come before the data, so that a print
    // without a printer, or one the user cancelled, gathers nothing and
    // logs nothing.
    std::unique_ptr<QPrinter> printer;
    // The document is not rendered yet, so choosePrinter gets page count 0 and current page -1.
    // The dialog then offers no page limits and no current-page choice.
    if (mode != Mode::Preview) {
        printer = choosePrinter(Report::pageSizeMm(report.page), mode == Mode::PrintWithDialog, 0, -1, parent);
        if (!printer)
            return false;
    }
    Document document;
    try {
        // The only call of inputs, reached only when the template loaded and any printer or dialog
        // was confirmed.
        document = render(report, inputs());
    } catch (const ReportError &error) {
        Dialogs::messages().information(error.text());
        return false;
    }
    if (printer)
        return printOn(*printer, document);
    // The caption and the export file names come from the template's title, not from the title
    // argument of the other entry.
    return showDocument(document, Report::TemplateNames::reportTitle(templateName), mode, parent);
}

} // namespace Report

TF_Preview::TF_Preview(Report::Document document, QString title, QWidget *parent)
    : FormDialog(parent), m_document(std::move(document)), m_title(std::move(title))
{
    setObjectName(u"TF_Preview"_s);
    setWindowTitle(m_title.isEmpty() ? u"打印预览"_s : m_title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    resize(1000, 760);

    btnPrint = makeButton(u"btnPrint"_s, u"打印(Ctrl+P)"_s);
    btnExport = new QToolButton;
    btnExport->setObjectName(u"btnExport"_s);
    btnExport->setText(u"导出"_s);
    btnExport->setFocusPolicy(Qt::NoFocus);
    btnExport->setPopupMode(QToolButton::InstantPopup);
    btnExport->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new QMenu(btnExport);
    menu->setObjectName(u"exportMenu"_s);
    // Same order as exportEntries: the loop takes the caption and object name of entry i for
    // command i.
    const std::function<void()> commands[] = {[this] { exportPdfFile(); },
                                              [this] { exportJpegFiles(); },
                                              [this] { exportHtmlFile(); },
                                              [this] { exportXlsxFile(); },
                                              [this] { exportRtfFile(); }};
    for (int i = 0; i < int(std::size(commands)); ++i) {
        QAction *action = menu->addAction(exportEntries[i].caption);
        action->setObjectName(exportEntries[i].actionName);
        connect(action, &QAction::triggered, this, commands[i]);
    }
    btnExport->setMenu(menu);

    btnFirst = makeButton(u"btnFirst"_s, u"首页"_s);
    btnPrior = makeButton(u"btnPrior"_s, u"上一页"_s);
    btnNext = makeButton(u"btnNext"_s, u"下一页"_s);
    btnLast = makeButton(u"btnLast"_s, u"末页"_s);
    lPage = new QLabel;
    lPage->setObjectName(u"lPage"_s);
    // Wide enough for four-digit page numbers, so the buttons beside the label do not shift as its
    // text changes.
    lPage->setMinimumWidth(lPage->fontMetrics().horizontalAdvance(u"第 9999 页 / 共 9999 页"_s));
    lPage->setAlignment(Qt::AlignCenter);

    comZoom = new QComboBox;
    comZoom->setObjectName(u"comZoom"_s);
    comZoom->setFocusPolicy(Qt::NoFocus);
    // The two fit items carry no data, and indexes 0 and 1 are what the activated handler and
    // updateControls rely on. The percent items that follow carry their number as data.
    comZoom->addItem(u"页宽"_s);
    comZoom->addItem(u"整页"_s);
    for (int percent : zoomSteps)
        comZoom->addItem(QString::number(percent) + u'%', percent);
    btnClose = makeButton(u"btnClose"_s, u"关闭(Esc)"_s);

    auto *bar = new QHBoxLayout;
    bar->addWidget(btnPrint);
    bar->addWidget(btnExport);
    bar->addSpacing(16);
    bar->addWidget(btnFirst);
    bar->addWidget(btnPrior);
    bar->addWidget(lPage);
    bar->addWidget(btnNext);
    bar->addWidget(btnLast);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(u"缩放："_s));
    bar->addWidget(comZoom);
    bar->addStretch();
    bar->addWidget(btnClose);

    m_view = new Report::PageView(m_document);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(u"scrollPage"_s);
    m_scroll->setAlignment(Qt::AlignCenter);
    // The view keeps the size showPage gives it, so a page larger than the window scrolls instead
    // of shrinking.
    m_scroll->setWidgetResizable(false);
    // The desk stays grey whatever the skin: the page must stand out.
    m_scroll->viewport()->setStyleSheet(u"background: #7a7a7a;"_s);
    m_scroll->setWidget(m_view);
    // The filter refits the fitted zooms when the viewport resizes and takes Ctrl+wheel for zoom.
    m_scroll->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(btnPrint, &QPushButton::clicked, this, &TF_Preview::printPages);
    connect(btnFirst, &QPushButton::clicked, this, [this] { setPage(0); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { setPage(m_page - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { setPage(m_page + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { setPage(pageCount() - 1); });
    connect(btnClose, &QPushButton::clicked, this, &TF_Preview::close);
    // activated fires only on a user's choice, not when updateControls sets the index.
    connect(comZoom, &QComboBox::activated, this, [this](int index) {
        if (index == 0)
            setZoom(Report::Zoom::FitWidth);
        else if (index == 1)
            setZoom(Report::Zoom::FitPage);
        else
            setZoom(Report::Zoom::Percent, comZoom->itemData(index).toInt());
    });

    // The first layout happens in setZoom, through updateView.
    m_page = pageCount() > 0 ? 0 : -1;
    setZoom(Report::Zoom::Percent, 100);
}

TF_Preview::~TF_Preview() = default;

// Clamps to the pages there are; with 5 pages, setPage(7) shows page 4 (0-based). An unchanged
// page returns early and keeps its scroll position. A new page starts scrolled to the top.
void TF_Preview::setPage(int page)
{
    if (pageCount() == 0)
        return;
    page = std::clamp(page, 0, pageCount() - 1);
    if (page == m_page)
        return;
    m_page = page;
    updateView();
    m_scroll->verticalScrollBar()->setValue(0);
}

// Only Percent stores the number, clamped to the first and last step, so 300 becomes 200. The fit
// modes keep the last percent for a later return to Percent.
void TF_Preview::setZoom(Report::Zoom zoom, int percent)
{
    m_zoom = zoom;
    if (zoom == Report::Zoom::Percent)
        m_percent = std::clamp(percent, zoomSteps.first(), zoomSteps.last());
    updateView();
}

// Real size is the logical DPI over 25.4 mm: at 96 dpi that is about 3.78 px/mm, so at 100% an A4
// page 210 mm wide is about 794 px. An empty page size falls back to the percent, so the fits
// never divide by zero.
double TF_Preview::pixelsPerMm() const
{
    const double actualSize = logicalDpiX() / 25.4;
    const QSizeF page = m_document.pageSizeMm;
    if (m_zoom == Report::Zoom::Percent || page.isEmpty())
        return actualSize * m_percent / 100.0;
    // The area the scroll area gives without scroll bars; fitting the width
    // of a page taller than the window leaves room for the vertical bar.
    const QSize area = m_scroll->maximumViewportSize();
    const double width = area.width() - 2 * deskMargin;
    const double height = area.height() - 2 * deskMargin;
    if (m_zoom == Report::Zoom::FitPage)
        return std::max(0.1, std::min(width / page.width(), height / page.height()));
    double fit = width / page.width();
    // If the page, fitted to the width, is taller than the area, a vertical scroll bar will
    // appear, so its width is taken off before fitting.
    if (page.height() * fit > height)
        fit = (width - m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent)) / page.width();
    return std::max(0.1, fit);
}

// Converts the scale back to percent of real size; a fit giving 5.67 px/mm at 96 dpi reads as 150.
int TF_Preview::zoomPercent() const
{
    return int(std::lround(pixelsPerMm() / (logicalDpiX() / 25.4) * 100));
}

// Steps from the percent actually shown, so a step out of a fit mode starts at the fitted value.
// Going up takes the first step above it and going down the last step below it: 110 goes up to 125
// and down to 100, and 100 goes down to 75. Past either end it stays at 200 or 50. zoomSteps must
// stay sorted.
void TF_Preview::stepZoom(int direction)
{
    const int now = zoomPercent();
    int next = now;
    if (direction > 0) {
        auto it = std::upper_bound(zoomSteps.begin(), zoomSteps.end(), now);
        next = it == zoomSteps.end() ? zoomSteps.last() : *it;
    } else {
        auto it = std::lower_bound(zoomSteps.begin(), zoomSteps.end(), now);
        next = it == zoomSteps.begin() ? zoomSteps.first() : *(it - 1);
    }
    setZoom(Report::Zoom::Percent, next);
}

void TF_Preview::updateView()
{
    m_view->showPage(m_page, pixelsPerMm());
    updateControls();
}

// With no pages m_page is -1, so the label reads page 0 of 0, and navigation, print and export are
// disabled.
void TF_Preview::updateControls()
{
    const int count = pageCount();
    lPage->setText(u"第 %1 页 / 共 %2 页"_s.arg(m_page + 1).arg(count));
    btnFirst->setEnabled(m_page > 0);
    btnPrior->setEnabled(m_page > 0);
    btnNext->setEnabled(m_page + 1 < count);
    btnLast->setEnabled(m_page + 1 < count);
    btnPrint->setEnabled(count > 0);
    btnExport->setEnabled(count > 0);

    // Signals of the box are blocked while it is set to mirror the current state.
    const QSignalBlocker block(comZoom);
    if (m_zoom == Report::Zoom::FitWidth)
        comZoom->setCurrentIndex(0);
    else if (m_zoom == Report::Zoom::FitPage)
        comZoom->setCurrentIndex(1);
    else
        comZoom->setCurrentIndex(comZoom->findData(m_percent));
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport()) {
        // Percent zoom does not depend on the window size, so only the fit modes refit on resize.
        if (event->type() == QEvent::Resize && m_zoom != Report::Zoom::Percent) {
            updateView();
        } else if (event->type() == QEvent::Wheel) {
            auto *wheel = static_cast<QWheelEvent *>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                // Any upward turn is one step in, any other one step out. The event is consumed so
                // that Ctrl+wheel does not also scroll; a wheel without Ctrl passes on and
                // scrolls.
                stepZoom(wheel->angleDelta().y() > 0 ? 1 : -1);
                return true;
            }
        }
    }
    return FormDialog::eventFilter(watched, event);
}

bool TF_Preview::formKeyDown(QKeyEvent *event)
{
    // Returns true for the keys handled here and false for the rest, Esc included.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp:
        setPage(m_page - 1);
        return true;
    case Qt::Key_PageDown:
        setPage(m_page + 1);
        return true;
    case Qt::Key_Home:
        setPage(0);
        return true;
    case Qt::Key_End:
        setPage(pageCount() - 1);
        return true;
    case Qt::Key_Plus:
    // Equal zooms in as well, being the unshifted plus key on common layouts.
    case Qt::Key_Equal:
        stepZoom(1);
        return true;
    case Qt::Key_Minus:
        stepZoom(-1);
        return true;
    case Qt::Key_P:
        if (ctrl) {
            printPages();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void TF_Preview::printPages()
{
    // Passes the current page so that the print dialog can offer it.
    if (pageCount() > 0)
        Report::print(m_document, true, this, m_page);
}

void TF_Preview::exportPdfFile()
{
    exportAs(ExportKind::Pdf);
}

void TF_Preview::exportJpegFiles()
{
    exportAs(ExportKind::Jpeg);
}

void TF_Preview::exportHtmlFile()
{
    exportAs(ExportKind::Html);
}

void TF_Preview::exportXlsxFile()
{
    exportAs(ExportKind::Xlsx);
}

void TF_Preview::exportRtfFile()
{
    exportAs(ExportKind::Rtf);
}

// An empty document exports nothing. The proposed name sits in the home directory. A cancelled
// dialog gives an empty path and ends here.
void TF_Preview::exportAs(ExportKind kind)
{
    if (pageCount() == 0)
        return;
    const ExportEntry &entry = exportEntries[int(kind)];
    const QString suggested = QDir::home().filePath(exportFileName(m_title, entry.suffixes.first()));
    QString path = Dialogs::fileDialogs().saveFileName(entry.dialogCaption, suggested, entry.filter);
    if (path.isEmpty())
        return;
    const QString suffix = QFileInfo(path).suffix();
    // The suffix is compared without regard to case: "a.JPEG" is kept for JPEG, while "report"
    // becomes "report.pdf" and "a.txt" becomes "a.txt.pdf".
    if (!entry.suffixes.contains(suffix, Qt::CaseInsensitive))
        path += u'.' + entry.suffixes.first();
    try {
        switch (kind) {
        case ExportKind::Pdf:
            Report::exportPdf(m_document, path);
            break;
        case ExportKind::Jpeg: {
            // The pages are written beside the chosen name, one file each.
            const QFileInfo chosen(path);
            // The suffix is dropped and the directory kept, so "D:/out/sales.jpg" becomes the base
            // name "D:/out/sales" for exportJpeg.
            Report::exportJpeg(m_document, chosen.dir().filePath(chosen.completeBaseName()));
            break;
        }
        case ExportKind::Html:
            Report::exportHtml(m_document, path);
            break;
        case ExportKind::Xlsx:
            Report::exportXlsx(m_document, path);
            break;
        case ExportKind::Rtf:
            Report::exportRtf(m_document, path);
            break;
        }
    } catch (const Report::ReportError &error) {
        // Any export failure is shown as a message, and the preview stays open.
        Dialogs::messages().information(error.text());
    }
}

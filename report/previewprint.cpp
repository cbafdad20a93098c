/*
 * Finds a printer, fits it to the document's paper and prints the document's pages through
 * QPainter. printers() hands out an installed PrinterService if there is one, else the system one.
 * choosePrinter asks it for the default printer, sets the paper and may run its dialog. printOn
 * then turns the printer's range, page order and copy settings into a sequence of pages and draws
 * each one; print chains the two calls.
 */
#include "previewprint.h"

#include "dialogs.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace Report {

namespace {

class SystemPrinters : public PrinterService
{
public:
    bool hasPrinter() override { return !QPrinterInfo::availablePrinters().isEmpty(); }

    std::unique_ptr<QPrinter> defaultPrinter() override
    {
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            // Printers installed but none marked as the default: take the first.
            const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
            if (all.isEmpty())
                return {};
            info = all.first();
        }
        // HighResolution gives the printer's own resolution, which printOn uses to size the page
        // in dots.
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }

    bool choose(QPrinter &printer, int pageCount, int currentPage, QWidget *parent) override
    {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(u"打印"_s);
        // The page limits and the current-page choice are offered only when the page count and the
        // current page are known.
        if (pageCount > 0)
            dialog.setMinMax(1, pageCount);
        QAbstractPrintDialog::PrintDialogOptions options =
            QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
            | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize;
        if (currentPage >= 0)
            options |= QAbstractPrintDialog::PrintCurrentPage;
        dialog.setOptions(options);
        return dialog.exec() == QDialog::Accepted;
    }
};

SystemPrinters &systemPrinters()
{
    // Created on first use and kept for the life of the program.
    static SystemPrinters service;
    return service;
}

// Null means the system printers. setPrinters(nullptr) restores them, and an installed service
// stays owned by its caller.
PrinterService *installed = nullptr;

// Offers the printer the document's own paper, held the way the document
// is laid out, with no margins of our own: the document's margins are part
// of its pages, so that what is placed 10 mm from the edge prints there.
void offerPaper(QPrinter &printer, const QSizeF &pageSizeMm)
{
    printer.setFullPage(true);
    // A page wider than tall goes to the printer upright and turned: 297×210 mm becomes 210×297
    // mm, Landscape. A square page counts as portrait.
    const bool landscape = pageSizeMm.width() > pageSizeMm.height();
    const QSizeF upright = landscape ? pageSizeMm.transposed() : pageSizeMm;
    printer.setPageSize(QPageSize(upright, QPageSize::Millimeter));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The 0-based pages the printer's range asks for, in print order.
QList<int> pagesInRange(const QPrinter &printer, int pageCount, int currentPage)
{
    int from = 0;
    int to = pageCount - 1;
    switch (printer.printRange()) {
    case QPrinter::PageRange:
        if (printer.fromPage() > 0)
            from = std::clamp(printer.fromPage() - 1, 0, pageCount - 1);
        if (printer.toPage() > 0)
            to = std::clamp(printer.toPage() - 1, from, pageCount - 1);
        break;
    case QPrinter::CurrentPage:
        if (currentPage >= 0 && currentPage < pageCount)
            from = to = currentPage;
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    QList<int> pages;
    for (int page = from; page <= to; ++page)
        pages << page;
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(pages.begin(), pages.end());
    return pages;
}

} // namespace

PrinterService &printers()
{
    return installed ? *installed : systemPrinters();
}

void setPrinters(PrinterService *service)
{
    installed = service;
}

std::unique_ptr<QPrinter> choosePrinter(const QSizeF &pageSizeMm, bool withDialog, int pageCount,
                                        int currentPage, QWidget *parent)
{
    PrinterService &service = printers();
    std::unique_ptr<QPrinter> printer;
    if (service.hasPrinter())
        printer = service.defaultPrinter();
    if (!printer) {
        Dialogs::messages().information(noPrinterText);
        return {};
    }
    if (!pageSizeMm.isEmpty())
        offerPaper(*printer, pageSizeMm);
    if (withDialog && !service.choose(*printer, pageCount, currentPage, parent))
        return {};
    return printer;
}

bool printOn(QPrinter &printer, const Document &document, int currentPage)
{
    const int pageCount = int(document.pages.size());
    if (pageCount == 0 || document.pageSizeMm.isEmpty())
        return false;
    const QList<int> range = pagesInRange(printer, pageCount, currentPage);
    if (range.isEmpty())
        return false;
    // A printer that makes its copies itself gets each page once; for the
    // others the copies are printed here, collated or page by page.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QList<int> sequence;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            sequence << range;
    } else {
        for (int page : range)
            for (int copy = 0; copy < copies; ++copy)
                sequence << page;
    }

    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Real size, shrunk to the paper only when the user chose a smaller one.
    const QRectF paper = printer.pageRect(QPrinter::DevicePixel);
    const double dotsPerMm = printer.resolution() / 25.4;
    const QSizeF realSize = document.pageSizeMm * dotsPerMm;
    // The scale is never above 1, so a page never grows. A 297 mm page on 210 mm paper prints at
    // about 0.71, and using one factor for both sides keeps the proportions.
    const double scale = std::min({1.0, paper.width() / realSize.width(),
                                   paper.height() / realSize.height()});
    const QRectF target(QPointF(0, 0), realSize * scale);
    bool first = true;
    for (int page : std::as_const(sequence)) {
        // A new sheet starts before every page but the first. A failure ends the painter and the
        // job.
        if (!first && !printer.newPage()) {
            painter.end();
            return false;
        }
        first = false;
        drawPage(painter, document, page, target);
    }
    return painter.end();
}

bool print(const Document &document, bool withDialog, QWidget *parent, int currentPage)
{
    const std::unique_ptr<QPrinter> printer =
        choosePrinter(document.pageSizeMm, withDialog, int(document.pages.size()), currentPage, parent);
    // No printer, whether there is none or the dialog was cancelled, gives false.
    return printer && printOn(*printer, document, currentPage);
}

} // namespace Report

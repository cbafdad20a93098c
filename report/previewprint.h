#pragma once

#include "report.h"

#include <QPrinter>
#include <QSizeF>
#include <QString>
#include <memory>

class QWidget;

// Printing rendered reports. Every print of the program, from a window's
// print command or from the preview, goes through print(): with the print
// dialog the user chooses the printer, pages and copies; without it the
// document goes straight to the default printer.
namespace Report {

inline const QString noPrinterText = QStringLiteral("没有可用的打印机！");

// Where printing goes. The system service asks Qt's print support; another
// one can hand out any QPrinter (a PDF printer in tests) and answer the
// print dialog itself, so the print path runs without a printer or a modal
// box.
class PrinterService
{
public:
    virtual ~PrinterService() = default;
    // False when no printer is installed.
    virtual bool hasPrinter() = 0;
    // The printer a print without the dialog goes to; asked only when
    // hasPrinter() is true.
    virtual std::unique_ptr<QPrinter> defaultPrinter() = 0;
    // The print dialog over `printer` (pages 1 to pageCount, or any pages
    // when pageCount is 0 because the report is not rendered yet; the current
    // page is offered when currentPage >= 0). True when the user confirmed;
    // the chosen printer, pages and copies are then set on `printer`.
    virtual bool choose(QPrinter &printer, int pageCount, int currentPage, QWidget *parent) = 0;
};

// The installed service. Until one is installed the system's printers
// serve.
PrinterService &printers();
// The caller keeps ownership; nullptr goes back to the system's printers.
void setPrinters(PrinterService *service);

// Prints the document: choosePrinter, then printOn. True when pages were
// sent to a printer.
bool print(const Document &document, bool withDialog, QWidget *parent = nullptr,
           int currentPage = -1);

// The printer a print goes to, offered the document's paper: the default
// printer, or the one the user chose in the print dialog. With no printer
// it shows noPrinterText and gives null; a cancelled dialog gives null.
// `pageCount` is 0 when the report is rendered only after the dialog;
// `currentPage` (0-based) is the page the preview shows, offered by the
// dialog.
std::unique_ptr<QPrinter> choosePrinter(const QSizeF &pageSizeMm, bool withDialog,
                                        int pageCount = 0, int currentPage = -1,
                                        QWidget *parent = nullptr);
// Prints the pages of the printer's range, in its copies; false when nothing
// could be printed.
bool printOn(QPrinter &printer, const Document &document, int currentPage = -1);

} // namespace Report

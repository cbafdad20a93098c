#pragma once

#include "basedialog.h"
#include "report.h"

#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace Report {

class PageView;

// How a window wants its report: previewed, printed to the default printer,
// or printed through the print dialog.
enum class Mode { Preview, Print, PrintWithDialog };

// The one entry of the windows: loads report/<templateName> (".fr3" or not),
// renders it with the inputs and previews or prints it. A missing or
// unreadable template, or a report that cannot be rendered, shows its
// message and nothing else happens. True when the report was shown or
// printed.
bool showReport(const QString &templateName, const Inputs &inputs, Mode mode,
                QWidget *parent = nullptr);
// The same for inputs that cost something to gather, such as a document's
// print data, which also writes the print log: `inputs` runs only when the
// report is really shown or printed, after the print dialog was confirmed,
// and never when the template or the printer is missing.
bool showReport(const QString &templateName, const std::function<Inputs()> &inputs, Mode mode,
                QWidget *parent = nullptr);
// The same for a document already rendered; `title` names it in the
// preview's caption and the export file names.
bool showDocument(const Document &document, const QString &title, Mode mode,
                  QWidget *parent = nullptr);

// Zoom of the preview: the page's width or the whole page fitted to the
// window, or a fixed percentage of the page's real size on the screen.
enum class Zoom { FitWidth, FitPage, Percent };

} // namespace Report

// The preview window: one page at a time on a grey desk, with page
// navigation, zoom, print and the exports (PDF, JPEG page images, HTML,
// spreadsheet and RTF). Keys: PgUp/PgDn previous/next page, Home/End first/last,
// +/- zoom, Ctrl+P print, Esc closes.
class TF_Preview : public FormDialog
{
    Q_OBJECT
public:
    explicit TF_Preview(Report::Document document, QString title, QWidget *parent = nullptr);
    ~TF_Preview() override;

    const Report::Document &document() const { return m_document; }
    int pageCount() const { return int(m_document.pages.size()); }
    // 0-based; -1 for a document without pages.
    int currentPage() const { return m_page; }
    void setPage(int page);

    Report::Zoom zoomMode() const { return m_zoom; }
    // The percentage shown: for the fitted modes, the one the fit gives.
    int zoomPercent() const;
    void setZoom(Report::Zoom zoom, int percent = 100);
    // Screen pixels per millimetre of the page at the current zoom.
    double pixelsPerMm() const;

    // The commands of the buttons and the export menu.
    void printPages();
    void exportPdfFile();
    void exportJpegFiles();
    void exportHtmlFile();
    void exportXlsxFile();
    void exportRtfFile();

    bool formKeyDown(QKeyEvent *event) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class ExportKind { Pdf, Jpeg, Html, Xlsx, Rtf };
    void exportAs(ExportKind kind);
    void stepZoom(int direction);
    void updateView();
    void updateControls();

    Report::Document m_document;
    QString m_title;
    int m_page = -1;
    Report::Zoom m_zoom = Report::Zoom::Percent;
    int m_percent = 100;

    QPushButton *btnPrint = nullptr;
    QToolButton *btnExport = nullptr;
    QPushButton *btnFirst = nullptr;
    QPushButton *btnPrior = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnLast = nullptr;
    QLabel *lPage = nullptr;
    QComboBox *comZoom = nullptr;
    QPushButton *btnClose = nullptr;
    QScrollArea *m_scroll = nullptr;
    Report::PageView *m_view = nullptr;
};

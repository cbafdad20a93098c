#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QPicture>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

class QPainter;

// Our report engine. A template is a readable JSON file report/<name>.pvr
// (a name the windows give as "jxc.fr3" resolves to report/jxc.pvr). It has
// one page format and a list of bands; each band holds objects placed in
// millimetres from the band's top-left corner. The renderer fills the bands
// from named datasets and plain-string variables and produces pages that the
// preview shows, the printer prints and the exports write.
namespace Report {

// ---- Template model ---------------------------------------------------------

struct PageFormat
{
    QString paper = QStringLiteral("A4"); // "A4", "A5" or "Custom"
    double widthMm = 210;                 // of the sheet as held upright
    double heightMm = 297;
    bool landscape = false;
    double marginLeftMm = 10;
    double marginTopMm = 10;
    double marginRightMm = 10;
    double marginBottomMm = 10;
};

enum class BandType {
    ReportTitle,  // once, at the top of the first page
    PageHeader,   // at the top of every page (below the title on page 1)
    GroupHeader,  // when the group expression's value changes
    MasterData,   // once per row of its dataset (in `columns` columns)
    GroupFooter,  // after the last row of a group
    Summary,      // once, after the last data row
    PageFooter    // at the bottom of every page
};

enum class ObjectType { Text, Line, Rect, Picture, Barcode };

enum class Symbology { Ean13, Ean8, UpcA, Code128, Code39 };

// Expressions in texts, between square brackets, mixed with plain text:
//   [name]                  a variable
//   [dataset.field]         a field of the current row: a data band's own row; in a
//                           group header the group's first row, in a group footer its
//                           last; in the title the first row; in page headers the
//                           page's first row, in page footers and the summary the last
//                           row printed so far
//   [SUM(dataset.field)]    sum over the report; [PAGESUM(dataset.field)] over the page;
//                           in a group header or footer of that dataset, over the group
//   [COUNT(dataset)]        rows of the report (of the group in its group bands);
//                           [PAGECOUNT(dataset)] rows of the page
//   [PAGE#] [TOTALPAGES#]   page number and count
//   [LINE#]                 row number within the dataset, from 1
//   [DATE] [TIME]           the print time from the Clock
// Dataset, field and keyword names are matched without case; a variable by
// its exact name first. An expression that names nothing prints nothing.
// A text object's format applies to every number its expressions give (a
// variable or text field that is wholly a number counts as one):
//   "money"                 Inputs::moneyDecimals, thousands grouped, no currency
//                           sign (Text::formatMoneySummary)
//   "qty"                   Inputs::qtyDecimals (Text::formatQty)
//   "#,0.00", "0.000"...     a fixed pattern (Text::formatFloat)
//   "yyyy-MM-dd"...          any other pattern is a date pattern, for dates and
//                           "yyyy-MM-dd[ HH:mm:ss]" texts
//   "capitals"              an amount in Chinese capitals (Text::getAmountInCapitals)
struct Object
{
    ObjectType type = ObjectType::Text;
    QRectF rectMm;                 // within the band
    QString text;                  // Text: the expression text; Barcode: its data; Picture: a file
                                   // under the program folder or absolute; all may hold [expressions]
                                   // ("picture/[frxDBDataset1.g_sn].jpg")
    QString format;
    QString fontFamily;            // empty: the default sans with Chinese glyphs
    double fontSizePt = 9;
    bool bold = false;
    int alignment = 0x0001 | 0x0080; // Qt::AlignLeft | Qt::AlignVCenter; a missing
                                     // part counts as left / vertically centred
    bool wordWrap = false;
    bool frame = false;            // a thin rectangle around a text
    QColor color = Qt::black;
    double lineWidthMm = 0.2;      // lines, rectangles, frames
    Symbology symbology = Symbology::Ean13;
    bool showBarcodeText = true;
};

struct Band
{
    BandType type = BandType::MasterData;
    double heightMm = 6;
    QString dataset;               // MasterData, and the group bands of its dataset
    int columns = 1;               // MasterData: label sheets print N rows side by side
    double columnGapMm = 0;
    QString groupField;            // GroupHeader/GroupFooter: "dataset.field"
    QList<Object> objects;
};

struct Template
{
    QString name;
    PageFormat page;
    QList<Band> bands;
};

class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// report/<name>.pvr under the program folder, for a name with or without
// ".fr3" / ".pvr".
QString templatePath(const QString &name);
// Throws ReportError("报表模板文件不存在：" + path) for a missing file and
// ReportError with the reason for an unreadable one.
Template loadTemplate(const QString &path);
// Throws ReportError on failure; writes atomically.
void saveTemplate(const Template &report, const QString &path);

// ---- Inputs -----------------------------------------------------------------

struct Dataset
{
    QString name;
    QStringList columns;
    QList<QVariantList> rows;      // numbers as numbers, texts as texts
};

struct Inputs
{
    QMap<QString, QString> variables;
    QList<Dataset> datasets;
    int moneyDecimals = 2;
    int qtyDecimals = 2;
};

// ---- Rendering --------------------------------------------------------------

// Pages are pictures in units of 0.1 mm (254 units to the inch): a page is
// pageSizeMm * unitsPerMm units wide and high, drawn from (0, 0).
inline constexpr double unitsPerMm = 10;

// One text object as a page shows it, for the spreadsheet export, which
// writes the report as it shows and nothing behind it.
struct ShownText
{
    int page = 0;                  // from 0
    BandType band = BandType::MasterData;
    double bandTopMm = 0;          // the top of the band's instance on the page
    QRectF rectMm;                 // the object's box on the page
    QString text;                  // as drawn: the lines that fit its box, joined by "\n"
    // A double when the object shows exactly one number (an expression of a
    // number type, or one under a number format), a QDate or QDateTime when
    // it shows exactly one date; null otherwise.
    QVariant value;
};

// The rendered pages.
struct Document
{
    QSizeF pageSizeMm;
    QList<QPicture> pages;
    // Every text object drawn, in page order and within a page in the order
    // of its bands; pictures, lines, frames and barcodes are not among them.
    QList<ShownText> texts;
    // The rows of the datasets the data bands were filled from, as given, so
    // that a caller can tell what a preview printed. Never exported.
    QList<Dataset> dataRows;
    // The left edges on the page of the data bands' text objects, wherever a
    // data band was placed and whether or not the object showed a text
    // there: the columns of the report's table. Ascending, each once.
    QList<double> dataEdgesMm;
};

Document render(const Template &report, const Inputs &inputs);
// The size of the pages a template renders to (paper and orientation), known
// before rendering so that the print dialog offers the right paper.
QSizeF pageSizeMm(const PageFormat &page);

// Draws page `index` scaled into `target` (in the painter's coordinates,
// e.g. the printer's page rectangle or a zoomed preview area); the painter's
// state is left as it was. Draw pages only through this: QPainter::drawPicture
// alone scales a page by the device's resolution.
void drawPage(QPainter &painter, const Document &document, int index, const QRectF &target);

// Exports; each throws ReportError with the reason on failure.
void exportPdf(const Document &document, const QString &path);
// One JPEG per page: <base>_1.jpg, <base>_2.jpg ...; returns the files written.
QStringList exportJpeg(const Document &document, const QString &basePath, int dpi = 150);
void exportHtml(const Document &document, const QString &path);
// The report as it shows, as one sheet: its bands in page order as rows,
// objects of one band at one top in one row, each text object a cell. The
// columns are the table's: the distinct left edges of the data bands' texts.
// A data band's text is a cell in the column of its left edge; any other text
// (titles, the column titles of the page header, group bands, totals,
// footers) goes into the column nearest at or before its left edge (the first
// when it lies left of every one), or when that cell is taken into the next
// free cell to its right, a column past the table's last only when no cell
// is free. A column is as wide as its widest data text or column title (a
// page header text over that column alone); wider titles and footers run over
// the empty cells beside them. A report without data bands has a column per
// distinct left edge of its texts, each as wide as its widest text.
// A page header is written from the first page and a page footer from the
// last, once. A text that shows one number holds the number as shown with a
// number format showing it the same; one that shows a date as yyyy-MM-dd
// holds the date; every other text is text.
void exportXlsx(const Document &document, const QString &path);
// One section per page of the page's size with no margins; each text run in
// a frame placed on the page, lines, frames and fills as drawing shapes,
// pictures as PNG. Written with our RTF codec (ASCII only, \uN for the rest).
void exportRtf(const Document &document, const QString &path);

} // namespace Report

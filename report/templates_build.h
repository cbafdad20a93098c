#pragma once

#include "templates.h"

// Building blocks shared by the template definitions: framed table cells,
// the column titles, the data row, the closing row of totals and the page
// footer. Every size is in millimetres; a table spans the printable width.
namespace Report::Templates::Build {

inline constexpr int alignLeft = 0x0001 | 0x0080;    // Qt::AlignLeft | Qt::AlignVCenter
inline constexpr int alignRight = 0x0002 | 0x0080;   // Qt::AlignRight | Qt::AlignVCenter
inline constexpr int alignCenter = 0x0004 | 0x0080;  // Qt::AlignHCenter | Qt::AlignVCenter

inline constexpr double rowHeightMm = 6.5;
inline constexpr double bodyFontPt = 9;

// A4 portrait with 12 mm side margins and 10 mm top and bottom.
PageFormat a4Portrait();
PageFormat a4Landscape();
double printableWidth(const PageFormat &page);

Object text(double x, double y, double w, double h, const QString &expression,
            double fontPt = bodyFontPt, int alignment = alignLeft);
Object boldText(double x, double y, double w, double h, const QString &expression,
                double fontPt = bodyFontPt, int alignment = alignLeft);
// A thin horizontal line from x to x + w.
Object hLine(double x, double y, double w, double widthMm = 0.3);

// True for the formats of numbers, which are right-aligned.
bool isNumberFormat(const QString &format);

// The columns with their widths scaled to fill `width`, in order; a leading
// "序号" column over [LINE#] when rowNumbers.
QList<ListColumn> fitColumns(const QList<ListColumn> &columns, double width, bool rowNumbers);

// The page header band: one framed, bold, centred title per column.
Band columnTitles(const QList<ListColumn> &columns);
// The master data band over `dataset`: one framed cell per column; numbers
// right-aligned, texts left-aligned.
Band dataRow(const QList<ListColumn> &columns, const QString &dataset);
// A framed row at y: `label` over the columns before the first total, the
// SUM of every total column under it, empty framed cells elsewhere.
QList<Object> totalsRow(const QList<ListColumn> &columns, const QString &dataset,
                        const QString &label, double y);
// The page footer band: print time on the left, "第 n 页 / 共 m 页" on the right.
Band pageFooter(double width, const QString &left = QString());

// The definitions, by kind of template.
QStringList documentNames();                // cgjh ... kcpdd
Template documentTemplate(const QString &name);
Template barcodeLabels();                   // txm
Template priceTags();                       // goodsprice
QStringList moneyVoucherNames();            // ysyfysk ysyfskd ysyfyfk ysyffkd
Template moneyVoucher(const QString &name);

} // namespace Report::Templates::Build

namespace Report::Templates {
// The columns of a list print: a text column of a width, and money and
// quantity columns (summed in the closing row unless `total` is false).
ListColumn textColumn(const QString &caption, const QString &field, double width);
ListColumn moneyColumn(const QString &caption, const QString &field, bool total = true,
                       double width = 22);
ListColumn qtyColumn(const QString &caption, const QString &field, bool total = true,
                     double width = 17);
// "日期：[date1] 至 [date2]": the range under a list's title.
extern const QString rangeSubtitle;
// The pending list of a purchase or sales window (待审核…单): per document
// its number, date, due, paid and unpaid amounts, partner, operator and note,
// over the dataset `dataset`.
struct PendingColumns
{
    QString date;
    QString due;
    QString paid;
    QString note;
    QString partyCaption;
    QString party;
    QString dueCaption = QStringLiteral("应付金额");
    QString paidCaption = QStringLiteral("实付金额");
};
ListSpec pendingDocumentsList(const QString &name, const QString &title, const QString &dataset,
                              const PendingColumns &c);
// The summary view's list of a document window (汇总表): the dataset of its
// name, the range under the title, and per goods code, name, unit, the
// quantity and amount summed, the stock, model, colour, the maker when
// `withMaker`, and the goods' note.
ListSpec goodsSummaryList(const QString &name, const QString &title, bool withMaker = false);

// The lists of the money document windows (yskdjb skdjb yfkdjb fkdjb).
QList<ListSpec> moneyListSpecs();
// The stock reports' lists (jxchzb jxcmxb kccx).
QList<ListSpec> stockReportListSpecs();
// The lists of the sales window (spxsdsh spxsdjb spxshzb spxsmxb).
QList<ListSpec> salesListSpecs();
// The lists of the sales returns window (xsthdsh xsthdjb xsthhzb xsthmxb).
QList<ListSpec> salesReturnListSpecs();
// The lists of the stock-taking window (kcpddsh kcpddjb kcpdmxb).
QList<ListSpec> stocktakeListSpecs();
} // namespace Report::Templates

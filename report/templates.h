#pragma once

#include "report.h"

#include <QList>
#include <QString>
#include <QStringList>

// The report templates the program ships, defined in code: the printed
// documents over their lines, the barcode labels, the price tags and the
// purchasing lists. tools/make-reports writes them to resources/report, from
// where they are copied into the program folder at first start; a user may
// then change the copies in the designer.
//
// Every document template reads its lines from the dataset "frxDBDataset1"
// (the print lines of one document) and its header from the print variables
// (company, party or department, date, note, reviewer, amounts and their
// capitals). The variants without prices (cgjh2, cgth2 for operators who may
// not see costs; spxs4, xsth4 for operators who may not see sale prices)
// bind no price, amount or capitals at all, so nothing of them can leak into
// the print.
namespace Report::Templates {

// The dataset of a printed document's lines, of the barcode label rows and of
// the price tag rows.
inline const QString lineDataset = QStringLiteral("frxDBDataset1");

// The names of the templates defined here, in a fixed order.
QStringList names();
// The template of that name (without extension); throws ReportError for a
// name that is not defined here.
Template byName(const QString &name);
// Writes every template defined here into `folder` as <name>.pvr (through
// saveTemplate) and returns the paths written, in the order of names().
QStringList writeAll(const QString &folder);

// ---- Lists generated from column declarations ----------------------------

struct ListColumn
{
    QString caption;
    QString field;           // a column of the list's dataset
    double widthMm = 20;     // relative: the columns are scaled to the page width
    QString format;          // as Object::format: "", "money", "qty", "yyyy-MM-dd", "0.00" ...
    bool total = false;      // summed in the closing row
};

struct ListSpec
{
    QString name;            // template name, e.g. "cgjhdsh"
    QString title;           // may hold variables, e.g. "[bTitle]"
    QString subtitle;        // under the title, e.g. "日期：[date1] 至 [date2]"; may be empty
    QString dataset;         // the dataset the window binds, e.g. "cgjhaaa"
    QList<ListColumn> columns;
    bool rowNumbers = true;  // a leading "序号" column
    QString totalsLabel = QStringLiteral("合计"); // before the totals of the closing row
};

// A list report: the title and subtitle once, the column titles on every
// page, one framed row per dataset row, a closing row with the totals and
// the record count, and the page number with the print time at the foot.
// A4 portrait, or landscape when the declared widths need more than the
// portrait width.
Template makeListTemplate(const ListSpec &spec);
// makeListTemplate written to `path` through saveTemplate.
void writeListTemplate(const ListSpec &spec, const QString &path);

// Every list print the windows offer, each named after its template file and
// reading the dataset it names (the purchase documents', the requisitions',
// the goods', suppliers' and customers' lists and the statistics).
QList<ListSpec> listSpecs();

} // namespace Report::Templates

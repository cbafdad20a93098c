#pragma once

#include "sheet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Writing one worksheet as an .xlsx file (grid exports and the import
// templates). Every cell keeps its type: text stays text ("00012" is not
// turned into 12), numbers are stored as numbers and shown in the display
// format the caller gives ("0.00" for two money decimals), dates are real
// date cells shown as yyyy-mm-dd, which the readers give back as
// "yyyy-MM-dd".
namespace Sheet {

class Cell
{
public:
    enum class Kind { Empty, Text, Number, Date };

    Cell() = default;
    // Empty text writes no cell, like an empty Cell().
    static Cell text(const QString &text);
    // `format` is an Excel number format ("0.00", "#,##0.00"); "" shows the
    // number as Excel's General format does.
    static Cell number(double value, const QString &format = QString());
    // An invalid date gives an empty cell.
    static Cell date(const QDate &date);

    Kind kind() const { return m_kind; }
    const QString &textValue() const { return m_text; }
    double numberValue() const { return m_number; }
    const QString &format() const { return m_format; }
    const QDate &dateValue() const { return m_date; }

private:
    Kind m_kind = Kind::Empty;
    QString m_text;
    double m_number = 0;
    QString m_format;
    QDate m_date;
};

// A merged cell of the band row above the titles, spanning `span` columns
// (banded grids: "上期结存" over its "数量" and "金额").
struct Band
{
    QString title;
    int span = 1;
};

// One worksheet: an optional band row, the title row (none without titles)
// and the rows below it.
// Rows may be shorter than the titles (the missing cells are empty); cells
// beyond the last title are written too.
struct Grid
{
    QList<Band> bands;          // empty: no band row
    QStringList titles;
    QSet<int> redTitles;        // columns whose title is red (required)
    QSet<int> textColumns;      // columns formatted as text, so that what a
                                // user types there later stays text
    QList<QList<Cell>> rows;
    QDateTime created;          // file creation time; invalid: Clock::now()
    // The characters each column is to show (displayWidth), where the caller
    // knows better than the widest cell: a report's table is as wide as its
    // data, and a title or footer runs over the empty cells beside it. The
    // writer adds its margin and bounds as for a measured width. Empty: each
    // column fits its widest cell; otherwise a column past the list fits none.
    QList<int> fitWidths;
};

// The width of a text in a spreadsheet's character units: a wide (CJK)
// character counts two.
int displayWidth(const QString &text);

// The name writeXlsx() writes for `path`: a name ending in ".xls" gets
// ".xlsx" instead (the save dialogs of the exports offer *.xls), any other
// name not ending in ".xlsx" gets ".xlsx" appended.
QString xlsxPath(const QString &path);

// Writes `grid` as the only worksheet "Sheet1" of the file xlsxPath(path)
// and returns that path. The file is written under a temporary name in the
// same folder and renamed over the target at the end, so a failure never
// leaves a half-written file nor destroys the file it was to replace.
// Throws SheetError with the reason when anything fails: a missing or
// unwritable folder, a target that is a folder, a band row wider than the
// grid, a text longer than a cell holds, an error of libxlsxwriter.
QString writeXlsx(const QString &path, const Grid &grid);

} // namespace Sheet

#pragma once

#include "sheet.h"

// The .xlsx backend of the reader: the ZIP package through minizip, each XML
// part inflated a piece at a time and stripped of what is never read; the
// worksheets and shared strings through a lean XML reader of our own, the
// small parts (relationships, workbook, styles) through QXmlStreamReader.
namespace Sheet {

// How much of the workbook to read: the worksheet names alone (sheets
// without cells), the first worksheet with its cells, or every worksheet.
enum class XlsxScope { Names, FirstSheet, AllSheets };

// The worksheets in workbook order (chart and macro sheets are not
// worksheets and are left out). Throws SheetError for anything that is not
// a readable workbook, including one without a worksheet. Every part is
// capped in size, so a hostile package ends in the error too.
RawBook readXlsx(const QString &path, XlsxScope scope = XlsxScope::AllSheets);

// The first worksheet as a Table, made straight from its cells: what
// readFirstSheet() gives for an .xlsx file. Throws as readXlsx().
Table readXlsxFirstTable(const QString &path);

} // namespace Sheet

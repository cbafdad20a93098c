#pragma once

#include "sheet.h"

namespace Sheet {

// The worksheets of an Excel 97-2003 workbook (BIFF8; Excel 5/95 BIFF5/7
// files too), read from the "Workbook" (or "Book") stream of its OLE2
// compound file. Cells are texts as sheet.h describes. Charts, macro and
// dialog sheets are left out. A password-protected file, a file that is not
// an OLE2 compound file with a workbook stream, and any malformed record
// throw SheetError.
RawBook readXls(const QString &path);

} // namespace Sheet

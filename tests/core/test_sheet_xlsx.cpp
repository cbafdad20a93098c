/*
 * Tests the .xlsx reader and the parts shared with .xls: telling date formats apart, turning
 * serials into dates, the text of number cells, and the Table built from a RawSheet or a cell
 * list. Workbooks come either from libxlsxwriter through writeWithLibxlsxwriter(), or from
 * HandBook::parts() packed by writeZip() when a case needs XML that library does not produce.
 * Later tests write damaged, malformed or oversized packages. Each reader entry point must then
 * give a table or throw SheetError, with threadCpuMs() and peakGrowthKb() bounding processor time
 * and resident memory.
 */
#include "db/datamodule.h"
#include "fixture.h"

#include "sheet/cellformat.h"
#include "sheet/sheet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <functional>
#include <iostream>
#include <limits>
#include <random>
#include <time.h>

#include <minizip/zip.h>
#include <xlsxwriter.h>

using Sheet::RawSheet;
using Sheet::SheetError;
using Sheet::Table;

namespace {

// ---------------------------------------------------------------------------
// Fixtures: workbooks made by libxlsxwriter, and packages written part by
// part for what libxlsxwriter never writes.

struct Part
{
    QString name;
    QByteArray data;
};

// Parts go into a new ZIP in list order. Level 0 stores them, and any other level deflates. A
// failing ASSERT returns only from this function, so the caller carries on.
void writeZip(const QString &path, const QList<Part> &parts, int level = Z_DEFAULT_COMPRESSION)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr) << path.toStdString();
    for (const Part &part : parts) {
        ASSERT_EQ(zipOpenNewFileInZip64(zip, part.name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0,
                                        nullptr, level == 0 ? 0 : Z_DEFLATED, level, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, part.data.constData(), unsigned(part.data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Relationship types are RelNs followed by "/worksheet", "/styles" and so on.
const QByteArray MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray PackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

// A workbook written part by part. Worksheet i is the part
// xl/worksheets/sheet<i+1>.xml; `order` lists the parts in workbook order.
struct HandBook
{
    struct Sheet
    {
        QByteArray name;
        QByteArray sheetData; // the rows, inside <sheetData>
        // May also be "chartsheet", which moves the part to xl/chartsheets/ and changes its
        // relationship type. The part still holds worksheet XML.
        QByteArray relType = "worksheet";
    };
    QList<Sheet> sheets;
    // Indexes into `sheets`, in the order the <sheet> elements are listed. When empty, sheets are
    // listed as added.
    QList<int> order;
    QByteArray sharedStrings; // the <si> items; no part when empty
    QByteArray numFmts;       // the <numFmt> items
    QByteArray cellXfs;       // the <xf> items; no styles part when both are empty
    bool date1904 = false;

    HandBook &add(const QByteArray &name, const QByteArray &sheetData, const QByteArray &relType = "worksheet")
    {
        sheets.append(Sheet{name, sheetData, relType});
        return *this;
    }

    // Builds the parts in this order: content types, package relationships, sheet parts, shared
    // strings, styles, workbook relationships, workbook.
    QList<Part> parts() const
    {
        QList<Part> parts;
        parts.append(Part{"[Content_Types].xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
        parts.append(Part{"_rels/.rels",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + PackageRelNs
                          + "\"><Relationship Id=\"rId1\" Type=\"" + RelNs
                          + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
        // Collects the workbook's relationships as parts are made: sheets get rId1, rId2 and so
        // on, shared strings get rIdS and styles rIdT.
        QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + PackageRelNs + "\">";
        QByteArray list;
        for (int i = 0; i < sheets.size(); ++i) {
            const QByteArray n = QByteArray::number(i + 1);
            const QByteArray folder = sheets[i].relType == "worksheet" ? "worksheets/sheet" : "chartsheets/sheet";
            rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + RelNs + "/" + sheets[i].relType + "\" Target=\""
                + folder + n + ".xml\"/>";
            parts.append(Part{QString::fromUtf8("xl/" + folder + n + ".xml"),
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + MainNs + "\" xmlns:r=\""
                              + RelNs + "\"><sheetData>" + sheets[i].sheetData + "</sheetData></worksheet>"});
        }
        // The list follows `order`, but each entry keeps the sheetId and rId of its part's index.
        // Reordering therefore changes only what the workbook lists first: order {1, 0} lists
        // sheet2.xml first.
        for (int i : order.isEmpty() ? indexes() : order)
            list += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + QByteArray::number(i + 1) + "\" r:id=\"rId"
                + QByteArray::number(i + 1) + "\"/>";
        if (!sharedStrings.isEmpty()) {
            rels += "<Relationship Id=\"rIdS\" Type=\"" + RelNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
            parts.append(Part{"xl/sharedStrings.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + MainNs + "\">" + sharedStrings
                              + "</sst>"});
        }
        if (!numFmts.isEmpty() || !cellXfs.isEmpty()) {
            // This target is rooted at the package, unlike the others, which are relative to xl/.
            // cellStyleXfs holds a date format, but cells' s attributes index cellXfs. An unstyled
            // number such as the 7 in ReadsWhatOtherWritersWrite must stay a number.
            rels += "<Relationship Id=\"rIdT\" Type=\"" + RelNs + "/styles\" Target=\"/xl/styles.xml\"/>";
            parts.append(Part{"xl/styles.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + MainNs + "\"><numFmts>"
                              + numFmts + "</numFmts><cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>"
                              + cellXfs + "</cellXfs></styleSheet>"});
        }
        parts.append(Part{"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
        parts.append(Part{"xl/workbook.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs
                          + "\"><workbookPr date1904=\"" + (date1904 ? "1" : "0") + "\"/><sheets>" + list
                          + "</sheets></workbook>"});
        return parts;
    }

    QList<int> indexes() const
    {
        QList<int> all;
        for (int i = 0; i < sheets.size(); ++i)
            all.append(i);
        return all;
    }
};

// Writes a workbook through libxlsxwriter; `fill` adds sheets and cells.
void writeWithLibxlsxwriter(const QString &path, const std::function<void(lxw_workbook *)> &fill,
                            bool constantMemory = false)
{
    // With constant_memory, libxlsxwriter writes strings inline instead of into a shared-string
    // part. ReadsInlineStringsOfConstantMemoryWriters needs that.
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    ASSERT_NE(book, nullptr);
    // A fixed creation time keeps the bytes, and so the fuzz runs, the same.
    lxw_doc_properties properties{};
    properties.created = 1797033600;
    workbook_set_properties(book, &properties);
    fill(book);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened, so a missing file shows up in a size
    // check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

RawSheet rawSheet(const QList<std::tuple<int, int, QString>> &cells)
{
    RawSheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    for (const auto &[row, column, text] : cells)
        sheet.cells[row][column] = text;
    return sheet;
}

// What a reader may do with any file: give a table or the one error.
void readsOrRefuses(const QString &path)
{
    // Only SheetError is caught. Any other exception escapes and fails the test, while a crash or
    // hang stops the run. Up to 50 rows and 50 columns of each table are read to exercise Table on
    // damaged data.
    try {
        const Sheet::RawBook book = Sheet::readBook(path);
        for (const RawSheet &sheet : book.sheets) {
            const Table table(sheet);
            for (int row = 0; row < std::min(table.rowCount(), 50); ++row) {
                for (int column = 0; column < std::min(table.columnCount(), 50); ++column)
                    (void)table.cell(row, column);
            }
        }
    } catch (const SheetError &) {
    }
}

// The processor time the calling thread has used, in milliseconds.
qint64 threadCpuMs()
{
    timespec t{};
    // CLOCK_THREAD_CPUTIME_ID counts only this thread's running time, not time spent waiting for
    // other processes.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

class XlsxReaderTest : public HomeTest
{
protected:
    QString file(const QString &name) const { return home() + QStringLiteral("/") + name; }
};

} // namespace

// ---------------------------------------------------------------------------
// Number formats and dates

TEST(SheetCellFormat, TellsDateFormatsFromNumberFormats)
{
    struct Case
    {
        int id;
        const char *code;
        bool date;
    };
    // Built-in ids decide on their own. Custom codes count as dates when they carry a year, month
    // or day part outside quotes, backslash escapes and _ padding. Codes that hold only a time, or
    // elapsed [h] even beside a date, do not count.
    const Case cases[] = {
        {0, "", false},
        {2, "0.00", false},
        {49, "@", false},
        {14, "", true},
        {22, "", true},
        {27, "", true}, // CJK built-ins: 'yyyy"年"m"月"' ...
        {31, "", true},
        {50, "", true},
        {58, "", true},
        {164, "yyyy-mm-dd", true},
        {164, "yyyy\"年\"m\"月\"d\"日\"", true},
        {164, "[$-804]yyyy\"年\"m\"月\"", true},
        {164, "[DBNum1][$-804]m\"月\"d\"日\"", true},
        {164, "mmm-yy", true},
        {164, "d-mmm", true},
        {164, "yyyy/m/d h:mm", true},
        {164, "h:mm:ss", false},
        {164, "mm:ss", false},
        {164, "h:mm AM/PM", false},
        {164, "[h]:mm", false},
        {164, "yyyy-mm-dd [h]", false},
        {164, "General", false},
        {164, "0.00E+00", false},
        {164, "[Red]#,##0.00;[Blue]-#,##0.00", false},
        {164, "#,##0.00\" d\"", false},
        {164, "\\d0", false},
        {164, "0_d", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sheet::isDateFormat(c.id, QString::fromUtf8(c.code)), c.date) << c.id << " " << c.code;
}

TEST(SheetCellFormat, TurnsSerialsIntoDates)
{
    struct Case
    {
        double serial;
        bool date1904;
        const char *date;
    };
    // In the 1900 system, 1 is 1900-01-01, and serial 60, the extra leap day, gives no date. The
    // fraction of a day is dropped, but 46368.9999999999 lands on the next day. Serials below 1,
    // those past 2958465 (9999-12-31) and 1e300 give "". In the 1904 system, 0 is 1904-01-01 and
    // the same day is 1462 lower: 44906 for 46368.
    const Case cases[] = {
        {1, false, "1900-01-01"},
        {59, false, "1900-02-28"},
        {60, false, ""}, // the 29 February 1900 that never was
        {61, false, "1900-03-01"},
        {46368, false, "2026-12-12"},
        {46368.75, false, "2026-12-12"},
        {46368.9999999999, false, "2026-12-13"},
        {2958465, false, "9999-12-31"},
        {2958466, false, ""},
        {0, false, ""},
        {0.5, false, ""},
        {-1, false, ""},
        {0, true, "1904-01-01"},
        {44906, true, "2026-12-12"},
        {-1, true, ""},
        {1e300, false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sheet::serialToDate(c.serial, c.date1904), QString::fromLatin1(c.date)) << c.serial;
}

TEST(SheetCellFormat, WritesNumberCellsAsTheProgramWritesNumbers)
{
    struct Case
    {
        double value;
        int id;
        const char *code;
        bool date1904;
        const char *text;
    };
    // Only date formats change the text. 12 under "0.00" stays "12", 1e20 is written out in full
    // without an exponent, and 0.1 + 0.2 prints as 0.3.
    const Case cases[] = {
        {6901234567890, 0, "", false, "6901234567890"},
        {0.1 + 0.2, 0, "", false, "0.3"},
        {12, 2, "0.00", false, "12"},
        {-3.25, 0, "", false, "-3.25"},
        {1e20, 0, "", false, "100000000000000000000"},
        {0.000001, 0, "", false, "0.000001"},
        {46368, 14, "", false, "2026-12-12"},
        {46368, 176, "yyyy\"年\"m\"月\"d\"日\"", false, "2026-12-12"},
        {44906, 14, "", true, "2026-12-12"},
        {0.5, 20, "", false, "0.5"}, // a time of day alone names no date
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sheet::numberCellText(c.value, c.id, QString::fromUtf8(c.code), c.date1904),
                  QString::fromUtf8(c.text))
            << c.value;
    EXPECT_EQ(Sheet::booleanCellText(true), QStringLiteral("TRUE"));
    EXPECT_EQ(Sheet::booleanCellText(false), QStringLiteral("FALSE"));
}

// ---------------------------------------------------------------------------
// The table the imports see

TEST(SheetTable, TitlesAreTheFirstRowAndPositionsCountFromTheFirstColumn)
{
    // Row 0 empty, titles in row 1 from column 2; a data value in column 1
    // moves position 0 there; row 3 blank inside; nothing after row 4.
    const Table table(rawSheet({{1, 2, "编号"}, {1, 3, "名称"}, {1, 4, "名称"}, {2, 2, "001"}, {2, 3, " 台 "},
                                {2, 4, "second"}, {4, 1, "left"}, {4, 5, "beyond"}}));
    // The first row that holds anything, row 1, gives the titles. Columns count from the leftmost
    // column used anywhere, column 1 of (4, 1). Titles therefore cover columns 1..5, with no title
    // at either end, and rows 2..4 make three rows.
    EXPECT_EQ(table.titles(), (QStringList{"", "编号", "名称", "名称", ""}));
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.columnCount(), 5);

    struct Case
    {
        int row;
        QString title;
        int column;
        QString text;
    };
    const Case cases[] = {
        {0, "编号", 1, "001"},
        {0, "名称", 2, " 台 "}, // the first of two equal titles; untrimmed
        {1, "编号", 1, ""},       // the blank row inside is a row
        {2, "", 0, "left"},
        {2, "", 4, "beyond"}, // a column without a title, by position
        {0, "无此列", -1, ""},
        {3, "编号", 1, ""}, // beyond the last row
        {-1, "编号", 1, ""},
    };
    // Lookup by title is checked only where a case has a title, and columnOf only where the column
    // exists. cell() by position is checked for every case and gives "" out of range.
    for (const Case &c : cases) {
        if (!c.title.isEmpty()) {
            EXPECT_EQ(table.cell(c.row, c.title), c.text) << c.row << " " << c.title.toStdString();
            if (c.column >= 0) {
                EXPECT_EQ(table.columnOf(c.title), c.column);
            }
        }
        EXPECT_EQ(table.cell(c.row, c.column), c.text) << c.row << " " << c.column;
    }
    EXPECT_EQ(table.columnOf(QString()), -1);
    EXPECT_EQ(table.cell(0, 5), QString());
}

TEST(SheetTable, TitlesOnlyOrNothingGiveNoRows)
{
    const Table titlesOnly(rawSheet({{0, 0, "编号"}, {0, 1, "名称"}}));
    EXPECT_EQ(titlesOnly.titles(), (QStringList{"编号", "名称"}));
    EXPECT_EQ(titlesOnly.rowCount(), 0);

    const Table empty(rawSheet({}));
    EXPECT_EQ(empty.titles(), QStringList());
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.cell(0, 0), QString());
}

TEST(SheetTable, FarOffCellsDoNotFillMemory)
{
    // One title in A1 and one value in the last cell of the sheet.
    const Table table(rawSheet({{0, 0, "编号"}, {1048575, 16383, "x"}}));
    // Titles sit at row 0 and the value at row 1048575, the last a sheet has. A grid filled out to
    // 1048575 rows by 16384 columns would be about 17 billion cells, so the Table must keep cells
    // sparse.
    EXPECT_EQ(table.rowCount(), 1048575);
    EXPECT_EQ(table.columnCount(), 16384);
    EXPECT_EQ(table.cell(1048574, 16383), QStringLiteral("x"));
    EXPECT_EQ(table.cell(5, 5), QString());
}

// A table made straight from a list of cells, as the .xlsx reader makes
// it, is the table of the same cells in a RawSheet: in any order, the later
// of two cells at one place counting.
TEST(SheetTable, CellsInAnyOrderMakeTheTableTheirSheetMakes)
{
    using Cells = QList<std::tuple<int, int, QString>>;
    // The cases cover rows and cells out of order and duplicates at (0, 0) and (1, 0), where the
    // later "标题" and "second" must win. They also cover a lone off-corner cell and no cells at
    // all.
    const Cells cases[] = {
        {{1, 2, "编号"}, {1, 3, "名称"}, {2, 2, "001"}, {2, 3, " 台 "}, {4, 1, "left"}, {4, 5, "beyond"}},
        {{4, 5, "beyond"}, {2, 3, " 台 "}, {1, 3, "名称"}, {4, 1, "left"}, {1, 2, "编号"}, {2, 2, "001"}},
        {{0, 0, "编号"}, {1, 0, "first"}, {1, 1, "x"}, {1, 0, "second"}, {0, 0, "标题"}, {3, 0, "y"}},
        {{5, 3, "only"}},
        {},
    };
    for (const Cells &cells : cases) {
        const Table expected(rawSheet(cells));
        std::vector<Sheet::RawCell> list;
        for (const auto &[row, column, text] : cells)
            list.push_back({row, column, text});
        // The list constructor, which the .xlsx reader uses, checked against the RawSheet one.
        const Table table(QStringLiteral("Sheet1"), list);
        EXPECT_EQ(table.titles(), expected.titles());
        ASSERT_EQ(table.rowCount(), expected.rowCount());
        for (int row = 0; row < table.rowCount(); ++row) {
            // `<=` goes one column past the end, where both tables must give "".
            for (int column = 0; column <= table.columnCount(); ++column)
                EXPECT_EQ(table.cell(row, column), expected.cell(row, column)) << row << " " << column;
        }
    }
}

// The first sheet read alone is the first sheet of the whole book.
TEST_F(XlsxReaderTest, TheFirstSheetAloneIsTheFirstSheetOfTheBook)
{
    HandBook book;
    book.sharedStrings = "<si><t>编号</t></si><si><t>名称</t></si>";
    // Rows and cells come out of order, and B5 appears twice, with a cell after it that has no
    // reference and lands in C5. Row 2 is the first with data, so its titles cover B..D: "", "",
    // "1". In row 5, the later value 3 wins at B5.
    book.add("Data", "<row r=\"3\"><c r=\"C3\" t=\"s\"><v>0</v></c><c r=\"B3\" t=\"s\"><v>1</v></c></row>"
                     "<row r=\"2\"><c r=\"D2\"><v>1</v></c></row>"
                     "<row r=\"5\"><c r=\"B5\"><v>2</v></c><c r=\"B5\"><v>3</v></c><c><v>4</v></c></row>");
    const QString path = file(QStringLiteral("order.xlsx"));
    writeZip(path, book.parts());
    const Table alone = Sheet::readFirstSheet(path);
    // fromBook goes through a RawSheet and `alone` through the direct path; the two must agree
    // cell for cell.
    const Table fromBook(Sheet::readBook(path).sheets.first());
    EXPECT_EQ(alone.titles(), (QStringList{"", "", "1"}));
    EXPECT_EQ(alone.titles(), fromBook.titles());
    ASSERT_EQ(alone.rowCount(), fromBook.rowCount());
    for (int row = 0; row < alone.rowCount(); ++row) {
        for (int column = 0; column < alone.columnCount(); ++column)
            EXPECT_EQ(alone.cell(row, column), fromBook.cell(row, column)) << row << " " << column;
    }
    EXPECT_EQ(alone.cell(2, 0), QStringLiteral("3"));
    EXPECT_EQ(alone.cell(2, 1), QStringLiteral("4"));
}

// ---------------------------------------------------------------------------
// .xlsx files

TEST_F(XlsxReaderTest, ReadsAWorkbookAsTheImportsSeeIt)
{
    const QString path = file(QStringLiteral("商品 信息#.xlsx"));
    writeWithLibxlsxwriter(path, [](lxw_workbook *book) {
        // Sheet2 is added first, so it leads the workbook order despite its name.
        lxw_worksheet *first = workbook_add_worksheet(book, "Sheet2");
        lxw_worksheet *second = workbook_add_worksheet(book, "Sheet1");
        worksheet_write_string(second, 0, 0, "not this one", nullptr);

        lxw_format *cjkDate = workbook_add_format(book);
        format_set_num_format_index(cjkDate, 31); // yyyy"年"m"月"d"日" in Chinese Excel
        lxw_format *customDate = workbook_add_format(book);
        format_set_num_format(customDate, "yyyy\"年\"m\"月\"d\"日\"");
        lxw_format *isoDate = workbook_add_format(book);
        format_set_num_format(isoDate, "yyyy-mm-dd");
        lxw_format *money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00");
        lxw_format *border = workbook_add_format(book);
        format_set_border(border, LXW_BORDER_THIN);

        // Titles from column B; the row below them, a formatted blank row,
        // one more row, then formatted rows without values.
        const char *titles[] = {"编号", "名称", "单位", "数量", "日期", "公式", "条码", "名称", "合计"};
        for (int i = 0; i < 9; ++i)
            worksheet_write_string(first, 0, lxw_col_t(i + 1), titles[i], nullptr);
        worksheet_write_string(first, 1, 1, "00012", nullptr);
        worksheet_write_string(first, 1, 2, "可乐", nullptr);
        worksheet_write_string(first, 1, 3, " 台 ", nullptr);
        worksheet_write_number(first, 1, 4, 3.5, nullptr);
        worksheet_write_number(first, 1, 5, 46368, cjkDate);
        // The reader is given the cached result, 0.30000000000000004, which prints as 0.3.
        worksheet_write_formula_num(first, 1, 6, "=0.1+0.2", nullptr, 0.1 + 0.2);
        worksheet_write_number(first, 1, 7, 6901234567890, nullptr);
        worksheet_write_string(first, 1, 8, "第二个名称", nullptr);
        worksheet_write_formula_str(first, 1, 9, "=C2&\"x\"", nullptr, "可乐x");
        // Row 3 holds formatted blanks only but lies between values, so it becomes empty table row
        // 1.
        worksheet_write_blank(first, 2, 1, border);
        worksheet_write_blank(first, 2, 2, border);
        worksheet_write_string(first, 3, 1, "00013", nullptr);
        worksheet_write_string(first, 3, 2, "雪碧", nullptr);
        worksheet_write_number(first, 3, 4, 1234.5, money);
        worksheet_write_number(first, 3, 5, 46369, customDate);
        worksheet_write_number(first, 3, 6, 46370, isoDate);
        worksheet_write_boolean(first, 3, 9, 1, nullptr);
        // Rows 5 to 9 carry formats but no values. They come after the last value and add no rows.
        for (lxw_row_t row = 4; row < 9; ++row) {
            worksheet_write_blank(first, row, 1, border);
            worksheet_set_row(first, row, 20, border);
        }
    });

    EXPECT_EQ(Sheet::sheetNames(path), (QStringList{"Sheet2", "Sheet1"}));
    const Table table = Sheet::readFirstSheet(path);
    EXPECT_EQ(table.sheetName(), QStringLiteral("Sheet2"));
    EXPECT_EQ(table.titles(), (QStringList{"编号", "名称", "单位", "数量", "日期", "公式", "条码", "名称", "合计"}));
    ASSERT_EQ(table.rowCount(), 3);

    struct Case
    {
        int row;
        QString title;
        int column;
        QString text;
    };
    // The second "名称" sits at position 7. Lookup by title finds the first one, so position 7 is
    // checked only by position. Under "公式", in column G, row 4 holds the ISO-dated 46370, which
    // reads 2026-12-14.
    const Case cases[] = {
        {0, "编号", 0, "00012"},
        {0, "名称", 1, "可乐"},
        {0, "单位", 2, " 台 "},
        {0, "数量", 3, "3.5"},
        {0, "日期", 4, "2026-12-12"},
        {0, "公式", 5, "0.3"},
        {0, "条码", 6, "6901234567890"},
        {0, "合计", 8, "可乐x"},
        {0, "", 7, "第二个名称"},
        {1, "编号", 0, ""},
        {1, "名称", 1, ""},
        {2, "编号", 0, "00013"},
        {2, "数量", 3, "1234.5"},
        {2, "日期", 4, "2026-12-13"},
        {2, "公式", 5, "2026-12-14"},
        {2, "合计", 8, "TRUE"},
    };
    for (const Case &c : cases) {
        if (!c.title.isEmpty()) {
            EXPECT_EQ(table.cell(c.row, c.title), c.text) << c.row << " " << c.title.toStdString();
        }
        EXPECT_EQ(table.cell(c.row, c.column), c.text) << c.row << " " << c.column;
    }

    const Sheet::RawBook book = Sheet::readBook(path);
    ASSERT_EQ(book.sheets.size(), 2);
    // The second sheet's title row shows readBook() reads every sheet, not only the first.
    EXPECT_EQ(Table(book.sheets[1]).titles(), QStringList{"not this one"});
}

TEST_F(XlsxReaderTest, ReadsTitlesOnlyAsNoRows)
{
    const QString path = file(QStringLiteral("titles.xlsx"));
    writeWithLibxlsxwriter(path, [](lxw_workbook *book) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        worksheet_write_string(sheet, 0, 0, "编号", nullptr);
        worksheet_write_string(sheet, 0, 1, "数量", nullptr);
    });
    const Table table = Sheet::readFirstSheet(path);
    EXPECT_EQ(table.titles(), (QStringList{"编号", "数量"}));
    EXPECT_EQ(table.rowCount(), 0);
}

TEST_F(XlsxReaderTest, TheImportsSpreadsheetIsReadAfreshAtEveryStep)
{
    const QString path = file(QStringLiteral("导入 #1.xlsx"));
    auto write = [&](const char *code) {
        writeWithLibxlsxwriter(path, [code](lxw_workbook *book) {
            lxw_worksheet *sheet = workbook_add_worksheet(book, "商品");
            worksheet_write_string(sheet, 0, 0, "商品编号", nullptr);
            worksheet_write_string(sheet, 1, 0, code, nullptr);
        });
    };
    write("00012");
    // setExcelConn records the path in DataModule and returns a Reader. The rewrite between
    // sheetNames() and firstSheet() shows that firstSheet() reads the file again.
    const Sheet::Reader reader = Sheet::setExcelConn(path);
    EXPECT_EQ(Db::DataModule::instance().excelPath(), path);
    EXPECT_EQ(reader.sheetNames(), QStringList{QStringLiteral("商品")});
    write("00013"); // edited between the sheet list and the rows
    EXPECT_EQ(reader.firstSheet().cell(0, QStringLiteral("商品编号")), QStringLiteral("00013"));
    Sheet::closeExcelConn();
    EXPECT_TRUE(Db::DataModule::instance().excelPath().isEmpty());
}

TEST_F(XlsxReaderTest, ReadsInlineStringsOfConstantMemoryWriters)
{
    const QString path = file(QStringLiteral("inline.xlsx"));
    writeWithLibxlsxwriter(
        path,
        [](lxw_workbook *book) {
            lxw_worksheet *sheet = workbook_add_worksheet(book, "导入");
            worksheet_write_string(sheet, 0, 0, "单位", nullptr);
            worksheet_write_string(sheet, 1, 0, " 台 ", nullptr);
            // Sheet row 3 stays empty between two values, so it is a blank row. The text with an
            // underscore and CR LF must come back exactly as written.
            worksheet_write_string(sheet, 3, 0, "a_b\r\nc", nullptr);
        },
        true);
    // A non-empty file shows the writer produced something before the reader is tested.
    ASSERT_TRUE(fileBytes(path).size() > 0);
    const Table table = Sheet::readFirstSheet(path);
    EXPECT_EQ(table.sheetName(), QStringLiteral("导入"));
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.cell(0, 0), QStringLiteral(" 台 "));
    EXPECT_EQ(table.cell(1, 0), QString());
    EXPECT_EQ(table.cell(2, 0), QStringLiteral("a_b\r\nc"));
}

TEST_F(XlsxReaderTest, ReadsWhatOtherWritersWrite)
{
    HandBook book;
    book.date1904 = true;
    book.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>";
    // s indexes: 0 is General, 1 is built-in 14, 2 is custom 164, and 3 is format 4.
    book.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"4\"/>";
    // The second item is rich text with a phonetic guide, which must be dropped. The third uses
    // _xHHHH_ escapes: _x000D_ is a carriage return, and _x005F_ is a literal underscore that
    // leaves the following _x0041_ as text.
    book.sharedStrings = "<si><t>编号</t></si>"
                         "<si><r><t>北</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">京 </t></r>"
                         "<rPh sb=\"0\" eb=\"2\"><t>ベイジン</t></rPh><phoneticPr fontId=\"1\"/></si>"
                         "<si><t>line_x000D_break _x005F_x0041_</t></si>";
    // Sheet parts in the package: "Other" first; the workbook lists "Data"
    // (the second part) first.
    book.add("Other", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>other</t></is></c></row>");
    // The unnumbered row follows row 1 as row 2. In row 4, B4's shared index has blanks around it,
    // and D4 has a formula with no value. Row 7 has only a styled empty cell and adds no row. F5
    // stretches the table to six columns, the last without a title.
    book.add("Data",
         // Titles; cells and rows without references count on from the one before.
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is><t>名称</t></is></c>"
         "<c t=\"inlineStr\"><is><t>日期</t></is></c><c t=\"inlineStr\"><is><t>自定义</t></is></c>"
         "<c t=\"inlineStr\"><is><t>其他</t></is></c></row>"
         "<row><c><v>7</v></c><c t=\"s\"><v>1</v></c><c s=\"1\"><v>44906</v></c><c s=\"2\"><v>44907</v></c>"
         "<c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
         "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><r><t>上</t></r><r><t>海</t></r>"
         "<rPh sb=\"0\" eb=\"1\"><t>シャン</t></rPh></is></c>"
         "<c r=\"B4\" t=\"s\"> <v> 2 </v></c><c r=\"C4\" t=\"d\"><v>2026-12-12T00:00:00</v></c>"
         "<c r=\"D4\" s=\"3\"><f>SUM(A1:A2)</f></c><c r=\"E4\" t=\"b\"><v>0</v></c></row>"
         "<row r=\"5\"><c r=\"E5\" t=\"str\"><f>A4</f><v>上海</v></c><c r=\"F5\" s=\"9\"><v>1.50</v></c></row>"
         "<row r=\"7\" customFormat=\"1\" s=\"1\"><c r=\"A7\" s=\"1\"/></row>");
    // The workbook lists "Data", the second part, first.
    book.order = {1, 0};
    const QString path = file(QStringLiteral("其他程序.xlsx"));
    writeZip(path, book.parts());

    EXPECT_EQ(Sheet::sheetNames(path), (QStringList{"Data", "Other"}));
    const Table table = Sheet::readFirstSheet(path);
    EXPECT_EQ(table.sheetName(), QStringLiteral("Data"));
    EXPECT_EQ(table.titles(), (QStringList{"编号", "名称", "日期", "自定义", "其他", ""}));
    // Four rows: sheet rows 2 to 5.
    ASSERT_EQ(table.rowCount(), 4);

    struct Case
    {
        int row;
        int column;
        QString text;
        const char *what;
    };
    const Case cases[] = {
        {0, 0, "7", "cell without a reference in a row without a number"},
        {0, 1, "北京 ", "rich shared string without its phonetic guide"},
        {0, 2, "2026-12-12", "built-in date in the 1904 system"},
        {0, 3, "2026-12-13", "custom CJK date in the 1904 system"},
        {0, 4, "", "error value"},
        {1, 0, "", "blank inner row"},
        {2, 0, "上海", "rich inline string without its phonetic guide"},
        {2, 1, "line\rbreak _x0041_", "escaped characters"},
        {2, 2, "2026-12-12", "ISO date cell"},
        {2, 3, "", "formula without a cached value"},
        {2, 4, "FALSE", "boolean"},
        {3, 4, "上海", "text result of a formula"},
        {3, 5, "1.5", "style index beyond the styles reads as General"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(table.cell(c.row, c.column), c.text) << c.what;

    const Sheet::RawBook raw = Sheet::readBook(path);
    ASSERT_EQ(raw.sheets.size(), 2);
    EXPECT_EQ(raw.sheets[1].name, QStringLiteral("Other"));
    EXPECT_EQ(raw.sheets[1].cells.value(0).value(0), QStringLiteral("other"));
}

// Worksheet XML as any writer may write it reads as XML says; XML that is
// not well formed is refused.
TEST_F(XlsxReaderTest, ReadsWorksheetXmlAsXmlSaysAndRefusesDamagedXml)
{
    const QByteArray ns = "xmlns=\"" + MainNs + "\"";
    auto sheetOf = [&](const QByteArray &rows) { return "<worksheet " + ns + "><sheetData>" + rows + "</sheetData></worksheet>"; };
    auto inlineCell = [&](const QByteArray &t) {
        return sheetOf("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + t + "</t></is></c></row>");
    };
    QStringEncoder toGbk("GBK");
    ASSERT_TRUE(toGbk.isValid());
    const QByteArray gbk = toGbk.encode(QStringLiteral("商品"));
    QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The UTF-16 part starts with a byte-order mark, and its declaration names UTF-16.
    const QByteArray utf16 = toUtf16.encode(QString::fromUtf8(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + inlineCell("宽字符")));

    struct Case
    {
        const char *what;
        QByteArray part; // the whole worksheet part
        const char *a1;  // nullptr: refused
    };
    // a1 is what A1, the first title, must read as, following XML's rules. A written CR LF or a
    // lone CR becomes LF, while &#13;&#10; survive. CDATA joins the text beside it, and prefixes
    // resolve through their namespace.
    const Case cases[] = {
        {"entity and character references", inlineCell("a&amp;b&lt;&#x4E2D;&#25991;&quot;&apos;&gt;"), "a&b<中文\"'>"},
        {"a CDATA section beside text", inlineCell("<![CDATA[<x> & y]]>z"), "<x> & yz"},
        {"line ends as written and as references", inlineCell("a\r\nb\rc&#13;&#10;d"), "a\nb\nc\r\nd"},
        {"prefixed elements",
         "<x:worksheet xmlns:x=\"" + MainNs + "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is>"
         "<x:t>前缀</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>",
         "前缀"},
        {"single quotes and blanks around =",
         sheetOf("<row r = '1'>\n<c r='A1' t = 'inlineStr' s='0'><is><t>引号</t></is></c></row>"), "引号"},
        {"a reference in an attribute, a number with blanks", sheetOf("<row r=\"1\"><c r=\"A&#49;\"><v> 12.50 </v></c></row>"), "12.5"},
        {"a part in GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?>" + inlineCell(gbk), "商品"},
        {"a part in UTF-16", utf16, "宽字符"},
        {"an end tag that closes another element", sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"), nullptr},
        {"an entity XML does not know", inlineCell("a&nbsp;b"), nullptr},
        {"a character reference to NUL", inlineCell("a&#0;b"), nullptr},
        {"an attribute given twice", sheetOf("<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>"), nullptr},
        {"an attribute without quotes", sheetOf("<row r=\"1\"><c r=A1><v>1</v></c></row>"), nullptr},
        {"< in an attribute", sheetOf("<row r=\"1\"><c r=\"A<1\"><v>1</v></c></row>"), nullptr},
        {"a second document element", sheetOf("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>") + "<worksheet/>", nullptr},
        {"an unterminated CDATA section", inlineCell("<![CDATA[abc"), nullptr},
        {"an encoding nobody knows", "<?xml version=\"1.0\" encoding=\"no-such-code\"?>" + inlineCell("x"), nullptr},
    };
    for (const Case &c : cases) {
        // Each case replaces only the worksheet part of an otherwise readable one-sheet package.
        QList<Part> parts = HandBook().add("Sheet1", "").parts();
        for (Part &part : parts) {
            if (part.name == QStringLiteral("xl/worksheets/sheet1.xml"))
                part.data = c.part;
        }
        const QString path = file(QStringLiteral("xml.xlsx"));
        writeZip(path, parts);
        try {
            const Table table = Sheet::readFirstSheet(path);
            // A refused case must have a1 == nullptr, and a case with nullptr that reads counts as
            // a failure.
            if (c.a1) {
                EXPECT_EQ(table.titles().value(0), QString::fromUtf8(c.a1)) << c.what;
            } else {
                ADD_FAILURE() << c.what << ": read as \"" << table.titles().value(0).toStdString() << "\"";
            }
        } catch (const SheetError &e) {
            EXPECT_EQ(c.a1, nullptr) << c.what << ": " << e.reason().toStdString();
        }
    }
}

TEST_F(XlsxReaderTest, LeavesChartSheetsOut)
{
    HandBook book;
    book.add("Chart1", "", "chartsheet");
    book.add("Data", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编号</t></is></c></row>");
    const QString path = file(QStringLiteral("chart.xlsx"));
    writeZip(path, book.parts());
    // The chart sheet appears neither in the names nor as the first sheet.
    EXPECT_EQ(Sheet::sheetNames(path), QStringList{"Data"});
    EXPECT_EQ(Sheet::readFirstSheet(path).titles(), QStringList{"编号"});
}

TEST_F(XlsxReaderTest, RefusesEveryUnreadableFileWithTheOneError)
{
    const QString good = file(QStringLiteral("good.xlsx"));
    writeWithLibxlsxwriter(good, [](lxw_workbook *book) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        for (int row = 0; row < 200; ++row)
            worksheet_write_string(sheet, lxw_row_t(row), 0, QByteArray::number(row).constData(), nullptr);
    });
    const QByteArray goodBytes = fileBytes(good);

    auto handBook = [](const QByteArray &sheetData) {
        HandBook book;
        book.add("Sheet1", sheetData);
        return book;
    };
    HandBook noSheet;
    HandBook chartOnly;
    chartOnly.add("Chart1", "", "chartsheet");
    QList<Part> missingSheetPart = handBook("").parts();
    // The workbook still lists and relates the sheet whose part is gone.
    missingSheetPart.removeIf([](const Part &p) { return p.name.startsWith(QStringLiteral("xl/worksheets/")); });
    QList<Part> noWorkbookRels = handBook("<row><c><v>1</v></c></row>").parts();
    noWorkbookRels.removeIf([](const Part &p) { return p.name == QStringLiteral("xl/_rels/workbook.xml.rels"); });

    struct Case
    {
        const char *what;
        std::function<void(const QString &)> make;
        bool namesReadable; // the sheet list is read before the sheet is
    };
    // Each case holds a maker for its file. bytes() writes raw data, zip() a package, and sheet()
    // a one-sheet HandBook around the given rows.
    auto bytes = [](QByteArray data) { return [data](const QString &path) { writeBytes(path, data); }; };
    auto zip = [](QList<Part> parts) { return [parts](const QString &path) { writeZip(path, parts); }; };
    auto sheet = [&](const QByteArray &data) { return zip(handBook(data).parts()); };
    // Column XFE is one past the last column, XFD, and row 1048577 is one past the last row. The
    // entity case's workbook declares entities that expand into one another, and it must be
    // refused.
    const Case cases[] = {
        {"empty file", bytes({}), false},
        {"text renamed .xlsx", bytes(QStringLiteral("商品编号,商品名称\n1,可乐\n").toUtf8()), false},
        {"ZIP signature alone", bytes("PK\x03\x04"), false},
        {"truncated ZIP", bytes(goodBytes.left(goodBytes.size() / 2)), false},
        {"ZIP without a workbook", zip({{"readme.txt", "hello"}}), false},
        {"no worksheet", zip(noSheet.parts()), false},
        {"only a chart sheet", zip(chartOnly.parts()), false},
        {"worksheet part missing", zip(missingSheetPart), false},
        {"workbook relationships missing", zip(noWorkbookRels), false},
        {"OLE2 header and nothing else", bytes(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(504, '\0')),
         false},
        {"unterminated worksheet XML", sheet("<row><c><v>1</v>"), true},
        {"shared string that is not there", sheet("<row><c t=\"s\"><v>3</v></c></row>"), true},
        {"number that is not a number", sheet("<row><c><v>12abc</v></c></row>"), true},
        {"cell beyond the last column", sheet("<row><c r=\"XFE1\"><v>1</v></c></row>"), true},
        {"row beyond the last row", sheet("<row r=\"1048577\"><c><v>1</v></c></row>"), true},
        {"cell type of no kind", sheet("<row><c t=\"zz\"><v>1</v></c></row>"), true},
        {"entity expansion",
         zip({{"[Content_Types].xml", "<Types/>"},
              {"xl/workbook.xml", "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                                  "<workbook><sheets/></workbook>"}}),
         false},
    };
    for (const Case &c : cases) {
        const QString path = file(QString::fromUtf8(c.what) + QStringLiteral(".xlsx"));
        c.make(path);
        // Reader 0 is sheetNames(), skipped where only the worksheet is damaged, because the names
        // come from the workbook parts. Reader 1 is readBook() and reader 2 is readFirstSheet().
        for (int reader = 0; reader < 3; ++reader) {
            if (reader == 0 && c.namesReadable)
                continue;
            try {
                if (reader == 0)
                    Sheet::sheetNames(path);
                else if (reader == 1)
                    Sheet::readBook(path);
                else
                    Sheet::readFirstSheet(path);
                ADD_FAILURE() << c.what << ": reader " << reader << " gave no error";
            } catch (const SheetError &e) {
                EXPECT_FALSE(e.reason().isEmpty()) << c.what;
            }
        }
    }
    EXPECT_THROW(Sheet::readFirstSheet(file(QStringLiteral("不存在.xlsx"))), SheetError);
    // text() is static: the message does not depend on which error occurred.
    EXPECT_EQ(SheetError::text(), QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
}

TEST_F(XlsxReaderTest, RefusesAnOversizedPart)
{
    // A worksheet that inflates beyond the cap from a small file.
    const QString path = file(QStringLiteral("bomb.xlsx"));
    // The package is written without its worksheet, which is then appended in ADDINZIP mode so its
    // data can be streamed in 1 MiB pieces.
    QList<Part> parts = HandBook().add("Sheet1", "").parts();
    parts.removeIf([](const Part &p) { return p.name == QStringLiteral("xl/worksheets/sheet1.xml"); });
    writeZip(path, parts);
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_ADDINZIP);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zipOpenNewFileInZip64(zip, "xl/worksheets/sheet1.xml", nullptr, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_BEST_SPEED, 1),
              ZIP_OK);
    const QByteArray blanks(1 << 20, ' ');
    zipWriteInFileInZip(zip, "<worksheet><sheetData>", 22);
    // 210 pieces of 1 MiB of blanks give a 210 MiB part from a file under 2 MiB. The hostile-parts
    // test reads 190 MiB parts, so the size at which a part is refused lies between the two.
    for (int i = 0; i < 210; ++i)
        ASSERT_EQ(zipWriteInFileInZip(zip, blanks.constData(), unsigned(blanks.size())), ZIP_OK);
    zipWriteInFileInZip(zip, "</sheetData></worksheet>", 24);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
    ASSERT_LT(QFileInfo(path).size(), 2 << 20);

    // The names come from the workbook parts alone, so the oversized worksheet does not affect
    // them.
    EXPECT_EQ(Sheet::sheetNames(path), QStringList{"Sheet1"});
    try {
        Sheet::readFirstSheet(path);
        ADD_FAILURE() << "an oversized part was read";
    } catch (const SheetError &e) {
        EXPECT_TRUE(e.reason().contains(QStringLiteral("too large"))) << e.reason().toStdString();
    }
}

// The most the process's resident memory has been above what it was before
// `work`, in KiB: the peak is reset first (Linux's clear_refs), so a peak of
// an earlier test does not hide this one. -1 where the peak cannot be reset.
qint64 peakGrowthKb(const std::function<void()> &work)
{
    // Reads a line such as "VmRSS:   123456 kB" and takes the first number after the key, in KiB.
    // Gives -1 if the file or key is missing.
    auto status = [](const char *key) {
        QFile file(QStringLiteral("/proc/self/status"));
        if (!file.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith(key))
                return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
        }
        return qint64(-1);
    };
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 to clear_refs resets VmHWM, the peak resident size. Where that write is refused,
    // the whole measure is -1.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    const qint64 before = status("VmRSS:");
    work();
    const qint64 peak = status("VmHWM:");
    return before < 0 || peak < 0 ? -1 : peak - before;
}

// A small file whose worksheet inflates to up to 190 MB of what the reader
// never needs, or of what no cell can hold: read or refused within a second
// of processor time and without the part ever being held whole.
TEST_F(XlsxReaderTest, HostilePartsAreReadOrRefusedQuicklyInLittleMemory)
{
    constexpr qint64 MB = 1024 * 1024;
    struct Case
    {
        const char *what;
        QByteArray before; // the worksheet's XML before the filler
        QByteArray filler; // repeated to `size`
        qint64 size;
        QByteArray after;
        bool read; // true: the one data row is read; false: refused
    };
    const QByteArray head = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>编号</t></is></c></row>";
    const QByteArray tail = "<row r=\"2\"><c r=\"A2\"><v>7</v></c></row></sheetData></worksheet>";
    // The first four fillers sit where the reader can pass over them: whitespace, a comment, the
    // text of <f>. These must read. The last two put 8 MiB into a single value or a single
    // attribute and must be refused.
    const Case cases[] = {
        {"blanks between elements", head, " \r\n\t", 190 * MB, tail, true},
        {"blanks inside a tag", head + "<row r=\"2\"", " ", 190 * MB, "><c r=\"A2\"><v>7</v></c></row></sheetData></worksheet>",
         true},
        {"a comment", head + "<!--", "-=", 190 * MB, "-->" + tail, true},
        {"text of an element not read", head + "<row r=\"2\"><c r=\"A2\"><f>", "A", 190 * MB,
         "</f><v>7</v></c></row></sheetData></worksheet>", true},
        {"a value longer than a cell", head + "<row r=\"2\"><c r=\"A2\"><v>", " ", 8 * MB,
         "7</v></c></row></sheetData></worksheet>", false},
        {"an attribute longer than a tag", head + "<row r=\"2\" spans=\"", "1", 8 * MB,
         "\"><c r=\"A2\"><v>7</v></c></row></sheetData></worksheet>", false},
    };
    for (const Case &c : cases) {
        const QString path = file(QString::fromUtf8(c.what) + QStringLiteral(".xlsx"));
        QList<Part> parts = HandBook().add("Sheet1", "").parts();
        parts.removeIf([](const Part &p) { return p.name == QStringLiteral("xl/worksheets/sheet1.xml"); });
        writeZip(path, parts);
        zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_ADDINZIP);
        ASSERT_NE(zip, nullptr);
        ASSERT_EQ(zipOpenNewFileInZip64(zip, "xl/worksheets/sheet1.xml", nullptr, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_BEST_SPEED, 1),
                  ZIP_OK);
        zipWriteInFileInZip(zip, c.before.constData(), unsigned(c.before.size()));
        // Each chunk is about 1 MiB, for example 262144 copies of the 4-byte " \r\n\t". Chunks are
        // written until at least `size` bytes, which is 190 of them for 190 MiB.
        const QByteArray filler = c.filler.repeated(int(MB / c.filler.size()));
        for (qint64 written = 0; written < c.size; written += filler.size())
            ASSERT_EQ(zipWriteInFileInZip(zip, filler.constData(), unsigned(filler.size())), ZIP_OK);
        zipWriteInFileInZip(zip, c.after.constData(), unsigned(c.after.size()));
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
        ASSERT_LT(QFileInfo(path).size(), 2 * MB) << c.what;

        Table table;
        QString refusal;
        qint64 cpuMs = 0;
        // Processor time is taken inside the memory measure, so both cover only the read.
        const qint64 growthKb = peakGrowthKb([&] {
            const qint64 start = threadCpuMs();
            try {
                table = Sheet::readFirstSheet(path);
            } catch (const SheetError &e) {
                refusal = e.reason();
            }
            cpuMs = threadCpuMs() - start;
        });
        std::cout << "[ hostile  ] " << c.what << ": " << cpuMs << " ms of processor time, peak "
                  << growthKb / 1024 << " MB above the start\n";
        if (c.read) {
            EXPECT_TRUE(refusal.isEmpty()) << c.what << ": " << refusal.toStdString();
            EXPECT_EQ(table.titles(), QStringList{"编号"}) << c.what;
            EXPECT_EQ(table.cell(0, 0), QStringLiteral("7")) << c.what;
        } else {
            EXPECT_FALSE(refusal.isEmpty()) << c.what;
        }
#ifndef __SANITIZE_ADDRESS__
        // Sanitizer builds are left without the time bound.
        EXPECT_LT(cpuMs, 1000) << c.what;
#endif
        // The memory bound applies only where peakGrowthKb() could reset the peak.
        if (growthKb >= 0) {
            EXPECT_LT(growthKb, 100 * 1024) << c.what;
        }
        QFile::remove(path);
    }
}

// Damaged copies of good files: each gives a table or the one error, never a
// crash, a hang or another exception. Byte flips in the package mostly hit
// compressed data and checksums; the second half damages the XML parts
// themselves and packs them intact, so that the parsers meet the damage.
TEST_F(XlsxReaderTest, DamagedFilesGiveATableOrTheError)
{
    // A fixed seed makes every run produce the same 4000 damaged files, so a failure repeats.
    // below(n) gives 0..n-1, and every call here passes n of at least 1.
    std::mt19937 random(20261212);
    auto below = [&random](qsizetype n) { return qsizetype(std::uniform_int_distribution<qint64>(0, n - 1)(random)); };

    const QString good = file(QStringLiteral("good.xlsx"));
    writeWithLibxlsxwriter(good, [](lxw_workbook *book) {
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "yyyy-mm-dd");
        for (const char *name : {"Sheet2", "Sheet1"}) {
            lxw_worksheet *sheet = workbook_add_worksheet(book, name);
            worksheet_write_string(sheet, 0, 1, "编号", nullptr);
            worksheet_write_string(sheet, 0, 2, "名称", nullptr);
            for (lxw_row_t row = 1; row < 12; ++row) {
                worksheet_write_string(sheet, row, 1, QByteArray::number(row * 7).constData(), nullptr);
                worksheet_write_number(sheet, row, 2, row * 1.25, nullptr);
                worksheet_write_number(sheet, row, 3, 46000 + row, date);
                worksheet_write_formula_num(sheet, row, 4, "=C2*2", nullptr, row * 2.5);
            }
        }
    });
    const QByteArray goodBytes = fileBytes(good);
    ASSERT_NO_THROW(Sheet::readBook(good));

    const QString path = file(QStringLiteral("damaged.xlsx"));
    int tables = 0, refusals = 0;
    auto tally = [&](const QString &damaged) {
        try {
            Sheet::readBook(damaged);
            ++tables;
        } catch (const SheetError &) {
            ++refusals;
        }
        readsOrRefuses(damaged);
    };
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes = goodBytes;
        // Even rounds cut the package at a random length below its size. Odd rounds XOR 1 to 4
        // random bytes with a value from 1 to 255, so each XOR changes the byte it hits.
        if (i % 2 == 0) {
            bytes.truncate(below(bytes.size()));
        } else {
            for (int flips = 1 + int(below(4)); flips > 0; --flips)
                bytes[below(bytes.size())] ^= char(1 + below(255));
        }
        writeBytes(path, bytes);
        tally(path);
    }

    HandBook book;
    book.numFmts = "<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;\"/>";
    book.cellXfs = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>";
    book.sharedStrings = "<si><t>编号</t></si><si><r><t>北</t></r><r><t>京</t></r><rPh><t>ベイ</t></rPh></si>";
    book.add("Data",
                        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                        "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>46368</v></c><c r=\"B2\" s=\"2\"><v>46368</v></c>"
                        "<c r=\"C2\" t=\"inlineStr\"><is><t> 台 </t></is></c><c r=\"D2\" t=\"e\"><v>#N/A</v></c></row>"
                        "<row><c t=\"b\"><v>1</v></c><c t=\"str\"><f>A1</f><v>编号</v></c></row>");
    book.add("Other", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    book.order = {1, 0};
    const QList<Part> parts = book.parts();
    // Noise bytes are markup characters, digits, letters and non-ASCII bytes.
    const QByteArray noise = "<>&\"'/=;: 0123456789AZaz_x\xE5\x90\x8D";
    for (int i = 0; i < 2000; ++i) {
        QList<Part> damaged = parts;
        QByteArray &data = damaged[below(damaged.size())].data;
        // Round i picks one part and, by i % 3, cuts it (possibly at its full length), overwrites
        // 1 to 3 bytes with noise, or inserts 1 to 4 noise bytes. Even rounds pack the parts
        // stored and odd rounds deflated, so the damaged XML reaches the parsers as damaged.
        switch (i % 3) {
        case 0:
            data.truncate(below(data.size() + 1));
            break;
        case 1:
            for (int flips = 1 + int(below(3)); flips > 0 && !data.isEmpty(); --flips)
                data[below(data.size())] = noise.at(below(noise.size()));
            break;
        default:
            data.insert(below(data.size() + 1), noise.mid(below(noise.size()), 1 + below(4)));
            break;
        }
        writeZip(path, damaged, i % 2 == 0 ? 0 : Z_DEFAULT_COMPRESSION);
        tally(path);
    }
    std::cout << "[ fuzz     ] " << tables << " damaged files read as tables, " << refusals << " refused\n";
    // Both counts must be above zero: the damage leaves some files readable and breaks others.
    EXPECT_GT(refusals, 0);
    EXPECT_GT(tables, 0);
}

TEST_F(XlsxReaderTest, ReadsTenThousandRowsWellUnderASecond)
{
    const QString path = file(QStringLiteral("商品 一万行.xlsx"));
    writeWithLibxlsxwriter(path, [](lxw_workbook *book) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *money = workbook_add_format(book);
        format_set_num_format(money, "0.00");
        const char *titles[] = {"商品编号", "商品名称", "单位", "规格型号", "商品条码",
                                "期初库存", "成本均价", "成本总额", "零售价", "最低库存"};
        for (int column = 0; column < 10; ++column)
            worksheet_write_string(sheet, 0, lxw_col_t(column), titles[column], nullptr);
        // Each data row holds a code "SP" plus the row number padded to six digits, a name, a
        // unit, a spec cycling through 50 values, a 13-digit barcode, then five numbers, three of
        // them under "0.00".
        for (lxw_row_t row = 1; row <= 10000; ++row) {
            const QByteArray n = QByteArray::number(row);
            worksheet_write_string(sheet, row, 0, ("SP" + n.rightJustified(6, '0')).constData(), nullptr);
            worksheet_write_string(sheet, row, 1, ("商品" + n).constData(), nullptr);
            worksheet_write_string(sheet, row, 2, "个", nullptr);
            worksheet_write_string(sheet, row, 3, ("规格" + QByteArray::number(row % 50)).constData(), nullptr);
            worksheet_write_number(sheet, row, 4, 6901234500000.0 + row, nullptr);
            worksheet_write_number(sheet, row, 5, row % 100, nullptr);
            worksheet_write_number(sheet, row, 6, 1.25 + row % 7, money);
            worksheet_write_number(sheet, row, 7, (row % 100) * (1.25 + row % 7), money);
            worksheet_write_number(sheet, row, 8, 9.9, money);
            worksheet_write_number(sheet, row, 9, 5, nullptr);
        }
    });

    // The bound is on the processor time the reading takes, which other
    // processes on a busy machine (a parallel test run) do not stretch as
    // they stretch the wall-clock time.
    qint64 best = std::numeric_limits<qint64>::max();
    qint64 bestWall = std::numeric_limits<qint64>::max();
    Table table;
    // Best of three runs: the smallest processor time is both reported and bounded.
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = threadCpuMs();
        table = Sheet::readFirstSheet(path);
        best = std::min(best, threadCpuMs() - cpuStart);
        bestWall = std::min(bestWall, timer.elapsed());
    }
    std::cout << "[ timing   ] 10,000 rows x 10 columns (" << QFileInfo(path).size() / 1024 << " KiB) read in "
              << best << " ms of processor time (" << bestWall << " ms elapsed)\n";
    // The figure goes into GoogleTest's XML report as a test property.
    RecordProperty("milliseconds", int(best));
    ASSERT_EQ(table.rowCount(), 10000);
    // Row 9999 is sheet row 10000: the code is SP010000 and the barcode 6901234500000 + 10000. Its
    // 成本总额 is (10000 % 100) × (1.25 + 10000 % 7) = 0. Row 0 gives 1 × (1.25 + 1) = 2.25, printed
    // without the "0.00" padding.
    EXPECT_EQ(table.cell(9999, QStringLiteral("商品编号")), QStringLiteral("SP010000"));
    EXPECT_EQ(table.cell(9999, QStringLiteral("商品条码")), QStringLiteral("6901234510000"));
    EXPECT_EQ(table.cell(9999, QStringLiteral("成本总额")), QStringLiteral("0"));
    EXPECT_EQ(table.cell(0, QStringLiteral("成本总额")), QStringLiteral("2.25"));
#ifndef __SANITIZE_ADDRESS__ // instrumented builds are several times slower
    EXPECT_LT(best, 1000);
#endif
}

// The .xlsx writer and the import templates, read back through the import
// reader (Sheet::readFirstSheet), cell for cell.
//
// What the reader sees of a written file:
// - text stays text ("00012", " 台 " untrimmed); numbers come back as the
//   stored value, whatever their display format ("0.00" shows 12.5 as 12.50,
//   the reader gives "12.5");
// - dates are date cells shown as yyyy-mm-dd and come back as "yyyy-MM-dd";
//   dates Excel's 1900 system cannot hold are written as that text;
// - with a band row, the band row is the first row holding a value, so the
//   reader takes the bands as titles (a band's text at its first column, ""
//   under the rest of its merge) and the real titles as data row 0.

#include "fixture.h"
#include "xlsxparts.h"
#include "sheet/sheet.h"
#include "sheet/templates.h"
#include "sheet/writer.h"

#include "clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>


namespace {

using Sheet::Cell;
using Sheet::Grid;

// Gives the writer tests paths under home() and a listing of a folder, which the tests use to
// check that each write leaves only the expected files.
class SheetWriterTest : public HomeTest
{
protected:
    // Joins a name to home(); the name may hold subfolders, as in "out/x.xlsx", and non-ASCII
    // text.
    QString path(const QString &name) const { return home() + QLatin1Char('/') + name; }

    // The folder's entries, hidden ones included (a failed write must leave
    // no temporary file behind).
    static QStringList entries(const QString &folder)
    {
        // Sorted by name, so the result can be compared with a fixed QStringList; "." and ".." are
        // left out, so an empty folder gives an empty list.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// Gives an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns the letters at the start of a cell reference into a 0-based column and stops at the first
// non-letter. "C5" gives 3 - 1 = 2, and "AB12" gives 1 * 26 + 2 = 28, so 27. Each letter is
// measured from 'A', so only upper-case letters give the right value.
int columnOfReference(const QString &reference)
{
    int column = 0;
    for (const QChar ch : reference) {
        if (!ch.isLetter())
            break;
        column = column * 26 + (ch.unicode() - 'A' + 1);
    }
    return column - 1;
}

// The style of each title cell and of each column of the first sheet, as
// "red font" and "text number format" flags.
struct TitleStyles
{
    // True when the title cell's style uses a font whose colour is FFFF0000.
    QHash<int, bool> redTitle;   // by column
    // True when the col element's style has number format 49. A column with no col element is
    // absent, and value() then gives false.
    QHash<int, bool> textColumn; // by column
};

// Reads the styles part first, to map each cell style index to a red-font flag and a text-format
// flag. It then walks the first sheet's col and c elements and looks each style index up in those
// lists. titleRow is 0-based.
TitleStyles titleStyles(const QString &path, int titleRow)
{
    QList<bool> fontRed;
    QList<bool> xfRed;
    QList<bool> xfText;
    {
        // Fonts and cellXfs entries are collected in document order, so a list position equals the
        // fontId or s index that refers to it.
        QXmlStreamReader xml(XlsxParts::part(path, "xl/styles.xml"));
        QString section;
        while (!xml.atEnd()) {
            xml.readNext();
            // Clearing the section when fonts or cellXfs closes keeps the color and xf elements of
            // other lists, such as cellStyleXfs, out of the flags.
            if (xml.isEndElement() && (xml.name() == u"fonts" || xml.name() == u"cellXfs"))
                section.clear();
            if (!xml.isStartElement())
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"fonts" || xml.name() == u"cellXfs")
                section = xml.name().toString();
            else if (section == u"fonts" && xml.name() == u"font")
                fontRed << false;
            else if (section == u"fonts" && xml.name() == u"color" && a.value(QLatin1String("rgb")) == u"FFFF0000")
                fontRed.last() = true;
            else if (section == u"cellXfs" && xml.name() == u"xf") {
                // A missing fontId reads as 0, and an index past the fonts seen gives false from
                // value().
                xfRed << fontRed.value(a.value(QLatin1String("fontId")).toInt());
                xfText << (a.value(QLatin1String("numFmtId")).toInt() == 49); // 49 is the built-in "@"
            }
        }
    }
    TitleStyles styles;
    QXmlStreamReader xml(XlsxParts::part(path, "xl/worksheets/sheet1.xml"));
    int row = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"col") {
            const int style = a.value(QLatin1String("style")).toInt();
            // min and max are 1-based and inclusive, so min=1 max=3 sets columns 0, 1 and 2.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                styles.textColumn[c - 1] = xfText.value(style);
        } else if (xml.name() == u"row") {
            // Row numbers in r are 1-based. A cell is matched against titleRow only after its row
            // element has set this.
            row = a.value(QLatin1String("r")).toInt() - 1;
        } else if (xml.name() == u"c" && row == titleRow) {
            // A cell without s reads as style 0.
            styles.redTitle[columnOfReference(a.value(QLatin1String("r")).toString())] = xfRed.value(a.value(QLatin1String("s")).toInt());
        }
    }
    return styles;
}

// Covers text with leading zeros and surrounding spaces, large and rounded numbers, an empty row
// in the middle, a date before 1900, an invalid date, and a row that is empty except for its last
// cell.
TEST_F(SheetWriterTest, RoundTripKeepsEveryCell)
{
    Grid grid;
    grid.titles = QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("条码"),
                              QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("日期"),
                              QStringLiteral("单位")};
    // Marks column 0, whose cells hold code-like text such as "00012", as a text column.
    grid.textColumns = {0};
    grid.rows = {
        {Cell::text(QStringLiteral("00012")), Cell::text(QStringLiteral("中文商品（大号）")),
         Cell::number(6901234567890, QStringLiteral("0")), Cell::number(12.5, QStringLiteral("0.00")),
         Cell::number(0.1 + 0.2, QStringLiteral("0.000")), Cell::date(QDate(2026, 12, 12)),
         Cell::text(QStringLiteral(" 台 "))},
        {},
        {Cell::text(QStringLiteral("6901234567890")), Cell(), Cell::text(QString()),
         Cell::number(-1234.5678, QStringLiteral("#,##0.00")), Cell::number(0), Cell::date(QDate(1899, 12, 31)),
         Cell::date(QDate())},
        {Cell(), Cell(), Cell(), Cell(), Cell(), Cell(), Cell::text(QStringLiteral("last"))},
    };
    // writeXlsx returns the path it wrote; a name that already ends in .xlsx comes back unchanged.
    const QString written = Sheet::writeXlsx(path(QStringLiteral("导出 #1.xlsx")), grid);
    EXPECT_EQ(written, path(QStringLiteral("导出 #1.xlsx")));

    const Sheet::Table table = Sheet::readFirstSheet(written);
    EXPECT_EQ(table.titles(), grid.titles);
    // The empty middle row is kept as seven empty strings. The date 1899-12-31 comes back as text
    // in the same form, and the invalid QDate and QString() cells read as empty.
    const QList<QStringList> expected{
        {QStringLiteral("00012"), QStringLiteral("中文商品（大号）"), QStringLiteral("6901234567890"),
         QStringLiteral("12.5"), QStringLiteral("0.3"), QStringLiteral("2026-12-12"), QStringLiteral(" 台 ")},
        {QString(), QString(), QString(), QString(), QString(), QString(), QString()},
        {QStringLiteral("6901234567890"), QString(), QString(), QStringLiteral("-1234.5678"), QStringLiteral("0"),
         QStringLiteral("1899-12-31"), QString()},
        {QString(), QString(), QString(), QString(), QString(), QString(), QStringLiteral("last")},
    };
    ASSERT_EQ(table.rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        for (int column = 0; column < grid.titles.size(); ++column)
            EXPECT_EQ(table.cell(row, column), expected[row][column]) << "row " << row << ", column " << column;
    }
    // The filter looks for names holding ".palvex-", which the test takes to be the writer's
    // temporary files; none may remain after a successful write.
    EXPECT_EQ(entries(home()).filter(QStringLiteral(".palvex-")), QStringList());
}

TEST_F(SheetWriterTest, NumbersAreStoredAsTheirShortestExactText)
{
    // Each number in column B of its own row, stored as the shortest text
    // that reads back as the very same double.
    struct Case
    {
        const char *name;
        double value;
        const char *stored;
    };
    // 4.35 * 100 and 0.1 + 0.7 are not the doubles their decimal text suggests, so the stored text
    // shows every digit needed to get the same double back. 0.000001 comes out in exponent form.
    const Case cases[] = {
        {"two decimals", 92.4, "92.4"},
        {"a product not rounded", 4.35 * 100, "434.99999999999994"},
        {"negative", -1234.56, "-1234.56"},
        {"tiny", 0.000001, "1e-06"},
        {"whole", 6901234567890, "6901234567890"},
        {"sum of tenths", 0.1 + 0.2, "0.30000000000000004"},
        {"seventeen digits", 0.1 + 0.7, "0.7999999999999999"},
    };
    Grid grid;
    grid.titles = QStringList{QStringLiteral("名称"), QStringLiteral("金额")};
    for (const Case &c : cases)
        grid.rows << QList<Cell>{Cell::text(QString::fromLatin1(c.name)),
                                 Cell::number(c.value, QStringLiteral("\"￥\"#,##0.00;-\"￥\"#,##0.00"))};
    // The format's quoted currency sign makes the styles part hold &quot; escapes, which are
    // checked after the loop.
    const QString written = Sheet::writeXlsx(path(QStringLiteral("金额.xlsx")), grid);

    const Sheet::Table table = Sheet::readFirstSheet(written);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        // Row 1 holds the titles, so case i sits in row i + 2; the first case is read from B2.
        const QString stored = XlsxParts::storedValue(written, QStringLiteral("B%1").arg(i + 2));
        EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.name;
        // Exact equality: the stored text must parse back to the identical double, not to a near
        // one.
        EXPECT_EQ(stored.toDouble(), c.value) << c.name;
        EXPECT_EQ(table.cell(i, 0), QString::fromLatin1(c.name));
    }
    // The display format is kept, and the texts around the numbers too.
    EXPECT_TRUE(XlsxParts::part(written, "xl/styles.xml").contains("&quot;￥&quot;#,##0.00"));
    // Only the written file is in home, so no temporary file was left beside it.
    EXPECT_EQ(entries(home()), QStringList{QStringLiteral("金额.xlsx")});
}

TEST_F(SheetWriterTest, TrailingEmptyRowsAreNotWritten)
{
    Grid grid;
    grid.titles = QStringList{QStringLiteral("a")};
    // Both an empty list and a list of one empty Cell count as empty rows, and neither is written
    // after the last row with a value.
    grid.rows = {{Cell::number(1)}, {}, {Cell()}};
    EXPECT_EQ(Sheet::readFirstSheet(Sheet::writeXlsx(path(QStringLiteral("t.xlsx")), grid)).rowCount(), 1);
}

TEST_F(SheetWriterTest, EmptyGridWritesItsTitles)
{
    Grid grid;
    grid.titles = QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称")};
    // With no rows the titles are still written, and the reader then finds zero data rows.
    const Sheet::Table table = Sheet::readFirstSheet(Sheet::writeXlsx(path(QStringLiteral("empty.xlsx")), grid));
    EXPECT_EQ(table.titles(), grid.titles);
    EXPECT_EQ(table.rowCount(), 0);
}

TEST_F(SheetWriterTest, BandRowIsReadAsTheTitles)
{
    Grid grid;
    // Band widths 2, 2 and 1 add up to the five titles.
    grid.bands = {{QStringLiteral("商品信息"), 2}, {QStringLiteral("上期结存"), 2}, {QStringLiteral("备"), 1}};
    grid.titles = QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                              QStringLiteral("金额"), QStringLiteral("备注")};
    grid.rows = {{Cell::text(QStringLiteral("0001")), Cell::text(QStringLiteral("笔")), Cell::number(3),
                  Cell::number(4.5, QStringLiteral("0.00")), Cell()}};
    const QString written = Sheet::writeXlsx(path(QStringLiteral("band.xlsx")), grid);

    const Sheet::Table table = Sheet::readFirstSheet(written);
    // Each band's text sits at its first column, with an empty title under the rest of its merge.
    const QStringList bands{QStringLiteral("商品信息"), QString(), QStringLiteral("上期结存"), QString(),
                            QStringLiteral("备")};
    for (int column = 0; column < bands.size(); ++column)
        EXPECT_EQ(table.titles().value(column), bands[column]) << "column " << column;
    // The real titles become data row 0, and the only grid row becomes row 1.
    ASSERT_EQ(table.rowCount(), 2);
    for (int column = 0; column < grid.titles.size(); ++column)
        EXPECT_EQ(table.cell(0, column), grid.titles[column]);
    EXPECT_EQ(table.cell(1, 0), QStringLiteral("0001"));
    EXPECT_EQ(table.cell(1, 3), QStringLiteral("4.5"));

    const QByteArray sheetXml = XlsxParts::part(written, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheetXml.contains("<mergeCell ref=\"A1:B1\"/>")) << sheetXml.constData();
    EXPECT_TRUE(sheetXml.contains("<mergeCell ref=\"C1:D1\"/>"));
    // A band one column wide gets no mergeCell.
    EXPECT_FALSE(sheetXml.contains("ref=\"E1"));
}

TEST_F(SheetWriterTest, FileIsAlwaysNamedXlsx)
{
    // xlsxPath keeps .xlsx in any case and swaps .xls in any case for .xlsx. Otherwise it appends
    // .xlsx, even after another extension.
    const struct
    {
        QString given;
        QString written;
    } cases[] = {
        {QStringLiteral("/a/导出.xls"), QStringLiteral("/a/导出.xlsx")},
        {QStringLiteral("/a/B.XLS"), QStringLiteral("/a/B.xlsx")},
        {QStringLiteral("/a/b.xlsx"), QStringLiteral("/a/b.xlsx")},
        {QStringLiteral("/a/b.XLSX"), QStringLiteral("/a/b.XLSX")},
        {QStringLiteral("/a/b"), QStringLiteral("/a/b.xlsx")},
        {QStringLiteral("/a/b.csv"), QStringLiteral("/a/b.csv.xlsx")},
        {QStringLiteral("/a/b.xls.bak"), QStringLiteral("/a/b.xls.bak.xlsx")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Sheet::xlsxPath(c.given), c.written) << c.given.toStdString();

    Grid grid;
    grid.titles = QStringList{QStringLiteral("x")};
    // The write goes to the .xlsx name it returns, and no file is made under the .xls name that
    // was given.
    EXPECT_EQ(Sheet::writeXlsx(path(QStringLiteral("列表.xls")), grid), path(QStringLiteral("列表.xlsx")));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("列表.xlsx"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("列表.xls"))));
}

TEST_F(SheetWriterTest, FailuresThrowAndLeaveNothingBehind)
{
    // A regular file where the cases below expect a folder.
    writeFile(QStringLiteral("plain file"), "not a folder");
    // Makes out/ and, inside it, a folder named like a target file. After each failed case out/
    // must still list just that folder.
    QDir(home()).mkpath(QStringLiteral("out/已有.xlsx"));
    Grid good;
    good.titles = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    Grid wideBand = good;
    wideBand.bands = {{QStringLiteral("x"), 3}};
    Grid zeroBand = good;
    zeroBand.bands = {{QStringLiteral("x"), 0}};
    Grid longText = good;
    // 32768 characters, one more than an Excel cell holds.
    longText.rows = {{Cell::text(QString(32768, QLatin1Char('x')))}};
    Grid tooManyColumns = good;
    // 16385 cells in one row, one more than the 16384 columns of an .xlsx sheet.
    tooManyColumns.rows = {QList<Cell>(16385, Cell::number(1))};

    // Each target must fail with a SheetError that carries a reason. The long name has 252
    // characters, and appending .xlsx makes it 257.
    const struct
    {
        const char *name;
        QString target;
        Grid grid;
    } cases[] = {
        // Root may write anywhere on disk, but not into /proc.
        {"read-only folder", QStringLiteral("/proc/self/x.xlsx"), good},
        {"parent is a regular file", path(QStringLiteral("plain file/x.xlsx")), good},
        {"file name too long", path(QStringLiteral("out/") + QString(252, QLatin1Char('n'))), good},
        {"missing folder", path(QStringLiteral("没有/x.xlsx")), good},
        {"target is a folder", path(QStringLiteral("out/已有.xlsx")), good},
        {"band wider than the titles", path(QStringLiteral("out/x.xlsx")), wideBand},
        {"band of no column", path(QStringLiteral("out/x.xlsx")), zeroBand},
        {"text longer than a cell holds", path(QStringLiteral("out/x.xlsx")), longText},
        {"more columns than a sheet holds", path(QStringLiteral("out/x.xlsx")), tooManyColumns},
    };
    for (const auto &c : cases) {
        QString reason;
        try {
            Sheet::writeXlsx(c.target, c.grid);
        } catch (const Sheet::SheetError &e) {
            reason = e.reason();
        }
        // reason stays empty if writeXlsx returns normally; any exception other than SheetError
        // leaves the loop and fails the test.
        EXPECT_FALSE(reason.isEmpty()) << c.name;
        EXPECT_EQ(entries(path(QStringLiteral("out"))), QStringList{QStringLiteral("已有.xlsx")}) << c.name;
    }
}

TEST_F(SheetWriterTest, FailedWriteKeepsTheFileItWasToReplace)
{
    writeFile(QStringLiteral("keep.xlsx"), "the user's old export");
    Grid grid;
    grid.titles = QStringList{QStringLiteral("a")};
    // A band of two columns over one title is refused while keep.xlsx already exists at the
    // target.
    grid.bands = {{QStringLiteral("too wide"), 2}};
    EXPECT_THROW(Sheet::writeXlsx(path(QStringLiteral("keep.xlsx")), grid), Sheet::SheetError);
    // The old bytes must still be there, so a refused write replaces nothing.
    EXPECT_EQ(readAll(path(QStringLiteral("keep.xlsx"))), QByteArray("the user's old export"));

    grid.bands.clear();
    // Without the bands the same target is overwritten, and it reads back with the new titles.
    Sheet::writeXlsx(path(QStringLiteral("keep.xlsx")), grid);
    EXPECT_EQ(Sheet::readFirstSheet(path(QStringLiteral("keep.xlsx"))).titles(), grid.titles);
    EXPECT_EQ(entries(home()).filter(QStringLiteral(".palvex-")), QStringList());
}

TEST_F(SheetWriterTest, UnusableTemporaryFolderIsAnError)
{
    writeFile(QStringLiteral("tmp-is-a-file"), "x");
    const QByteArray saved = qgetenv("TMPDIR");
    // TMPDIR now names a regular file, where no temporary file can be made, so the write must
    // throw.
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp-is-a-file"))));
    Grid grid;
    grid.titles = QStringList{QStringLiteral("a")};
    EXPECT_THROW(Sheet::writeXlsx(path(QStringLiteral("x.xlsx")), grid), Sheet::SheetError);
    // isNull tells an unset variable from one set to an empty value, so the environment is put
    // back as it was.
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    // The failed write left no target file behind.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.xlsx"))));
}

TEST_F(SheetWriterTest, TemplateTableIsConsistent)
{
    const QList<Sheet::ImportTemplate> &templates = Sheet::importTemplates();
    // The table has one entry for each TemplateKind before Count, and entry i must be of kind i,
    // so a kind can index it.
    ASSERT_EQ(templates.size(), int(Sheet::TemplateKind::Count));
    QStringList names;
    for (int i = 0; i < templates.size(); ++i) {
        const Sheet::ImportTemplate &t = templates[i];
        EXPECT_EQ(int(t.kind), i) << t.fileName.toStdString();
        EXPECT_TRUE(t.fileName.endsWith(QLatin1String(".xlsx")));
        EXPECT_FALSE(t.titles.isEmpty()) << t.fileName.toStdString();
        EXPECT_FALSE(t.required.isEmpty()) << t.fileName.toStdString();
        for (const QString &required : t.required)
            EXPECT_TRUE(t.titles.contains(required)) << t.fileName.toStdString() << ": " << required.toStdString();
        names << t.fileName;
    }
    // Removing duplicates leaves the count unchanged only if every file name is distinct.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), templates.size());
    // Installed templates live under home, in the 模板文件 folder.
    EXPECT_EQ(Sheet::installedTemplatePath(Sheet::TemplateKind::Goods),
              home() + QStringLiteral("/模板文件/商品信息模板.xlsx"));
}

TEST_F(SheetWriterTest, TemplatesReadBackWithTheirTitlesAndRedRequiredColumns)
{
    QDir(home()).mkpath(Sheet::templateFolder);
    // writeTemplates returns the paths it wrote, one for each template.
    const QStringList written = Sheet::writeTemplates(path(Sheet::templateFolder));
    ASSERT_EQ(written.size(), Sheet::importTemplates().size());
    for (const Sheet::ImportTemplate &t : Sheet::importTemplates()) {
        SCOPED_TRACE(t.fileName.toStdString());
        const QString file = path(Sheet::templateFolder + QLatin1Char('/') + t.fileName);
        EXPECT_TRUE(written.contains(file));
        const Sheet::Table table = Sheet::readFirstSheet(file);
        EXPECT_EQ(table.titles(), t.titles);
        EXPECT_EQ(table.rowCount(), 0);

        const TitleStyles styles = titleStyles(file, 0);
        for (int column = 0; column < t.titles.size(); ++column) {
            const QString &title = t.titles[column];
            // Only required titles are red; a title cell missing from the sheet gives false from
            // value().
            EXPECT_EQ(styles.redTitle.value(column), t.required.contains(title)) << title.toStdString();
            if (title == QStringLiteral("商品编号") || title == QStringLiteral("商品条码")) {
                EXPECT_TRUE(styles.textColumn.value(column)) << title.toStdString();
            }
            if (title == QStringLiteral("数量")) {
                EXPECT_FALSE(styles.textColumn.value(column));
            }
        }
    }
}

TEST_F(SheetWriterTest, TemplatesAreTheSameOnEveryRun)
{
    QDir(home()).mkpath(QStringLiteral("one"));
    QDir(home()).mkpath(QStringLiteral("two"));
    const QStringList one = Sheet::writeTemplates(path(QStringLiteral("one")));
    // The second run uses a fixed clock set to another time, so equal bytes show that the written
    // files do not depend on the current time.
    Clock::setFixed(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)));
    const QStringList two = Sheet::writeTemplates(path(QStringLiteral("two")));
    ASSERT_EQ(one.size(), two.size());
    for (int i = 0; i < one.size(); ++i)
        EXPECT_EQ(readAll(one[i]), readAll(two[i])) << one[i].toStdString();
}

// The templates compiled into the program (resources/模板文件/) are the ones
// the table makes: regenerate them with tools/make-templates when the table
// changes.
TEST_F(SheetWriterTest, ShippedTemplatesMatchTheTable)
{
    QDir(home()).mkpath(QStringLiteral("fresh"));
    for (const Sheet::ImportTemplate &t : Sheet::importTemplates()) {
        const QString shipped = QStringLiteral(":/shipped/模板文件/") + t.fileName;
        ASSERT_TRUE(QFileInfo::exists(shipped)) << shipped.toStdString();
        // Writes each template fresh and compares its bytes with the copy compiled in as a
        // resource under :/shipped.
        const QString fresh = Sheet::writeTemplate(t, path(QStringLiteral("fresh")));
        EXPECT_EQ(readAll(shipped), readAll(fresh)) << t.fileName.toStdString();
    }
}

} // namespace

/*
 * Writes a Grid as a one-sheet .xlsx through libxlsxwriter. writeXlsx settles the target name,
 * checks its folder and hands the grid to a Writer, which writes into a temporary file beside the
 * target and renames it over the target at the end. Writer writes the optional band row, then the
 * title row, then the data rows, recording each column's widest text and each number cell whose
 * stored digits are not the shortest round-trip text. It then sets the column widths and closes
 * the workbook. When numbers were recorded, the closed package is copied part by part into a
 * second temporary file with those texts replaced, and that copy is what gets renamed.
 */
#include "writer.h"

#include "clock.h"
#include "db/numbers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unzip.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace Sheet {

Cell Cell::text(const QString &text)
{
    // writeCell skips a text cell whose text is empty, so an empty text writes like an empty cell.
    Cell cell;
    cell.m_kind = Kind::Text;
    cell.m_text = text;
    return cell;
}

Cell Cell::number(double value, const QString &format)
{
    // An empty format makes numberFormat return null, so the number takes the sheet's default
    // format.
    Cell cell;
    cell.m_kind = Kind::Number;
    cell.m_number = value;
    cell.m_format = format;
    return cell;
}

Cell Cell::date(const QDate &date)
{
    // For an invalid date the default-constructed cell is returned, with no date kept.
    Cell cell;
    if (date.isValid()) {
        cell.m_kind = Kind::Date;
        cell.m_date = date;
    }
    return cell;
}

int displayWidth(const QString &text)
{
    // Each UTF-16 unit at or above U+2E80 counts two columns and any other unit counts one: "商品"
    // is 4 and "ab12" is 4. A surrogate pair counts 4.
    int width = 0;
    for (const QChar ch : text)
        width += ch.unicode() >= 0x2E80 ? 2 : 1;
    return width;
}

QString xlsxPath(const QString &path)
{
    // The checks ignore case: "a.XLS" becomes "a.xlsx", "report" becomes "report.xlsx", and
    // "b.XLSX" is kept as it is.
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return path;
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return path.left(path.size() - 4) + QLatin1String(".xlsx");
    return path + QLatin1String(".xlsx");
}

namespace {

// These are in character units. setColumns clamps a column's widest text plus 2 into this range.
constexpr double MinColumnWidth = 8;
constexpr double MaxColumnWidth = 60;

// Excel's 1900 date system cannot hold dates before 1900-03-01 (its
// serials count a phantom 1900-02-29); such dates are written as text.
bool fitsDateSystem(const QDate &date)
{
    // Years past 9999 also go out as text.
    return date >= QDate(1900, 3, 1) && date.year() <= 9999;
}

// libxlsxwriter stores a number as printf's "%.16G" prints it, which for
// many numbers is the digits of a neighbour: 92.4 is stored as
// "92.40000000000001", and a spreadsheet program shows those digits. The
// shortest text that reads back as the same number is what the cell should
// hold; it is the writer's own text wherever the two differ (a cell not
// noted keeps libxlsxwriter's text, which already is that).
QByteArray shortestNumberText(double value)
{
    // to_chars without a format gives the shortest text that reads back to the same double, e.g.
    // "92.4". Any double fits in 40 chars.
    char text[40];
    const char *end = std::to_chars(text, text + sizeof text, value).ptr;
    return QByteArray(text, end - text);
}

bool storedAsShortest(double value, const QByteArray &shortest)
{
    char printed[40];
    // Any difference between the two texts, even the case of an exponent letter ("1E+21" against
    // "1e+21"), makes the cell recorded.
    std::snprintf(printed, sizeof printed, "%.16G", value);
    return shortest == printed;
}

// The worksheet part with the value texts of the noted number cells
// replaced. libxlsxwriter writes a number cell as <c r="B2" s="3"><v>…</v></c>;
// a cell of another shape is left as it is.
QByteArray replaceNumberTexts(const QByteArray &xml, const QHash<QByteArray, QByteArray> &texts)
{
    static const QByteArray cellStart = QByteArrayLiteral("<c r=\"");
    QByteArray out;
    out.reserve(xml.size() + texts.size() * 8);
    qsizetype from = 0;
    qsizetype at = 0;
    // `from` is how far the input has been copied to out, and `at` is where the search resumes.
    // Unchanged stretches are copied in one append at the next replacement or at the end.
    while ((at = xml.indexOf(cellStart, at)) >= 0) {
        const qsizetype nameStart = at + cellStart.size();
        const qsizetype nameEnd = xml.indexOf('"', nameStart);
        if (nameEnd < 0)
            break;
        at = nameEnd;
        // The key is the cell reference, such as "B2". A cell that is not recorded is passed over
        // without copying.
        const auto text = texts.constFind(xml.mid(nameStart, nameEnd - nameStart));
        if (text == texts.cend())
            continue;
        const qsizetype cellEnd = xml.indexOf("</c>", nameEnd);
        const qsizetype valueStart = xml.indexOf("<v>", nameEnd);
        const qsizetype valueEnd = valueStart < 0 ? -1 : xml.indexOf("</v>", valueStart);
        // The check fails when no "</c>" is found or when the "</v>" found lies past this cell's
        // end, which means that <v> belongs to a later cell.
        if (valueEnd < 0 || cellEnd < valueEnd)
            continue; // defensive: not the number cell libxlsxwriter writes
        // Everything up to and including "<v>" (3 bytes) is copied, then the new digits. "</v>"
        // onward is copied later from `from`. For example, <c r="B2"
        // s="3"><v>92.40000000000001</v></c> becomes <c r="B2" s="3"><v>92.4</v></c>.
        out.append(xml.constData() + from, valueStart + 3 - from);
        out.append(*text);
        from = valueEnd;
        at = valueEnd;
    }
    out.append(xml.constData() + from, xml.size() - from);
    return out;
}

// These deleters let each early return in copyWithNumberTexts close both archives.
struct UnzipCloser
{
    void operator()(void *zip) const { unzClose(zip); }
};
struct ZipCloser
{
    void operator()(void *zip) const { zipClose(zip, nullptr); }
};

// Copies the package `from` to `to` part by part, every part as it is stored
// (compressed bytes, dates and checksums unchanged) but the worksheet, whose
// noted number texts are replaced. Returns "" or what failed.
QString copyWithNumberTexts(const QString &from, const QString &to,
                            const QHash<QByteArray, QByteArray> &texts)
{
    std::unique_ptr<void, UnzipCloser> in(unzOpen64(QFile::encodeName(from).constData()));
    if (!in)
        return QStringLiteral("cannot reopen the written package");
    std::unique_ptr<void, ZipCloser> out(zipOpen64(QFile::encodeName(to).constData(), APPEND_STATUS_CREATE));
    if (!out)
        return QStringLiteral("cannot create the package");

    // Each part is read in 64 KiB chunks.
    constexpr int ChunkBytes = 1 << 16;
    std::unique_ptr<char[]> buffer(new char[ChunkBytes]);
    int rc = unzGoToFirstFile(in.get());
    for (; rc == UNZ_OK; rc = unzGoToNextFile(in.get())) {
        unz_file_info64 info{};
        char name[512];
        if (unzGetCurrentFileInfo64(in.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return QStringLiteral("cannot read the package's list of parts");
        // Each entry keeps its stored DOS date and attributes, so the copy carries the same
        // stamps.
        zip_fileinfo stamp{};
        stamp.dosDate = info.dosDate;
        stamp.internal_fa = info.internal_fa;
        stamp.external_fa = info.external_fa;
        // write() adds one worksheet, and libxlsxwriter stores it under this name. Only this part
        // is unpacked and rewritten.
        const bool sheet = std::strcmp(name, "xl/worksheets/sheet1.xml") == 0;
        int method = 0;
        int level = 0;
        // The last argument asks for raw reading, the compressed bytes as stored, for every part
        // except the worksheet. `method` and `level` receive how the part was stored, so it can be
        // written back the same way.
        if (unzOpenCurrentFile2(in.get(), &method, &level, sheet ? 0 : 1) != UNZ_OK)
            return QStringLiteral("cannot read the part %1").arg(QString::fromUtf8(name));
        QByteArray bytes;
        int n = 0;
        while ((n = unzReadCurrentFile(in.get(), buffer.get(), ChunkBytes)) > 0)
            bytes.append(buffer.get(), n);
        // A read ends at 0 at the end of the part. A negative count is a read error.
        if (unzCloseCurrentFile(in.get()) != UNZ_OK || n < 0)
            return QStringLiteral("cannot read the part %1").arg(QString::fromUtf8(name));

        if (sheet) {
            bytes = replaceNumberTexts(bytes, texts);
            // ZIP64 headers are requested only when the part reaches 4 GiB.
            const int zip64 = bytes.size() >= 0xffffffffLL ? 1 : 0;
            if (zipOpenNewFileInZip64(out.get(), name, &stamp, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION, zip64)
                    != ZIP_OK
                || zipWriteInFileInZip(out.get(), bytes.constData(), unsigned(bytes.size())) != ZIP_OK
                || zipCloseFileInZip(out.get()) != ZIP_OK)
                return QStringLiteral("cannot write the worksheet");
        } else {
            const int zip64 = info.uncompressed_size >= 0xffffffffULL ? 1 : 0;
            // The part is written raw with its original method and level. Because the writer never
            // sees the uncompressed bytes, the original size and CRC are handed over when the part
            // is closed.
            if (zipOpenNewFileInZip2_64(out.get(), name, &stamp, nullptr, 0, nullptr, 0, nullptr, method, level,
                                        1, zip64)
                    != ZIP_OK
                || zipWriteInFileInZip(out.get(), bytes.constData(), unsigned(bytes.size())) != ZIP_OK
                || zipCloseFileInZipRaw64(out.get(), info.uncompressed_size, info.crc) != ZIP_OK)
                return QStringLiteral("cannot copy the part %1").arg(QString::fromUtf8(name));
        }
    }
    // A full walk ends with UNZ_END_OF_LIST_OF_FILE. Any other code means the list of parts could
    // not be read to its end.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        return QStringLiteral("cannot read the package's list of parts");
    // Ownership is released first so the result can be checked and the deleter does not close the
    // archive a second time.
    if (zipClose(out.release(), nullptr) != ZIP_OK)
        return QStringLiteral("cannot finish the package");
    return QString();
}

// Owns the workbook until it is closed, and the temporary file it is written
// to until that is renamed over the target.
class Writer
{
public:
    // m_grid is a reference, so the grid must outlive the Writer. m_tmpDir is already built when
    // the body runs. options.tmpdir points into m_tmpDirName, which is kept as a member so the
    // pointer stays valid while the workbook exists.
    Writer(const QString &target, const QString &temporary, const Grid &grid)
        : m_target(target), m_temporary(temporary), m_grid(grid)
    {
        if (!m_tmpDir.isValid())
            throw SheetError(QStringLiteral("cannot create a temporary folder under %1: %2")
                                 .arg(QDir::tempPath(), m_tmpDir.errorString()));
        m_tmpDirName = QFile::encodeName(m_tmpDir.path());
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE;
        options.tmpdir = m_tmpDirName.data();
        m_workbook = workbook_new_opt(QFile::encodeName(m_temporary).constData(), &options);
        if (!m_workbook)
            throw SheetError(QStringLiteral("cannot start a workbook for %1").arg(m_target));
    }

    // m_workbook is non-null only if close() was never reached. Removing both temporaries clears
    // partial files after a failure; after a successful rename they are already gone.
    ~Writer()
    {
        if (m_workbook)
            lxw_workbook_free(m_workbook);
        QFile::remove(m_temporary);
        QFile::remove(m_rewritten);
    }

    // The row counter advances only for the rows that are present. With no bands and no titles,
    // the data starts at row 0.
    void write()
    {
        setProperties();
        lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, "Sheet1");
        if (!sheet)
            fail(QStringLiteral("cannot add the worksheet"));

        lxw_row_t row = 0;
        if (!m_grid.bands.isEmpty())
            writeBands(sheet, row++);
        if (!m_grid.titles.isEmpty())
            writeTitles(sheet, row++);
        for (const QList<Cell> &cells : m_grid.rows) {
            for (int column = 0; column < cells.size(); ++column)
                writeCell(sheet, row, column, cells.at(column));
            ++row;
        }
        setColumns(sheet);
        close();
    }

private:
    [[noreturn]] void fail(const QString &what, lxw_error error = LXW_NO_ERROR)
    {
        // The reason ends in the target's name and, when a libxlsxwriter error is given, its
        // message.
        QString reason = what + QStringLiteral(" (") + m_target + QLatin1Char(')');
        if (error != LXW_NO_ERROR)
            reason += QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(error));
        throw SheetError(reason);
    }

    void check(lxw_error error, const QString &what)
    {
        if (error != LXW_NO_ERROR)
            fail(what, error);
    }

    static QString cellName(lxw_row_t row, int column)
    {
        return QStringLiteral("row %1, column %2").arg(row + 1).arg(column + 1);
    }

    void setProperties()
    {
        // A fixed creation time makes the file, zip entry dates included,
        // the same on every run for the same content.
        const QDateTime created = m_grid.created.isValid() ? m_grid.created : Clock::now();
        lxw_doc_properties properties{};
        properties.created = time_t(created.toSecsSinceEpoch());
        check(workbook_set_properties(m_workbook, &properties), QStringLiteral("cannot set the file properties"));
    }

    lxw_format *titleFormat(bool red)
    {
        // A reference into the member caches each format on first use. The workbook owns the
        // formats.
        lxw_format *&format = red ? m_redTitle : m_title;
        if (!format) {
            format = workbook_add_format(m_workbook);
            format_set_bold(format);
            if (red)
                format_set_font_color(format, LXW_COLOR_RED);
        }
        return format;
    }

    lxw_format *bandFormat()
    {
        if (!m_band) {
            m_band = workbook_add_format(m_workbook);
            format_set_bold(m_band);
            format_set_align(m_band, LXW_ALIGN_CENTER);
            format_set_align(m_band, LXW_ALIGN_VERTICAL_CENTER);
        }
        return m_band;
    }

    lxw_format *numberFormat(const QString &code)
    {
        if (code.isEmpty())
            return nullptr;
        // There is one format per distinct code, created on first use.
        lxw_format *&format = m_numberFormats[code];
        if (!format) {
            format = workbook_add_format(m_workbook);
            format_set_num_format(format, code.toUtf8().constData());
        }
        return format;
    }

    // Excel's built-in text format "@" (49), as Excel itself stores it.
    lxw_format *textFormat()
    {
        if (!m_text) {
            m_text = workbook_add_format(m_workbook);
            format_set_num_format_index(m_text, 49);
        }
        return m_text;
    }

    void writeBands(lxw_worksheet *sheet, lxw_row_t row)
    {
        // Bands are laid out from column 0, each covering `span` columns. With 5 titles, spans 2
        // and 3 merge A1:B1 and C1:E1, while spans 2 and 4 reach column 5 and fail. Titles to the
        // right of the last band get no band.
        int column = 0;
        for (const Band &band : m_grid.bands) {
            if (band.span < 1)
                fail(QStringLiteral("band \"%1\" spans %2 columns").arg(band.title).arg(band.span));
            const int last = column + band.span - 1;
            if (last >= m_grid.titles.size())
                fail(QStringLiteral("the band row is wider than the %1 titles").arg(m_grid.titles.size()));
            const QByteArray title = band.title.toUtf8();
            if (band.span == 1)
                check(worksheet_write_string(sheet, row, lxw_col_t(column), title.constData(), bandFormat()),
                      QStringLiteral("cannot write band \"%1\"").arg(band.title));
            else
                check(worksheet_merge_range(sheet, row, lxw_col_t(column), row, lxw_col_t(last), title.constData(),
                                            bandFormat()),
                      QStringLiteral("cannot write band \"%1\"").arg(band.title));
            column = last + 1;
        }
    }

    void writeTitles(lxw_worksheet *sheet, lxw_row_t row)
    {
        for (int column = 0; column < m_grid.titles.size(); ++column) {
            const QString &title = m_grid.titles.at(column);
            noteWidth(column, title);
            check(worksheet_write_string(sheet, row, lxw_col_t(column), title.toUtf8().constData(),
                                         titleFormat(m_grid.redTitles.contains(column))),
                  QStringLiteral("cannot write title \"%1\"").arg(title));
        }
    }

    void writeText(lxw_worksheet *sheet, lxw_row_t row, int column, const QString &text)
    {
        noteWidth(column, text);
        lxw_format *format = m_grid.textColumns.contains(column) ? textFormat() : nullptr;
        check(worksheet_write_string(sheet, row, lxw_col_t(column), text.toUtf8().constData(), format),
              QStringLiteral("cannot write the text at %1").arg(cellName(row, column)));
    }

    void writeCell(lxw_worksheet *sheet, lxw_row_t row, int column, const Cell &cell)
    {
        // Empty cells and empty texts write nothing and leave the column width unchanged.
        switch (cell.kind()) {
        case Cell::Kind::Empty:
            return;
        case Cell::Kind::Text:
            if (!cell.textValue().isEmpty())
                writeText(sheet, row, column, cell.textValue());
            return;
        case Cell::Kind::Number: {
            const double value = cell.numberValue();
            // Defensive: Excel has no NaN or infinity; such a cell stays empty.
            if (!std::isfinite(value))
                return;
            // The width is measured on the text the program itself shows for the number, not on
            // the stored digits.
            noteWidth(column, Db::numberText(value));
            noteNumberText(row, column, value);
            check(worksheet_write_number(sheet, row, lxw_col_t(column), value, numberFormat(cell.format())),
                  QStringLiteral("cannot write the number at %1").arg(cellName(row, column)));
            return;
        }
        case Cell::Kind::Date: {
            const QDate &date = cell.dateValue();
            if (!fitsDateSystem(date)) {
                writeText(sheet, row, column, Clock::dateText(date));
                return;
            }
            lxw_datetime when{};
            when.year = date.year();
            when.month = date.month();
            when.day = date.day();
            // A date is measured as the 10 characters of its display format.
            noteWidth(column, QStringLiteral("yyyy-mm-dd"));
            check(worksheet_write_datetime(sheet, row, lxw_col_t(column), &when, numberFormat(QStringLiteral("yyyy-mm-dd"))),
                  QStringLiteral("cannot write the date at %1").arg(cellName(row, column)));
            return;
        }
        }
    }

    void noteNumberText(lxw_row_t row, int column, double value)
    {
        const QByteArray shortest = shortestNumberText(value);
        if (storedAsShortest(value, shortest))
            return;
        char name[LXW_MAX_CELL_NAME_LENGTH];
        // The name comes from 0-based row and column: row 1, column 1 gives "B2", the key
        // replaceNumberTexts looks for.
        lxw_rowcol_to_cell(name, row, lxw_col_t(column));
        m_numberTexts.insert(QByteArray(name), shortest);
    }

    void noteWidth(int column, const QString &text)
    {
        // The list grows on demand. Columns written past with no text stay at 0, which the clamp
        // turns into MinColumnWidth.
        if (column >= m_widths.size())
            m_widths.resize(column + 1, 0);
        m_widths[column] = std::max(m_widths[column], displayWidth(text));
    }

    void setColumns(lxw_worksheet *sheet)
    {
        const bool fitted = !m_grid.fitWidths.isEmpty();
        // When fitWidths is given, it replaces the measured widths. Columns beyond it read 0,
        // which gives width 8.
        const qsizetype columns = fitted ? std::max(m_widths.size(), m_grid.fitWidths.size()) : m_widths.size();
        for (int column = 0; column < columns; ++column) {
            const int chars = fitted ? m_grid.fitWidths.value(column) : m_widths[column];
            // 10 chars give width 12, 0 gives 8, and 100 is capped at 60.
            const double width = std::clamp(double(chars + 2), MinColumnWidth, MaxColumnWidth);
            // A text column gets the text format for the whole column, so values a user types
            // there later stay text.
            lxw_format *format = m_grid.textColumns.contains(column) ? textFormat() : nullptr;
            check(worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), width, format),
                  QStringLiteral("cannot set the width of column %1").arg(column + 1));
        }
    }

    void close()
    {
        lxw_workbook *workbook = m_workbook;
        m_workbook = nullptr; // workbook_close frees it, whatever the outcome
        // errno is cleared first, so only a value set by workbook_close is reported.
        errno = 0;
        const lxw_error error = workbook_close(workbook);
        if (error != LXW_NO_ERROR) {
            QString what = QStringLiteral("cannot write the file");
            if (errno != 0)
                what += QStringLiteral(" [") + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(']');
            fail(what, error);
        }
        QString written = m_temporary;
        // If no number was recorded, the file libxlsxwriter wrote is renamed as it is.
        if (!m_numberTexts.isEmpty()) {
            const QString reason = copyWithNumberTexts(m_temporary, m_rewritten, m_numberTexts);
            if (!reason.isEmpty())
                fail(reason);
            written = m_rewritten;
        }
        if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(m_target).constData()) != 0)
            fail(QStringLiteral("cannot replace the file: ") + QString::fromLocal8Bit(std::strerror(errno)));
    }

    const QString m_target;
    const QString m_temporary;
    // This member must be declared after m_temporary, which it is built from.
    const QString m_rewritten = m_temporary + QStringLiteral(".n");
    const Grid &m_grid;
    // libxlsxwriter's scratch files go into a folder of their own under the
    // system temporary folder, removed with it.
    QTemporaryDir m_tmpDir{QDir::tempPath() + QStringLiteral("/palvex-xlsx-XXXXXX")};
    QByteArray m_tmpDirName;
    lxw_workbook *m_workbook = nullptr;
    lxw_format *m_title = nullptr;
    lxw_format *m_redTitle = nullptr;
    lxw_format *m_band = nullptr;
    lxw_format *m_text = nullptr;
    QHash<QString, lxw_format *> m_numberFormats;
    QList<int> m_widths;
    QHash<QByteArray, QByteArray> m_numberTexts; // cell name -> shortest text
};

} // namespace

// The target is path with an .xlsx ending: "out/report" is written as "out/report.xlsx", first to
// "out/.<prefix>-<hex>.tmp". The returned path is the file that was written.
QString writeXlsx(const QString &path, const Grid &grid)
{
    const QString target = xlsxPath(path);
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    // The folder must already exist; it is not created here.
    if (!QFileInfo(folder).isDir())
        throw SheetError(QStringLiteral("%1 is not an existing folder").arg(folder));
    if (targetInfo.isDir())
        throw SheetError(QStringLiteral("%1 is a folder").arg(target));

    // A short hidden name beside the target, so that the final rename stays
    // on one file system and a long target name still leaves room for it.
    const QString temporary = folder + QStringLiteral("/.palvex-")
        + QString::number(QRandomGenerator::global()->generate64(), 16) + QStringLiteral(".tmp");
    Writer writer(target, temporary, grid);
    writer.write();
    return target;
}

} // namespace Sheet

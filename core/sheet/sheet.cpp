#include "sheet.h"

#include "db/datamodule.h"

#include "xlsreader.h"
#include "xlsxreader.h"

#include <QFile>

#include <algorithm>

namespace Sheet {

SheetError::SheetError(const QString &reason)
    : std::runtime_error(reason.toStdString())
    , m_reason(reason)
{
}

QString SheetError::text()
{
    return QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！");
}

Table::Table(const RawSheet &sheet)
    : m_name(sheet.name)
{
    int titleRow = -1;
    int lastRow = -1;
    int firstColumn = -1;
    int lastColumn = -1;
    for (auto row = sheet.cells.cbegin(); row != sheet.cells.cend(); ++row) {
        if (row->isEmpty())
            continue;
        if (titleRow < 0)
            titleRow = row.key();
        lastRow = row.key();
        firstColumn = firstColumn < 0 ? row->firstKey() : std::min(firstColumn, row->firstKey());
        lastColumn = std::max(lastColumn, row->lastKey());
    }
    if (titleRow < 0)
        return;

    const QMap<int, QString> &titles = *sheet.cells.constFind(titleRow);
    m_titles.reserve(lastColumn - firstColumn + 1);
    for (int column = firstColumn; column <= lastColumn; ++column)
        m_titles.append(titles.value(column));

    // Rows are kept only as long as their last value, not padded to the
    // titles: a file with one far-off cell must not fill memory with blanks.
    m_rows.resize(lastRow - titleRow);
    for (auto row = sheet.cells.upperBound(titleRow); row != sheet.cells.cend(); ++row) {
        if (row->isEmpty())
            continue;
        QStringList &texts = m_rows[row.key() - titleRow - 1];
        texts.resize(row->lastKey() - firstColumn + 1);
        for (auto cell = row->cbegin(); cell != row->cend(); ++cell)
            texts[cell.key() - firstColumn] = cell.value();
    }
}

Table::Table(const QString &name, std::vector<RawCell> cells)
    : m_name(name)
{
    if (cells.empty())
        return;
    // Most sheets list their cells in order; the rest are put in order,
    // the later of two cells at one place last, and the earlier dropped.
    const auto before = [](const RawCell &a, const RawCell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    if (!std::is_sorted(cells.begin(), cells.end(), before))
        std::stable_sort(cells.begin(), cells.end(), before);
    std::vector<RawCell> unique;
    unique.reserve(cells.size());
    for (RawCell &cell : cells) {
        if (!unique.empty() && unique.back().row == cell.row && unique.back().column == cell.column)
            unique.back() = std::move(cell);
        else
            unique.push_back(std::move(cell));
    }

    const int titleRow = unique.front().row;
    const int lastRow = unique.back().row;
    int firstColumn = unique.front().column;
    int lastColumn = unique.front().column;
    for (const RawCell &cell : unique) {
        firstColumn = std::min(firstColumn, cell.column);
        lastColumn = std::max(lastColumn, cell.column);
    }

    m_titles.resize(lastColumn - firstColumn + 1);
    m_rows.resize(lastRow - titleRow);
    for (size_t i = 0; i < unique.size();) {
        const int row = unique[i].row;
        size_t end = i;
        while (end < unique.size() && unique[end].row == row)
            ++end;
        // Rows are kept only as long as their last value (see above).
        QStringList &texts = row == titleRow ? m_titles : m_rows[row - titleRow - 1];
        if (row != titleRow)
            texts.resize(unique[end - 1].column - firstColumn + 1);
        for (; i < end; ++i)
            texts[unique[i].column - firstColumn] = std::move(unique[i].text);
    }
}

int Table::columnOf(const QString &title) const
{
    // A column without a title is not found by an empty title.
    if (title.isEmpty())
        return -1;
    return int(m_titles.indexOf(title));
}

QString Table::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QString();
    const QStringList &texts = m_rows.at(row);
    return column < texts.size() ? texts.at(column) : QString();
}

QString Table::cell(int row, const QString &title) const
{
    return cell(row, columnOf(title));
}

namespace {

enum class Kind { Xlsx, Xls };

Kind kindOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray head = file.read(8);
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return Kind::Xlsx;
    if (head == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return Kind::Xls;
    throw SheetError(QStringLiteral("%1 is neither a ZIP nor an OLE2 compound file").arg(path));
}

// Every failure of a backend becomes the one error, also running out of
// memory on a hostile file: nothing of a bad file reaches the application's
// error handler.
// An .xls workbook is one stream and is read whole; an .xlsx package is
// read only as far as `scope` asks.
template<class F>
auto guarded(const QString &path, F &&read)
{
    try {
        return read();
    } catch (const SheetError &) {
        throw;
    } catch (const std::exception &e) {
        throw SheetError(QStringLiteral("reading %1 failed: %2").arg(path, QString::fromLocal8Bit(e.what())));
    }
}

RawBook read(const QString &path, XlsxScope scope)
{
    const RawBook book = guarded(path, [&] {
        return kindOf(path) == Kind::Xlsx ? readXlsx(path, scope) : readXls(path);
    });
    if (book.sheets.isEmpty())
        throw SheetError(QStringLiteral("%1 holds no worksheet").arg(path));
    return book;
}

} // namespace

QStringList sheetNames(const QString &path)
{
    QStringList names;
    for (const RawSheet &sheet : read(path, XlsxScope::Names).sheets)
        names.append(sheet.name);
    return names;
}

RawBook readBook(const QString &path)
{
    return read(path, XlsxScope::AllSheets);
}

Table readFirstSheet(const QString &path)
{
    // An .xlsx sheet goes straight into the table, without a RawSheet of
    // a map node per cell between.
    if (guarded(path, [&] { return kindOf(path) == Kind::Xlsx; }))
        return guarded(path, [&] { return readXlsxFirstTable(path); });
    return Table(read(path, XlsxScope::FirstSheet).sheets.first());
}

Reader setExcelConn(const QString &path)
{
    Db::DataModule::instance().setExcelConn(path);
    return Reader(path);
}

void closeExcelConn()
{
    Db::DataModule::instance().closeExcelConn();
}

} // namespace Sheet

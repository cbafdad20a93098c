#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// Reading spreadsheet files for the imports. The kind is told by content
// (a ZIP is .xlsx, an OLE2 compound file is .xls), never by the extension.
// Everything read is text: numbers as the program writes numbers (at most 15
// significant digits, no exponent, integral ones without ".0"), dates as
// "yyyy-MM-dd", error cells empty, texts untrimmed.
namespace Sheet {

// The one error of the readers and the writer. Whatever went wrong, a reader
// shows the user text() ("not a spreadsheet"); reason() says what it was,
// for logs and tests.
class SheetError : public std::runtime_error
{
public:
    explicit SheetError(const QString &reason);
    const QString &reason() const { return m_reason; }
    // "您没有安装Excel或导入文件不是Excel，不能进行导入操作！"
    static QString text();

private:
    QString m_reason;
};

// One worksheet as the backends read it: its name and the cells that hold a
// value, by 0-based row and column. A cell whose value is empty text is not
// stored.
struct RawSheet
{
    QString name;
    QMap<int, QMap<int, QString>> cells;
};

// One cell that holds a value, as a backend may hand it over without
// building a RawSheet.
struct RawCell
{
    int row = 0;
    int column = 0;
    QString text;
};

// The worksheets of a workbook in workbook order.
struct RawBook
{
    QList<RawSheet> sheets;
};

// The first worksheet as the imports see it. Titles are the first row that
// holds a value; positions count from the first column that holds a value
// (in any row). Data rows are the rows below the titles up to the last row
// that holds a value; blank rows between are kept as rows of empty cells.
class Table
{
public:
    Table() = default;
    explicit Table(const RawSheet &sheet);
    // The same from the cells of a sheet that hold a value, in any order; of
    // two cells at one place the later counts, as in a RawSheet.
    Table(const QString &name, std::vector<RawCell> cells);

    const QString &sheetName() const { return m_name; }
    const QStringList &titles() const { return m_titles; }
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_titles.size()); }
    // The column of the first title equal to `title`; -1 when none is.
    int columnOf(const QString &title) const;
    // "" for a row or column out of range or a title that is not there.
    QString cell(int row, int column) const;
    QString cell(int row, const QString &title) const;

private:
    QString m_name;
    QStringList m_titles;
    QList<QStringList> m_rows;
};

// The workbook's worksheet names in workbook order; throws SheetError.
QStringList sheetNames(const QString &path);
// All worksheets; throws SheetError.
RawBook readBook(const QString &path);
// The first worksheet in workbook order; throws SheetError (also when the
// workbook has no worksheet).
Table readFirstSheet(const QString &path);

// The spreadsheet an import works on, the data module's third connection.
// The imports read it step by step (sheet list, then the rows), each step
// reading the file afresh, so a file edited between steps is seen as it is.
class Reader
{
public:
    explicit Reader(QString path) : m_path(std::move(path)) {}
    const QString &path() const { return m_path; }
    QStringList sheetNames() const { return Sheet::sheetNames(m_path); }
    Table firstSheet() const { return readFirstSheet(m_path); }

private:
    QString m_path;
};

// Makes `path` the data module's spreadsheet (forgetting the one before) and
// returns its reader.
Reader setExcelConn(const QString &path);
// Forgets the spreadsheet at the end of an import.
void closeExcelConn();

} // namespace Sheet

/*
 * Lays cells out as a spreadsheet file for import tests. write puts the titles in a row of Text
 * cells ahead of the data rows and picks the format by suffix. For .xls, workbookStream turns the
 * rows into BIFF8 records and compoundFile wraps that stream in a compound file with its FAT,
 * directory and mini FAT. For .xlsx, libxlsxwriter writes the cells. The Detail helpers lay every
 * field out low byte first.
 */
#pragma once

// Sheets laid out as an import template, written by the test: a title row,
// then the data rows, as an .xlsx (libxlsxwriter) or, by the file's suffix,
// as a BIFF8 .xls in an OLE2 compound file written record by record.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

#include <xlsxwriter.h>

namespace TemplateSheet {

// A cell: text, a number, or nothing.
struct Cell
{
    // Empty cells are skipped by both writers, so they leave gaps in the sheet rather than blank
    // strings.
    enum class Type { Empty, Text, Number } type = Type::Empty;
    QString text;
    double number = 0;
    Cell() = default;
    Cell(const char *t) : type(Type::Text), text(QString::fromUtf8(t)) {}
    Cell(const QString &t) : type(Type::Text), text(t) {}
    Cell(double n) : type(Type::Number), number(n) {}
    Cell(int n) : type(Type::Number), number(n) {}
};
using Rows = QList<QList<Cell>>;

namespace Detail {

inline QByteArray u8(quint8 value)
{
    return QByteArray(1, char(value));
}

// Low byte first: u16(0x0600) yields the bytes 00 06.
inline QByteArray u16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The double's bits are copied unchanged and written low byte first.
inline QByteArray f64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

inline QByteArray record(quint16 id, const QByteArray &body)
{
    return u16(id) + u16(quint16(body.size())) + body;
}

// Characters of a BIFF8 string, always stored as UTF-16.
inline QByteArray wide(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text)
        bytes += u16(c.unicode());
    return bytes;
}

inline QByteArray bof(quint16 type)
{
    return record(0x0809, u16(0x0600) + u16(type) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(0x0006));
}

// The workbook stream: globals with one worksheet, then its cells.
inline QByteArray workbookStream(const QString &sheetName, const Rows &cells)
{
    QByteArray records;
    for (int r = 0; r < cells.size(); ++r) {
        for (int c = 0; c < cells[r].size(); ++c) {
            const Cell &cell = cells[r][c];
            // Row and column are cut to 16 bits; the third field is always zero.
            const QByteArray at = u16(quint16(r)) + u16(quint16(c)) + u16(0);
            // A text record gives the count of QChars, a flag byte of 1, then the UTF-16 units, so
            // the count matches the units written.
            if (cell.type == Cell::Type::Text)
                records += record(0x0204, at + u16(quint16(cell.text.size())) + u8(1) + wide(cell.text));
            else if (cell.type == Cell::Type::Number)
                records += record(0x0203, at + f64(cell.number));
        }
    }
    // The sheet substream is a begin record, the cell records, then an end record with an empty
    // body.
    const QByteArray sheet = bof(0x0010) + records + record(0x000A, {});
    auto boundSheet = [&](quint32 offset) {
        return record(0x0085, u32(offset) + u8(0) + u8(0) + u8(quint8(sheetName.size())) + u8(1)
                                  + wide(sheetName));
    };
    // The bound-sheet record holds the sheet's offset from the stream start, which is everything
    // before it: globalsHead, the bound-sheet record itself and the 4-byte end record.
    // boundSheet(0) has the same size as the final record, so it serves for measuring. For
    // "Sheet1": 20 + 6 + 24 + 4 = 54.
    const QByteArray globalsHead = bof(0x0005) + record(0x0042, u16(1200));
    const qsizetype globalsSize = globalsHead.size() + boundSheet(0).size() + 4;
    return globalsHead + boundSheet(quint32(globalsSize)) + record(0x000A, {}) + sheet;
}

// An OLE2 compound file (version 3, 512-byte sectors) holding the stream
// "Workbook"; a stream under 4096 bytes goes into the mini stream.
inline QByteArray compoundFile(const QByteArray &stream)
{
    constexpr quint32 Free = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSector = 0xFFFFFFFD,
                      NoStream = 0xFFFFFFFF;
    auto sectorsFor = [](qsizetype bytes) { return quint32((bytes + 511) / 512); };
    // A small stream goes in 64-byte mini blocks: 1000 bytes are padded to 1024, which is 16
    // blocks and 2 sectors.
    const bool mini = stream.size() < 4096;
    QByteArray data = stream;
    if (mini)
        data.append(QByteArray((64 - data.size() % 64) % 64, '\0'));
    const quint32 miniFatSectors = mini ? 1 : 0;
    const quint32 dataSectors = sectorsFor(data.size());
    quint32 fatSectors = 1;
    // Each FAT sector holds 128 entries, which must cover the FAT sectors, the directory, the mini
    // FAT and the data. For 2 data sectors, 1 + 1 + 1 + 2 = 5 fits in one FAT sector.
    while (fatSectors + 1 + miniFatSectors + dataSectors > fatSectors * 128)
        ++fatSectors;
    // The header lists at most 109 FAT sectors (see the loop below).
    if (fatSectors > 109)
        throw std::length_error("sheet too large for the test's compound file");
    // Sectors run in this order: FAT, directory, mini FAT when used, then data.
    const quint32 directorySector = fatSectors;
    const quint32 miniFatSector = fatSectors + 1;
    const quint32 firstDataSector = fatSectors + 1 + miniFatSectors;

    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header += QByteArray(16, '\0') + u16(0x003E) + u16(0x0003) + u16(0xFFFE) + u16(9) + u16(6)
              + QByteArray(6, '\0') + u32(0) + u32(fatSectors) + u32(directorySector) + u32(0)
              + u32(4096) + u32(mini ? miniFatSector : EndOfChain) + u32(miniFatSectors)
              + u32(EndOfChain) + u32(0);
    for (quint32 i = 0; i < 109; ++i)
        header += u32(i < fatSectors ? i : Free);

    // The directory and mini FAT each take one sector, so they end their chains at once. Each data
    // sector links to the next one.
    QList<quint32> fat(fatSectors * 128, Free);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[i] = FatSector;
    fat[directorySector] = EndOfChain;
    if (mini)
        fat[miniFatSector] = EndOfChain;
    for (quint32 i = 0; i < dataSectors; ++i)
        fat[firstDataSector + i] = i + 1 < dataSectors ? firstDataSector + i + 1 : EndOfChain;
    QByteArray fatBytes;
    for (quint32 entry : fat)
        fatBytes += u32(entry);

    // A name is UTF-16 with a terminator, and its length counts bytes: "Root Entry" gives 22. Each
    // entry takes 128 bytes.
    auto entry = [&](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray bytes = wide(name) + u16(0);
        const quint16 nameLength = quint16(bytes.size());
        bytes.append(QByteArray(64 - bytes.size(), '\0'));
        bytes += u16(nameLength) + u8(type) + u8(1) + u32(NoStream) + u32(NoStream) + u32(child)
                 + QByteArray(16, '\0') + u32(0) + QByteArray(16, '\0') + u32(start) + u32(size)
                 + u32(0);
        return bytes;
    };
    // The root's child 1 is the Workbook entry. When mini is set, the root owns the padded mini
    // stream from firstDataSector and Workbook starts at mini block 0. Otherwise Workbook starts
    // at firstDataSector itself.
    QByteArray directory =
        entry(QStringLiteral("Root Entry"), 5, 1, mini ? firstDataSector : EndOfChain,
              mini ? quint32(data.size()) : 0)
        + entry(QStringLiteral("Workbook"), 2, NoStream, mini ? 0 : firstDataSector,
                quint32(stream.size()));
    // Two entries take 256 bytes, so two empty entries fill the 512-byte directory sector.
    while (directory.size() < 512)
        directory += QByteArray(64, '\0') + u16(0) + u8(0) + u8(0) + u32(NoStream) + u32(NoStream)
                     + u32(NoStream) + QByteArray(48, '\0');

    QByteArray miniFat;
    if (mini) {
        // The mini FAT chains blocks 0 to blocks-1: with 16 blocks, entries 0 to 14 point onward,
        // entry 15 ends the chain and the rest are Free. Fewer than 64 blocks always fit in its
        // 128 entries.
        const quint32 blocks = quint32(data.size() / 64);
        for (quint32 i = 0; i < 128; ++i)
            miniFat += u32(i + 1 < blocks ? i + 1 : i + 1 == blocks ? EndOfChain : Free);
    }

    // Data is padded to whole sectors and the header to 512 bytes, so every part starts on the
    // sector the FAT names for it.
    data.append(QByteArray(dataSectors * 512 - data.size(), '\0'));
    return header + QByteArray(512 - header.size(), '\0') + fatBytes + directory + miniFat + data;
}

} // namespace Detail

// Writes `titles` and `rows` to `path` (.xls by its suffix, else .xlsx) and
// returns the path; throws when the file cannot be written.
inline QString write(const QString &path, const QStringList &titles, const Rows &rows)
{
    Rows all;
    QList<Cell> titleRow;
    for (const QString &title : titles)
        titleRow << Cell(title);
    all << titleRow << rows;
    // ".xlsx" does not end in ".xls", so only a true .xls suffix takes this branch.
    if (path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(Detail::compoundFile(Detail::workbookStream(QStringLiteral("Sheet1"), all)))
                   < 0)
            throw std::runtime_error("cannot write the .xls");
        return path;
    }
    // Nothing reaches the disk until workbook_close, so write errors show up only from that call.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    for (int r = 0; r < all.size(); ++r) {
        for (int c = 0; c < all[r].size(); ++c) {
            const Cell &cell = all[r][c];
            if (cell.type == Cell::Type::Text)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.text.toUtf8().constData(),
                                       nullptr);
            else if (cell.type == Cell::Type::Number)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.number, nullptr);
        }
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("cannot write the .xlsx");
    return path;
}

} // namespace TemplateSheet

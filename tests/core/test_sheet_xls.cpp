/*
 * Builds .xls files byte by byte and checks what Sheet::readBook, readFirstSheet and sheetNames
 * make of them and of the committed files. The helpers stack from the bottom: u8, u16, u32 and f64
 * give little-endian fields, and record() puts an id and a length in front of a body. cell() and
 * the record makers build bodies, workbook() lays out the globals and the sheets with computed
 * offsets, and compoundFile() wraps the resulting stream. RecordCase pairs one sheet's records
 * with the lines cellList() must print for them. Each damaged file is expected to throw
 * SheetError, and its reason() is matched by substring.
 */
#include "fixture.h"

#include "sheet/sheet.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QtEndian>

#include <cstring>

using Sheet::RawBook;
using Sheet::RawSheet;
using Sheet::SheetError;
using Sheet::Table;

// ---------------------------------------------------------------------------
// Workbooks written record by record, for the records that the committed
// fixtures' writers never write and for damage done on purpose.
// compoundFile() and sampleStreams() serve the fuzz test as well.

namespace XlsBuild {

// Wraps one stream in a compound file. The default name is the one the reader finds; under another
// name, such as "Document" in the refusal test, reading fails with "no workbook stream".
QByteArray compoundFile(const QByteArray &stream, const QString &streamName = QStringLiteral("Workbook"));
// Workbook streams holding every kind of record the reader knows.
QList<QByteArray> sampleStreams();

} // namespace XlsBuild

namespace {

// One sheet of a hand-made workbook: its BOUNDSHEET type, its BOF type, and
// its records between BOF and EOF (or, when `raw`, all of its bytes).
struct SheetSpec
{
    QString name;
    QByteArray records;
    // The BOUNDSHEET type byte. The plain sheets use 0; ReadsWorksheetsOnly gives 1 or 2 to sheets
    // that must be left out.
    quint8 type = 0;
    // Type field of the sheet's own BOF. A 0x0020 BOF inside a sheet also opens the nested
    // substream that the embedded-chart case skips.
    quint16 bofType = 0x0010;
    // When set, `records` are the sheet's whole bytes, with no BOF or EOF added around them. The
    // BOUNDSHEET offset then points at something that is not a substream.
    bool raw = false;
    // Used only when workbook() writes a version other than 0x0600; BIFF8 names go through
    // xlString() instead.
    const char *codec = "windows-1252"; // of the name, in BIFF5 files
};

QByteArray u8(quint8 value)
{
    return QByteArray(1, char(value));
}

// Every BIFF and compound-file field is little-endian, whatever the host's byte order.
QByteArray u16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// Copies the double's bit pattern into an integer so it can be written little-endian as the 8
// bytes that number() and formula results carry.
QByteArray f64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

// Layout is a 2-byte id, a 2-byte body length, then the body. The length is cast to 16 bits, so
// bodies must stay under 65536 bytes. The header alone is 4 bytes, which is why eof() is 4 bytes
// long.
QByteArray record(quint16 id, const QByteArray &body)
{
    return u16(id) + u16(quint16(body.size())) + body;
}

// Gives UTF-16LE units when wide, otherwise one Latin-1 byte per character. xlString() passes
// wide=false only when no character is above 0xFF.
QByteArray characters(const QString &text, bool wide)
{
    if (!wide)
        return text.toLatin1();
    QByteArray bytes;
    for (QChar c : text)
        bytes += u16(c.unicode());
    return bytes;
}

// Character count in UTF-16 units (1 byte when byteCount, as BIFF8 sheet names use; otherwise 2),
// then a flags byte of 1 if any character is above 0xFF, then the characters. "中文" gives 02 00 01
// followed by four bytes of UTF-16; "rich" gives 04 00 00 followed by four Latin-1 bytes.
QByteArray xlString(const QString &text, bool byteCount)
{
    bool wide = false;
    for (QChar c : text)
        wide = wide || c.unicode() > 0xFF;
    return (byteCount ? u8(quint8(text.size())) : u16(quint16(text.size()))) + u8(wide ? 1 : 0)
        + characters(text, wide);
}

// Columns count from 0, so column 256 is the first one the reader refuses as "beyond the last
// one".
QByteArray cell(quint16 row, quint16 column, quint16 xf)
{
    return u16(row) + u16(column) + u16(xf);
}

// The body is 16 bytes, so the record is 20 bytes in all; the offset arithmetic in the refusal
// test counts on that. workbook() treats only version 0x0600 as BIFF8. excel95Stream() passes
// 0x0500, and the refused-version case passes 0x0400.
QByteArray bof(quint16 type, quint16 version)
{
    return record(0x0809, u16(version) + u16(type) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(0x0006));
}

QByteArray eof()
{
    return record(0x000A, {});
}

// Writes the globals substream (BOF, globals, one BOUNDSHEET per sheet, EOF) followed by each
// sheet's substream. Each BOUNDSHEET gets the stream offset of its own sheet's BOF.
QByteArray workbook(const QByteArray &globals, const QList<SheetSpec> &sheets, quint16 version = 0x0600)
{
    const bool biff8 = version == 0x0600;
    auto boundSheet = [&](const SheetSpec &sheet, quint32 offset) {
        QByteArray name;
        if (biff8) {
            name = xlString(sheet.name, true);
        } else {
            const QByteArray bytes = QStringEncoder(sheet.codec).encode(sheet.name);
            name = u8(quint8(bytes.size())) + bytes;
        }
        return record(0x0085, u32(offset) + u8(0) + u8(sheet.type) + name);
    };
    // First pass: the full size of the globals. Offset 0 is used because a BOUNDSHEET's size does
    // not depend on its fixed 4-byte offset. With standardGlobals() (115 bytes) and one sheet
    // "Sheet1" (18-byte BOUNDSHEET), this is 20 + 115 + 4 + 18 = 157.
    qsizetype globalsSize = bof(0x0005, version).size() + globals.size() + eof().size();
    for (const SheetSpec &sheet : sheets)
        globalsSize += boundSheet(sheet, 0).size();

    QByteArray head = bof(0x0005, version) + globals;
    QByteArray tail;
    for (const SheetSpec &sheet : sheets) {
        // A sheet starts at the globals' size plus the sheet bytes already appended. In the
        // example above, Sheet1's BOF sits at offset 157.
        head += boundSheet(sheet, quint32(globalsSize + tail.size()));
        // Non-raw sheets get their own BOF, with bofType and the workbook's version, plus a
        // closing EOF.
        tail += sheet.raw ? sheet.records : bof(sheet.bofType, version) + sheet.records + eof();
    }
    return head + eof() + tail;
}

} // namespace

namespace XlsBuild {

// An OLE2 compound file (version 3, 512-byte sectors) holding one stream.
// Streams under 4096 bytes go into the mini stream, as real writers put them.
QByteArray compoundFile(const QByteArray &stream, const QString &streamName)
{
    // Special FAT values of the compound file format. Free and NoStream share 0xFFFFFFFF: one
    // marks unused sectors, the other an absent directory link.
    constexpr quint32 Free = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSector = 0xFFFFFFFD, NoStream = 0xFFFFFFFF;
    auto sectorsFor = [](qsizetype bytes) { return quint32((bytes + 511) / 512); };
    // Streams under 4096 bytes, the cutoff also written into the header, are kept as 64-byte mini
    // blocks inside the root entry's mini stream. They are padded here to whole blocks: 1000 bytes
    // become 1024, which is 16 blocks.
    const bool mini = stream.size() < 4096;
    QByteArray data = stream;
    if (mini)
        data.append(QByteArray((64 - data.size() % 64) % 64, '\0'));
    // One mini-FAT sector holds 128 entries. A padded mini stream needs at most 64.
    const quint32 miniFatSectors = mini ? 1 : 0;
    const quint32 dataSectors = sectorsFor(data.size());
    // Each FAT sector holds 128 four-byte entries and must cover every sector, itself included.
    // For 1024 bytes of mini data, 1 FAT + 1 directory + 1 mini FAT + 2 data = 5, which is at most
    // 128, so one FAT sector is enough.
    quint32 fatSectors = 1;
    while (fatSectors + 1 + miniFatSectors + dataSectors > fatSectors * 128)
        ++fatSectors;
    // Sectors follow the 512-byte header in this order: FAT sectors 0..fatSectors-1, the
    // directory, the mini FAT if any, then the data. With one FAT sector that puts the directory
    // at 1, the mini FAT at 2 and the data from 3.
    const quint32 directorySector = fatSectors;
    const quint32 miniFatSector = fatSectors + 1;
    const quint32 firstDataSector = fatSectors + 1 + miniFatSectors;

    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // After the signature come a zero class id, the minor and major versions, the byte-order mark,
    // and the sector sizes as powers of two (2^9 = 512, 2^6 = 64). Then follow the FAT sector
    // count, the directory start, the mini cutoff, the mini-FAT start and count, and an empty
    // DIFAT chain.
    header += QByteArray(16, '\0') + u16(0x003E) + u16(0x0003) + u16(0xFFFE) + u16(9) + u16(6) + QByteArray(6, '\0')
        + u32(0) + u32(fatSectors) + u32(directorySector) + u32(0) + u32(4096)
        + u32(mini ? miniFatSector : EndOfChain) + u32(miniFatSectors) + u32(EndOfChain) + u32(0);
    // The 109 DIFAT slots list FAT sectors 0..fatSectors-1 and mark the rest free. With them the
    // header is exactly 512 bytes, so the padding added before the FAT is empty.
    for (quint32 i = 0; i < 109; ++i)
        header += u32(i < fatSectors ? i : Free);

    // FAT sectors mark themselves, while the directory and the mini FAT are one-sector chains.
    // Data sectors chain in order to an end mark: data in sectors 3 and 4 gives fat[3] = 4 and
    // fat[4] = EndOfChain.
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

    // Each entry is 128 bytes. It holds the UTF-16 name with its terminator, padded to 64 bytes,
    // and that length in bytes including the terminator. Then come the type, colour byte 1, no
    // left or right sibling, the child link, a zeroed class id, state and times, the start sector
    // and the size.
    auto entry = [&](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray bytes = characters(name, true) + u16(0);
        const quint16 nameLength = quint16(bytes.size());
        bytes.append(QByteArray(64 - bytes.size(), '\0'));
        bytes += u16(nameLength) + u8(type) + u8(1) + u32(NoStream) + u32(NoStream) + u32(child)
            + QByteArray(16, '\0') + u32(0) + QByteArray(16, '\0') + u32(start) + u32(size) + u32(0);
        return bytes;
    };
    // The root entry (type 5) has the stream entry (type 2) as its only child. For a mini stream,
    // the root owns the regular-sector chain that holds the padded data, and the stream starts at
    // mini block 0 with its unpadded size. Otherwise the stream points straight at the data
    // sectors and the root has no chain.
    QByteArray directory = entry(QStringLiteral("Root Entry"), 5, 1, mini ? firstDataSector : EndOfChain,
                                 mini ? quint32(data.size()) : 0)
        + entry(streamName, 2, NoStream, mini ? 0 : firstDataSector, quint32(stream.size()));
    // Empty entries fill the directory to one 512-byte sector, which means two of them after the
    // root and stream entries.
    while (directory.size() < 512)
        directory += QByteArray(64, '\0') + u16(0) + u8(0) + u8(0) + u32(NoStream) + u32(NoStream) + u32(NoStream)
            + QByteArray(48, '\0');

    // The mini FAT chains block i to i+1, ends the last block's chain and leaves the other entries
    // free. For 16 blocks, entries 0..14 point onward and entry 15 is EndOfChain.
    QByteArray miniFat;
    if (mini) {
        const quint32 blocks = quint32(data.size() / 64);
        for (quint32 i = 0; i < 128; ++i)
            miniFat += u32(i + 1 < blocks ? i + 1 : i + 1 == blocks ? EndOfChain : Free);
    }

    // Pads the data to whole sectors, then appends the parts in the sector order chosen above.
    data.append(QByteArray(dataSectors * 512 - data.size(), '\0'));
    return header + QByteArray(512 - header.size(), '\0') + fatBytes + directory + miniFat + data;
}

} // namespace XlsBuild

using XlsBuild::compoundFile;

namespace {

// The committed files: tools/make-xls-fixtures made them.
QString fixture(const QString &name)
{
    return QStringLiteral(PALVEX_FIXTURES "/xls/") + name;
}

// "B4: text", row by row, so a failure shows every cell that differs.
QStringList cellList(const RawSheet &sheet)
{
    QStringList lines;
    for (auto row = sheet.cells.cbegin(); row != sheet.cells.cend(); ++row) {
        for (auto cell = row->cbegin(); cell != row->cend(); ++cell)
            lines.append(QStringLiteral("%1%2: %3").arg(QChar(u'A' + cell.key())).arg(row.key() + 1).arg(*cell));
    }
    return lines;
}

// Globals that every hand-made workbook has: XF 0 general, XF 1 a date
// (built-in 14), XF 2 the custom format 164 ("0.00", a number), XF 3 the
// CJK built-in date 31.
QByteArray standardGlobals()
{
    const QByteArray xfTail(16, '\0');
    // The record 0x041E binds number 164 to "0.00" using a string with a 2-byte count. Each 0x00E0
    // record is one XF whose second field is its format number, so XF indexes 0..3 follow the
    // order written. Each XF body is 20 bytes; the ones in excel95Stream() are 16.
    return record(0x0042, u16(1200)) + record(0x041E, u16(164) + xlString(QStringLiteral("0.00"), false))
        + record(0x00E0, u16(0) + u16(0) + xfTail) + record(0x00E0, u16(0) + u16(14) + xfTail)
        + record(0x00E0, u16(0) + u16(164) + xfTail) + record(0x00E0, u16(0) + u16(31) + xfTail);
}

// The first part goes into the shared-string record and each later part into a CONTINUE record
// (0x003C), so the caller decides where strings split. At least one part is needed.
QByteArray sst(const QList<QByteArray> &parts)
{
    QByteArray records = record(0x00FC, parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i)
        records += record(0x003C, parts.at(i));
    return records;
}

QByteArray labelSst(quint16 row, quint16 column, quint32 index)
{
    // A shared-string cell carries XF 0 and a 4-byte index into the table. An index at or past the
    // table's count is refused.
    return record(0x00FD, cell(row, column, 0) + u32(index));
}

QByteArray number(quint16 row, quint16 column, double value, quint16 xf = 0)
{
    // xf indexes the XFs of standardGlobals(), which decides whether the value reads as a date. XF
    // 99 is past them and reads as a plain number.
    return record(0x0203, cell(row, column, xf) + f64(value));
}

QByteArray rk(quint16 row, quint16 column, quint32 value, quint16 xf = 0)
{
    // `value` is written as given. The low bit means divide by 100, and the next bit marks an
    // integer in the upper 30 bits; without it, those 30 bits are the top of a double.
    return record(0x027E, cell(row, column, xf) + u32(value));
}

// A FORMULA record whose cached result is the 8 bytes given; the formula
// itself (one token: the number 1) is never read.
QByteArray formula(quint16 row, quint16 column, const QByteArray &result)
{
    // Layout: cell prefix, 8-byte result, options, a 4-byte field, the formula length 3, and the
    // three token bytes 0x1E 01 00.
    return record(0x0006, cell(row, column, 0) + result + u16(0) + u32(0) + u16(3) + u8(0x1E) + u16(1));
}

QByteArray specialResult(quint8 type, quint8 value)
{
    // The type byte is 0 for text, which a following string record supplies; 1 for a boolean; 2
    // for an error; 3 for empty. The value byte follows, and 0xFFFF fills the top two bytes, so
    // the 8 bytes cannot be taken for an ordinary double.
    return u8(type) + u8(0) + u8(value) + u8(0) + u16(0) + u16(0xFFFF);
}

// One sheet of records and the cells it reads as.
struct RecordCase
{
    const char *name;
    QByteArray globals; // after the standard ones
    QByteArray records;
    QStringList cells;

    // The sheet is always named Sheet1. The case's globals follow the standard ones, and
    // workbook() adds the BOF and EOF.
    QByteArray stream() const { return workbook(standardGlobals() + globals, {{QStringLiteral("Sheet1"), records}}); }
};

// Each expected list is exactly what cellList() prints. In the RK case, (123<<2)|2 reads 123 and
// (12345<<2)|3 reads 123.45. 0x3FF80000 holds the top bits of the double 1.5, and 0x3FF80001 is
// that divided by 100, 0.015. MULRK fills row 2 from C to E with 7; 45000 under XF 1, a date
// (2023-03-15); and 314/100 under XF 2, printed 3.14 because only date formats change a number's
// text.
QList<RecordCase> recordCases()
{
    // Strings split across CONTINUE records: where characters go on, the
    // record starts with the flags byte again and the width may change
    // ("ab" 8-bit, then "可" wide; "可" wide, then "x" 8-bit). Rich-text runs
    // and the phonetic block cross a split without one.
    const QByteArray splitSst = sst({
        u32(3) + u32(3) + u16(3) + u8(0) + "ab",
        u8(1) + characters(QStringLiteral("可"), true) + u16(2) + u8(0x0D) + u16(2) + u32(5)
            + characters(QStringLiteral("可"), true),
        u8(0) + "x" + QByteArray(8, 'r') + "pho",
        QByteArray("ne") + u16(1) + u8(0) + "z",
    });
    // Formula case: B1's text comes from the string record that follows an unrelated 0x04BC
    // record. It declares 4 characters: the wide "可", then "abc" after a CONTINUE with flags 0. E1
    // (an error), F1 (empty) and G1 (no string record follows) print nothing, yet H1 still reads.
    // Blanks case: the error record at A2 replaces the number 1 there and leaves no cell. Chart
    // case: B1 lies inside the nested BOF pair.
    return {
        {"shared strings across CONTINUE records", splitSst,
         labelSst(0, 0, 0) + labelSst(0, 1, 1) + labelSst(0, 2, 2),
         {"A1: ab可", "B1: 可x", "C1: z"}},
        {"inline labels, 8-bit and wide", {},
         record(0x0204, cell(0, 0, 0) + xlString(QStringLiteral(" 台 "), false))
             + record(0x0204, cell(0, 1, 0) + xlString(QStringLiteral("中文"), false))
             + record(0x00D6, cell(1, 0, 0) + xlString(QStringLiteral("rich"), false) + u16(0)),
         {"A1:  台 ", "B1: 中文", "A2: rich"}},
        {"RK numbers of all four kinds and MULRK", {},
         rk(0, 0, (123u << 2) | 2) + rk(0, 1, (12345u << 2) | 3) + rk(0, 2, 0x3FF80000) + rk(0, 3, 0x3FF80001)
             + rk(0, 4, quint32(-5 * 4) | 2)
             + record(0x00BD, u16(1) + u16(2) + u16(0) + u32((7u << 2) | 2) + u16(1) + u32((45000u << 2) | 2)
                                  + u16(2) + u32((314u << 2) | 3) + u16(4)),
         {"A1: 123", "B1: 123.45", "C1: 1.5", "D1: 0.015", "E1: -5", "C2: 7", "D2: 2023-03-15", "E2: 3.14"}},
        {"dates by built-in, CJK and custom formats", {},
         number(0, 0, 45000, 1) + number(0, 1, 45000, 3) + number(0, 2, 45000.5, 2) + number(0, 3, 45000, 99),
         {"A1: 2023-03-15", "B1: 2023-03-15", "C1: 45000.5", "D1: 45000"}},
        {"the 1904 date system", record(0x0022, u16(1)),
         number(0, 0, 0, 1) + number(0, 1, 45000, 1), {"A1: 1904-01-01", "B1: 2027-03-16"}},
        {"formula results", sst({u32(1) + u32(1) + u16(1) + u8(0) + "x"}),
         formula(0, 0, f64(0.30000000000000004))
             + formula(0, 1, specialResult(0, 0)) + record(0x04BC, QByteArray(10, '\0'))
             + record(0x0207, u16(4) + u8(1) + characters(QStringLiteral("可"), true)) + record(0x003C, u8(0) + "abc")
             + formula(0, 2, specialResult(1, 1)) + formula(0, 3, specialResult(1, 0))
             + formula(0, 4, specialResult(2, 0x07)) + formula(0, 5, specialResult(3, 0))
             // a text result whose STRING record never came
             + formula(0, 6, specialResult(0, 0)) + labelSst(0, 7, 0),
         {"A1: 0.3", "B1: 可abc", "C1: TRUE", "D1: FALSE", "H1: x"}},
        {"booleans and errors", {},
         record(0x0205, cell(0, 0, 0) + u8(1) + u8(0)) + record(0x0205, cell(0, 1, 0) + u8(0) + u8(0))
             + record(0x0205, cell(0, 2, 0) + u8(0x2A) + u8(1)),
         {"A1: TRUE", "B1: FALSE"}},
        {"blanks hold nothing, and a later record replaces a cell", {},
         record(0x0201, cell(0, 0, 0)) + record(0x00BE, u16(0) + u16(1) + u16(0) + u16(0) + u16(2))
             + number(1, 0, 1) + number(1, 1, 2) + record(0x0205, cell(1, 0, 0) + u8(7) + u8(1)),
         {"B2: 2"}},
        {"an embedded chart's records are not cells", {},
         number(0, 0, 1) + bof(0x0020, 0x0600) + number(0, 1, 2) + bof(0x0020, 0x0600) + eof() + eof()
             + number(0, 2, 3),
         {"A1: 1", "C1: 3"}},
    };
}

// An Excel 95 workbook: "Book" stream, 8-bit strings in the GBK code page.
QByteArray excel95Stream()
{
    // BIFF5 strings carry a 2-byte byte count and the bytes in the code page, with no flags byte.
    QStringEncoder gbk("GBK");
    auto text8 = [&](const QString &text) {
        const QByteArray bytes = gbk.encode(text);
        return u16(quint16(bytes.size())) + bytes;
    };
    // The 12 zero bytes pad each XF to 16 bytes after the two fields written.
    const QByteArray xfTail(12, '\0');
    // Custom format 170 is a date code with escaped hyphens, so XF 1 reads 45000 as 2023-03-15.
    // Its record here takes a 1-byte length.
    const QByteArray formatText = QByteArray("yyyy\\-mm\\-dd");
    const QByteArray globals = record(0x0042, u16(936))
        + record(0x041E, u16(170) + u8(quint8(formatText.size())) + formatText)
        + record(0x00E0, u16(0) + u16(0) + xfTail) + record(0x00E0, u16(0) + u16(170) + xfTail);
    // A1 is an inline label and B1 a text formula result taken from the next record. C1 is a date
    // through XF 1, and D1 is the RK integer 9.
    const QByteArray records = record(0x0204, cell(0, 0, 0) + text8(QStringLiteral("商品名称")))
        + formula(0, 1, specialResult(0, 0)) + record(0x0207, text8(QStringLiteral("台")))
        + number(0, 2, 45000, 1) + rk(0, 3, (9u << 2) | 2);
    SheetSpec sheet{QStringLiteral("表一"), records};
    // The BOUNDSHEET name goes through the same code page as the cell text.
    sheet.codec = "GBK";
    // Version 0x0500 makes workbook() write names as counted code-page bytes and stamp every BOF
    // with 0x0500.
    return workbook(globals, {sheet}, 0x0500);
}

class XlsReaderTest : public HomeTest
{
protected:
    // Files live under the home folder, whose path holds a blank, '#' and
    // Chinese.
    QString path(const QString &name) const { return home() + QStringLiteral("/导入 文件/") + name; }

    // The EXPECT records a failed copy, but the target path comes back either way, so the read
    // that follows fails too.
    QString copyFixture(const QString &name)
    {
        QDir().mkpath(path(QString()));
        const QString target = path(name);
        EXPECT_TRUE(QFile::copy(fixture(name), target)) << fixture(name).toStdString();
        return target;
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        // writeFile() is handed the same folder that path() names, relative to home. The two must
        // stay in step.
        writeFile(QStringLiteral("导入 文件/") + name, bytes);
        return path(name);
    }

    QString writeBook(const QByteArray &globals, const QList<SheetSpec> &sheets)
    {
        // The file name is fixed, so each call overwrites the last book.
        return write(QStringLiteral("book.xls"), compoundFile(workbook(globals, sheets)));
    }

    // The reason of the SheetError that reading gives; "" when it read.
    static QString refusal(const QString &file)
    {
        try {
            Sheet::readBook(file);
        } catch (const SheetError &error) {
            return error.reason();
        }
        return QString();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// The committed files, cell for cell

TEST_F(XlsReaderTest, ReadsValuesAndFormulaResultsOfEverySheet)
{
    // Cells keep the text the reader gives them: the barcode whole, "00012" as text, and large or
    // repeating numbers to 15 significant digits.
    const RawBook book = Sheet::readBook(copyFixture(QStringLiteral("cells.xls")));
    ASSERT_EQ(book.sheets.size(), 2);
    EXPECT_EQ(book.sheets[0].name, QStringLiteral("商品"));
    EXPECT_EQ(cellList(book.sheets[0]),
              QStringList({
                  "A1: 名称", "B1: 条码", "C1: 数量", "D1: 单价", "E1: 日期", "F1: 单位",
                  "A2: 可口可乐", "B2: 6901234567890", "C2: 24", "D2: 2.5", "E2: 2026-12-12", "F2:  台 ",
                  // row 3: formatted blanks only
                  "A4: 雪碧", "B4: 00012", "C4: -7", "D4: 1.23", "E4: 2024-02-29", "F4: 100000",
                  "A5: 大数", "B5: 123456789012346000", "C5: 0.1", "D5: 0.333333333333333", "E5: 0.00001",
                  "F5: -0.5",
                  // rows 6 and 7: formatted blanks only
              }));
    EXPECT_EQ(book.sheets[1].name, QStringLiteral("公式"));
    EXPECT_EQ(cellList(book.sheets[1]),
              QStringList({
                  "A1: 名称", "B1: 结果",
                  "A2: 和", "B2: 0.3",
                  "A3: 文字", "B3: 可乐500ml",
                  "A4: 真", "B4: TRUE",
                  "A5: 假", "B5: FALSE",
                  "A6: 错误", // =1/0
                  "A7: 空文字",
                  "A8: 日期", "B8: 2026-12-12",
              }));
}

TEST_F(XlsReaderTest, FirstSheetReadsByTitleAndByPosition)
{
    const Table table = Sheet::readFirstSheet(copyFixture(QStringLiteral("cells.xls")));
    EXPECT_EQ(table.sheetName(), QStringLiteral("商品"));
    EXPECT_EQ(table.titles(), QStringList({"名称", "条码", "数量", "单价", "日期", "单位"}));
    // The blank inner row is a row; the formatted blank rows below the last
    // value are not.
    ASSERT_EQ(table.rowCount(), 4);
    EXPECT_EQ(table.cell(0, QStringLiteral("单位")), QStringLiteral(" 台 "));
    EXPECT_EQ(table.cell(0, QStringLiteral("条码")), QStringLiteral("6901234567890"));
    EXPECT_EQ(table.cell(1, QStringLiteral("名称")), QString());
    // Row index 2 is sheet row 4, past the title row and the blank row 3; position 1 is column B.
    EXPECT_EQ(table.cell(2, 1), QStringLiteral("00012"));
    EXPECT_EQ(table.cell(2, 4), QStringLiteral("2024-02-29"));
    EXPECT_EQ(table.cell(3, 3), QStringLiteral("0.333333333333333"));
}

TEST_F(XlsReaderTest, SheetsComeInWorkbookOrder)
{
    const QString file = copyFixture(QStringLiteral("order.xls"));
    // sheetNames() and readFirstSheet() both follow BOUNDSHEET order, which puts Sheet2 first.
    EXPECT_EQ(Sheet::sheetNames(file), QStringList({"Sheet2", "Sheet1"}));
    const Table first = Sheet::readFirstSheet(file);
    EXPECT_EQ(first.sheetName(), QStringLiteral("Sheet2"));
    EXPECT_EQ(first.titles(), QStringList({"表二"}));
    EXPECT_EQ(first.cell(0, 0), QStringLiteral("2"));
    const RawBook book = Sheet::readBook(file);
    ASSERT_EQ(book.sheets.size(), 2);
    EXPECT_EQ(cellList(book.sheets[1]), QStringList({"A1: 表一"}));
}

TEST_F(XlsReaderTest, ReadsALongSharedStringTableSplitIntoContinueRecords)
{
    const RawBook book = Sheet::readBook(copyFixture(QStringLiteral("xlwt.xls")));
    ASSERT_EQ(book.sheets.size(), 1);
    const RawSheet &sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, QStringLiteral("长表"));
    // Only the first 14 lines are compared. Row 3 holds nothing, and D4's error leaves row 4 with
    // four cells.
    EXPECT_EQ(cellList(sheet).mid(0, 14),
              QStringList({
                  "A1: 名称", "B1: 数量", "C1: 单价", "D1: 日期", "E1: 备注",
                  "A2: 可口可乐", "B2: 24", "C2: 0.1", "D2: 2026-12-12", "E2: 红色和黑色", // rich text
                  "A4: 真假", "B4: TRUE", "C4: FALSE", /* D4: an error */ "E4: -1234567.5",
              }));
    // The strings the fixture script's long_text() wrote, five to a row.
    for (int i = 0; i < 200; ++i) {
        // i fills rows from sheet row 5, five to a row. For i = 7: row index 4 + 7/5 = 5 (sheet
        // row 6), column 7 % 5 = 2 (C), and since 7 % 4 == 3 the cell holds the Chinese text
        // numbered 7.
        const QString expected = i % 4 == 3
            ? QStringLiteral("商品名称第%1号（长文本用来填满共享字符串表）").arg(i)
            : QStringLiteral("Goods item number %1 with a long description").arg(i, 4, 10, QLatin1Char('0'));
        EXPECT_EQ(sheet.cells.value(4 + i / 5).value(i % 5), expected) << "string " << i;
    }
}

TEST_F(XlsReaderTest, RefusesAPasswordProtectedFile)
{
    const QString file = copyFixture(QStringLiteral("password.xls"));
    EXPECT_TRUE(refusal(file).contains(QStringLiteral("password"))) << refusal(file).toStdString();
    try {
        Sheet::readFirstSheet(file);
        FAIL() << "read a password-protected file";
    } catch (const SheetError &error) {
        // text() is one fixed message, the same as the .xlsx refusals expect; the detail lives in
        // reason().
        EXPECT_EQ(error.text(), QStringLiteral("您没有安装Excel或导入文件不是Excel，不能进行导入操作！"));
    }
}

// ---------------------------------------------------------------------------
// Records the fixtures do not hold

TEST_F(XlsReaderTest, ReadsCellRecordsOfEveryKind)
{
    for (const RecordCase &c : recordCases()) {
        SCOPED_TRACE(c.name);
        RawBook book;
        // Every case rewrites the same book.xls, and SCOPED_TRACE names the case in any failure.
        EXPECT_NO_THROW(book = Sheet::readBook(write(QStringLiteral("book.xls"), compoundFile(c.stream()))));
        ASSERT_EQ(book.sheets.size(), 1);
        EXPECT_EQ(cellList(book.sheets[0]), c.cells);
    }
}

TEST_F(XlsReaderTest, ReadsWorksheetsOnly)
{
    // A record 0x0081 with the flag 0x0010, placed in an otherwise plain sheet.
    const QByteArray dialogFlag = record(0x0081, u16(0x0010));
    // Only "数据" has BOUNDSHEET type 0, BOF type 0x0010 and no 0x0081 flag, so it alone is listed.
    // The fifth sheet shows that type 0 in BOUNDSHEET is not enough when its own BOF says
    // otherwise.
    const QString file = writeBook(standardGlobals(),
                                   {
                                       {QStringLiteral("图表"), number(0, 0, 1), 2, 0x0020},
                                       {QStringLiteral("宏"), number(0, 0, 2), 1, 0x0040},
                                       {QStringLiteral("对话框"), dialogFlag + number(0, 0, 3)},
                                       {QStringLiteral("数据"), number(0, 0, 4)},
                                       {QStringLiteral("图表二"), number(0, 0, 5), 0, 0x0020},
                                   });
    EXPECT_EQ(Sheet::sheetNames(file), QStringList({"数据"}));
    EXPECT_EQ(Sheet::readFirstSheet(file).titles(), QStringList({"4"}));

    // A book with no sheet the reader takes is refused rather than read as empty.
    const QString chartsOnly = writeBook(standardGlobals(), {{QStringLiteral("图表"), number(0, 0, 1), 2, 0x0020}});
    EXPECT_FALSE(refusal(chartsOnly).isEmpty());
}

TEST_F(XlsReaderTest, ReadsExcel95BookStreamsInTheirCodePage)
{
    // The test depends on Qt having a GBK converter.
    ASSERT_TRUE(QStringEncoder("GBK").isValid());
    const RawBook book =
        Sheet::readBook(write(QStringLiteral("book.xls"), compoundFile(excel95Stream(), QStringLiteral("Book"))));
    ASSERT_EQ(book.sheets.size(), 1);
    EXPECT_EQ(book.sheets[0].name, QStringLiteral("表一"));
    EXPECT_EQ(cellList(book.sheets[0]), QStringList({"A1: 商品名称", "B1: 台", "C1: 2023-03-15", "D1: 9"}));
}

TEST_F(XlsReaderTest, ReadsWorkbookStreamsInRegularSectors)
{
    // Over 4096 bytes the stream leaves the mini stream.
    QByteArray records;
    // Each number record is 18 bytes, so 400 of them make 7200 bytes, above the 4096-byte mini
    // cutoff.
    for (quint16 row = 0; row < 400; ++row)
        records += number(row, 0, row);
    const RawBook book = Sheet::readBook(writeBook(standardGlobals(), {{QStringLiteral("Sheet1"), records}}));
    ASSERT_EQ(book.sheets.size(), 1);
    EXPECT_EQ(book.sheets[0].cells.size(), 400);
    EXPECT_EQ(book.sheets[0].cells.value(399).value(0), QStringLiteral("399"));
}

TEST_F(XlsReaderTest, RefusesEveryUnreadableFileWithTheOneError)
{
    const QByteArray globals = standardGlobals();
    const QByteArray sheetRecords = number(0, 0, 1);
    const QByteArray good = workbook(globals, {{QStringLiteral("Sheet1"), sheetRecords}});
    const qsizetype sheetStart = good.size() - sheetRecords.size() - 20 - 4; // BOF and EOF around the cells

    // The first record after the sheet's 20-byte BOF gets length 0x7000, far past the end of the
    // stream.
    QByteArray badLength = good;
    qToLittleEndian<quint16>(0x7000, badLength.data() + sheetStart + 20 + 2);
    QByteArray cutHeader = good;
    // Chopping two bytes cuts the final EOF's 4-byte header in half.
    cutHeader.chop(2);
    // The second BOUNDSHEET (18 bytes after the first) points at the first
    // sheet.
    QByteArray twoSheetsAtOneOffset =
        workbook(globals, {{QStringLiteral("Sheet1"), sheetRecords}, {QStringLiteral("Sheet2"), sheetRecords}});
    // The globals' 20-byte BOF and the globals come before the BOUNDSHEETs. Each is 18 bytes here
    // (4 header, 4 offset, 2 type bytes, 8 for "SheetN"), with its offset field 4 bytes in.
    const qsizetype firstBoundSheet = 20 + globals.size();
    std::memcpy(twoSheetsAtOneOffset.data() + firstBoundSheet + 18 + 4,
                twoSheetsAtOneOffset.constData() + firstBoundSheet + 4, 4);

    struct Case
    {
        const char *name;
        QByteArray file;
        const char *reason; // part of the .xls reader's SheetError::reason()
    };
    // An empty expected reason matches any reason, so for the first two cases only the non-empty
    // check counts.
    const Case cases[] = {
        // told from spreadsheets before the .xls reader sees them
        {"empty file", {}, ""},
        {"text", "名称,数量\n可乐,1\n", ""},
        {"compound file without a workbook stream", compoundFile(good, QStringLiteral("Document")),
         "no workbook stream"},
        {"compound file cut short", compoundFile(good).left(1024), "not an OLE2 compound file"},
        {"password-protected",
         compoundFile(workbook(record(0x002F, u16(1) + QByteArray(52, '\0')) + globals,
                               {{QStringLiteral("Sheet1"), sheetRecords}})),
         "password-protected"},
        {"Excel 4 file", compoundFile(workbook(globals, {{QStringLiteral("Sheet1"), sheetRecords}}, 0x0400)),
         "unsupported .xls version 0400"},
        {"stream without BOF", compoundFile(good.mid(20)), "does not start with BOF"},
        {"record longer than the stream", compoundFile(badLength), "record runs past the end"},
        {"record header cut off", compoundFile(cutHeader), "record header cut off"},
        {"shared string out of the table",
         compoundFile(workbook(globals + sst({u32(1) + u32(1) + u16(1) + u8(0) + "x"}),
                               {{QStringLiteral("Sheet1"), labelSst(0, 0, 1)}})),
         "shared string index outside the table"},
        {"shared string longer than the table",
         compoundFile(workbook(globals + sst({u32(1) + u32(1) + u16(9) + u8(0) + "x"}),
                               {{QStringLiteral("Sheet1"), sheetRecords}})),
         "string data cut off"},
        {"MULRK of a wrong length",
         compoundFile(
             workbook(globals, {{QStringLiteral("Sheet1"), record(0x00BD, u16(0) + u16(0) + u16(0) + u32(2))}})),
         "MULRK of a wrong length"},
        {"NUMBER too short",
         compoundFile(workbook(globals, {{QStringLiteral("Sheet1"), record(0x0203, cell(0, 0, 0) + u32(0))}})),
         "record shorter than its fields"},
        {"column beyond IV", compoundFile(workbook(globals, {{QStringLiteral("Sheet1"), number(0, 256, 1)}})),
         "column beyond the last one"},
        {"sheet offset past the end",
         compoundFile(bof(0x0005, 0x0600) + record(0x0085, u32(0x10000) + u16(0) + xlString("S", true)) + eof()),
         "substream offset outside the stream"},
        {"sheet offset into the globals",
         compoundFile(bof(0x0005, 0x0600) + record(0x0085, u32(0) + u16(0) + xlString("S", true)) + eof()),
         "worksheets overlap"},
        {"two sheets at one offset", compoundFile(twoSheetsAtOneOffset), "worksheets overlap"},
        {"sheet that is not a substream",
         compoundFile(workbook(globals, {{QStringLiteral("Sheet1"), sheetRecords, 0, 0x0010, true}})),
         "a sheet does not start with BOF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(QStringLiteral("bad.xls"), c.file);
        const QString reason = refusal(file);
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_TRUE(reason.contains(QLatin1StringView(c.reason))) << reason.toStdString();
        // Each entry point must throw, not only readBook().
        EXPECT_THROW(Sheet::readFirstSheet(file), SheetError);
        EXPECT_THROW(Sheet::sheetNames(file), SheetError);
    }
}

// The streams come back bare, without a compound file around them.
QList<QByteArray> XlsBuild::sampleStreams()
{
    QList<QByteArray> streams;
    for (const RecordCase &c : recordCases())
        streams.append(c.stream());
    streams.append(excel95Stream());
    return streams;
}

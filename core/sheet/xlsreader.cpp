#include "xlsreader.h"

#include "cellformat.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QtEndian>

#include <gsf/gsf-infile-impl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <numeric>
#include <optional>

// The OLE2 container is libgsf's; the records inside the workbook stream are
// parsed here. Every length, count and offset in the stream comes from the
// file and is checked before anything is read through it, so a damaged or
// hostile file ends in SheetError. Work is bounded by the stream's size:
// every loop consumes input, and worksheet substreams may not overlap.
namespace Sheet {

namespace {

// Record ids (BIFF5 and BIFF8 share them).
namespace Id {
enum : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Continue = 0x003C,
    CodePage = 0x0042,
    WsBool = 0x0081,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Array = 0x0221,
    Table = 0x0236,
    Rk = 0x027E,
    Format = 0x041E,
    ShrFmla = 0x04BC,
    Bof = 0x0809,
};
} // namespace Id

enum : quint16 {
    Biff5 = 0x0500,
    Biff8 = 0x0600,
    BofGlobals = 0x0005,
    BofWorksheet = 0x0010,
};

// Column IV is the last one a BIFF file can address.
constexpr int LastColumn = 255;

[[noreturn]] void malformed(const char *what)
{
    throw SheetError(QStringLiteral("malformed .xls file: %1").arg(QLatin1StringView(what)));
}

// A record body, or the tail of one. Reads check the offset first.
class Bytes
{
public:
    Bytes() = default;
    Bytes(const uchar *data, qsizetype size)
        : m_data(data)
        , m_size(size)
    {
    }

    const uchar *data() const { return m_data; }
    qsizetype size() const { return m_size; }

    Bytes from(qsizetype at) const
    {
        need(at, 0);
        return Bytes(m_data + at, m_size - at);
    }
    quint8 u8(qsizetype at) const
    {
        need(at, 1);
        return m_data[at];
    }
    quint16 u16(qsizetype at) const
    {
        need(at, 2);
        return qFromLittleEndian<quint16>(m_data + at);
    }
    quint32 u32(qsizetype at) const
    {
        need(at, 4);
        return qFromLittleEndian<quint32>(m_data + at);
    }
    double f64(qsizetype at) const
    {
        need(at, 8);
        return std::bit_cast<double>(qFromLittleEndian<quint64>(m_data + at));
    }

private:
    void need(qsizetype at, qsizetype count) const
    {
        if (at < 0 || count > m_size || at > m_size - count)
            malformed("record shorter than its fields");
    }

    const uchar *m_data = nullptr;
    qsizetype m_size = 0;
};

struct Record
{
    quint16 id = 0;
    Bytes body;
};

// The records of the workbook stream from a given offset on.
class RecordStream
{
public:
    RecordStream(const QByteArray &stream, qsizetype offset)
        : m_data(reinterpret_cast<const uchar *>(stream.constData()))
        , m_size(stream.size())
        , m_pos(offset)
    {
        if (offset < 0 || offset > m_size)
            malformed("substream offset outside the stream");
    }

    qsizetype pos() const { return m_pos; }

    // False at the end of the stream.
    bool next(Record &record)
    {
        if (m_pos == m_size)
            return false;
        if (m_size - m_pos < 4)
            malformed("record header cut off");
        const uchar *header = m_data + m_pos;
        const quint16 length = qFromLittleEndian<quint16>(header + 2);
        if (length > m_size - m_pos - 4)
            malformed("record runs past the end of the stream");
        record.id = qFromLittleEndian<quint16>(header);
        record.body = Bytes(header + 4, length);
        m_pos += 4 + length;
        return true;
    }

    // The body of `record` followed by those of the CONTINUE records after
    // it, which carry the rest of a long shared-string table or string.
    QList<Bytes> withContinues(const Record &record)
    {
        QList<Bytes> parts{record.body};
        Record part;
        while (m_size - m_pos >= 4 && qFromLittleEndian<quint16>(m_data + m_pos) == Id::Continue && next(part))
            parts.append(part.body);
        return parts;
    }

private:
    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_pos;
};

// Reads across a record and its CONTINUE records. Plain fields run straight
// on into the next part; the characters of a BIFF8 string do not: where they
// cross into the next part, that part starts with the string's flags byte
// again, and the characters may change width there.
class Parts
{
public:
    explicit Parts(QList<Bytes> parts)
        : m_parts(std::move(parts))
    {
    }

    bool atEnd()
    {
        skipExhausted();
        return m_index >= m_parts.size();
    }

    quint8 u8()
    {
        skipExhausted();
        if (m_index >= m_parts.size())
            malformed("string data cut off");
        return m_parts.at(m_index).data()[m_offset++];
    }
    quint16 u16()
    {
        const quint16 low = u8();
        return quint16(low | (u8() << 8));
    }
    quint32 u32()
    {
        const quint32 low = u16();
        return low | (quint32(u16()) << 16);
    }

    void skip(quint64 count)
    {
        while (count > 0) {
            skipExhausted();
            if (m_index >= m_parts.size())
                malformed("string data cut off");
            const quint64 step = std::min<quint64>(count, quint64(m_parts.at(m_index).size() - m_offset));
            m_offset += qsizetype(step);
            count -= step;
        }
    }

    QString characters(quint32 count, bool wide)
    {
        QString text;
        while (count > 0) {
            if (m_index >= m_parts.size())
                malformed("string data cut off");
            const Bytes &part = m_parts.at(m_index);
            if (m_offset >= part.size()) {
                if (++m_index >= m_parts.size())
                    malformed("string data cut off");
                wide = m_parts.at(m_index).u8(0) & 0x01;
                m_offset = 1;
                continue;
            }
            const uchar *p = part.data() + m_offset;
            const qsizetype available = part.size() - m_offset;
            if (wide) {
                const qsizetype n = std::min<qsizetype>(count, available / 2);
                if (n == 0)
                    malformed("character split between records");
                for (qsizetype i = 0; i < n; ++i)
                    text.append(QChar(qFromLittleEndian<quint16>(p + 2 * i)));
                m_offset += 2 * n;
                count -= quint32(n);
            } else {
                // 8-bit characters are UTF-16 units with the high byte
                // dropped, whatever the workbook's code page.
                const qsizetype n = std::min<qsizetype>(count, available);
                text.append(QLatin1StringView(reinterpret_cast<const char *>(p), n));
                m_offset += n;
                count -= quint32(n);
            }
        }
        return text;
    }

private:
    void skipExhausted()
    {
        while (m_index < m_parts.size() && m_offset >= m_parts.at(m_index).size()) {
            ++m_index;
            m_offset = 0;
        }
    }

    QList<Bytes> m_parts;
    qsizetype m_index = 0;
    qsizetype m_offset = 0;
};

// A BIFF8 string: a 16-bit (or 8-bit) character count, a flags byte, the
// characters.
QString unicodeString(Parts &in, bool byteCount = false)
{
    const quint32 count = byteCount ? in.u8() : in.u16();
    const quint8 flags = in.u8();
    return in.characters(count, flags & 0x01);
}

QString unicodeString(Bytes bytes, bool byteCount = false)
{
    Parts in({bytes});
    return unicodeString(in, byteCount);
}

// A string of the shared-string table: as above, and when the flags say so,
// rich-text runs and an East Asian phonetic block after the characters,
// both skipped.
QString sharedString(Parts &in)
{
    const quint32 count = in.u16();
    const quint8 flags = in.u8();
    const quint16 runs = (flags & 0x08) ? in.u16() : 0;
    const quint32 phonetic = (flags & 0x04) ? in.u32() : 0;
    QString text = in.characters(count, flags & 0x01);
    in.skip(4 * quint64(runs));
    in.skip(phonetic);
    return text;
}

double rkValue(quint32 rk)
{
    double value = (rk & 0x02) ? double(qint32(rk) >> 2) : std::bit_cast<double>(quint64(rk & 0xFFFFFFFCu) << 32);
    if (rk & 0x01)
        value /= 100;
    return value;
}

// The converter for the 8-bit strings of BIFF5 files, by the workbook's
// CODEPAGE.
QStringDecoder codePageDecoder(quint16 codePage)
{
    QByteArray name;
    switch (codePage) {
    case 367: name = "US-ASCII"; break;
    case 437: name = "IBM437"; break;
    case 932: name = "Shift_JIS"; break;
    case 936: name = "GBK"; break;
    case 949: name = "windows-949"; break;
    case 950: name = "Big5"; break;
    case 10000:
    case 32768: name = "macintosh"; break;
    default:
        name = (codePage == 874 || (codePage >= 1250 && codePage <= 1258)) ? "windows-" + QByteArray::number(codePage)
                                                                          : QByteArray("windows-1252");
        break;
    }
    QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1, QStringDecoder::Flag::Stateless);
    return decoder;
}

class BiffReader
{
public:
    explicit BiffReader(const QByteArray &stream)
        : m_stream(stream)
    {
    }

    RawBook read();

private:
    struct SheetEntry
    {
        QString name;
        qsizetype offset = 0;
    };
    struct Cell
    {
        int row = 0;
        int column = 0;
    };

    qsizetype readGlobals(QList<SheetEntry> &sheets);
    // False when the substream is not a worksheet. `end` is where it ends.
    bool readSheet(qsizetype offset, RawSheet &sheet, qsizetype &end) const;
    void readSst(const QList<Bytes> &parts);

    QString text8(Bytes bytes, bool byteCount) const;
    QString stringAt(Bytes body, qsizetype at) const;
    QString numberText(double value, quint16 xf) const;
    static void setCell(RawSheet &sheet, int row, int column, const QString &text);

    const QByteArray &m_stream;
    bool m_biff8 = true;
    bool m_date1904 = false;
    // Stateless, so decoding in a const member leaves nothing behind.
    mutable QStringDecoder m_codePage = codePageDecoder(1252);
    QStringList m_sst;
    QList<quint16> m_xfFormat;
    QHash<int, QString> m_formats;
};

RawBook BiffReader::read()
{
    QList<SheetEntry> entries;
    qsizetype parsedUpTo = readGlobals(entries);

    // Worksheets are parsed in stream order, and one may not start inside
    // another or inside the globals: a file whose sheet entries all point
    // into the same substream would otherwise cost its size squared.
    QList<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&](qsizetype a, qsizetype b) { return entries.at(a).offset < entries.at(b).offset; });
    QList<std::optional<RawSheet>> sheets(entries.size());
    for (qsizetype i : order) {
        if (entries.at(i).offset < parsedUpTo)
            malformed("worksheets overlap");
        RawSheet sheet;
        sheet.name = entries.at(i).name;
        if (readSheet(entries.at(i).offset, sheet, parsedUpTo))
            sheets[i] = std::move(sheet);
    }

    RawBook book;
    for (std::optional<RawSheet> &sheet : sheets) {
        if (sheet)
            book.sheets.append(std::move(*sheet));
    }
    return book;
}

qsizetype BiffReader::readGlobals(QList<SheetEntry> &sheets)
{
    RecordStream in(m_stream, 0);
    Record record;
    if (!in.next(record) || record.id != Id::Bof)
        malformed("the workbook stream does not start with BOF");
    const quint16 version = record.body.u16(0);
    if (version != Biff8 && version != Biff5)
        throw SheetError(QStringLiteral("unsupported .xls version %1").arg(version, 4, 16, QLatin1Char('0')));
    m_biff8 = version == Biff8;
    if (record.body.u16(2) != BofGlobals)
        malformed("the workbook stream does not start with the workbook globals");

    while (in.next(record)) {
        const Bytes &body = record.body;
        switch (record.id) {
        case Id::Eof:
            return in.pos();
        case Id::FilePass:
            throw SheetError(QStringLiteral("the workbook is password-protected"));
        case Id::CodePage:
            m_codePage = codePageDecoder(body.u16(0));
            break;
        case Id::DateMode:
            m_date1904 = body.u16(0) != 0;
            break;
        case Id::Xf:
            m_xfFormat.append(body.u16(2));
            break;
        case Id::Format:
            m_formats.insert(body.u16(0), m_biff8 ? unicodeString(body.from(2)) : text8(body.from(2), true));
            break;
        case Id::BoundSheet:
            // Only worksheets (type 0); charts, macro sheets and VBA modules
            // are not read.
            if (body.u8(5) == 0) {
                const QString name = m_biff8 ? unicodeString(body.from(6), true) : text8(body.from(6), true);
                sheets.append({name, qsizetype(body.u32(0))});
            }
            break;
        case Id::Sst:
            readSst(in.withContinues(record));
            break;
        default:
            break;
        }
    }
    // Defensive: the globals end with the stream when their EOF is missing.
    return in.pos();
}

void BiffReader::readSst(const QList<Bytes> &parts)
{
    Parts in(parts);
    in.u32(); // references to the table in the workbook
    const quint32 count = in.u32();
    m_sst.clear();
    // The count is not trusted for the allocation: every string takes at
    // least three bytes, and a table that ends early keeps what it has.
    qsizetype bytes = 0;
    for (const Bytes &part : parts)
        bytes += part.size();
    m_sst.reserve(std::min<qsizetype>(count, bytes / 3));
    for (quint32 i = 0; i < count && !in.atEnd(); ++i)
        m_sst.append(sharedString(in));
}

bool BiffReader::readSheet(qsizetype offset, RawSheet &sheet, qsizetype &end) const
{
    RecordStream in(m_stream, offset);
    Record record;
    if (!in.next(record) || record.id != Id::Bof)
        malformed("a sheet does not start with BOF");
    const bool worksheet = record.body.u16(2) == BofWorksheet;
    bool dialog = false;
    std::optional<Cell> formulaString;

    // Embedded charts sit inside a worksheet as substreams of their own,
    // BOF to EOF; their records are not cells of the sheet.
    int depth = 1;
    while (depth > 0 && in.next(record)) {
        const Bytes &body = record.body;
        if (record.id == Id::Bof) {
            ++depth;
            continue;
        }
        if (record.id == Id::Eof) {
            --depth;
            continue;
        }
        if (depth != 1 || !worksheet)
            continue;
        // A formula's text result is in the STRING record right after it;
        // only the records of shared, array and table formulas may come
        // between.
        if (formulaString && record.id != Id::String && record.id != Id::ShrFmla && record.id != Id::Array
            && record.id != Id::Table)
            formulaString.reset();

        switch (record.id) {
        case Id::WsBool:
            dialog = body.u8(0) & 0x10;
            break;
        case Id::LabelSst: {
            const quint32 index = body.u32(6);
            if (index >= quint32(m_sst.size()))
                malformed("shared string index outside the table");
            setCell(sheet, body.u16(0), body.u16(2), m_sst.at(index));
            break;
        }
        case Id::Label:
        case Id::RString:
            setCell(sheet, body.u16(0), body.u16(2), stringAt(body, 6));
            break;
        case Id::Number:
            setCell(sheet, body.u16(0), body.u16(2), numberText(body.f64(6), body.u16(4)));
            break;
        case Id::Rk:
            setCell(sheet, body.u16(0), body.u16(2), numberText(rkValue(body.u32(6)), body.u16(4)));
            break;
        case Id::MulRk: {
            // Row, first column, then six bytes (XF, RK) per cell, then the
            // last column.
            if (body.size() < 12 || (body.size() - 6) % 6 != 0)
                malformed("MULRK of a wrong length");
            const int row = body.u16(0);
            const int first = body.u16(2);
            const qsizetype count = (body.size() - 6) / 6;
            for (qsizetype i = 0; i < count; ++i)
                setCell(sheet, row, first + int(i), numberText(rkValue(body.u32(6 + 6 * i)), body.u16(4 + 6 * i)));
            break;
        }
        case Id::Formula: {
            // The cached result: a number, or (high word 0xFFFF) a type byte:
            // 0 text in the next STRING record, 1 boolean, 2 error, 3 empty.
            const int row = body.u16(0);
            const int column = body.u16(2);
            if (body.u16(12) != 0xFFFF) {
                setCell(sheet, row, column, numberText(body.f64(6), body.u16(4)));
                break;
            }
            switch (body.u8(6)) {
            case 0:
                setCell(sheet, row, column, QString());
                formulaString = Cell{row, column};
                break;
            case 1:
                setCell(sheet, row, column, booleanCellText(body.u8(8) != 0));
                break;
            default:
                setCell(sheet, row, column, QString());
                break;
            }
            break;
        }
        case Id::String:
            if (formulaString) {
                QString text;
                if (m_biff8) {
                    Parts parts(in.withContinues(record));
                    text = unicodeString(parts);
                } else {
                    text = text8(body, false);
                }
                setCell(sheet, formulaString->row, formulaString->column, text);
                formulaString.reset();
            }
            break;
        case Id::BoolErr:
            // An error code reads as an empty cell.
            setCell(sheet, body.u16(0), body.u16(2), body.u8(7) ? QString() : booleanCellText(body.u8(6) != 0));
            break;
        default:
            break;
        }
    }
    end = in.pos();
    return worksheet && !dialog;
}

// An 8-bit string of a BIFF5 file, in the workbook's code page.
QString BiffReader::text8(Bytes bytes, bool byteCount) const
{
    const qsizetype count = byteCount ? bytes.u8(0) : bytes.u16(0);
    const qsizetype start = byteCount ? 1 : 2;
    if (count > bytes.size() - start)
        malformed("string longer than its record");
    return m_codePage.decode(QByteArrayView(bytes.data() + start, count));
}

QString BiffReader::stringAt(Bytes body, qsizetype at) const
{
    return m_biff8 ? unicodeString(body.from(at)) : text8(body.from(at), false);
}

QString BiffReader::numberText(double value, quint16 xf) const
{
    // Defensive: no spreadsheet program stores infinities or NaNs.
    if (!std::isfinite(value))
        return QString();
    const int formatId = xf < m_xfFormat.size() ? m_xfFormat.at(xf) : 0;
    return numberCellText(value, formatId, m_formats.value(formatId), m_date1904);
}

void BiffReader::setCell(RawSheet &sheet, int row, int column, const QString &text)
{
    if (column > LastColumn)
        malformed("column beyond the last one");
    if (!text.isEmpty()) {
        sheet.cells[row][column] = text;
        return;
    }
    // A later record for the same cell replaces the earlier value, also
    // with nothing.
    const auto cells = sheet.cells.find(row);
    if (cells != sheet.cells.end()) {
        cells->remove(column);
        if (cells->isEmpty())
            sheet.cells.erase(cells);
    }
}

struct GObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// The workbook stream of the compound file: "Workbook" (Excel 97 on) or
// "Book" (Excel 5/95), by the case-blind names of the compound file format.
QByteArray workbookStream(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SheetError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));

    static const bool gsfReady = [] {
        gsf_init();
        // libgsf describes every damaged container it meets on stderr; the
        // reader reports the damage itself, as the one error.
        const auto quiet = [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {};
        g_log_set_handler("libgsf:msole", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING), quiet, nullptr);
        return true;
    }();
    Q_UNUSED(gsfReady);
    GObjectPtr<GsfInput> input(
        gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.constData()), bytes.size(), FALSE));
    GError *error = nullptr;
    GObjectPtr<GsfInfile> ole(gsf_infile_msole_new(input.get(), &error));
    g_clear_error(&error);
    if (!ole)
        throw SheetError(QStringLiteral("%1 is not an OLE2 compound file").arg(path));

    GObjectPtr<GsfInput> stream;
    for (const char *wanted : {"Workbook", "Book"}) {
        const int children = gsf_infile_num_children(ole.get());
        for (int i = 0; i < children && !stream; ++i) {
            const char *name = gsf_infile_name_by_index(ole.get(), i);
            if (!name || g_ascii_strcasecmp(name, wanted) != 0)
                continue;
            // The class method, as gsf_infile_child_by_index() prints its
            // failure on stderr as well as returning nothing.
            stream.reset(GSF_INFILE_CLASS(G_OBJECT_GET_CLASS(ole.get()))->child_by_index(ole.get(), i, &error));
            g_clear_error(&error);
            if (!stream)
                malformed("the workbook stream cannot be opened");
        }
        if (stream)
            break;
    }
    if (!stream)
        throw SheetError(QStringLiteral("%1 holds no workbook stream").arg(path));

    // A stream cannot be longer than the file that holds it; a larger size
    // is a damaged directory entry.
    const gsf_off_t size = gsf_input_size(stream.get());
    if (size <= 0 || size > bytes.size())
        malformed("workbook stream size");
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    if (!gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8 *>(data.data())))
        malformed("the workbook stream cannot be read");
    return data;
}

} // namespace

RawBook readXls(const QString &path)
{
    const QByteArray stream = workbookStream(path);
    return BiffReader(stream).read();
}

} // namespace Sheet

#include "xlsxreader.h"

#include "cellformat.h"
#include "db/numbers.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

// An .xlsx file is a ZIP package of XML parts tied together by relationship
// parts: _rels/.rels names the workbook part, the workbook's own .rels names
// its worksheets, shared strings and styles. The workbook part lists the
// sheets in workbook order, which need not be the order of the part names.
// Everything read from the package is untrusted: every part is capped in
// size, the package in entries, rows and columns in range, and any fault
// ends in SheetError.
namespace Sheet {

using namespace Qt::Literals::StringLiterals;

namespace {

// Far above any workbook an import reads.
constexpr qint64 MaxPartBytes = 200LL * 1024 * 1024;
constexpr int MaxEntries = 10000;
// What is inflated at a time.
constexpr int ChunkBytes = 256 * 1024;
// The sheet size of the file format.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

[[noreturn]] void fail(const QString &reason)
{
    throw SheetError(reason);
}

// Part names are compared without case, as the package format says.
QString partKey(QString name)
{
    name.replace(u'\\', u'/');
    while (name.startsWith(u'/'))
        name.remove(0, 1);
    return name.toLower();
}

QString folderOf(const QString &part)
{
    return part.left(part.lastIndexOf(u'/') + 1);
}

QString relsPartOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A relationship target as a part name: relative to the folder of the part
// that holds the relationship, or absolute from the package root.
QString resolveTarget(const QString &folder, const QString &target)
{
    QString path = QUrl::fromPercentEncoding(target.toUtf8());
    path.replace(u'\\', u'/');
    path = path.startsWith(u'/') ? path.mid(1) : folder + path;
    QStringList segments;
    for (const QString &segment : path.split(u'/')) {
        if (segment.isEmpty() || segment == u".")
            continue;
        if (segment == u"..") {
            if (!segments.isEmpty())
                segments.removeLast();
            continue;
        }
        segments.append(segment);
    }
    return segments.join(u'/');
}

// What the XML parser is given of a part: the markup and the text of the
// elements whose text the reader takes (<t> and <v>), nothing else. Blanks
// between elements, the text of other elements, comments and processing
// instructions (but the XML declaration) are skipped as they stream past,
// never built, and blanks inside a tag become one space. A part that inflates
// to hundreds of megabytes of blanks so costs no more than reading its bytes
// once, where the XML parser would append them one character at a time.
// A text or a tag longer than any that a cell or a sheet's markup needs, and
// a document type declaration, end the reading.
class XmlFilter
{
public:
    explicit XmlFilter(const QString &part) : m_part(part) {}

    // Appends to `out` what the parser is to see of the next `n` bytes.
    void feed(const char *data, qsizetype n, QByteArray &out)
    {
        if (m_start && n > 0) {
            m_start = false;
            // A part in UTF-16 (by its byte order mark, or a first "<" of two
            // bytes) is filtered as UTF-8, without its declaration, which
            // names the encoding it no longer has.
            const uchar first = uchar(data[0]);
            const uchar second = n > 1 ? uchar(data[1]) : 0xFF;
            if ((first == 0xFF && second == 0xFE) || (first == '<' && second == 0))
                m_utf16.emplace(QStringConverter::Utf16LE);
            else if ((first == 0xFE && second == 0xFF) || (first == 0 && second == '<'))
                m_utf16.emplace(QStringConverter::Utf16BE);
        }
        if (m_utf16) {
            const QByteArray utf8 = QString(m_utf16->decode(QByteArrayView(data, n))).toUtf8();
            filter(utf8.constData(), utf8.size(), out);
        } else {
            filter(data, n, out);
        }
    }

private:
    void filter(const char *data, qsizetype n, QByteArray &out)
    {
        const char *p = data;
        const char *const end = data + n;
        while (p < end) {
            switch (m_state) {
            case State::Content: {
                const char *open = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)));
                const char *stop = open ? open : end;
                if (m_keepText) {
                    m_length += stop - p;
                    if (m_length > MaxTextBytes)
                        fail(QStringLiteral("part %1 holds a text longer than a cell").arg(m_part));
                    out.append(p, stop - p);
                }
                p = stop;
                if (open) {
                    ++p;
                    m_state = State::Open;
                }
                break;
            }
            case State::Open: {
                const char c = *p++;
                if (c == '!') {
                    m_bang.clear();
                    m_state = State::Bang;
                } else if (c == '?') {
                    m_emitInstruction = !m_seenMarkup && !m_utf16;
                    m_lastInTag = 0;
                    if (m_emitInstruction)
                        out.append("<?", 2);
                    m_length = 0;
                    m_state = State::Instruction;
                } else {
                    m_endTag = c == '/';
                    m_nameLength = 0;
                    if (!m_endTag)
                        addToName(c);
                    out.append('<');
                    out.append(c);
                    m_length = 2;
                    m_lastInTag = c;
                    m_state = State::Name;
                }
                m_seenMarkup = true;
                m_afterBlank = false;
                break;
            }
            case State::Bang: {
                m_bang.append(*p++);
                if (m_bang == "--") {
                    m_dashes = 0;
                    m_state = State::Comment;
                } else if (m_bang == "[CDATA[") {
                    if (m_keepText)
                        out.append("<![CDATA[", 9);
                    m_state = State::CData;
                    m_dashes = 0;
                } else if (!QByteArrayView("--").startsWith(m_bang) && !QByteArrayView("[CDATA[").startsWith(m_bang)) {
                    fail(m_bang.startsWith('D') ? QStringLiteral("part %1 has a document type declaration").arg(m_part)
                                                : QStringLiteral("part %1 has damaged markup").arg(m_part));
                }
                break;
            }
            case State::Comment: {
                // Ends at "-->"; m_dashes counts the dashes just before p.
                const char *close = static_cast<const char *>(std::memchr(p, '>', size_t(end - p)));
                const char *stop = close ? close : end;
                m_dashes = trailing(p, stop, '-', m_dashes);
                p = stop;
                if (close) {
                    ++p;
                    if (m_dashes >= 2)
                        m_state = State::Content;
                    m_dashes = 0;
                }
                break;
            }
            case State::CData: {
                // Ends at "]]>"; m_dashes counts the brackets just before.
                const char *from = p;
                for (; p < end; ++p) {
                    if (*p == '>' && m_dashes >= 2) {
                        ++p;
                        m_state = State::Content;
                        break;
                    }
                    m_dashes = *p == ']' ? m_dashes + 1 : 0;
                }
                if (m_keepText) {
                    m_length += p - from;
                    if (m_length > MaxTextBytes)
                        fail(QStringLiteral("part %1 holds a text longer than a cell").arg(m_part));
                    out.append(from, p - from);
                }
                break;
            }
            case State::Instruction: {
                const char *from = p;
                for (; p < end; ++p) {
                    if (*p == '>' && m_lastInTag == '?') {
                        ++p;
                        m_state = State::Content;
                        break;
                    }
                    m_lastInTag = *p;
                }
                if (m_emitInstruction) {
                    m_length += p - from;
                    if (m_length > MaxTagBytes)
                        fail(QStringLiteral("part %1 holds a declaration too long").arg(m_part));
                    out.append(from, p - from);
                }
                break;
            }
            case State::Name:
            case State::Tag: {
                const char c = *p++;
                if (c == '>') {
                    out.append('>');
                    endTag();
                    break;
                }
                if (isBlank(c)) {
                    while (p < end && isBlank(*p))
                        ++p;
                    m_state = State::Tag;
                    m_afterBlank = true; // written as one space before what follows
                    break;
                }
                if (m_afterBlank) {
                    out.append(' ');
                    m_afterBlank = false;
                }
                if (c == '/')
                    m_state = State::Tag; // the name ends: "<c/>", "<t/>"
                if (m_state == State::Name)
                    addToName(c);
                out.append(c);
                m_lastInTag = c;
                if (++m_length > MaxTagBytes)
                    fail(QStringLiteral("part %1 holds a tag too long").arg(m_part));
                if (c == '"' || c == '\'') {
                    m_quote = c;
                    m_state = State::Quoted;
                }
                break;
            }
            case State::Quoted: {
                const char *close = static_cast<const char *>(std::memchr(p, m_quote, size_t(end - p)));
                const char *stop = close ? close + 1 : end;
                m_length += stop - p;
                if (m_length > MaxTagBytes)
                    fail(QStringLiteral("part %1 holds a tag too long").arg(m_part));
                out.append(p, stop - p);
                p = stop;
                if (close) {
                    m_lastInTag = m_quote;
                    m_state = State::Tag;
                }
                break;
            }
            }
        }
    }

    // A cell holds at most 32,767 characters, an escaped one at most 8 bytes.
    static constexpr qsizetype MaxTextBytes = 32767 * 8;
    static constexpr qsizetype MaxTagBytes = 1024 * 1024;

    enum class State { Content, Open, Bang, Comment, CData, Instruction, Name, Tag, Quoted };

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // How many `c` end [from, to), `before` more when all of it is `c`.
    static int trailing(const char *from, const char *to, char c, int before)
    {
        int count = 0;
        while (to > from && to[-1] == c) {
            --to;
            ++count;
        }
        return to == from ? before + count : count;
    }

    void addToName(char c)
    {
        if (m_nameLength < qsizetype(sizeof m_name))
            m_name[m_nameLength] = c;
        ++m_nameLength;
    }

    // The tag just ended: the text after a start tag <t> or <v> is kept.
    void endTag()
    {
        const bool selfClosing = m_lastInTag == '/';
        const QByteArrayView name(m_name, std::min<qsizetype>(m_nameLength, sizeof m_name));
        const QByteArrayView local = name.sliced(name.lastIndexOf(':') + 1);
        m_keepText = !m_endTag && !selfClosing && m_nameLength <= qsizetype(sizeof m_name)
            && (local == "t" || local == "v");
        m_length = 0;
        m_afterBlank = false;
        m_state = State::Content;
    }

    const QString m_part;
    State m_state = State::Content;
    bool m_start = true;
    std::optional<QStringDecoder> m_utf16;
    bool m_seenMarkup = false;
    bool m_keepText = false;
    bool m_endTag = false;
    bool m_afterBlank = false;
    bool m_emitInstruction = false;
    char m_quote = '"';
    char m_lastInTag = 0;
    int m_dashes = 0;
    qsizetype m_length = 0; // of the text or tag being passed
    // The name of the tag being passed, as far as it fits; a longer name is
    // not one whose text is kept.
    char m_name[16];
    qsizetype m_nameLength = 0;
    QByteArray m_bang;      // what follows "<!" so far
};

class Package
{
public:
    explicit Package(const QString &path)
    {
        // minizip takes the path in the local 8-bit encoding.
        m_zip.reset(unzOpen64(QFile::encodeName(path).constData()));
        if (!m_zip)
            fail(QStringLiteral("not a ZIP package"));
        QByteArray name(65536, '\0'); // a ZIP entry name has at most 65535 bytes
        int count = 0;
        for (int rc = unzGoToFirstFile(m_zip.get()); rc != UNZ_END_OF_LIST_OF_FILE; rc = unzGoToNextFile(m_zip.get())) {
            if (rc != UNZ_OK)
                fail(QStringLiteral("damaged ZIP directory"));
            if (++count > MaxEntries)
                fail(QStringLiteral("more than %1 ZIP entries").arg(MaxEntries));
            unz_file_info64 info;
            if (unzGetCurrentFileInfo64(m_zip.get(), &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0)
                != UNZ_OK)
                fail(QStringLiteral("damaged ZIP directory"));
            Entry entry;
            if (unzGetFilePos64(m_zip.get(), &entry.position) != UNZ_OK)
                fail(QStringLiteral("damaged ZIP directory"));
            entry.size = info.uncompressed_size;
            entry.encrypted = (info.flag & 1) != 0;
            const QString key = partKey(QString::fromUtf8(name.constData(), qsizetype(info.size_filename)));
            if (!m_entries.contains(key))
                m_entries.insert(key, entry);
        }
    }

    bool has(const QString &part) const
    {
        return m_entries.contains(partKey(part));
    }

    // The part's XML as the parser is to see it (XmlFilter), inflated and
    // filtered a piece at a time: only what the filter keeps is held.
    QByteArray readXml(const QString &part)
    {
        const auto entry = m_entries.constFind(partKey(part));
        if (entry == m_entries.cend())
            fail(QStringLiteral("part %1 is missing").arg(part));
        if (entry->encrypted)
            fail(QStringLiteral("part %1 is encrypted").arg(part));
        if (entry->size > ZPOS64_T(MaxPartBytes))
            fail(QStringLiteral("part %1 is too large").arg(part));
        unz64_file_pos position = entry->position;
        if (unzGoToFilePos64(m_zip.get(), &position) != UNZ_OK || unzOpenCurrentFile(m_zip.get()) != UNZ_OK)
            fail(QStringLiteral("part %1 cannot be opened").arg(part));
        struct CloseCurrent
        {
            void *zip;
            bool open = true;
            ~CloseCurrent()
            {
                if (open)
                    unzCloseCurrentFile(zip);
            }
        } current{m_zip.get()};

        // The declared size may lie: it only sizes the first buffer, and the
        // cap holds for what is actually inflated.
        XmlFilter filter(part);
        QByteArray data;
        data.reserve(qsizetype(std::min<ZPOS64_T>(entry->size, 16 * 1024 * 1024)));
        std::unique_ptr<char[]> buffer(new char[ChunkBytes]);
        qint64 inflated = 0;
        for (;;) {
            const int n = unzReadCurrentFile(m_zip.get(), buffer.get(), ChunkBytes);
            if (n == 0)
                break;
            if (n < 0)
                fail(QStringLiteral("part %1 is damaged").arg(part));
            inflated += n;
            if (inflated > MaxPartBytes)
                fail(QStringLiteral("part %1 is too large").arg(part));
            filter.feed(buffer.get(), n, data);
        }
        // Reports a checksum mismatch once the whole part was read.
        current.open = false;
        if (unzCloseCurrentFile(m_zip.get()) != UNZ_OK)
            fail(QStringLiteral("part %1 fails its checksum").arg(part));
        return data;
    }

private:
    struct Entry
    {
        unz64_file_pos position{};
        ZPOS64_T size = 0;
        bool encrypted = false;
    };

    struct Close
    {
        void operator()(void *zip) const { unzClose(zip); }
    };

    // Closed also when the constructor gives up half-way.
    std::unique_ptr<void, Close> m_zip;
    QHash<QString, Entry> m_entries;
};

// Reads the next token; a document type declaration has no place in a
// package part and could only serve entity tricks, so it ends the reading.
QXmlStreamReader::TokenType next(QXmlStreamReader &xml, const QString &part)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD)
        fail(QStringLiteral("part %1 has a document type declaration").arg(part));
    return token;
}

void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        fail(QStringLiteral("part %1: %2 at line %3").arg(part, xml.errorString()).arg(xml.lineNumber()));
}

// Characters that XML cannot carry are stored as "_xHHHH_" (a literal
// "_x" sequence as "_x005F_x...").
QString decodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1StringView("_x")))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (text.at(i) == u'_' && i + 6 < n && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const ushort code = QStringView(text).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                decoded.append(QChar(code));
                i += 7;
                continue;
            }
        }
        decoded.append(text.at(i++));
    }
    return decoded;
}

// The text of a string item (<si> or <is>), the reader standing on its start
// tag: plain text and the runs of rich text joined, phonetic guides (<rPh>)
// left out. Returns on the item's end tag.
template<class Xml>
QString readStringItem(Xml &xml, const QString &part)
{
    QString text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (next(xml, part)) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"t")
                text += xml.readElementText(QXmlStreamReader::SkipChildElements);
            else if (xml.name() == u"rPh")
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return decodeEscapes(text);
}

struct Relationship
{
    QString id;
    QString type;
    QString target; // resolved part name
};

QList<Relationship> readRelationships(Package &package, const QString &relsPart, const QString &folder)
{
    QList<Relationship> relationships;
    if (!package.has(relsPart))
        return relationships;
    QXmlStreamReader xml(package.readXml(relsPart));
    while (!xml.atEnd()) {
        if (next(xml, relsPart) != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.value("TargetMode"_L1) == u"External")
            continue;
        relationships.append({attributes.value("Id"_L1).toString(), attributes.value("Type"_L1).toString(),
                              resolveTarget(folder, attributes.value("Target"_L1).toString())});
    }
    checkXml(xml, relsPart);
    return relationships;
}

// Relationship types differ between the transitional and the strict
// namespaces; their last segment is the same.
const Relationship *findByType(const QList<Relationship> &relationships, QStringView kind)
{
    for (const Relationship &relationship : relationships) {
        if (relationship.type.endsWith(kind))
            return &relationship;
    }
    return nullptr;
}

struct Workbook
{
    struct Sheet
    {
        QString name;
        QString part;
    };
    bool date1904 = false;
    QList<Sheet> sheets; // worksheets only, in workbook order
    QString sharedStringsPart;
    QString stylesPart;
};

Workbook readWorkbook(Package &package)
{
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    const QList<Relationship> packageRelationships
        = readRelationships(package, QStringLiteral("_rels/.rels"), QString());
    if (const Relationship *document = findByType(packageRelationships, u"/officeDocument"))
        workbookPart = document->target;
    if (!package.has(workbookPart))
        fail(QStringLiteral("the package holds no workbook"));

    const QList<Relationship> relationships
        = readRelationships(package, relsPartOf(workbookPart), folderOf(workbookPart));
    Workbook workbook;
    if (const Relationship *strings = findByType(relationships, u"/sharedStrings"))
        workbook.sharedStringsPart = strings->target;
    if (const Relationship *styles = findByType(relationships, u"/styles"))
        workbook.stylesPart = styles->target;

    QXmlStreamReader xml(package.readXml(workbookPart));
    bool inSheets = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = next(xml, workbookPart);
        if (token == QXmlStreamReader::EndElement && xml.name() == u"sheets")
            inSheets = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbookPr") {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QStringView date1904 = attributes.value("date1904"_L1);
            workbook.date1904 = date1904 == u"1" || date1904 == u"true";
        } else if (xml.name() == u"sheets") {
            inSheets = true;
        } else if (inSheets && xml.name() == u"sheet") {
            QString id;
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
            }
            const auto relationship = std::find_if(relationships.cbegin(), relationships.cend(),
                                                   [&](const Relationship &r) { return r.id == id; });
            if (relationship == relationships.cend())
                fail(QStringLiteral("sheet relationship \"%1\" is missing").arg(id));
            // Chart sheets, dialog sheets and macro sheets hold no cells.
            if (relationship->type.endsWith(u"/worksheet")) {
                if (!package.has(relationship->target))
                    fail(QStringLiteral("worksheet part %1 is missing").arg(relationship->target));
                workbook.sheets.append({xml.attributes().value("name"_L1).toString(), relationship->target});
            }
        }
    }
    checkXml(xml, workbookPart);
    if (workbook.sheets.isEmpty())
        fail(QStringLiteral("the workbook holds no worksheet"));
    return workbook;
}

// The number format of each cell style: what tells a date from a number.
struct Styles
{
    QList<int> formatIds;         // by cell style index (<cellXfs>)
    QHash<int, QString> codes;    // custom format codes by id

    int formatIdOf(int style) const { return style >= 0 && style < formatIds.size() ? formatIds.at(style) : 0; }
};

Styles readStyles(Package &package, const QString &part)
{
    Styles styles;
    if (part.isEmpty() || !package.has(part))
        return styles;
    QXmlStreamReader xml(package.readXml(part));
    bool inNumFmts = false;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = next(xml, part);
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"numFmts")
                inNumFmts = false;
            else if (xml.name() == u"cellXfs")
                inCellXfs = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"numFmts") {
            inNumFmts = true;
        } else if (name == u"cellXfs") {
            inCellXfs = true;
        } else if (inNumFmts && name == u"numFmt") {
            const QXmlStreamAttributes attributes = xml.attributes();
            styles.codes.insert(attributes.value("numFmtId"_L1).toInt(), attributes.value("formatCode"_L1).toString());
        } else if (inCellXfs && name == u"xf") {
            styles.formatIds.append(xml.attributes().value("numFmtId"_L1).toInt());
            xml.skipCurrentElement();
        }
    }
    checkXml(xml, part);
    return styles;
}

// "B3" as 0-based row 2, column 1.
bool parseCellReference(QStringView reference, int &row, int &column)
{
    qsizetype i = 0;
    int letters = 0;
    column = 0;
    while (i < reference.size() && letters < 4) {
        const char16_t c = reference.at(i).toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c - u'A' + 1);
        ++letters;
        ++i;
    }
    if (letters == 0 || column > MaxColumns || i == reference.size() || !reference.at(i).isDigit())
        return false;
    bool ok = false;
    const int number = reference.mid(i).toInt(&ok);
    if (!ok || number < 1 || number > MaxRows)
        return false;
    row = number - 1;
    --column;
    return true;
}

enum class CellType { Number, SharedString, FormulaString, InlineString, Boolean, Error, Date };

bool parseCellType(QStringView type, CellType &cellType)
{
    if (type.isEmpty() || type == u"n")
        cellType = CellType::Number;
    else if (type == u"s")
        cellType = CellType::SharedString;
    else if (type == u"str")
        cellType = CellType::FormulaString;
    else if (type == u"inlineStr")
        cellType = CellType::InlineString;
    else if (type == u"b")
        cellType = CellType::Boolean;
    else if (type == u"e")
        cellType = CellType::Error;
    else if (type == u"d")
        cellType = CellType::Date;
    else
        return false;
    return true;
}

// A reader of the XML of worksheets and shared strings as XmlFilter passes
// it on, with the calls of QXmlStreamReader that their readers make. These
// parts hold cells and texts by the ten thousand, and this reader makes no
// string for a tag, a name or an attribute it is not asked for, where
// QXmlStreamReader makes several per cell. It checks what the reading relies on: tags nest and
// match, one document element, attribute values quoted and free of "<",
// entity and character references known and naming characters XML allows.
// Line ends are normalised as XML says. A part in an encoding other than
// UTF-8 is turned into UTF-8 first. Any fault ends in SheetError.
class XmlScanner
{
public:
    using Token = QXmlStreamReader::TokenType;

    XmlScanner(const QString &part, QByteArray xml)
        : m_part(part)
        , m_data(std::move(xml))
    {
        if (m_data.startsWith("<?xml")) {
            const qsizetype end = m_data.indexOf("?>");
            if (end < 0)
                fail(QStringLiteral("part %1: unterminated declaration").arg(m_part));
            const QByteArray encoding = declaredEncoding(QByteArrayView(m_data).first(end));
            if (!encoding.isEmpty() && encoding.compare("UTF-8", Qt::CaseInsensitive) != 0) {
                QStringDecoder decoder(encoding.constData());
                if (!decoder.isValid())
                    fail(QStringLiteral("part %1: unknown encoding %2").arg(m_part, QString::fromLatin1(encoding)));
                const QString text = decoder.decode(QByteArrayView(m_data).sliced(end + 2));
                if (decoder.hasError())
                    fail(QStringLiteral("part %1: not %2 text").arg(m_part, QString::fromLatin1(encoding)));
                m_data = text.toUtf8();
            } else {
                m_position = end + 2;
            }
        }
    }

    Token readNext()
    {
        if (m_pendingEnd) {
            m_pendingEnd = false;
            return closeElement();
        }
        const char *const begin = m_data.constData();
        const qsizetype size = m_data.size();
        if (m_position >= size) {
            if (!m_elements.empty() || !m_rootSeen)
                fail(QStringLiteral("part %1: the document ends early").arg(m_part));
            m_done = true;
            return QXmlStreamReader::EndDocument;
        }
        if (begin[m_position] != '<' || startsWith("<![CDATA["))
            return readText();
        if (startsWith("</")) {
            m_position += 2;
            const QByteArrayView name = readName();
            skipBlanks();
            expect('>');
            if (m_elements.empty() || m_elements.back() != name)
                fail(QStringLiteral("part %1: end tag that closes no open element").arg(m_part));
            return closeElement();
        }
        if (startsWith("<?") || startsWith("<!"))
            fail(QStringLiteral("part %1: markup out of place").arg(m_part));
        if (m_rootClosed)
            fail(QStringLiteral("part %1: more than one document element").arg(m_part));
        ++m_position;
        const QByteArrayView name = readName();
        m_attributes.clear();
        for (;;) {
            const bool blank = skipBlanks();
            if (m_position >= size)
                fail(QStringLiteral("part %1: unterminated tag").arg(m_part));
            if (begin[m_position] == '>') {
                ++m_position;
                break;
            }
            if (startsWith("/>")) {
                m_position += 2;
                m_pendingEnd = true;
                break;
            }
            if (!blank)
                fail(QStringLiteral("part %1: attributes run together").arg(m_part));
            const QByteArrayView attribute = readName();
            skipBlanks();
            expect('=');
            skipBlanks();
            if (m_position >= size || (begin[m_position] != '"' && begin[m_position] != '\''))
                fail(QStringLiteral("part %1: attribute value without quotes").arg(m_part));
            const char quote = begin[m_position++];
            const char *close = static_cast<const char *>(std::memchr(begin + m_position, quote, size_t(size - m_position)));
            if (!close)
                fail(QStringLiteral("part %1: unterminated attribute value").arg(m_part));
            const QByteArrayView value(begin + m_position, close - (begin + m_position));
            if (value.contains('<'))
                fail(QStringLiteral("part %1: \"<\" in an attribute value").arg(m_part));
            for (const Attribute &other : m_attributes) {
                if (other.name == attribute)
                    fail(QStringLiteral("part %1: attribute given twice").arg(m_part));
            }
            m_attributes.push_back({attribute, value});
            m_position = close - begin + 1;
        }
        m_elements.push_back(name);
        m_rootSeen = true;
        m_name = localName(name);
        return QXmlStreamReader::StartElement;
    }

    bool atEnd() const { return m_done; }
    bool hasError() const { return false; }
    // The local name of the element started or ended.
    QLatin1StringView name() const { return m_name; }
    QStringView text() const { return m_text; }

    // The value of the attribute of the element just started with this
    // qualified name; "" when it has none. Valid until the next token.
    QStringView attribute(QLatin1StringView name)
    {
        for (size_t i = 0; i < m_attributes.size(); ++i) {
            if (QLatin1StringView(m_attributes[i].name) != name)
                continue;
            if (m_values.size() <= i)
                m_values.resize(i + 1);
            decode(m_attributes[i].value, m_values[i], true);
            return m_values[i];
        }
        return {};
    }

    void skipCurrentElement()
    {
        for (int depth = 1; depth > 0;) {
            const Token token = readNext();
            if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement)
                --depth;
        }
    }

    QString readElementText(QXmlStreamReader::ReadElementTextBehaviour)
    {
        QString text;
        for (int depth = 0;;) {
            const Token token = readNext();
            if (token == QXmlStreamReader::Characters && depth == 0)
                text += m_text;
            else if (token == QXmlStreamReader::StartElement)
                ++depth;
            else if (token == QXmlStreamReader::EndElement && depth-- == 0)
                return text;
        }
    }

private:
    struct Attribute
    {
        QByteArrayView name;
        QByteArrayView value; // as written
    };

    static QByteArray declaredEncoding(QByteArrayView declaration)
    {
        const qsizetype at = declaration.indexOf("encoding");
        if (at < 0)
            return {};
        qsizetype i = at + 8;
        while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '='))
            ++i;
        if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
            return {};
        const qsizetype close = declaration.indexOf(declaration[i], i + 1);
        return close < 0 ? QByteArray() : declaration.sliced(i + 1, close - i - 1).toByteArray();
    }

    static QLatin1StringView localName(QByteArrayView name)
    {
        return QLatin1StringView(name.sliced(name.lastIndexOf(':') + 1));
    }

    bool startsWith(const char *literal) const
    {
        return QByteArrayView(m_data).sliced(m_position).startsWith(literal);
    }

    // Skips blanks; true when there were any.
    bool skipBlanks()
    {
        const qsizetype from = m_position;
        while (m_position < m_data.size() && isBlank(m_data[m_position]))
            ++m_position;
        return m_position > from;
    }

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void expect(char c)
    {
        if (m_position >= m_data.size() || m_data[m_position] != c)
            fail(QStringLiteral("part %1: damaged tag").arg(m_part));
        ++m_position;
    }

    QByteArrayView readName()
    {
        const qsizetype from = m_position;
        while (m_position < m_data.size()) {
            const char c = m_data[m_position];
            if (isBlank(c) || c == '>' || c == '/' || c == '=' || c == '<' || c == '"' || c == '\'' || c == '&')
                break;
            ++m_position;
        }
        if (m_position == from)
            fail(QStringLiteral("part %1: a tag or attribute without its name").arg(m_part));
        return QByteArrayView(m_data).sliced(from, m_position - from);
    }

    Token closeElement()
    {
        m_name = localName(m_elements.back());
        m_elements.pop_back();
        m_rootClosed = m_elements.empty();
        return QXmlStreamReader::EndElement;
    }

    // Character data and CDATA sections up to the next tag.
    Token readText()
    {
        if (m_elements.empty())
            fail(QStringLiteral("part %1: text outside the document element").arg(m_part));
        m_raw.resize(0);
        bool plain = true; // the text is what is written, as Latin-1
        const char *const begin = m_data.constData();
        const qsizetype size = m_data.size();
        while (m_position < size) {
            if (startsWith("<![CDATA[")) {
                const qsizetype close = m_data.indexOf("]]>", m_position + 9);
                if (close < 0)
                    fail(QStringLiteral("part %1: unterminated CDATA section").arg(m_part));
                appendNormalised(QByteArrayView(begin + m_position + 9, close - m_position - 9), m_raw, false);
                plain = false;
                m_position = close + 3;
                continue;
            }
            if (begin[m_position] == '<')
                break;
            const char *open = static_cast<const char *>(std::memchr(begin + m_position, '<', size_t(size - m_position)));
            const qsizetype stop = open ? open - begin : size;
            const QByteArrayView chunk(begin + m_position, stop - m_position);
            if (plain && m_raw.isEmpty() && isPlain(chunk)) {
                m_text.resize(0);
                m_text.append(QLatin1StringView(chunk));
                m_position = stop;
                if (m_position >= size || !startsWith("<![CDATA["))
                    return QXmlStreamReader::Characters;
                m_raw = chunk.toByteArray();
                plain = false;
                continue;
            }
            plain = false;
            resolve(chunk, m_raw, false);
            m_position = stop;
        }
        m_text = QString::fromUtf8(m_raw);
        return QXmlStreamReader::Characters;
    }

    // ASCII without references or carriage returns: its own text.
    static bool isPlain(QByteArrayView raw)
    {
        for (const char c : raw) {
            if (uchar(c) >= 0x80 || c == '&' || c == '\r')
                return false;
        }
        return true;
    }

    void decode(QByteArrayView raw, QString &out, bool attribute)
    {
        out.resize(0);
        bool plain = isPlain(raw);
        if (plain && attribute)
            plain = !raw.contains('\t') && !raw.contains('\n');
        if (plain) {
            out.append(QLatin1StringView(raw));
            return;
        }
        m_raw.resize(0);
        resolve(raw, m_raw, attribute);
        out = QString::fromUtf8(m_raw);
    }

    // Line ends as XML reads them: CR LF and a lone CR are LF; in an
    // attribute value every blank is a space.
    static void appendNormalised(QByteArrayView raw, QByteArray &out, bool attribute)
    {
        for (qsizetype i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (c == '\r') {
                if (i + 1 < raw.size() && raw[i + 1] == '\n')
                    ++i;
                c = '\n';
            }
            if (attribute && (c == '\n' || c == '\t'))
                c = ' ';
            out.append(c);
        }
    }

    // Written text with its references resolved, as UTF-8.
    void resolve(QByteArrayView raw, QByteArray &out, bool attribute)
    {
        qsizetype i = 0;
        while (i < raw.size()) {
            const qsizetype amp = raw.indexOf('&', i);
            const qsizetype stop = amp < 0 ? raw.size() : amp;
            appendNormalised(raw.sliced(i, stop - i), out, attribute);
            if (amp < 0)
                break;
            const qsizetype semicolon = raw.indexOf(';', amp);
            if (semicolon < 0 || semicolon - amp > 12)
                fail(QStringLiteral("part %1: damaged reference").arg(m_part));
            const QByteArrayView name = raw.sliced(amp + 1, semicolon - amp - 1);
            char32_t code = 0;
            if (name == "lt")
                code = '<';
            else if (name == "gt")
                code = '>';
            else if (name == "amp")
                code = '&';
            else if (name == "quot")
                code = '"';
            else if (name == "apos")
                code = '\'';
            else if (name.startsWith('#'))
                code = characterReference(name.sliced(1));
            else
                fail(QStringLiteral("part %1: unknown entity").arg(m_part));
            char utf8[4];
            out.append(utf8, encodeUtf8(code, utf8));
            i = semicolon + 1;
        }
    }

    char32_t characterReference(QByteArrayView digits) const
    {
        bool ok = false;
        const uint code = digits.startsWith('x') ? QByteArrayView(digits.sliced(1)).toUInt(&ok, 16)
                                                 : digits.toUInt(&ok, 10);
        const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
            || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
        if (!ok || !allowed || digits.isEmpty() || digits.startsWith('-') || digits.startsWith('+')
            || digits == "x")
            fail(QStringLiteral("part %1: bad character reference").arg(m_part));
        return char32_t(code);
    }

    static int encodeUtf8(char32_t code, char *out)
    {
        if (code < 0x80) {
            out[0] = char(code);
            return 1;
        }
        if (code < 0x800) {
            out[0] = char(0xC0 | (code >> 6));
            out[1] = char(0x80 | (code & 0x3F));
            return 2;
        }
        if (code < 0x10000) {
            out[0] = char(0xE0 | (code >> 12));
            out[1] = char(0x80 | ((code >> 6) & 0x3F));
            out[2] = char(0x80 | (code & 0x3F));
            return 3;
        }
        out[0] = char(0xF0 | (code >> 18));
        out[1] = char(0x80 | ((code >> 12) & 0x3F));
        out[2] = char(0x80 | ((code >> 6) & 0x3F));
        out[3] = char(0x80 | (code & 0x3F));
        return 4;
    }

    const QString m_part;
    QByteArray m_data;
    qsizetype m_position = 0;
    std::vector<QByteArrayView> m_elements; // the open elements' qualified names
    std::vector<Attribute> m_attributes;    // of the element just started
    std::vector<QString> m_values;          // decoded attribute values, kept for their buffers
    QLatin1StringView m_name;
    QString m_text;
    QByteArray m_raw;
    bool m_pendingEnd = false; // the element just started closed itself
    bool m_rootSeen = false;
    bool m_rootClosed = false;
    bool m_done = false;
};

QXmlStreamReader::TokenType next(XmlScanner &xml, const QString &)
{
    return xml.readNext();
}

void checkXml(const XmlScanner &, const QString &)
{
}

QStringList readSharedStrings(Package &package, const QString &part)
{
    QStringList strings;
    if (part.isEmpty() || !package.has(part))
        return strings;
    XmlScanner xml(part, package.readXml(part));
    while (!xml.atEnd()) {
        if (next(xml, part) == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(readStringItem(xml, part));
    }
    checkXml(xml, part);
    return strings;
}

class WorksheetReader
{
public:
    WorksheetReader(const QString &part, const QStringList &strings, const Styles &styles, bool date1904)
        : m_part(part)
        , m_strings(strings)
        , m_styles(styles)
        , m_date1904(date1904)
        , m_dateStyles(styles.formatIds.size(), char(-1))
    {
    }

    // Hands each cell that holds a value to sink.add(row, column, text).
    template<class Sink>
    void read(const QByteArray &data, Sink &sink)
    {
        XmlScanner xml(m_part, data);
        bool inSheetData = false;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = next(xml, m_part);
            if (token == QXmlStreamReader::EndElement && xml.name() == u"sheetData")
                inSheetData = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QLatin1StringView name = xml.name();
            if (!inSheetData) {
                inSheetData = name == u"sheetData";
            } else if (name == u"row") {
                // A row without its number follows the one before it.
                const QStringView number = xml.attribute("r"_L1);
                if (number.isEmpty()) {
                    ++m_row;
                } else {
                    bool ok = false;
                    const int n = number.toInt(&ok);
                    if (!ok || n < 1 || n > MaxRows)
                        fail(QStringLiteral("part %1: bad row number \"%2\"").arg(m_part, number.toString()));
                    m_row = n - 1;
                }
                if (m_row >= MaxRows)
                    fail(QStringLiteral("part %1: too many rows").arg(m_part));
                m_column = -1;
            } else if (name == u"c") {
                readCell(xml, sink);
            } else {
                xml.skipCurrentElement();
            }
        }
        checkXml(xml, m_part);
    }

private:
    template<class Sink>
    void readCell(XmlScanner &xml, Sink &sink)
    {
        int row = m_row;
        int column = m_column + 1; // a cell without its reference follows the one before it
        // The attributes are views into the reader: what they say is taken
        // before reading on.
        const QStringView reference = xml.attribute("r"_L1);
        if (!reference.isEmpty() && !parseCellReference(reference, row, column))
            fail(QStringLiteral("part %1: bad cell reference \"%2\"").arg(m_part, reference.toString()));
        CellType type;
        if (!parseCellType(xml.attribute("t"_L1), type))
            fail(QStringLiteral("part %1: unknown cell type \"%2\"").arg(m_part, xml.attribute("t"_L1).toString()));
        const int style = xml.attribute("s"_L1).toInt();
        if (row < 0 || column >= MaxColumns)
            fail(QStringLiteral("part %1: cell outside a row or the sheet").arg(m_part));
        m_column = column;

        QString &value = m_value;
        value.resize(0);
        QString inlineText;
        bool hasInline = false;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = next(xml, m_part);
            if (token == QXmlStreamReader::EndElement)
                break; // the cell's own end: children are read to their ends
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"v") {
                readValue(xml);
            } else if (xml.name() == u"is") {
                inlineText = readStringItem(xml, m_part);
                hasInline = true;
            } else {
                xml.skipCurrentElement(); // the formula, extensions
            }
        }
        if (xml.hasError())
            return;

        const QString text = hasInline ? inlineText : cellText(type, value, style);
        if (text.isEmpty())
            return;
        sink.add(row, column, text);
    }

    // The text of the <v> the reader stands on, into m_value, which keeps
    // its buffer from cell to cell; child elements are skipped. Returns on
    // the element's end tag.
    void readValue(XmlScanner &xml)
    {
        m_value.resize(0);
        int depth = 0;
        while (!xml.atEnd()) {
            switch (next(xml, m_part)) {
            case QXmlStreamReader::Characters:
                if (depth == 0)
                    m_value.append(xml.text());
                break;
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                if (depth-- == 0)
                    return;
                break;
            default:
                break;
            }
        }
    }

    QString cellText(CellType type, const QString &value, int style) const
    {
        switch (type) {
        case CellType::SharedString: {
            bool ok = false;
            const int index = QStringView(value).trimmed().toInt(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                fail(QStringLiteral("part %1: bad shared string index \"%2\"").arg(m_part, value));
            return m_strings.at(index);
        }
        case CellType::FormulaString:
        case CellType::InlineString:
            return decodeEscapes(value);
        case CellType::Boolean:
            return value.trimmed().isEmpty() ? QString() : booleanCellText(value.trimmed() == u"1");
        case CellType::Error:
            return QString();
        case CellType::Date: {
            const QDate date = QDate::fromString(value.trimmed().left(10), Qt::ISODate);
            return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : value;
        }
        case CellType::Number:
            break;
        }
        const QStringView number = QStringView(value).trimmed();
        if (number.isEmpty())
            return QString();
        bool ok = false;
        const double n = number.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("part %1: bad number \"%2\"").arg(m_part, value));
        if (!isDateStyle(style))
            return Db::numberText(n);
        const int formatId = m_styles.formatIdOf(style);
        return numberCellText(n, formatId, m_styles.codes.value(formatId), m_date1904);
    }

    // Whether the style shows dates, found once per style: a sheet has a
    // handful of styles and thousands of number cells.
    bool isDateStyle(int style) const
    {
        if (style < 0 || style >= m_dateStyles.size()) {
            const int formatId = m_styles.formatIdOf(style);
            return isDateFormat(formatId, m_styles.codes.value(formatId));
        }
        char &known = m_dateStyles[style];
        if (known < 0) {
            const int formatId = m_styles.formatIdOf(style);
            known = isDateFormat(formatId, m_styles.codes.value(formatId)) ? 1 : 0;
        }
        return known == 1;
    }

    const QString m_part;
    const QStringList &m_strings;
    const Styles &m_styles;
    const bool m_date1904;
    int m_row = -1;
    int m_column = -1;
    mutable QList<char> m_dateStyles; // -1 not yet known, 0 no, 1 yes
    QString m_value;                  // of the cell being read
};

// Cells into a RawSheet.
struct RawSheetSink
{
    RawSheet &sheet;
    int cachedRow = -1;
    QMap<int, QString> *rowCells = nullptr;

    void add(int row, int column, const QString &text)
    {
        if (row != cachedRow) {
            rowCells = &sheet.cells[row];
            cachedRow = row;
        }
        rowCells->insert(column, text);
    }
};

// Cells into a list, for a Table made without a RawSheet between.
struct CellListSink
{
    std::vector<RawCell> cells;

    void add(int row, int column, const QString &text) { cells.push_back({row, column, text}); }
};

} // namespace

Table readXlsxFirstTable(const QString &path)
{
    try {
        Package package(path);
        const Workbook workbook = readWorkbook(package);
        const QStringList strings = readSharedStrings(package, workbook.sharedStringsPart);
        const Styles styles = readStyles(package, workbook.stylesPart);
        const Workbook::Sheet &sheet = workbook.sheets.first();
        CellListSink sink;
        WorksheetReader(sheet.part, strings, styles, workbook.date1904).read(package.readXml(sheet.part), sink);
        return Table(sheet.name, std::move(sink.cells));
    } catch (const SheetError &e) {
        throw SheetError(path + QStringLiteral(": ") + e.reason());
    }
}

RawBook readXlsx(const QString &path, XlsxScope scope)
{
    try {
        Package package(path);
        const Workbook workbook = readWorkbook(package);
        RawBook book;
        if (scope == XlsxScope::Names) {
            for (const Workbook::Sheet &sheet : workbook.sheets)
                book.sheets.append(RawSheet{sheet.name, {}});
            return book;
        }
        const QStringList strings = readSharedStrings(package, workbook.sharedStringsPart);
        const Styles styles = readStyles(package, workbook.stylesPart);
        for (const Workbook::Sheet &sheet : workbook.sheets) {
            RawSheet raw{sheet.name, {}};
            RawSheetSink sink{raw};
            WorksheetReader(sheet.part, strings, styles, workbook.date1904).read(package.readXml(sheet.part), sink);
            book.sheets.append(raw);
            if (scope == XlsxScope::FirstSheet)
                break;
        }
        return book;
    } catch (const SheetError &e) {
        throw SheetError(path + QStringLiteral(": ") + e.reason());
    }
}

} // namespace Sheet

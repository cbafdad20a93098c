#include "pdf_text.h"

#include "export_recorder.h"

#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QMap>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <utility>

// How the map is made. Qt's PDF engine draws every text item it is handed
// between BT and ET, one glyph code per glyph, in the order the glyphs are
// laid out; the codes number the glyphs of each font's embedded subset. The
// pages are replayed once more onto a recorder, which is handed the same
// text items in the same order (the text and font of each), and each item is
// shaped again as Qt shapes it, which gives its glyphs and, glyph by glyph,
// the characters they were drawn for. The items of a page and the text
// blocks of its content stream are then paired in order; a pair whose glyph
// count differs, or whose codes would stand for two glyphs of one font (or
// one glyph for two codes), is not used, and neither is a page whose count
// of items and blocks differs. Each code then maps to the characters it was
// drawn for most often.
//
// The file is rewritten object by object with the new maps and a new cross
// reference table; every other object stays byte for byte as Qt wrote it.

namespace {

// ---- What the pages draw -------------------------------------------------------

struct Glyph
{
    quint32 index = 0;
    QString text; // the characters drawn with it; "" when shaping does not tell
};
using Run = QList<Glyph>; // one text item's glyphs in drawing order

bool samePlace(const QPointF &a, const QPointF &b)
{
    return std::fabs(a.x() - b.x()) < 1e-3 && std::fabs(a.y() - b.y()) < 1e-3;
}

// The glyphs of a text item as Qt's painter lays them out, each with the
// characters of its cluster: a glyph drawn for two characters (a ligature)
// stands for both, and of the glyphs drawn for one character the first.
Run shaped(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();

    struct Placed
    {
        QRawFont font;
        quint32 index;
        QPointF position;
        QString text;
    };
    QList<Placed> placed;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i)
            placed.append({run.rawFont(), indexes.at(i), positions.at(i), QString()});
    }
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length =
            text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
        const QString character = text.mid(at, length);
        bool first = true;
        for (const QGlyphRun &run : layout.glyphRuns(int(at), int(length))) {
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
                const auto glyph = std::find_if(placed.begin(), placed.end(), [&](const Placed &p) {
                    return p.index == indexes.at(i) && samePlace(p.position, positions.at(i))
                        && p.font == run.rawFont();
                });
                if (glyph == placed.end())
                    continue;
                if (first)
                    glyph->text += character;
                first = false;
            }
        }
        at += length;
    }

    Run glyphs;
    glyphs.reserve(placed.size());
    for (const Placed &p : std::as_const(placed))
        glyphs.append({p.index, p.text});
    return glyphs;
}

// Per page, the runs of its text items that draw at least one glyph.
QList<QList<Run>> drawnRuns(const Report::Document &document)
{
    QHash<QString, Run> shapes;
    QList<QList<Run>> pages;
    for (int i = 0; i < document.pages.size(); ++i) {
        QList<Run> runs;
        for (const Report::Record::Item &item : Report::Record::recordPage(document, i)) {
            if (item.kind != Report::Record::Item::Kind::Text || item.text.isEmpty())
                continue;
            const QString key = item.font.families().join(u'\n') + u'\n' + item.font.toString() + u'\n' + item.text;
            auto shape = shapes.constFind(key);
            if (shape == shapes.cend())
                shape = shapes.insert(key, shaped(item.text, item.font));
            if (!shape->isEmpty())
                runs.append(*shape);
        }
        pages.append(runs);
    }
    return pages;
}

// ---- Reading PDF syntax --------------------------------------------------------

struct Token
{
    enum class Kind { End, Number, Name, Hex, Literal, ArrayOpen, ArrayClose, DictOpen, DictClose, Keyword };
    Kind kind = Kind::End;
    QByteArray text; // a name without its '/', a hex string's digits, a keyword or number as written
};

bool isWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}'
        || c == '/' || c == '%';
}

// The tokens of PDF objects, content streams and CMaps.
class Tokenizer
{
public:
    explicit Tokenizer(const QByteArray &data, qsizetype from = 0) : m_data(data), m_at(from) {}

    // Where the token last returned began.
    qsizetype start() const { return m_start; }

    Token next()
    {
        skipSpace();
        m_start = m_at;
        Token token;
        if (m_at >= m_data.size())
            return token;
        const char c = m_data.at(m_at);
        if (c == '[' || c == ']') {
            ++m_at;
            token.kind = c == '[' ? Token::Kind::ArrayOpen : Token::Kind::ArrayClose;
        } else if (c == '<' || c == '>') {
            if (m_at + 1 < m_data.size() && m_data.at(m_at + 1) == c) {
                m_at += 2;
                token.kind = c == '<' ? Token::Kind::DictOpen : Token::Kind::DictClose;
            } else if (c == '<') {
                token.kind = Token::Kind::Hex;
                for (++m_at; m_at < m_data.size() && m_data.at(m_at) != '>'; ++m_at) {
                    if (std::isxdigit(static_cast<unsigned char>(m_data.at(m_at))))
                        token.text.append(m_data.at(m_at));
                }
                ++m_at;
            } else {
                ++m_at;
                token.kind = Token::Kind::Keyword;
                token.text = ">";
            }
        } else if (c == '(') {
            token.kind = Token::Kind::Literal;
            int depth = 0;
            for (; m_at < m_data.size(); ++m_at) {
                const char d = m_data.at(m_at);
                if (d == '\\')
                    ++m_at;
                else if (d == '(')
                    ++depth;
                else if (d == ')' && --depth == 0)
                    break;
            }
            ++m_at;
        } else if (c == '/') {
            token.kind = Token::Kind::Name;
            ++m_at;
            token.text = regular();
        } else if (c == '{' || c == '}' || c == ')') {
            ++m_at;
            token.kind = Token::Kind::Keyword;
            token.text = QByteArray(1, c);
        } else {
            token.text = regular();
            const char first = token.text.at(0);
            token.kind = std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+' || first == '.'
                ? Token::Kind::Number
                : Token::Kind::Keyword;
        }
        return token;
    }

private:
    void skipSpace()
    {
        while (m_at < m_data.size()) {
            const char c = m_data.at(m_at);
            if (isWhite(c)) {
                ++m_at;
            } else if (c == '%') {
                while (m_at < m_data.size() && m_data.at(m_at) != '\n' && m_data.at(m_at) != '\r')
                    ++m_at;
            } else {
                break;
            }
        }
    }

    QByteArray regular()
    {
        const qsizetype from = m_at;
        while (m_at < m_data.size() && !isWhite(m_data.at(m_at)) && !isDelimiter(m_data.at(m_at)))
            ++m_at;
        if (m_at == from)
            ++m_at; // a stray delimiter is a token of its own
        return m_data.mid(from, m_at - from);
    }

    const QByteArray &m_data;
    qsizetype m_at = 0;
    qsizetype m_start = 0;
};

QList<Token> tokensOf(const QByteArray &data)
{
    QList<Token> tokens;
    Tokenizer tokenizer(data);
    for (Token t = tokenizer.next(); t.kind != Token::Kind::End; t = tokenizer.next())
        tokens.append(t);
    return tokens;
}

bool opens(const Token &t)
{
    return t.kind == Token::Kind::DictOpen || t.kind == Token::Kind::ArrayOpen;
}

bool closes(const Token &t)
{
    return t.kind == Token::Kind::DictClose || t.kind == Token::Kind::ArrayClose;
}

// The value of `key` in the dictionary `tokens` (which begin with "<<"):
// a dictionary or array whole, "n g R", or one token.
QList<Token> valueOf(const QList<Token> &tokens, const QByteArray &key)
{
    int depth = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        if (opens(t)) {
            ++depth;
        } else if (closes(t)) {
            --depth;
        } else if (depth == 1 && t.kind == Token::Kind::Name && t.text == key && i + 1 < tokens.size()) {
            const qsizetype from = i + 1;
            if (opens(tokens.at(from))) {
                int inner = 0;
                for (qsizetype j = from; j < tokens.size(); ++j) {
                    inner += opens(tokens.at(j)) ? 1 : closes(tokens.at(j)) ? -1 : 0;
                    if (inner == 0)
                        return tokens.mid(from, j - from + 1);
                }
                return {};
            }
            if (from + 2 < tokens.size() && tokens.at(from + 2).kind == Token::Kind::Keyword
                && tokens.at(from + 2).text == "R")
                return tokens.mid(from, 3);
            return tokens.mid(from, 1);
        }
    }
    return {};
}

// The objects "n g R" refers to, in order.
QList<int> referencesIn(const QList<Token> &tokens)
{
    QList<int> numbers;
    for (qsizetype i = 2; i < tokens.size(); ++i) {
        if (tokens.at(i).kind == Token::Kind::Keyword && tokens.at(i).text == "R"
            && tokens.at(i - 1).kind == Token::Kind::Number && tokens.at(i - 2).kind == Token::Kind::Number)
            numbers.append(tokens.at(i - 2).text.toInt());
    }
    return numbers;
}

int referenceOf(const QList<Token> &value)
{
    return value.size() == 3 ? referencesIn(value).value(0, -1) : -1;
}

// A PDF file as Qt writes it: one classic cross-reference table, objects
// that are not compressed into object streams.
class PdfFile
{
public:
    explicit PdfFile(const QByteArray &data) : m_data(data) { m_valid = readXref(); }

    bool isValid() const { return m_valid; }

    // The object's dictionary (or other value) as tokens, without its stream.
    QList<Token> value(int number) const
    {
        const std::optional<std::pair<qsizetype, qsizetype>> body = bodyOf(number);
        if (!body)
            return {};
        const QByteArray text = m_data.mid(body->first, body->second - body->first);
        const qsizetype stream = streamKeyword(text);
        return tokensOf(stream < 0 ? text : text.left(stream));
    }

    QList<Token> resolved(const QList<Token> &value) const
    {
        const int reference = referenceOf(value);
        return reference < 0 ? value : this->value(reference);
    }

    // The stream's data, inflated; nothing for a stream of another filter.
    std::optional<QByteArray> stream(int number) const
    {
        const std::optional<std::pair<qsizetype, qsizetype>> body = bodyOf(number);
        if (!body)
            return std::nullopt;
        const QByteArray text = m_data.mid(body->first, body->second - body->first);
        qsizetype at = streamKeyword(text);
        if (at < 0)
            return std::nullopt;
        const QList<Token> dictionary = tokensOf(text.left(at));
        at += 6;
        if (text.mid(at, 2) == "\r\n")
            at += 2;
        else if (text.mid(at, 1) == "\n")
            ++at;
        const QList<Token> length = resolved(valueOf(dictionary, "Length"));
        bool ok = false;
        const qsizetype size = length.size() == 1 ? length.first().text.toLongLong(&ok) : 0;
        if (!ok || size < 0 || at + size > text.size())
            return std::nullopt;
        const QByteArray raw = text.mid(at, size);
        const QList<Token> filter = valueOf(dictionary, "Filter");
        if (filter.isEmpty())
            return raw;
        if (filter.size() != 1 || filter.first().text != "FlateDecode")
            return std::nullopt;
        return inflate(raw);
    }

    // The page objects in page order.
    QList<int> pages() const
    {
        const QList<Token> catalog = value(referenceOf(valueOf(m_trailer, "Root")));
        QList<int> pages;
        QList<int> seen;
        collectPages(referenceOf(valueOf(catalog, "Pages")), pages, seen);
        return pages;
    }

    // The file with the given objects replaced (number -> the object's new
    // value and stream, without "n g obj" and "endobj") and the cross-
    // reference table made anew.
    QByteArray rewritten(const QHash<int, QByteArray> &replacements) const
    {
        QList<std::pair<qsizetype, int>> order; // offset -> object
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it->used)
                order.append({it->offset, it.key()});
        }
        std::sort(order.begin(), order.end());
        QByteArray out = m_data.left(order.isEmpty() ? m_xref : order.first().first);
        QHash<int, qsizetype> offsets;
        for (const auto &[offset, number] : std::as_const(order)) {
            offsets.insert(number, out.size());
            const auto replacement = replacements.constFind(number);
            if (replacement == replacements.cend()) {
                out += m_data.mid(offset, m_entries.value(number).end - offset);
            } else {
                out += QByteArray::number(number) + ' ' + QByteArray::number(m_entries.value(number).generation)
                    + " obj\n" + *replacement + "\nendobj\n";
            }
        }
        const qsizetype xref = out.size();
        const int size = m_entries.isEmpty() ? 1 : m_entries.lastKey() + 1;
        out += "xref\n0 " + QByteArray::number(size) + '\n';
        for (int number = 0; number < size; ++number) {
            const Entry entry = m_entries.value(number);
            const qsizetype offset = entry.used ? offsets.value(number) : std::max<qsizetype>(0, entry.offset);
            const int generation = m_entries.contains(number) ? entry.generation : 65535;
            out += QByteArray::number(offset).rightJustified(10, '0') + ' '
                + QByteArray::number(generation).rightJustified(5, '0') + (entry.used ? " n \n" : " f \n");
        }
        out += m_data.mid(m_trailerStart, m_startxref - m_trailerStart);
        out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

private:
    struct Entry
    {
        qsizetype offset = -1; // a free entry: the next free object
        qsizetype end = -1;
        int generation = 0;
        bool used = false;
    };

    static std::optional<QByteArray> inflate(const QByteArray &raw)
    {
        // qUncompress wants the inflated size first and grows its buffer
        // when the guess is short.
        const quint32 guess = quint32(std::min<qsizetype>(raw.size() * 4 + 64, 1 << 24));
        QByteArray framed;
        framed.reserve(raw.size() + 4);
        framed.append(char(guess >> 24)).append(char(guess >> 16)).append(char(guess >> 8)).append(char(guess));
        framed.append(raw);
        const QByteArray inflated = qUncompress(framed);
        if (inflated.isEmpty() && !raw.isEmpty())
            return std::nullopt;
        return inflated;
    }

    // Where the "stream" keyword of an object's text is, -1 for none.
    static qsizetype streamKeyword(const QByteArray &text)
    {
        for (qsizetype at = text.indexOf("stream"); at >= 0; at = text.indexOf("stream", at + 6)) {
            qsizetype before = at - 1;
            while (before >= 0 && isWhite(text.at(before)))
                --before;
            if (before >= 1 && text.at(before) == '>' && text.at(before - 1) == '>')
                return at;
        }
        return -1;
    }

    bool readXref()
    {
        m_startxref = m_data.lastIndexOf("startxref");
        if (m_startxref < 0)
            return false;
        Tokenizer tail(m_data, m_startxref + 9);
        bool ok = false;
        m_xref = tail.next().text.toLongLong(&ok);
        if (!ok || m_xref <= 0 || m_xref >= m_startxref || m_data.mid(m_xref, 4) != "xref")
            return false;
        Tokenizer table(m_data, m_xref + 4);
        for (Token t = table.next();; t = table.next()) {
            if (t.kind == Token::Kind::Keyword && t.text == "trailer") {
                m_trailerStart = table.start();
                break;
            }
            const Token count = table.next();
            if (t.kind != Token::Kind::Number || count.kind != Token::Kind::Number)
                return false;
            const int first = t.text.toInt();
            for (int i = 0; i < count.text.toInt(); ++i) {
                const Token offset = table.next();
                const Token generation = table.next();
                const Token flag = table.next();
                if (offset.kind != Token::Kind::Number || generation.kind != Token::Kind::Number
                    || (flag.text != "n" && flag.text != "f"))
                    return false;
                m_entries.insert(first + i, {offset.text.toLongLong(), -1, generation.text.toInt(), flag.text == "n"});
            }
        }
        const QList<Token> trailer = tokensOf(m_data.mid(m_trailerStart + 7, m_startxref - m_trailerStart - 7));
        m_trailer = trailer;

        QList<std::pair<qsizetype, int>> order;
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it->used)
                order.append({it->offset, it.key()});
        }
        std::sort(order.begin(), order.end());
        for (qsizetype i = 0; i < order.size(); ++i) {
            Entry &entry = m_entries[order.at(i).second];
            entry.end = i + 1 < order.size() ? order.at(i + 1).first : m_xref;
            if (entry.offset <= 0 || entry.end <= entry.offset)
                return false;
            // The object must begin where the table says.
            Tokenizer head(m_data, entry.offset);
            const Token number = head.next();
            const Token generation = head.next();
            const Token obj = head.next();
            if (number.text.toInt() != order.at(i).second || generation.kind != Token::Kind::Number
                || obj.text != "obj")
                return false;
        }
        return true;
    }

    // The object's text between "n g obj" and "endobj".
    std::optional<std::pair<qsizetype, qsizetype>> bodyOf(int number) const
    {
        const auto entry = m_entries.constFind(number);
        if (entry == m_entries.cend() || !entry->used)
            return std::nullopt;
        const qsizetype begin = m_data.indexOf("obj", entry->offset) + 3;
        const qsizetype end = m_data.lastIndexOf("endobj", entry->end - 1);
        if (begin < 3 || end < begin)
            return std::nullopt;
        return std::make_pair(begin, end);
    }

    void collectPages(int node, QList<int> &pages, QList<int> &seen) const
    {
        if (node < 0 || seen.contains(node))
            return;
        seen.append(node);
        const QList<Token> dictionary = value(node);
        const QList<Token> type = valueOf(dictionary, "Type");
        if (type.size() == 1 && type.first().text == "Pages") {
            for (int kid : referencesIn(valueOf(dictionary, "Kids")))
                collectPages(kid, pages, seen);
        } else {
            pages.append(node);
        }
    }

    const QByteArray &m_data;
    QMap<int, Entry> m_entries;
    QList<Token> m_trailer;
    qsizetype m_xref = -1;
    qsizetype m_startxref = -1;
    qsizetype m_trailerStart = -1;
    bool m_valid = false;
};

// ---- Text in content streams ---------------------------------------------------

struct Shown
{
    QByteArray font; // its resource name
    quint16 code = 0;
};
using Block = QList<Shown>; // the glyphs shown between one BT and its ET

// The text blocks of a page's content, each with the codes it shows in
// order. Glyphs inside marked content that carries an ActualText (Qt's
// second pass of a synthesized bold) are left out, as a reader leaves them
// out. Nothing for content this does not read (text in literal strings,
// inline images).
std::optional<QList<Block>> textBlocks(const QByteArray &content)
{
    QList<Block> blocks;
    QList<Token> operands;
    QList<bool> replaced; // per open marked-content sequence
    QByteArray font;
    bool inText = false;
    const auto show = [&](const Token &string) {
        if (string.kind != Token::Kind::Hex || string.text.size() % 4 != 0)
            return false;
        if (std::find(replaced.cbegin(), replaced.cend(), true) != replaced.cend())
            return true;
        if (!inText) {
            blocks.append(Block());
            inText = true;
        }
        for (qsizetype i = 0; i < string.text.size(); i += 4)
            blocks.last().append({font, quint16(string.text.mid(i, 4).toUInt(nullptr, 16))});
        return true;
    };
    Tokenizer tokenizer(content);
    for (Token t = tokenizer.next(); t.kind != Token::Kind::End; t = tokenizer.next()) {
        if (t.kind != Token::Kind::Keyword) {
            operands.append(t);
            continue;
        }
        const QByteArray &op = t.text;
        if (op == "BT") {
            blocks.append(Block());
            inText = true;
        } else if (op == "ET") {
            inText = false;
        } else if (op == "Tf") {
            if (operands.isEmpty() || operands.first().kind != Token::Kind::Name)
                return std::nullopt;
            font = operands.first().text;
        } else if (op == "Tj" || op == "'" || op == "\"") {
            if (operands.isEmpty() || !show(operands.last()))
                return std::nullopt;
        } else if (op == "TJ") {
            for (const Token &operand : std::as_const(operands)) {
                if ((operand.kind == Token::Kind::Hex || operand.kind == Token::Kind::Literal) && !show(operand))
                    return std::nullopt;
            }
        } else if (op == "BDC") {
            replaced.append(std::any_of(operands.cbegin(), operands.cend(), [](const Token &o) {
                return o.kind == Token::Kind::Name && o.text == "ActualText";
            }));
        } else if (op == "BMC") {
            replaced.append(false);
        } else if (op == "EMC") {
            if (!replaced.isEmpty())
                replaced.removeLast();
        } else if (op == "BI") {
            return std::nullopt;
        }
        operands.clear();
    }
    blocks.removeIf([](const Block &b) { return b.isEmpty(); });
    return blocks;
}

// ---- ToUnicode maps ------------------------------------------------------------

QString textOfHex(const QByteArray &hex)
{
    QString text;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        text.append(QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16))));
    return text;
}

// The entries of a ToUnicode CMap of two-byte codes.
QMap<quint16, QString> readCMap(const QByteArray &cmap)
{
    QMap<quint16, QString> map;
    const QList<Token> tokens = tokensOf(cmap);
    enum class Section { None, Chars, Ranges } section = Section::None;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        if (t.kind == Token::Kind::Keyword) {
            section = t.text == "beginbfchar"  ? Section::Chars
                : t.text == "beginbfrange" ? Section::Ranges
                                           : Section::None;
            continue;
        }
        if (section == Section::Chars && t.kind == Token::Kind::Hex && i + 1 < tokens.size()
            && tokens.at(i + 1).kind == Token::Kind::Hex) {
            if (t.text.size() == 4)
                map.insert(quint16(t.text.toUInt(nullptr, 16)), textOfHex(tokens.at(i + 1).text));
            ++i;
        } else if (section == Section::Ranges && t.kind == Token::Kind::Hex && i + 2 < tokens.size()
                   && tokens.at(i + 1).kind == Token::Kind::Hex) {
            const uint first = t.text.toUInt(nullptr, 16);
            const uint last = tokens.at(i + 1).text.toUInt(nullptr, 16);
            const Token &target = tokens.at(i + 2);
            if (target.kind == Token::Kind::Hex) {
                QString text = textOfHex(target.text);
                for (uint code = first; code <= last && code <= 0xFFFF && !text.isEmpty(); ++code) {
                    map.insert(quint16(code), text);
                    text.back() = QChar(char16_t(text.back().unicode() + 1));
                }
                i += 2;
            } else if (target.kind == Token::Kind::ArrayOpen) {
                uint code = first;
                for (i += 3; i < tokens.size() && tokens.at(i).kind == Token::Kind::Hex; ++i, ++code) {
                    if (code <= last && code <= 0xFFFF)
                        map.insert(quint16(code), textOfHex(tokens.at(i).text));
                }
            }
        }
    }
    return map;
}

QByteArray hexOf(const QString &text)
{
    QByteArray hex;
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// A ToUnicode CMap of two-byte codes, its entries in sections of at most
// 100 as the format asks.
QByteArray writeCMap(const QMap<quint16, QString> &map)
{
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n"
                      "12 dict begin\n"
                      "begincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n"
                      "/CMapType 2 def\n"
                      "1 begincodespacerange\n"
                      "<0000> <FFFF>\n"
                      "endcodespacerange\n";
    QList<std::pair<quint16, QString>> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it->isEmpty())
            entries.append({it.key(), *it});
    }
    for (qsizetype from = 0; from < entries.size(); from += 100) {
        const qsizetype count = std::min<qsizetype>(100, entries.size() - from);
        cmap += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype i = from; i < from + count; ++i)
            cmap += '<' + QByteArray::number(entries.at(i).first, 16).rightJustified(4, '0').toUpper() + "> <"
                + hexOf(entries.at(i).second) + ">\n";
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\n"
            "CMapName currentdict /CMap defineresource pop\n"
            "end\n"
            "end\n";
    return cmap;
}

// What the glyph codes of one font were drawn for.
struct FontText
{
    QHash<quint16, quint32> glyphOfCode;
    QHash<quint32, quint16> codeOfGlyph;
    QHash<quint16, QList<std::pair<QString, int>>> texts; // per code: texts and how often, first seen first

    // Pairs a block's codes with a run's glyphs when every pair agrees with
    // those seen before; false changes nothing.
    static bool pair(QHash<int, FontText> &fonts, const QHash<QByteArray, int> &fontObjects, const Block &block,
                     const Run &run)
    {
        if (block.size() != run.size())
            return false;
        QHash<int, QHash<quint16, quint32>> glyphs;
        QHash<int, QHash<quint32, quint16>> codes;
        for (qsizetype i = 0; i < block.size(); ++i) {
            const int font = fontObjects.value(block.at(i).font, -1);
            if (font < 0)
                return false;
            const quint16 code = block.at(i).code;
            const quint32 glyph = run.at(i).index;
            const FontText &known = fonts[font];
            if (known.glyphOfCode.value(code, glyph) != glyph || known.codeOfGlyph.value(glyph, code) != code
                || glyphs[font].value(code, glyph) != glyph || codes[font].value(glyph, code) != code)
                return false;
            glyphs[font].insert(code, glyph);
            codes[font].insert(glyph, code);
        }
        for (qsizetype i = 0; i < block.size(); ++i) {
            FontText &font = fonts[fontObjects.value(block.at(i).font)];
            const quint16 code = block.at(i).code;
            font.glyphOfCode.insert(code, run.at(i).index);
            font.codeOfGlyph.insert(run.at(i).index, code);
            if (run.at(i).text.isEmpty())
                continue;
            QList<std::pair<QString, int>> &texts = font.texts[code];
            const auto seen = std::find_if(texts.begin(), texts.end(),
                                           [&](const auto &t) { return t.first == run.at(i).text; });
            if (seen == texts.end())
                texts.append({run.at(i).text, 1});
            else
                ++seen->second;
        }
        return true;
    }

    // The text each code was drawn for most often.
    QMap<quint16, QString> chosen() const
    {
        QMap<quint16, QString> map;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
            const auto best = std::max_element(it->cbegin(), it->cend(),
                                               [](const auto &a, const auto &b) { return a.second < b.second; });
            if (best != it->cend())
                map.insert(it.key(), best->first);
        }
        return map;
    }
};

// The fonts a page's content names, resource name -> font object.
QHash<QByteArray, int> fontsOfPage(const PdfFile &file, const QList<Token> &page)
{
    const QList<Token> resources = file.resolved(valueOf(page, "Resources"));
    const QList<Token> fonts = file.resolved(valueOf(resources, "Font"));
    QHash<QByteArray, int> objects;
    for (qsizetype i = 1; i + 3 < fonts.size(); ++i) {
        if (fonts.at(i).kind == Token::Kind::Name && fonts.at(i + 1).kind == Token::Kind::Number
            && fonts.at(i + 3).kind == Token::Kind::Keyword && fonts.at(i + 3).text == "R")
            objects.insert(fonts.at(i).text, fonts.at(i + 1).text.toInt());
    }
    return objects;
}

} // namespace

void Report::PdfText::mapGlyphsAsDrawn(QByteArray &pdf, const Document &document)
{
    const PdfFile file(pdf);
    if (!file.isValid())
        return;
    const QList<int> pages = file.pages();
    const QList<QList<Run>> drawn = drawnRuns(document);
    if (pages.size() != drawn.size())
        return;

    QHash<int, FontText> fonts; // font object -> what its codes were drawn for
    for (qsizetype p = 0; p < pages.size(); ++p) {
        const QList<Token> page = file.value(pages.at(p));
        const QHash<QByteArray, int> fontObjects = fontsOfPage(file, page);
        const QList<Token> contents = valueOf(page, "Contents");
        QByteArray content;
        bool readable = true;
        for (int stream : referencesIn(contents)) {
            const std::optional<QByteArray> data = file.stream(stream);
            readable = readable && data.has_value();
            content += data.value_or(QByteArray()) + '\n';
        }
        const std::optional<QList<Block>> blocks = readable ? textBlocks(content) : std::nullopt;
        if (!blocks || blocks->size() != drawn.at(p).size())
            continue;
        for (qsizetype i = 0; i < blocks->size(); ++i)
            FontText::pair(fonts, fontObjects, blocks->at(i), drawn.at(p).at(i));
    }

    QHash<int, QByteArray> replacements;
    for (auto font = fonts.cbegin(); font != fonts.cend(); ++font) {
        const QMap<quint16, QString> chosen = font->chosen();
        const int toUnicode = referenceOf(valueOf(file.value(font.key()), "ToUnicode"));
        if (chosen.isEmpty() || toUnicode < 0)
            continue;
        const std::optional<QByteArray> old = file.stream(toUnicode);
        if (!old)
            continue;
        QMap<quint16, QString> map = readCMap(*old);
        map.insert(chosen);
        const QByteArray cmap = writeCMap(map);
        replacements.insert(toUnicode, "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap
                                           + "endstream");
    }
    if (!replacements.isEmpty())
        pdf = file.rewritten(replacements);
}

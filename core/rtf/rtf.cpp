#include "rtf.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace Rtf {

// Joins the runs' texts in order and drops their formatting.
QString Paragraph::text() const
{
    QString result;
    for (const Run &run : runs)
        result += run.text;
    return result;
}

// Paragraphs are joined by '\n' with no trailing newline; an empty document gives an empty string.
QString Document::plainText() const
{
    QStringList texts;
    for (const Paragraph &paragraph : paragraphs)
        texts.append(paragraph.text());
    return texts.join(u'\n');
}

namespace {

// ---- Reading ----------------------------------------------------------------

const QString notRtfText = u"不是RTF文件：文件没有以“{\\rtf”开头"_s;
const QString truncatedText = u"RTF文件不完整：文件在最外层的组结束之前就结束了"_s;

QString tooDeepText()
{
    return u"RTF文件的组嵌套超过%1层"_s.arg(maxDepth);
}

// The word is cut to 32 bytes so that a very long control word cannot flood the message; the
// digits are shown as read.
QString rangeText(const QByteArray &word, const QByteArray &digits)
{
    return u"RTF文件中的数值超出范围：\\"_s + QString::fromLatin1(word.left(32)) + QString::fromLatin1(digits);
}

// The code page of a font's charset; an empty name for the charsets that
// defer to \ansicpg (1, "default") or that we do not know.
QByteArray charsetCodec(int charset)
{
    switch (charset) {
    case 0:
    case 2: return "windows-1252";
    case 128: return "Shift_JIS";
    case 129: return "windows-949";
    case 134: return "GBK";
    case 136: return "Big5";
    case 161: return "windows-1253";
    case 162: return "windows-1254";
    case 163: return "windows-1258";
    case 177: return "windows-1255";
    case 178: return "windows-1256";
    case 186: return "windows-1257";
    case 204: return "windows-1251";
    case 222: return "windows-874";
    case 238: return "windows-1250";
    default: return {};
    }
}

// Any other code page becomes a "windows-N" codec name; flush falls back to Latin-1 when no
// decoder exists for it.
QByteArray codePageCodec(int codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "windows-949";
    case 65001: return "UTF-8";
    case 0: return "windows-1252";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

// Words that open a group whose content is no body text.
const QSet<QByteArray> &skippedDestinations()
{
    // A group that opens with one of these words gets the Skip destination, which ends when the
    // group closes and its saved state is restored.
    static const QSet<QByteArray> words = {
        "annotation", "atnauthor",  "atnid",      "author",        "bkmkend",     "bkmkstart", "buptim",
        "colorschememapping",       "comment",    "creatim",       "datastore",   "docvar",    "doccomm",
        "falt",       "fldinst",    "footer",     "footerf",       "footerl",     "footerr",   "footnote",
        "generator",  "header",     "headerf",    "headerl",       "headerr",     "info",      "keywords",
        "latentstyles",             "listoverridetable",           "listtable",   "listtext",  "mmathPr",
        "nonshppict", "object",     "objdata",    "operator",      "panose",      "pict",      "pn",
        "pntext",     "pntxta",     "pntxtb",     "printim",       "revtbl",      "revtim",    "rsidtbl",
        "shp",        "shpinst",    "shprslt",    "stylesheet",    "subject",     "tc",        "themedata",
        "title",      "txe",        "userprops",  "wgrffmtfilter", "xe",          "xmlnstbl",  "filetbl",
        "fontemb",    "fontfile",   "pgdsctbl",   "protusertbl",   "xmlopen",
    };
    return words;
}

// The characters a few words stand for.
char16_t wordCharacter(const QByteArray &word)
{
    // An unknown word gives 0, which bodyWord's test treats as no character.
    static const QHash<QByteArray, char16_t> characters = {
        {"emdash", 0x2014}, {"endash", 0x2013},    {"lquote", 0x2018},    {"rquote", 0x2019},
        {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"bullet", 0x2022}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005},
    };
    return characters.value(word, 0);
}

bool isUnderlineOn(const QByteArray &word)
{
    // \ul and its kinds (\uld dotted, \uldb double, \ulw words ...); \ulc
    // is the underline's colour, \ulnone turns it off.
    return word.startsWith("ul") && word != "ulnone" && word != "ulc";
}

// Unpaired surrogates (a hostile \uN, or one half lost to a format change)
// become U+FFFD, so that every string handed on is valid UTF-16.
QString validUtf16(const QString &text)
{
    // A valid pair is stepped over as a whole; a lone high half, or a low half with no high half
    // before it, is replaced. For example, "A", U+D800, "B" becomes "A", U+FFFD, "B".
    QString result = text;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            result[i] = QChar::ReplacementCharacter;
        }
    }
    return result;
}

// Holds a reference to the input, so the bytes must outlive the reader; read() keeps both within
// one call.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_in(bytes) {}

    // The document always starts with one empty paragraph. The loop ends only when the outermost
    // group closes, so any bytes after that brace are never read, and input that ends before it
    // throws.
    Document run()
    {
        if (!m_in.startsWith("{\\rtf"))
            throw Error(notRtfText);
        m_document.paragraphs.append(Paragraph());
        for (;;) {
            if (m_pos >= m_in.size())
                throw Error(truncatedText);
            const char c = m_in.at(m_pos++);
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                if (m_stack.isEmpty())
                    return finish();
                break;
            case '\\':
                control();
                break;
            // Literal line breaks in the file are not text.
            case '\r':
            case '\n':
                break;
            default:
                character(c, true);
                break;
            }
        }
    }

private:
    enum class Destination { Body, FontTable, ColorTable, Skip };
    enum class Script { Latin, Asian, Complex };

    // A copy of this state is pushed at every '{' and restored at the matching '}'.
    struct State
    {
        Destination destination = Destination::Body;
        int font = -1;       // the font's number; -1: \deff
        // 24 half-points, which is 12 pt.
        int halfPoints = 24;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int color = 0;
        int unicodeSkip = 1; // \uc
        // Some word processors give East Asian text its own size, weight
        // and font as "associated" properties (\dbch\afs32\ab): set while
        // \dbch is the script, they apply to the CJK characters only.
        Script script = Script::Latin;
        int asianFont = -1;
        int asianHalfPoints = 0;
        // -1 means unset; otherwise 0 or 1.
        int asianBold = -1;
        int asianItalic = -1;
        // When no associated property is set, append keeps its text as one run and does not split
        // it by script.
        bool hasAsian() const
        {
            return asianFont >= 0 || asianHalfPoints > 0 || asianBold >= 0 || asianItalic >= 0;
        }
    };

    struct Font
    {
        QString name;
        int charset = -1;
    };

    void openGroup()
    {
        // Bytes gathered under the outer state are decoded with that state before it is saved.
        flush();
        if (m_stack.size() >= maxDepth)
            throw Error(tooDeepText());
        m_stack.append(m_state);
        m_fallback = 0;
    }

    void closeGroup()
    {
        flush();
        // A font entry whose group closes without a ';' is still stored.
        if (m_state.destination == Destination::FontTable && m_fontOpen)
            endFont();
        // m_stack is never empty here: the outer group's close returns.
        m_state = m_stack.takeLast();
        m_fallback = 0;
    }

    void control()
    {
        if (m_pos >= m_in.size())
            throw Error(truncatedText);
        const char first = m_in.at(m_pos);
        // A non-letter after the backslash is a control symbol such as \' or \{.
        if (!isLetter(first)) {
            ++m_pos;
            symbol(first);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in.at(m_pos)))
            ++m_pos;
        const QByteArray word = m_in.mid(start, m_pos - start);
        bool hasValue = false;
        qint64 value = 0;
        const qsizetype numberStart = m_pos;
        // A '-' is part of the number only when a digit follows it.
        if (m_pos < m_in.size() && m_in.at(m_pos) == '-' && m_pos + 1 < m_in.size()
            && isDigit(m_in.at(m_pos + 1)))
            ++m_pos;
        if (m_pos < m_in.size() && isDigit(m_in.at(m_pos))) {
            hasValue = true;
            while (m_pos < m_in.size() && isDigit(m_in.at(m_pos))) {
                value = value * 10 + (m_in.at(m_pos) - '0');
                ++m_pos;
                // The loop stops one past the largest int so that -2147483648 still fits.
                // "\fs2147483648" passes this check, stays positive and is rejected below;
                // "\fs-2147483648" is negated and kept.
                if (value > std::numeric_limits<qint32>::max() + qint64(1))
                    throw Error(rangeText(word, m_in.mid(numberStart, m_pos - numberStart) + "..."));
            }
            if (m_in.at(numberStart) == '-')
                value = -value;
            if (value > std::numeric_limits<qint32>::max())
                throw Error(rangeText(word, m_in.mid(numberStart, m_pos - numberStart)));
        }
        // A single space ends a control word and is not text.
        if (m_pos < m_in.size() && m_in.at(m_pos) == ' ')
            ++m_pos;
        controlWord(word, hasValue, int(value));
    }

    void symbol(char c)
    {
        switch (c) {
        case '\'': {
            // Both hex digits must be present; two bytes that are not hex digits are consumed and
            // give no character.
            if (m_pos + 2 > m_in.size())
                throw Error(truncatedText);
            const int high = hexValue(m_in.at(m_pos));
            const int low = hexValue(m_in.at(m_pos + 1));
            m_pos += 2;
            if (high >= 0 && low >= 0)
                character(char(high * 16 + low), false);
            return;
        }
        case '\\':
        case '{':
        case '}':
            character(c, false);
            return;
        case '*':
            // The whole group is skipped, whatever destination follows the \*.
            m_state.destination = Destination::Skip;
            return;
        case '\r':
        case '\n':
            if (!takeFallback())
                controlWord("par", false, 0);
            return;
        case '~':
            if (!takeFallback())
                unicode(0x00A0);
            return;
        case '_':
            if (!takeFallback())
                unicode(0x2011);
            return;
        default:
            // \- (optional hyphen), \| \: and the like show nothing.
            takeFallback();
            return;
        }
    }

    void controlWord(const QByteArray &word, bool hasValue, int value)
    {
        if (word == "bin") {
            // The data may hold any byte, braces included: step over it
            // whatever the destination.
            flush();
            // \bin is handled before the fallback and Skip checks; a missing or negative length
            // skips nothing, and a length past the end of the input throws.
            const qint64 length = hasValue ? std::max(value, 0) : 0;
            if (m_in.size() - m_pos < length)
                throw Error(truncatedText);
            m_pos += qsizetype(length);
            return;
        }
        // A control word counts as one fallback character too.
        if (takeFallback())
            return;
        if (m_state.destination == Destination::Skip)
            return;
        // Pending bytes are decoded before the word can change the font or destination.
        flush();
        if (skippedDestinations().contains(word)) {
            m_state.destination = Destination::Skip;
            return;
        }
        if (word == "u") {
            if (!hasValue)
                return;
            if (value < -32768 || value > 65535)
                throw Error(rangeText(word, QByteArray::number(value)));
            unicode(char16_t(value < 0 ? value + 65536 : value));
            // The next unicodeSkip characters, symbols or words are the fallback for readers
            // without Unicode, and are dropped.
            m_fallback = m_state.unicodeSkip;
            return;
        }
        if (word == "uc") {
            // A missing value gives 1; values are limited to 0..16.
            m_state.unicodeSkip = std::clamp(hasValue ? value : 1, 0, 16);
            return;
        }
        switch (m_state.destination) {
        case Destination::FontTable:
            fontTableWord(word, hasValue, value);
            return;
        case Destination::ColorTable:
            colorTableWord(word, value);
            return;
        case Destination::Body:
        case Destination::Skip:
            break;
        }
        bodyWord(word, hasValue, value);
    }

    void bodyWord(const QByteArray &word, bool hasValue, int value)
    {
        // A word with no value or a non-zero value turns a flag on: \b on, \b0 off.
        const bool on = !hasValue || value != 0;
        if (word == "ansicpg") {
            // Used only when the current font's charset gives no codec.
            m_codePage = value;
        } else if (word == "deff") {
            m_defaultFont = value;
        } else if (word == "fonttbl") {
            m_state.destination = Destination::FontTable;
        } else if (word == "colortbl") {
            m_state.destination = Destination::ColorTable;
            m_colorOpen = false;
            m_pendingColor = Color();
        } else if (word == "plain") {
            const State defaults;
            m_state.font = defaults.font;
            m_state.halfPoints = defaults.halfPoints;
            m_state.bold = m_state.italic = m_state.underline = false;
            m_state.color = defaults.color;
            m_state.script = defaults.script;
            m_state.asianFont = defaults.asianFont;
            m_state.asianHalfPoints = defaults.asianHalfPoints;
            m_state.asianBold = defaults.asianBold;
            m_state.asianItalic = defaults.asianItalic;
        } else if (word == "loch" || word == "hich" || word == "ltrch") {
            m_state.script = Script::Latin;
        } else if (word == "dbch") {
            m_state.script = Script::Asian;
        } else if (word == "rtlch") {
            m_state.script = Script::Complex;
        } else if (word == "af" || word == "afs" || word == "ab" || word == "ai") {
            // Associated properties count only while \dbch is the script; the others are ignored.
            if (m_state.script != Script::Asian)
                return;
            if (word == "af")
                m_state.asianFont = value;
            else if (word == "afs" && hasValue && value > 0)
                m_state.asianHalfPoints = std::min(value, 3276);
            else if (word == "ab")
                m_state.asianBold = on;
            else if (word == "ai")
                m_state.asianItalic = on;
        } else if (word == "par" || word == "row") {
            // \row ends a table row as a paragraph.
            m_document.paragraphs.append(Paragraph());
        } else if (word == "line") {
            // U+2028, which the writer turns back into \line.
            unicode(QChar::LineSeparator);
        } else if (word == "tab" || word == "cell" || word == "nestcell") {
            // A table cell becomes a tab within the paragraph.
            unicode(u'\t');
        } else if (word == "b") {
            m_state.bold = on;
        } else if (word == "i") {
            m_state.italic = on;
        } else if (word == "ulnone") {
            m_state.underline = false;
        } else if (isUnderlineOn(word)) {
            m_state.underline = on;
        } else if (word == "f") {
            m_state.font = hasValue ? value : -1;
        } else if (word == "fs") {
            // Sizes up to 1638 pt; a size of zero or less keeps the size.
            if (hasValue && value > 0)
                m_state.halfPoints = std::min(value, 3276);
            else if (!hasValue)
                m_state.halfPoints = 24;
        } else if (word == "cf") {
            // An index into the colour table; 0 and out-of-range indexes mean the default colour
            // (see currentFormat).
            m_state.color = value;
        } else if (const char16_t c = wordCharacter(word)) {
            unicode(c);
        }
    }

    void fontTableWord(const QByteArray &word, bool hasValue, int value)
    {
        // Each \f starts a new entry and stores any entry still open, so entries without a ';' are
        // kept.
        if (word == "f") {
            if (m_fontOpen)
                endFont();
            m_fontOpen = true;
            m_fontNumber = value;
            m_font = Font();
        } else if (word == "fcharset" && m_fontOpen) {
            m_font.charset = value;
        }
    }

    void colorTableWord(const QByteArray &word, int value)
    {
        // Components are clamped to 0..255. Words other than the three components are ignored and
        // do not mark an entry as begun.
        const int component = std::clamp(value, 0, 255);
        if (word == "red")
            m_pendingColor.red = component;
        else if (word == "green")
            m_pendingColor.green = component;
        else if (word == "blue")
            m_pendingColor.blue = component;
        else
            return;
        m_colorOpen = true;
    }

    void endFont()
    {
        // The name's pending bytes are decoded with this entry's own charset, since flush reads
        // m_font in the font table.
        flush();
        m_font.name = validUtf16(m_font.name).trimmed();
        // A repeated font number replaces the earlier entry.
        m_fonts.insert(m_fontNumber, m_font);
        m_fontOpen = false;
    }

    // A byte of text: literal (as it stands in the file) or from \'hh, \\,
    // \{ or \}. Only a literal ';' ends a table entry.
    void character(char c, bool literal)
    {
        // A byte can be a fallback character and is then dropped.
        if (takeFallback())
            return;
        switch (m_state.destination) {
        case Destination::Skip:
            return;
        case Destination::ColorTable:
            if (literal && c == ';') {
                // Each ';' adds an entry; one with no components, such as the leading ';', is the
                // default Color.
                m_colors.append(m_colorOpen ? m_pendingColor : Color());
                m_colorOpen = false;
                m_pendingColor = Color();
            }
            return;
        case Destination::FontTable:
            if (literal && c == ';') {
                if (m_fontOpen)
                    endFont();
                return;
            }
            // Bytes outside an open font entry (between entries) are dropped.
            if (!m_fontOpen)
                return;
            break;
        case Destination::Body:
            break;
        }
        if (c == '\t') {
            // Pending bytes are decoded first so that the tab keeps its place in the text.
            flush();
            unicode(u'\t');
            return;
        }
        // Other control bytes show nothing; a multi-byte character's later
        // bytes are never below 0x40 in the code pages we read.
        if (uchar(c) < 0x20)
            return;
        // Gathered until the next flush, where all of them are decoded together.
        m_bytes.append(c);
    }

    // True when the character is a \uN fallback, which is skipped.
    bool takeFallback()
    {
        if (m_fallback <= 0)
            return false;
        --m_fallback;
        return true;
    }

    void unicode(char16_t c)
    {
        // Pending bytes are decoded first so that they stay before this character.
        flush();
        // A pair's high half waits for its low half (the next \uN), so
        // that the pair is classified and kept as one character.
        if (QChar::isHighSurrogate(c) && m_highSurrogate == 0) {
            m_highSurrogate = c;
            return;
        }
        // A second high half arriving while one is held goes out after the held one; finish's
        // validUtf16 later replaces any half that has no partner.
        append(QString(QChar(c)));
    }

    // Decodes the bytes gathered since the last flush: a run of \'hh (and
    // of plain text) is one multi-byte text in the font's code page.
    void flush()
    {
        if (m_bytes.isEmpty())
            return;
        // The buffer is emptied before decoding, so the append below cannot see these bytes again.
        const QByteArray bytes = std::exchange(m_bytes, QByteArray());
        QByteArray codec;
        // In the font table the open entry's charset applies; in the body it is the current font's
        // (or \deff's) charset. For example, charset 134 gives GBK, while charset 1 gives no codec
        // and falls to \ansicpg, so 936 also gives GBK.
        if (m_state.destination == Destination::FontTable)
            codec = charsetCodec(m_font.charset);
        else
            codec = charsetCodec(m_fonts.value(fontNumber(), Font()).charset);
        // Without \ansicpg the code page is windows-1252.
        if (codec.isEmpty())
            codec = m_codePage < 0 ? QByteArray("windows-1252") : codePageCodec(m_codePage);
        // A new decoder is made on each call, so the bytes of one character must all arrive
        // between two flushes.
        QStringDecoder decoder(codec.constData());
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringDecoder::Latin1);
        append(decoder.decode(bytes));
    }

    void append(QString text)
    {
        // A held high half is put in front of whatever text comes next, decoded bytes included.
        if (m_highSurrogate != 0)
            text.prepend(QChar(std::exchange(m_highSurrogate, char16_t(0))));
        if (m_state.destination == Destination::FontTable) {
            if (m_fontOpen)
                m_font.name += text;
            return;
        }
        // Text in the colour table or in skipped groups is dropped.
        if (m_state.destination != Destination::Body)
            return;
        if (!m_state.hasAsian()) {
            appendRun(text, currentFormat(false));
            return;
        }
        // The text is cut into alternating Latin and Asian stretches, each with its own format:
        // "ab中文" gives "ab" with the Latin format and "中文" with the associated one.
        qsizetype start = 0;
        while (start < text.size()) {
            const bool asian = isAsian(text, start);
            qsizetype end = start;
            while (end < text.size() && isAsian(text, end) == asian)
                end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
            appendRun(text.mid(start, end - start), currentFormat(asian));
            start = end;
        }
    }

    void appendRun(const QString &text, const Format &format)
    {
        QList<Run> &runs = m_document.paragraphs.last().runs;
        // Text with the same format as the last run joins it, so appendRun never leaves two
        // adjacent runs with equal formats.
        if (!runs.isEmpty() && runs.last().format == format)
            runs.last().text += text;
        else
            runs.append(Run{text, format});
    }

    // Han, kana, Hangul, CJK punctuation and full-width forms.
    static bool isAsian(const QString &text, qsizetype at)
    {
        // A surrogate pair is combined into its code point, so that characters from U+20000 up
        // count as Asian.
        char32_t c = text.at(at).unicode();
        if (QChar::isHighSurrogate(c) && at + 1 < text.size() && text.at(at + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
        return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F)
            || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
            || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
    }

    int fontNumber() const
    {
        // A font of -1 (none set, or \f without a value) means the \deff font.
        return m_state.font < 0 ? m_defaultFont : m_state.font;
    }

    Format currentFormat(bool asian) const
    {
        Format format;
        // A font number missing from the table gives an empty family.
        format.family = m_fonts.value(fontNumber(), Font()).name;
        // Half-points to points: 21 gives 10.5.
        format.pointSize = m_state.halfPoints / 2.0;
        format.bold = m_state.bold;
        format.italic = m_state.italic;
        if (asian) {
            // The associated font applies only when it is in the font table.
            if (m_state.asianFont >= 0 && m_fonts.contains(m_state.asianFont))
                format.family = m_fonts.value(m_state.asianFont).name;
            if (m_state.asianHalfPoints > 0)
                format.pointSize = m_state.asianHalfPoints / 2.0;
            if (m_state.asianBold >= 0)
                format.bold = m_state.asianBold == 1;
            if (m_state.asianItalic >= 0)
                format.italic = m_state.asianItalic == 1;
        }
        format.underline = m_state.underline;
        // Index 0 and indexes past the table keep the default colour.
        if (m_state.color > 0 && m_state.color < m_colors.size())
            format.color = m_colors.at(m_state.color);
        return format;
    }

    Document finish()
    {
        // A high half still held is appended as it is, and the loop below then replaces it with
        // U+FFFD.
        if (m_highSurrogate != 0)
            append(QString());
        for (Paragraph &paragraph : m_document.paragraphs) {
            for (Run &run : paragraph.runs)
                run.text = validUtf16(run.text);
        }
        return std::move(m_document);
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    const QByteArray &m_in;
    qsizetype m_pos = 0;
    QList<State> m_stack;
    State m_state;
    int m_fallback = 0; // \uN fallback characters still to skip
    // A high surrogate waiting for its low half; 0 when none is held.
    char16_t m_highSurrogate = 0;
    QByteArray m_bytes;
    // -1 while the document has no \ansicpg.
    int m_codePage = -1;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    bool m_fontOpen = false;
    // The number and content of the font-table entry being read, while m_fontOpen is true.
    int m_fontNumber = 0;
    Font m_font;
    QList<Color> m_colors;
    bool m_colorOpen = false;
    // The components of the colour entry being read, stored at its ';'.
    Color m_pendingColor;
    Document m_document;
};

// ---- Writing ----------------------------------------------------------------

// `inTable`: a font name, where a plain ';' would end the entry.
void appendEscaped(QByteArray &out, const QString &text, bool &afterWord, bool inTable = false)
{
    auto word = [&](const char *name) {
        out += '\\';
        out += name;
        afterWord = true;
    };
    // afterWord records whether the output ends with a control word; a printable character after
    // one gets a space first so that it is not read as part of the word. Escaped braces and
    // backslashes are control symbols and need no delimiter.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
            afterWord = false;
        } else if (u == u'\t') {
            word("tab");
        } else if (u == QChar::LineSeparator) {
            word("line");
        } else if (u >= 0x20 && u < 0x7F && !(inTable && u == u';')) {
            if (afterWord)
                out += ' ';
            out += char(u);
            afterWord = false;
        } else {
            out += "\\u";
            out += QByteArray::number(u > 0x7FFF ? int(u) - 65536 : int(u));
            out += '?';
            afterWord = false;
        }
    }
}

// Chooses between \fcharset 0 and 134 for a font name in document().
bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

Document read(const QByteArray &bytes)
{
    // Throws Error for input that does not start with "{\rtf", that ends early, that nests groups
    // too deeply, or whose numbers are out of range.
    return Reader(bytes).run();
}

QByteArray write(const Document &document, const QString &defaultFamily)
{
    Writer writer(defaultFamily);
    // \pard is written once; \par is written only between paragraphs, so an empty document gives
    // no \par.
    writer.word("pard");
    for (qsizetype i = 0; i < document.paragraphs.size(); ++i) {
        if (i > 0)
            writer.word("par");
        for (const Run &run : document.paragraphs.at(i).runs) {
            // Each run writes its whole format, starting with \plain, so no run depends on the one
            // before it.
            writer.format(run.format);
            writer.text(run.text);
        }
    }
    return writer.document();
}

Writer::Writer(const QString &defaultFamily)
{
    // Font 0 is the default family, which matches the \deff0 that document() writes.
    m_fonts.append(defaultFamily);
}

int Writer::font(const QString &family)
{
    // An empty family uses the default font 0.
    if (family.isEmpty())
        return 0;
    // Families are numbered in the order they are first seen: with a default family, "Arial" gets
    // 1 and gets 1 again later; the default family itself gives 0.
    qsizetype index = m_fonts.indexOf(family);
    if (index < 0) {
        index = m_fonts.size();
        m_fonts.append(family);
    }
    return int(index);
}

int Writer::color(const Color &color)
{
    qsizetype index = m_colors.indexOf(color);
    if (index < 0) {
        index = m_colors.size();
        m_colors.append(color);
    }
    // Indexes start at 1 because the colour table's first entry, the lone ';' in document(), is
    // the default colour.
    return int(index) + 1;
}

void Writer::word(const char *name)
{
    m_body += '\\';
    m_body += name;
    // The next text writes a space first, ending the word.
    m_afterWord = true;
}

void Writer::word(const char *name, qint64 value)
{
    word(name);
    // The number follows the word directly; a negative value carries its '-'.
    m_body += QByteArray::number(value);
}

void Writer::open()
{
    m_body += '{';
    m_afterWord = false;
}

void Writer::close()
{
    m_body += '}';
    m_afterWord = false;
}

void Writer::text(const QString &text)
{
    appendEscaped(m_body, text, m_afterWord);
}

void Writer::hex(const QByteArray &data)
{
    const QByteArray digits = data.toHex();
    // Lines of 128 hex digits (64 bytes), each after a newline; empty data writes only the final
    // newline.
    for (qsizetype i = 0; i < digits.size(); i += 128) {
        m_body += '\n';
        m_body += digits.mid(i, 128);
    }
    m_body += '\n';
    m_afterWord = false;
}

void Writer::format(const Format &format)
{
    // \plain clears the previous run's formatting, so only the flags that are on need writing.
    word("plain");
    // The font for East Asian text too, which word processors otherwise
    // set apart (\dbch\af) and would show in a default face.
    const int number = font(format.family);
    word("dbch");
    word("af", number);
    word("loch");
    word("f", number);
    // Points are rounded to half-points with at least 1: 10.5 gives 21, and 0.2 gives 1.
    word("fs", std::max(1, qRound(format.pointSize * 2)));
    if (format.bold)
        word("b");
    if (format.italic)
        word("i");
    if (format.underline)
        word("ul");
    // The default colour writes no \cf, so the reader keeps its default.
    if (format.color != Color())
        word("cf", color(format.color));
}

QByteArray Writer::document() const
{
    // Must be called after all format() calls, since the font and colour tables are built from
    // what they registered.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\n{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        const QString &name = m_fonts.at(i);
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (isAscii(name) ? "0" : "134");
        // The space that afterWord adds separates \fcharsetN from a name starting with a printable
        // character.
        bool afterWord = true;
        appendEscaped(out, name, afterWord, true);
        out += ";}";
    }
    // The colour table starts with an empty entry, which is why Writer::color numbers from 1.
    out += "}\n{\\colortbl;";
    for (const Color &c : m_colors)
        out += "\\red" + QByteArray::number(c.red) + "\\green" + QByteArray::number(c.green) + "\\blue"
            + QByteArray::number(c.blue) + ';';
    out += "}\n";
    out += m_body;
    out += "}\n";
    return out;
}

} // namespace Rtf

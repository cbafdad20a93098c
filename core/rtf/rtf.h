#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <QtGlobal>
#include <stdexcept>

// Our RTF subset: enough of the format to keep the operator's note (runs of
// text with a font, size, bold, italic, underline and colour, in paragraphs)
// and to read what word processors write for such text, and the writing
// primitives the report export builds pages from.
//
// Reading understands groups, the font and colour tables, the character
// words \plain \b \i \ul \ulnone \f \fs \cf, \par \line \tab, \uN with its
// \ucN fallback, and \'hh bytes decoded by the font's charset (GBK for 134,
// windows-1252 for 0) or \ansicpg. \binN data, {\*...} groups and the
// destinations that hold no body text (stylesheet, info, pictures, shapes,
// headers, fields' instructions ...) are skipped; other words are ignored.
// Text held as a QString uses '\t' for a tab and U+2028 (QChar::LineSeparator)
// for a line break inside a paragraph.
namespace Rtf {

// A colour as the colour table holds it; the table's "auto" reads as black.
struct Color
{
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Color &, const Color &) = default;
};

struct Format
{
    QString family;         // empty: the writer's default family
    double pointSize = 12;  // kept in half points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Color color;
    friend bool operator==(const Format &, const Format &) = default;
};

struct Run
{
    QString text;
    Format format;
    friend bool operator==(const Run &, const Run &) = default;
};

struct Paragraph
{
    QList<Run> runs;
    QString text() const;
    friend bool operator==(const Paragraph &, const Paragraph &) = default;
};

// Always at least one paragraph once read.
struct Document
{
    QList<Paragraph> paragraphs;
    // The paragraphs' texts joined by '\n'.
    QString plainText() const;
    friend bool operator==(const Document &, const Document &) = default;
};

// Why a file could not be read, in words for the operator.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

// Groups may nest this deep (the outer group counts); deeper is an error.
inline constexpr int maxDepth = 200;

// Throws Error for a file that does not start with "{\rtf", ends before its
// outer group closes, nests deeper than maxDepth or holds a number out of
// range. Adjacent runs of the same format are joined.
Document read(const QByteArray &bytes);

// "{\rtf1\ansi\ansicpg936\deff0", the font and colour tables, then each
// paragraph's runs with their control words, "\par" between paragraphs.
// Every character outside ASCII is written as \uN? (font names too), so the
// file reads the same under any code page. A run with an empty family takes
// font 0, the default family.
QByteArray write(const Document &document, const QString &defaultFamily = QStringLiteral("宋体"));

// Builds an RTF file: the body is written through the primitives below, the
// fonts and colours it names are collected on the way, and document() puts
// the header and the tables in front of the body.
class Writer
{
public:
    explicit Writer(const QString &defaultFamily = QStringLiteral("宋体"));

    // The number of the family in the font table (added when new; the
    // default family is font 0; an empty family is the default).
    int font(const QString &family);
    // The index of the colour in the colour table (added when new). Index 0
    // is "auto"; real colours start at 1.
    int color(const Color &color);

    // "\name" or "\nameN".
    void word(const char *name);
    void word(const char *name, qint64 value);
    void open();   // "{"
    void close();  // "}"
    // Text, escaped: \ { } as \\ \{ \}, a tab as \tab, a line break
    // (U+2028) as \line, anything else outside printable ASCII as \uN?.
    void text(const QString &text);
    // Binary data as hex digits (a picture's), in lines of 128 digits.
    void hex(const QByteArray &data);
    // The character words of a run: \plain, then the font (for East Asian
    // text too), size and the styles.
    void format(const Format &format);

    // The whole file.
    QByteArray document() const;

private:
    void delimit();

    QStringList m_fonts;
    QList<Color> m_colors;
    QByteArray m_body;
    bool m_afterWord = false;
};

} // namespace Rtf

/*
 * Tests for the Rtf codec: documents written with Rtf::write must come back unchanged from
 * Rtf::read, and the output must use only ASCII control words. The reader is checked against
 * hand-written and word-processor-style RTF, including charsets, Unicode escapes, skipped
 * destinations and East Asian font properties. Broken input must raise Rtf::Error with a fixed
 * Chinese reason. Randomly mutated files must end in either a document or that error. Small
 * helpers build formats and documents, and PrintTo overloads let gtest print them in failure
 * messages.
 */
#include "rtf/rtf.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::Literals::StringLiterals;

namespace Rtf {

// Failures show the document run by run.
void PrintTo(const Document &document, std::ostream *os)
{
    // gtest finds this overload by argument-dependent lookup in namespace Rtf, so EXPECT_EQ on
    // documents prints each paragraph as a ¶ followed by bracketed runs. Each run shows family,
    // size, b/i/u flags, colour and quoted text.
    for (const Paragraph &paragraph : document.paragraphs) {
        *os << "\n  ¶";
        for (const Run &run : paragraph.runs) {
            const Format &f = run.format;
            *os << " [" << f.family.toStdString() << ' ' << f.pointSize << (f.bold ? " b" : "")
                << (f.italic ? " i" : "") << (f.underline ? " u" : "") << " #" << f.color.red << ','
                << f.color.green << ',' << f.color.blue << "] \"" << run.text.toStdString() << '"';
        }
    }
}

void PrintTo(const Run &run, std::ostream *os)
{
    // A single run is wrapped in a one-paragraph document so that runs print in the same form as
    // whole documents.
    PrintTo(Document{{Paragraph{{run}}}}, os);
}

} // namespace Rtf

namespace {

// songti() is the format the reader's expected results start from: family 宋体 at 12 pt, with every
// other field left at the Format defaults.
Rtf::Format songti(double size = 12)
{
    Rtf::Format f;
    f.family = u"宋体"_s;
    f.pointSize = size;
    return f;
}

// doc turns each inner list of runs into one paragraph, so {} yields an empty paragraph that the
// round trip must keep.
Rtf::Document doc(const QList<QList<Rtf::Run>> &paragraphs)
{
    Rtf::Document d;
    for (const QList<Rtf::Run> &runs : paragraphs)
        d.paragraphs.append(Rtf::Paragraph{runs});
    return d;
}

// with takes the format by value, so the lambda changes a copy and the songti() default is never
// shared between cases.
template<class F>
Rtf::Format with(F change, Rtf::Format f = songti())
{
    change(f);
    return f;
}

// readError returns the reason of an Rtf::Error. If the read succeeds it returns the marker
// "(read)", so that case fails against any expected reason. Any other exception type escapes and
// fails the test.
QString readError(const QByteArray &bytes)
{
    try {
        Rtf::read(bytes);
    } catch (const Rtf::Error &e) {
        return e.reason();
    }
    return u"(read)"_s;
}

const QByteArray gbkSample =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
    "\\f0\\fs24 \\'c4\\'e3\\'ba\\'c3\\par}";

// What a word processor writes for a short Chinese note.
const QByteArray wordProcessorSample =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\nouicompat\\deflang1033\\deflangfe2052"
    "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fprq2\\fcharset0 Calibri;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
    "\\pard\\sa200\\sl276\\slmult1\\lang2052\\f0\\fs22 \\u-28709?\\'bb\\'f5\\cf1\\b\\f1 OK\\cf0\\b0\\par\r\n"
    "}\r\n";

// ---- Round trips -------------------------------------------------------------------

TEST(RtfCodec, DocumentsSurviveWritingAndReading)
{
    // Each style differs from songti() in one field only, so a mismatch points to that single
    // control word.
    const auto bold = with([](Rtf::Format &f) { f.bold = true; });
    const auto italic = with([](Rtf::Format &f) { f.italic = true; });
    const auto underline = with([](Rtf::Format &f) { f.underline = true; });
    const auto red = with([](Rtf::Format &f) { f.color = {255, 0, 0}; });
    const auto arial = with([](Rtf::Format &f) { f.family = u"Arial"_s; });
    // all sets every flag, a colour and a half-point size (10.5, written as fs21) together, to
    // check that they combine.
    const auto all = with([](Rtf::Format &f) {
        f.bold = f.italic = f.underline = true;
        f.color = {0, 128, 255};
        f.pointSize = 10.5;
    });
    struct Case
    {
        const char *name;
        Rtf::Document document;
    };
    const QList<Case> cases = {
        {"plain", doc({{{u"hello"_s, songti()}}})},
        {"bold", doc({{{u"plain "_s, songti()}, {u"bold"_s, bold}}})},
        {"italic", doc({{{u"italic"_s, italic}}})},
        {"underline", doc({{{u"under"_s, underline}, {u"line"_s, songti()}}})},
        {"every style and a colour", doc({{{u"all"_s, all}}})},
        {"two fonts", doc({{{u"中文"_s, songti()}, {u"Latin"_s, arial}}})},
        {"sizes 8 and 36", doc({{{u"small"_s, songti(8)}, {u"large"_s, songti(36)}}})},
        {"red", doc({{{u"红色"_s, red}, {u"黑色"_s, songti()}}})},
        {"CJK", doc({{{u"进货单：苹果 12 箱"_s, songti()}}})},
        {"astral characters", doc({{{u"😀 𠀀𪚥"_s, songti()}}})},
        {"tabs and line breaks", doc({{{u"a\tb"_s + QChar(QChar::LineSeparator) + u"c"_s, songti()}}})},
        {"escaped characters", doc({{{u"{braces} back\\slash ?;"_s, songti()}}})},
        {"text that looks like a control word's end", doc({{{u"12 "_s, bold}, {u" 3-4"_s, songti()}}})},
        {"a fallback mark after a character", doc({{{u"进?"_s, songti()}}})},
        {"paragraphs, an empty one among them",
         doc({{{u"one"_s, songti()}}, {}, {{u"three"_s, bold}, {u"三"_s, red}}})},
        {"a font name with a semicolon and CJK",
         doc({{{u"x"_s, with([](Rtf::Format &f) { f.family = u"微软雅黑;Light"_s; })}}})},
        {"control characters", doc({{{u"a"_s + QChar(1) + u"b\nc"_s, songti()}}})},
    };
    // SCOPED_TRACE names the failing case, and the streamed bytes show what the writer produced.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = Rtf::write(c.document);
        EXPECT_EQ(Rtf::read(bytes), c.document) << bytes.toStdString();
    }
}

TEST(RtfCodec, WritesOnlyAsciiWithTheControlWordsOfTheFormat)
{
    const Rtf::Document d =
        doc({{{u"进\t{x}"_s + QChar(QChar::LineSeparator), with([](Rtf::Format &f) { f.bold = true; })}},
             {{u"𠀀"_s, with([](Rtf::Format &f) { f.color = {255, 0, 0}; }, songti(8))}}});
    const QByteArray bytes = Rtf::write(d);
    EXPECT_TRUE(bytes.startsWith("{\\rtf1\\ansi\\ansicpg936\\deff0")) << bytes.toStdString();
    for (const char *expected : {"{\\f0\\fnil\\fcharset134\\u23435?\\u20307?;}", "{\\colortbl;\\red255\\green0\\blue0;}",
                                 "\\plain\\dbch\\af0\\loch\\f0\\fs24\\b\\u-28709?\\tab\\{x\\}\\line\\par",
                                 "\\plain\\dbch\\af0\\loch\\f0\\fs16\\cf1\\u-10176?\\u-9216?}"})
        EXPECT_TRUE(bytes.contains(expected)) << expected << " in " << bytes.toStdString();
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }));
}

// ---- Reading --------------------------------------------------------------------------

TEST(RtfCodec, ReadsGbkBytesInTheFontsCharset)
{
    const Rtf::Document d = Rtf::read(gbkSample);
    ASSERT_FALSE(d.paragraphs.isEmpty());
    // fs24 is 24 half points, so 12 pt. The \'hh bytes are decoded with the GBK charset of font
    // f0.
    EXPECT_EQ(d.paragraphs.first().runs, (QList<Rtf::Run>{{u"你好"_s, songti(12)}}));
}

TEST(RtfCodec, ReadsWhatAWordProcessorWrites)
{
    // The sample has a generator destination, a colour table, paragraph spacing and CRLF line
    // ends; only the text and character formats should survive.
    const Rtf::Document d = Rtf::read(wordProcessorSample);
    ASSERT_FALSE(d.paragraphs.isEmpty());
    const auto calibri = with([](Rtf::Format &f) {
        f.family = u"Calibri"_s;
        f.bold = true;
        f.color = {255, 0, 0};
    }, songti(11));
    EXPECT_EQ(d.paragraphs.first().runs, (QList<Rtf::Run>{{u"进货"_s, songti(11)}, {u"OK"_s, calibri}}));
}

TEST(RtfCodec, ReadsTheSubsetAndSkipsTheRest)
{
    const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset134 SimSun;}}";
    struct Case
    {
        const char *name;
        QByteArray body;
        QString text;
    };
    const QList<Case> cases = {
        {"windows-1252 for charset 0", "caf\\'e9", u"café"_s},
        {"GBK for charset 134 between ASCII", "\\f1 a\\'c4\\'e3b", u"a你b"_s},
        {"\\uc2 skips two fallback bytes", "\\uc2\\u20320\\'c4\\'e3!", u"你!"_s},
        {"\\uc0 skips nothing", "\\uc0\\u20320!", u"你!"_s},
        {"a fallback is skipped only within its group", "{\\u20320}x", u"你x"_s},
        {"surrogate pairs", "\\u-10179?\\u-8704?", u"😀"_s},
        {"a lone surrogate becomes U+FFFD", "\\u-10179?x", u"\uFFFDx"_s},
        {"\\bin data is skipped, braces and all", "a{\\*\\blob\\bin4 }{\\}}b", u"ab"_s},
        {"\\bin in the body", "a\\bin3 {{{b", u"ab"_s},
        {"starred and unknown destinations", "a{\\*\\unknown x{y}z}{\\stylesheet{\\s0 Normal;}}{\\info{\\title t}}b",
         u"ab"_s},
        {"pictures and shapes", "a{\\pict\\pngblip 89504e47}{\\shp{\\*\\shpinst{\\sp{\\sn x}{\\sv 1}}}}b", u"ab"_s},
        {"unknown words are ignored", "\\foo\\bar12 a\\baz-3 b", u"ab"_s},
        {"escaped characters", "\\{a\\}\\\\", u"{a}\\"_s},
        {"tab, line, paragraph", "a\\tab b\\line c\\par d", u"a\tb\u2028c\nd"_s},
        {"a backslash before a line end is a paragraph", "a\\\nb", u"a\nb"_s},
        {"line ends in the file are no text", "a\r\nb", u"ab"_s},
        {"special characters", "\\emdash\\~\\ldblquote x\\rdblquote", u"—\u00A0“x”"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each body is wrapped in the same header, with Arial as f0 in charset 0 and SimSun as f1
        // in charset 134, and then closed; only the plain text is compared.
        EXPECT_EQ(Rtf::read(head + c.body + "}").plainText(), c.text);
    }
    // No font charset and \ansicpg936: the code page decides.
    EXPECT_EQ(Rtf::read("{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3}").plainText(), u"你"_s);
}

TEST(RtfCodec, ReadsCharacterFormatsAndTheirResets)
{
    const QByteArray bytes =
        "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset134 \\u23435?\\u20307?;}}"
        "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\b a\\b0 b\\i c\\i0\\ul d\\ulnone\\ul0 e{\\cf2 f}\\cf9 g\\f0\\fs16 h\\plain i{\\b\\i\\ul\\cf1\\fs72 j}k\\uld l}";
    const Rtf::Document d = Rtf::read(bytes);
    // f wraps with() over songti(), because the header's deff1 makes the 宋体 entry f1 the default
    // font.
    const auto f = [](auto change) { return with(change); };
    const QList<Rtf::Run> expected = {
        {u"a"_s, f([](Rtf::Format &x) { x.bold = true; })},
        {u"b"_s, songti()},
        {u"c"_s, f([](Rtf::Format &x) { x.italic = true; })},
        {u"d"_s, f([](Rtf::Format &x) { x.underline = true; })},
        {u"e"_s, songti()},
        {u"f"_s, f([](Rtf::Format &x) { x.color = {0, 0, 255}; })},
        {u"g"_s, songti()}, // a colour outside the table is auto
        {u"h"_s, f([](Rtf::Format &x) {
             x.family = u"Arial"_s;
             // fs16 gives 8 pt.
             x.pointSize = 8;
         })},
        {u"i"_s, songti()},
        {u"j"_s, f([](Rtf::Format &x) {
             x.bold = x.italic = x.underline = true;
             x.color = {255, 0, 0};
             // fs72 gives 36 pt.
             x.pointSize = 36;
         })},
        {u"k"_s, songti()},
        {u"l"_s, f([](Rtf::Format &x) { x.underline = true; })},
    };
    ASSERT_EQ(d.paragraphs.size(), 1);
    EXPECT_EQ(d.paragraphs.first().runs, expected);
}

TEST(RtfCodec, ReadsEastAsianPropertiesForCjkCharactersOnly)
{
    // As a word processor writes a bold 16 pt Chinese title: size, weight
    // and font of the East Asian script set under \dbch, those of the
    // complex script under \rtlch (not ours), and a font name in Shift_JIS.
    const QByteArray bytes =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f4\\fcharset128 \\'91\\'76\\'91\\'cc;}"
        "{\\f7\\fnil\\fcharset0 Noto Sans CJK SC;}}"
        "\\pard\\plain \\rtlch\\af0\\afs40\\ab \\ltrch\\hich\\af4\\loch\\f4\\fs24\\dbch\\af7"
        "{\\hich\\af4\\loch\\f4\\dbch\\afs32\\ab\\dbch \\u26412\\'3f\\u21608\\'3f OK\\u-10179?\\u-8704?\\u-10172?\\u-9023?}"
        "\\par\\plain \\'41\\u20013?}";
    // CJK characters take the af7 font, the afs32 size (16 pt) and the ab weight set under dbch.
    // Latin text takes the loch properties, and the rtlch values are not applied.
    const Rtf::Document d = Rtf::read(bytes);
    Rtf::Format title;
    title.family = u"Noto Sans CJK SC"_s;
    title.pointSize = 16;
    title.bold = true;
    Rtf::Format arial;
    arial.family = u"Arial"_s;
    ASSERT_EQ(d.paragraphs.size(), 2);
    // An emoji goes with the Latin text, a character of CJK extension B
    // with the Chinese.
    EXPECT_EQ(d.paragraphs.at(0).runs,
              (QList<Rtf::Run>{{u"本周"_s, title}, {u" OK😀"_s, songti()}, {u"𡃁"_s, title}}));
    EXPECT_EQ(d.paragraphs.at(1).runs, (QList<Rtf::Run>{{u"A中"_s, arial}}));
}

// ---- Hostile files ----------------------------------------------------------------------

TEST(RtfCodec, RefusesBrokenFilesWithTheirReason)
{
    const QString notRtf = u"不是RTF文件：文件没有以“{\\rtf”开头"_s;
    const QString truncated = u"RTF文件不完整：文件在最外层的组结束之前就结束了"_s;
    const QString tooDeep = u"RTF文件的组嵌套超过200层"_s;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString reason;
    };
    // Two hundred '{' after the outer group make 201 levels, one over the limit. The later check
    // with 199 stays at exactly 200 levels.
    const QList<Case> cases = {
        {"empty", "", notRtf},
        {"plain text", "hello", notRtf},
        {"a leading blank", " {\\rtf1}", notRtf},
        {"no closing brace", "{\\rtf1\\ansi hello", truncated},
        {"an inner group left open", "{\\rtf1{\\b x}{\\i y}", truncated},
        {"ends in a backslash", "{\\rtf1 a\\", truncated},
        {"ends inside \\'hh", "{\\rtf1 a\\'c", truncated},
        {"\\bin longer than the file", "{\\rtf1 \\bin100 abc}", truncated},
        {"201 nested groups", "{\\rtf1" + QByteArray(200, '{') + QByteArray(201, '}'), tooDeep},
        {"a huge number", "{\\rtf1\\fs99999999999999999999999 x}", u"RTF文件中的数值超出范围：\\fs9999999999..."_s},
        {"just over 32 bits", "{\\rtf1\\fs2147483648 x}", u"RTF文件中的数值超出范围：\\fs2147483648"_s},
        {"\\u beyond 16 bits", "{\\rtf1\\u70000?}", u"RTF文件中的数值超出范围：\\u70000"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readError(c.bytes), c.reason);
    }
    // The limits themselves are fine.
    EXPECT_EQ(Rtf::read("{\\rtf1" + QByteArray(199, '{') + "x" + QByteArray(200, '}')).plainText(), u"x"_s);
    // The reader accepts both 32-bit extremes and keeps the last one, and this assertion fixes the
    // resulting size at 1638.
    EXPECT_EQ(Rtf::read("{\\rtf1\\fs-2147483648\\fs2147483647 x}").paragraphs.first().runs.first().format.pointSize,
              1638);
    EXPECT_EQ(Rtf::read("{\\rtf1\\u-32768?\\u65535?}").plainText(), QString(QChar(0x8000)) + QChar(0xFFFF));
}

TEST(RtfCodec, MutatedFilesEndInADocumentOrAnError)
{
    // Flipped, dropped, doubled and inserted bytes, braces and backslashes,
    // and truncations of the samples; never a crash and never another
    // exception. Whatever reads writes back to the same text.
    const QList<QByteArray> samples = {gbkSample, wordProcessorSample,
                                       Rtf::write(doc({{{u"进货 {x}\t😀"_s, songti()}}, {{u"b"_s, songti(36)}}}))};
    // Inserted bytes are picked from RTF syntax characters and from digits, minus signs and
    // control-word letters, so mutations tend to hit control words, groups, parameters and hex
    // escapes.
    const char specials[] = {'{', '}', '\\', '\'', ';', '*', '0', '9', '-', ' ', 'u', 'b'};
    // A fixed seed makes the same 4000 mutated files on every run, so a failure can be reproduced.
    QRandomGenerator random(20261212);
    int documents = 0;
    int errors = 0;
    for (int i = 0; i < 4000; ++i) {
        QByteArray bytes = samples.at(i % samples.size());
        const int mutations = 1 + random.bounded(4);
        // The loop stops once the bytes are empty, because bounded needs a positive bound for the
        // position.
        for (int m = 0; m < mutations && !bytes.isEmpty(); ++m) {
            const qsizetype at = random.bounded(int(bytes.size()));
            // Six mutation kinds: flip one bit, drop 1–3 bytes, duplicate up to 8 bytes, insert a
            // special character, truncate, or overwrite with a random byte.
            switch (random.bounded(6)) {
            case 0: bytes[at] = char(bytes.at(at) ^ (1 << random.bounded(8))); break;
            case 1: bytes.remove(at, 1 + random.bounded(3)); break;
            case 2: bytes.insert(at, bytes.mid(at, 1 + random.bounded(8))); break;
            case 3: bytes.insert(at, specials[random.bounded(int(sizeof specials))]); break;
            case 4: bytes.truncate(at); break;
            case 5: bytes[at] = char(random.bounded(256)); break;
            }
        }
        try {
            const Rtf::Document d = Rtf::read(bytes);
            // Even a mutated file that reads must yield at least one paragraph.
            ASSERT_FALSE(d.paragraphs.isEmpty());
            // Only the plain text must survive a write and re-read, because mutations can leave
            // formats the writer need not keep exactly.
            ASSERT_EQ(Rtf::read(Rtf::write(d)).plainText(), d.plainText()) << bytes.toStdString();
            ++documents;
        } catch (const Rtf::Error &) {
            ++errors;
        }
    }
    // Both ends were reached, so the mutations exercised the reader.
    EXPECT_GT(documents, 100);
    // More than 100 results on each side shows that the mutations reached both the accepting and
    // the rejecting paths.
    EXPECT_GT(errors, 100);
}

} // namespace

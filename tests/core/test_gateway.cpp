/*
 * Tests the text helpers used to talk to the payment gateway and the trace files written beside
 * each request. These helpers are the nonce, the query string and the XML body. The body test
 * parses the output back with QXmlStreamReader, so escaping is checked by a round trip rather than
 * by exact strings. The trace-file tests run in the fixture's home folder and cover tmp/. They
 * check the byte-order mark, replacement of an old file, refused names, 0600 permissions even over
 * a symlink, removal when a TraceFile goes out of scope, and the start-up sweep of leftovers.
 */
#include "apppaths.h"
#include "db/dberror.h"
#include "fixture.h"
#include "gateway/gatewaytext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <functional>

#include <sys/stat.h>

namespace {

using namespace Qt::StringLiterals;
using Gateway::Field;
using Gateway::Fields;

// Ten digits plus 26 lower-case and 26 upper-case letters, 62 characters in all.
const QString alphabet = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"_s;

TEST(GatewayText, NonceIsThirtyTwoCharactersOfTheAlphabetAndNeverRepeats)
{
    QSet<QString> nonces;
    QSet<QChar> seen;
    // 200 nonces of 32 characters give the 6,400 draws the coverage check below relies on.
    for (int i = 0; i < 200; ++i) {
        const QString nonce = Gateway::getNonceStr();
        ASSERT_EQ(nonce.size(), 32) << nonce.toStdString();
        for (QChar c : nonce) {
            ASSERT_TRUE(alphabet.contains(c)) << nonce.toStdString();
            seen.insert(c);
        }
        nonces.insert(nonce);
    }
    // A repeated nonce would collapse in the set and leave fewer than 200.
    EXPECT_EQ(nonces.size(), 200);
    // 6,400 draws miss one of 62 characters with a chance of about 1e-45: a
    // shorter alphabet or a skewed draw shows here.
    EXPECT_EQ(seen.size(), 62);
}

TEST(GatewayText, QueryStringJoinsTheFieldsInListOrderWithoutEncoding)
{
    struct Case
    {
        const char *why;
        Fields fields;
        QString expected;
    };
    // The last case shows values copied verbatim: '&', '=', spaces, an empty value and "%20" all
    // pass through unencoded.
    const QList<Case> cases = {
        {"empty list", {}, u""_s},
        {"one pair", {{u"a"_s, u"1"_s}}, u"a=1"_s},
        {"two pairs", {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}}, u"a=1&b=2"_s},
        {"list order, not name order", {{u"b"_s, u"2"_s}, {u"a"_s, u"1"_s}}, u"b=2&a=1"_s},
        {"values as they are",
         {{u"body"_s, u"小店 A&B=C"_s}, {u"empty"_s, u""_s}, {u"key"_s, u"K%20"_s}},
         u"body=小店 A&B=C&empty=&key=K%20"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Gateway::getQueryString(c.fields), c.expected);
    }
}

TEST(GatewayText, XmlBodyWrapsEachValueInCdata)
{
    // A single space follows <xml> even when the list is empty.
    EXPECT_EQ(Gateway::getXmlBody({{u"a"_s, u"1"_s}}), u"<xml> <a><![CDATA[1]]></a></xml>"_s);
    EXPECT_EQ(Gateway::getXmlBody({{u"mch_id"_s, u"7551"_s}, {u"body"_s, u"小店"_s}}),
              u"<xml> <mch_id><![CDATA[7551]]></mch_id><body><![CDATA[小店]]></body></xml>"_s);
    EXPECT_EQ(Gateway::getXmlBody({}), u"<xml> </xml>"_s);
}

// Reads the body back as the gateway would: every child of <xml> in order,
// with its text.
Fields parseBody(const QString &body, QString *error)
{
    Fields out;
    QXmlStreamReader reader(body);
    // The body must start with an <xml> root; otherwise the error is set and an empty list is
    // returned.
    if (!reader.readNextStartElement() || reader.name() != u"xml") {
        *error = u"no <xml> root"_s;
        return out;
    }
    // readElementText reads to the child's end tag, so the next call moves to the following
    // sibling. A nested element inside a child makes the reader report an error.
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        out.append({name, reader.readElementText()});
    }
    // Reading to the end lets malformed text after the last child surface in hasError.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        *error = reader.errorString();
    return out;
}

TEST(GatewayText, XmlBodyIsWellFormedAndGivesEveryValueBack)
{
    // Several values contain "]]>", which would end a CDATA section early if copied as is. Others
    // contain markup or entities. The round trip checks that each comes back unchanged, whatever
    // encoding getXmlBody uses.
    const Fields fields = {
        {u"lt"_s, u"<b>1</b>"_s},
        {u"amp"_s, u"A & B &amp; C"_s},
        {u"end"_s, u"x]]>y"_s},
        {u"only_end"_s, u"]]>"_s},
        {u"twice"_s, u"]]>]]>"_s},
        {u"brackets"_s, u"]]]]>>]"_s},
        {u"open"_s, u"<![CDATA[z"_s},
        {u"chinese"_s, u"可口可乐500ml（测试）"_s},
        {u"empty"_s, u""_s},
        {u"quote"_s, u"it's \"ok\""_s},
    };
    const QString body = Gateway::getXmlBody(fields);
    QString error;
    const Fields back = parseBody(body, &error);
    EXPECT_EQ(error, u""_s) << body.toStdString();
    ASSERT_EQ(back.size(), fields.size()) << body.toStdString();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(back[i].name, fields[i].name);
        EXPECT_EQ(back[i].value, fields[i].value) << fields[i].name.toStdString();
    }
}

TEST(GatewayText, XmlBodyRefusesNamesThatAreNoElementNames)
{
    // Each name here is not a valid XML element name: empty, containing a space, '<', '/', or
    // starting with a digit. Each is refused with a DbError.
    for (const QString &name : {u""_s, u"a b"_s, u"<a>"_s, u"1a"_s, u"a/b"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(Gateway::getXmlBody({{name, u"1"_s}}), DbError);
    }
}

// ------------------------------------------------------------- trace files

using TmpFileTest = HomeTest;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // "<missing>" never equals any expected content, so an absent file fails the comparison
    // instead of reading as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST_F(TmpFileTest, WritesTheByteOrderMarkThenUtf8AndReplacesAnOldFile)
{
    // tmp/ is absent at the start, so the first write must create the folder.
    ASSERT_FALSE(QFileInfo::exists(AppPaths::path(u"tmp"_s)));
    struct Case
    {
        QString file, text;
    };
    // The second case reuses the first name with shorter text to check truncation. The empty text
    // checks that the file holds only the byte-order mark. The last name has a space and non-ASCII
    // letters, and its text keeps "\r\n" as written.
    const QList<Case> cases = {
        {u"XS26121210001.xml"_s, u"<xml> <body><![CDATA[小店]]></body></xml>"_s},
        {u"XS26121210001.xml"_s, u"short"_s}, // a longer old file is replaced whole
        {u"w261212100000xml"_s, u""_s},
        {u"回复 #1.xml"_s, u"第一行\r\n第二行"_s},
    };
    // Four cases share three names, so three files remain afterwards.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_TRUE(Gateway::writeTmpFile(c.file, c.text));
        const QString path = home() + u"/tmp/"_s + c.file;
        EXPECT_EQ(Gateway::tmpFilePath(c.file), path);
        // EF BB BF is the UTF-8 byte-order mark, written before the text's UTF-8 bytes.
        EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF") + c.text.toUtf8());
    }
    // Nothing but the trace files is left in the folder.
    EXPECT_EQ(QDir(home() + u"/tmp"_s).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(TmpFileTest, ReportsAFileThatCannotBeWritten)
{
    // A plain file where the folder should be: the folder cannot be made.
    writeFile(u"tmp"_s, "not a folder");
    // The write fails, and the plain file standing in for the folder is left unchanged.
    EXPECT_FALSE(Gateway::writeTmpFile(u"a.xml"_s, u"x"_s));
    EXPECT_EQ(readAll(home() + u"/tmp"_s), QByteArray("not a folder"));

    // The folder exists but the name is taken by a folder.
    QFile::remove(home() + u"/tmp"_s);
    // A directory occupying the file's own name must make the write fail without being removed.
    ASSERT_TRUE(QDir().mkpath(home() + u"/tmp/busy.xml"_s));
    EXPECT_FALSE(Gateway::writeTmpFile(u"busy.xml"_s, u"x"_s));
    EXPECT_TRUE(QFileInfo(home() + u"/tmp/busy.xml"_s).isDir());

    // Names that would leave the folder or name no file.
    for (const QString &name : {u""_s, u"."_s, u".."_s, u"../escape.xml"_s, u"sub/a.xml"_s,
                                u"sub\\a.xml"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(Gateway::writeTmpFile(name, u"x"_s));
    }
    EXPECT_FALSE(QFileInfo::exists(home() + u"/escape.xml"_s));
    // None of the refused names created a file, inside tmp/ or above it.
    EXPECT_EQ(QDir(home() + u"/tmp"_s).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// st_mode's permission bits, or -1 when the file is missing.
int modeOf(const QString &path)
{
    struct stat st;
    // lstat reports a link's own mode rather than its target's. The 07777 mask keeps the
    // permission bits together with setuid, setgid and sticky.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A trace holds the payment code, the merchant id and the signature: only
// the user may read it, whatever stood under its name before, and it goes
// with its owner.
TEST_F(TmpFileTest, TraceFilesAreTheUsersAloneAndGoWithTheirOwner)
{
    ASSERT_TRUE(QDir().mkpath(home() + u"/tmp"_s));
    const QString outside = home() + u"/outside.txt"_s;
    writeFile(u"outside.txt"_s, "keep");
    struct Case
    {
        const char *why;
        std::function<void(const QString &path)> before;
    };
    const QList<Case> cases = {
        {"new", [](const QString &) {}},
        {"over a file readable by all",
         [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("old");
             f.close();
             ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
         }},
        {"over a link to a file outside",
         [&outside](const QString &path) { ASSERT_TRUE(QFile::link(outside, path)); }},
    };
    // A zero umask means 0600 can only come from the code itself, not from the process mask. The
    // old mask is restored after the loop.
    const mode_t oldMask = ::umask(0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString path = home() + u"/tmp/XS25030510001.xml"_s;
        // This prepares what stands under the trace's name before the trace is written: nothing, a
        // 0644 file, or a link.
        c.before(path);
        {
            // The inner block ends the TraceFile's life, and the check after the block expects the
            // file to be gone.
            const Gateway::TraceFile trace(u"XS25030510001.xml"_s, u"<xml> </xml>"_s);
            EXPECT_TRUE(trace.written());
            EXPECT_EQ(modeOf(path), 0600);
            EXPECT_FALSE(QFileInfo(path).isSymLink());
            EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF<xml> </xml>"));
        }
        EXPECT_EQ(modeOf(path), -1);
        // Replacing or removing the link never touched its target.
        EXPECT_EQ(readAll(outside), QByteArray("keep"));
    }
    ::umask(oldMask);
}

// What a killed run left in tmp/ goes at the next start: files and links of
// any name; a folder is not ours to remove, nor what a link points to.
TEST_F(TmpFileTest, LeftoversOfAKilledRunAreRemoved)
{
    // Called with nothing left over, the sweep removes and reports nothing.
    EXPECT_EQ(Gateway::removeTmpLeftovers(), QStringList());
    writeFile(u"outside.txt"_s, "keep");
    writeFile(u"tmp/XS25030510001.xml"_s, "\xEF\xBB\xBF<xml> <auth_code>1</auth_code></xml>");
    writeFile(u"tmp/w250305100000xml"_s, "<xml/>");
    writeFile(u"tmp/.hidden"_s, "x");
    ASSERT_TRUE(QFile::link(home() + u"/outside.txt"_s, home() + u"/tmp/link.xml"_s));
    ASSERT_TRUE(QFile::link(home() + u"/gone.txt"_s, home() + u"/tmp/dangling.xml"_s));
    ASSERT_TRUE(QDir().mkpath(home() + u"/tmp/sub"_s));

    // The removed names come back in no promised order, so they are sorted before comparing.
    QStringList removed = Gateway::removeTmpLeftovers();
    removed.sort();
    EXPECT_EQ(removed, (QStringList{u".hidden"_s, u"XS25030510001.xml"_s, u"dangling.xml"_s,
                                    u"link.xml"_s, u"w250305100000xml"_s}));
    // Only the subfolder survives, and outside.txt keeps its content even though link.xml pointed
    // at it.
    EXPECT_EQ(QDir(home() + u"/tmp"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                 | QDir::NoDotAndDotDot),
              QStringList{u"sub"_s});
    EXPECT_EQ(readAll(home() + u"/outside.txt"_s), QByteArray("keep"));
}

} // namespace

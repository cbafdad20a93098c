#include "fixture.h"
#include "services/pinyin.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(Pinyin, Initials)
{
    struct Case
    {
        const char16_t *text;
        const char16_t *initials;
    };
    const Case cases[] = {
        {u"进销存", u"JXC"},
        {u"abc1", u"ABC1"},
        {u"可口可乐500ml", u"KKKL500ML"},
        {u"红色", u"HS"},
        {u"参", u"S"},               // B2CE: alone among the C codes
        {u"Hello 世界!", u"HELLO SJ!"},
        // Full-width punctuation, digits and kana (rows A1..A9) vanish.
        {u"（测试）", u"CS"},
        {u"５号", u"H"},
        {u"あ", u""},
        // Outside GB2312: a GBK extension character (們 82 83, 喆 86 B4), a
        // GBK character whose trail byte is below A1 (盄 B1 40, 谸 D8 40),
        // the euro sign (one byte 80), an emoji (no GBK code at all). Each
        // gives nothing and never disturbs its neighbours.
        {u"們a", u"A"},
        {u"a喆b", u"AB"},
        {u"盄谸x", u"X"},
        {u"€5", u"5"},
        {u"😀", u""},
        {u"a😀b", u"AB"},
        // Level 2, ordered by radical: from the table.
        {u"鑫琦瑾淼邝", u"XQJMK"},
        {u"亍齄", u"CZ"},           // first of the first row, last of the last
        {u"饣a", u" A"},            // one of the three blanks of the table
        {u"", u""},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(Pinyin::getPinyinInitials(text), QString::fromUtf16(c.initials))
            << text.toStdString();
    }
}

TEST(Pinyin, LevelOneRangeEdges)
{
    struct Case
    {
        unsigned code;
        char letter;
    };
    const Case cases[] = {
        {0xB0A1, 'A'}, {0xB0C4, 'A'}, {0xB0C5, 'B'}, {0xB2C0, 'B'}, {0xB2C1, 'C'},
        {0xB2CD, 'C'}, {0xB2CE, 'S'}, {0xB2CF, 'C'}, {0xB4EE, 'D'}, {0xC5B5, 'N'},
        {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xCDD9, 'T'}, {0xCDDA, 'W'}, {0xD4D1, 'Z'},
        {0xD7F9, 'Z'}, {0xD7FE, 'Z'},
        // Trail bytes outside A1..FE never give a letter, even in a row that
        // lies within one letter (B1 is all B).
        {0xB140, '\0'}, {0xB1A0, '\0'}, {0xB0A0, '\0'}, {0xD840, '\0'}, {0xB1FF, '\0'},
        // Symbol rows, unassigned rows, and leads past F7.
        {0xA1A1, '\0'}, {0xA3B5, '\0'}, {0xAAA1, '\0'}, {0xF8A1, '\0'}, {0xFEFE, '\0'},
        {0x8283, '\0'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Pinyin::getPinyinInitial(uchar(c.code >> 8), uchar(c.code & 0xFF)), c.letter)
            << std::hex << c.code;
}

// The level-2 table: its first and last rows as the stored short codes of
// existing account sets were made with them, three blanks, and otherwise
// only letters that can start a pinyin reading.
TEST(Pinyin, LevelTwoTable)
{
    const QString first =
        u"CJWGNSPGCGNESYPBTYYZDXYKYGTDJNMJQMBSGZSCYJSYYZPGKBZGYCYWYKGKLJSWKPJQHYZWDDZLSGMRYPYWWCCKZNKYDG"_s;
    const QString last =
        u"AQTGYLBXMMYGSZLDYDQMJJRGBJTKGDHGKBLQKBDMBYLXWCXYTTYBKMRTJZXQJBHLMHMJJZMQASLDCYXYQDLQCAFYWYXQHZ"_s;
    auto row = [](unsigned lead) {
        QString letters;
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail)
            letters.append(QLatin1Char(Pinyin::getPinyinInitial(uchar(lead), uchar(trail))));
        return letters;
    };
    EXPECT_EQ(row(0xD8), first);
    EXPECT_EQ(row(0xF7), last);

    int blanks = 0;
    for (unsigned lead = 0xD8; lead <= 0xF7; ++lead) {
        const QString letters = row(lead);
        for (int i = 0; i < letters.size(); ++i) {
            const QChar c = letters.at(i);
            const unsigned code = lead << 8 | unsigned(0xA1 + i);
            if (c == u' ') {
                ++blanks;
                EXPECT_TRUE(code == 0xE2BB || code == 0xECEA || code == 0xF2AE) << std::hex << code;
                continue;
            }
            EXPECT_TRUE(c >= u'A' && c <= u'Z' && c != u'I' && c != u'U' && c != u'V')
                << std::hex << code << " gives " << c.toLatin1();
        }
    }
    EXPECT_EQ(blanks, 3);
}

} // namespace

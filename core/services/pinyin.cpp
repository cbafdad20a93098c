#include "pinyin.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <iconv.h>
#include <iterator>

namespace Pinyin::detail {
extern const char level2Initials[32][95];
}

namespace {

// Level-1 characters (leads B0..D7) are ordered by pinyin, so the initial is
// the letter of the range holding the code. Each entry is the first code of
// its letter; B2CE (参) sits alone among the C codes with S.
struct Range
{
    unsigned code;
    char letter;
};

constexpr Range level1Ranges[] = {
    {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB2CE, 'S'}, {0xB2CF, 'C'},
    {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'}, {0xB8C1, 'G'}, {0xB9FE, 'H'},
    {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'}, {0xC4C3, 'N'},
    {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
    {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
};

char level1Initial(unsigned code)
{
    char letter = '\0';
    for (const Range &r : level1Ranges) {
        if (code < r.code)
            break;
        letter = r.letter;
    }
    return letter;
}

// One converter per thread: an iconv handle keeps state and must not be
// shared between threads.
class GbkEncoder
{
public:
    GbkEncoder() : m_cd(iconv_open("GBK", "UTF-8")) {}
    ~GbkEncoder()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    GbkEncoder(const GbkEncoder &) = delete;
    GbkEncoder &operator=(const GbkEncoder &) = delete;

    // The GBK bytes of one character; empty when GBK has no code for it
    // (never a substitute such as "?").
    QByteArray encode(const QByteArray &utf8)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) // defensive: glibc always has GBK
            return {};
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char in[8];
        char outBuf[8];
        const size_t inSize = size_t(utf8.size());
        if (inSize > sizeof in) // defensive: one character is at most 4 bytes
            return {};
        std::copy(utf8.begin(), utf8.end(), in);
        char *inPtr = in;
        size_t inLeft = inSize;
        char *outPtr = outBuf;
        size_t outLeft = sizeof outBuf;
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
            return {};
        return QByteArray(outBuf, int(sizeof outBuf - outLeft));
    }

private:
    iconv_t m_cd;
};

} // namespace

char Pinyin::getPinyinInitial(unsigned char lead, unsigned char trail)
{
    // Codes outside GB2312 (the GBK extensions with trail bytes below A1)
    // have no place in the pinyin order, so they give no letter.
    if (trail < 0xA1 || trail > 0xFE)
        return '\0';
    if (lead >= 0xB0 && lead <= 0xD7)
        return level1Initial(unsigned(lead) << 8 | trail);
    if (lead >= 0xD8 && lead <= 0xF7)
        return detail::level2Initials[lead - 0xD8][trail - 0xA1];
    // Full-width punctuation and symbols (A1..A9) and unassigned rows.
    return '\0';
}

QString Pinyin::getPinyinInitials(const QString &text)
{
    thread_local GbkEncoder encoder;

    // Character by character: a byte walk over the whole text would take the
    // lead byte of a GBK extension character (81..9F) for a single-byte
    // character and pair its trail byte with the next character.
    QString result;
    result.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            result.append(QChar(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
            continue;
        }
        const QByteArray gbk = encoder.encode(QString::fromUcs4(&c, 1).toUtf8());
        if (gbk.size() != 2)
            continue;
        const char letter = getPinyinInitial(uchar(gbk[0]), uchar(gbk[1]));
        if (letter != '\0')
            result.append(QLatin1Char(letter));
    }
    return result;
}

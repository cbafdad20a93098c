#pragma once

#include <QString>

// Pinyin initials of Chinese text: the short codes of goods, classes and
// regions (g_jm, gc_jm, z_jm) and the pinyin-based goods codes are made
// from them.
namespace Pinyin {

// The initials of the text, upper-cased: "进销存" gives "JXC", "可口可乐500ml"
// gives "KKKL500ML". ASCII characters are kept as they are (letters
// upper-cased); a Chinese character of GB2312 gives its initial letter; any
// other character (full-width punctuation, characters outside GB2312, emoji)
// gives nothing.
QString getPinyinInitials(const QString &text);

// The initial letter of one GB2312 character given by its two bytes in code
// page 936, or '\0' when it has none. Three rarely used level-2 characters
// give a blank.
char getPinyinInitial(unsigned char lead, unsigned char trail);

} // namespace Pinyin

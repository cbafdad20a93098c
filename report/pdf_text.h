#pragma once

#include "report.h"

#include <QByteArray>

// The text layer of an exported PDF: which characters each glyph stands for.
namespace Report::PdfText {

// Qt's PDF writer names the character of each glyph in its fonts' ToUnicode
// maps by the lowest code point the font maps to that glyph, and glyphs that
// shaping chose and no code point maps to (the digits of a Latin run in Noto
// CJK) get no entry at all. This replaces every ToUnicode map of `pdf`, a
// file Qt wrote from `document`'s pages, by one made from what the pages
// drew: each glyph maps to the characters its text run drew it for (the
// code point the text used, where several share a glyph). The pages, fonts
// and glyphs stay as Qt wrote them. A file that is not laid out as expected
// is left as it is; a glyph whose run cannot be told keeps Qt's entry.
void mapGlyphsAsDrawn(QByteArray &pdf, const Document &document);

} // namespace Report::PdfText

/*
 * Maps each ProductInfo::Text to a fixed UTF-16 text through a table indexed by the enum value.
 * Two static_asserts stop the build if a row is missing or out of order, so text() can index the
 * table directly.
 */
#include "services/productinfo.h"

#include <iterator>

namespace {

using ProductInfo::Text;

struct Entry
{
    Text key;
    const char16_t *text;
};

// Every product and maker text, one row per ProductInfo::Text in enum order.
constexpr Entry texts[] = {
    {Text::MakerWebAddress, u"https://www.brellis.example"},
    {Text::MakerTelephone, u"400-000-0000"},
    {Text::MakerCompanyName, u"Quillon"},
    {Text::MakerBrandSoftware, u"Brellis软件"},
    {Text::MakerBrand, u"Brellis"},
    {Text::VersionText, u"2019V3"},
};

// Evaluated at compile time: row i must hold the key whose value is i.
constexpr bool inEnumOrder()
{
    for (int i = 0; i < int(std::size(texts)); ++i) {
        if (int(texts[i].key) != i)
            return false;
    }
    return true;
}

static_assert(std::size(texts) == std::size_t(Text::Count), "one text per ProductInfo::Text");
static_assert(inEnumOrder(), "texts are indexed by ProductInfo::Text");

} // namespace

QString ProductInfo::text(Text which)
{
    const int i = int(which);
    if (i < 0 || i >= int(std::size(texts))) // defensive: Text::Count or a cast value
        return {};
    return QString::fromUtf16(texts[i].text);
}

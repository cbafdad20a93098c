#pragma once

#include <QString>

// The product and maker texts: shown in captions and the status bar, and
// written into the default company row of a new account set.
namespace ProductInfo {

enum class Text {
    MakerWebAddress,
    MakerTelephone,
    MakerCompanyName,
    MakerBrandSoftware,
    MakerBrand,
    VersionText,
    Count
};

QString text(Text which);

} // namespace ProductInfo

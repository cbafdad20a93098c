// The pictures of the barcode panel's two handles, drawn to show on the panel
// in every skin.
#pragma once

#include <QPixmap>

namespace Frames {

QPixmap barcodePicture();
QPixmap movePicture();

} // namespace Frames

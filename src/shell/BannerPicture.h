#pragma once

#include <QPixmap>
#include <QSize>

namespace hostrune {

// The program's banner filled into a picture box of `size`: scaled to its width and cut to its height
// around the middle, so the picture never looks squeezed.
QPixmap bannerPicture(const QSize& size);

} // namespace hostrune

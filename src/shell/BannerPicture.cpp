#include "shell/BannerPicture.h"

namespace hostrune {

QPixmap bannerPicture(const QSize& size) {
    const QPixmap banner(QStringLiteral(":/hostrune/banner.png"));
    if (banner.isNull() || size.isEmpty())
        return banner;
    const QPixmap scaled = banner.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = (scaled.width() - size.width()) / 2;
    const int y = (scaled.height() - size.height()) / 2;
    return scaled.copy(x, y, size.width(), size.height());
}

} // namespace hostrune

#include "QtPictures.h"

#include <QImage>
#include <cmath>

namespace components {

QPixmap LoadPicture(const QString& name, qreal ratio) {
    const QString plain = QStringLiteral(":/") + name;
    QImage picture;
    if (ratio > 1.0 && picture.load(plain + QStringLiteral("@2x")))
        picture.setDevicePixelRatio(2.0);
    else if (picture.load(plain))
        picture.setDevicePixelRatio(1.0);
    else
        return {};

    // At 125 % or 150 % the finer copy is brought down to the screen's pixels here, smoothly;
    // Qt's painter would otherwise pick pixels out of it when drawing.
    if (ratio > 1.0 && ratio != picture.devicePixelRatio()) {
        const QSizeF layout = picture.deviceIndependentSize();
        const QSize pixels(static_cast<int>(std::lround(layout.width() * ratio)),
                           static_cast<int>(std::lround(layout.height() * ratio)));
        picture = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
    }
    return QPixmap::fromImage(picture);
}

} // namespace components

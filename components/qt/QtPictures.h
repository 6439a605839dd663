// The program's stored pictures on Qt, at the sharpness of the screen they are shown on.
#pragma once

#include <QPixmap>
#include <QString>

namespace components {

// The picture stored under `name` for a screen with `ratio` device pixels to each layout
// pixel. On a screen finer than the layout the copy drawn at twice the size ("name@2x") is
// used, resampled when the screen is not at exactly 200 %; the result carries the ratio, so
// it always covers the same layout size as the plain copy. Null when nothing is stored.
QPixmap LoadPicture(const QString& name, qreal ratio);

} // namespace components

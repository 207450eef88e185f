#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>

// Turns a chosen picture into the small square JPEG the program uploads as
// the account's avatar. Pure functions; main thread like every drawing.
namespace AvatarEncode {

// The centre square of `image`, scaled to 512 by 512 points at the given
// pixel ratio with smooth interpolation; none for an empty image.
std::optional<QImage> squareCrop(const QImage& image, qreal pixelRatio = 1.0);

// The JPEG bytes of the square crop at quality 0.8 (80 of 100); none when
// there is no crop or encoding fails. JPEG has no transparency, so
// transparent parts come out white.
std::optional<QByteArray> jpeg(const QImage& image, qreal pixelRatio = 1.0);

} // namespace AvatarEncode

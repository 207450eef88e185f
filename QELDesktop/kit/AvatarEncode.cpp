/*
 * Crops a picture to its centre square at a fixed output size and encodes that square as JPEG over
 * a white background.
 */
#include "kit/AvatarEncode.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <cmath>

namespace AvatarEncode {

namespace {
constexpr int kSide = 512;
constexpr int kJpegQuality = 80;
} // namespace

std::optional<QImage> squareCrop(const QImage& image, qreal pixelRatio)
{
    // Sizes are worked out in logical points, then multiplied back for the source rectangle in
    // pixels; a non-positive ratio is taken as 1.
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    const double w = image.width() / ratio;
    const double h = image.height() / ratio;
    if (!(w > 0) || !(h > 0) || image.isNull()) return std::nullopt;
    const double s = std::min(w, h);
    // Example: a 300×200 image at ratio 1 gives s = 200 and source (50, 0, 200, 200).
    const QRectF source(((w - s) / 2) * ratio, ((h - s) / 2) * ratio, s * ratio, s * ratio);

    // At pixelRatio 2 the output is 1024 pixels wide, still 512 points.
    const int pixels = static_cast<int>(std::lround(kSide * pixelRatio));
    QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        // Source mode copies the scaled pixels, alpha included, instead of blending them onto the
        // cleared image.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(0, 0, pixels, pixels), image, source);
    }
    out.setDevicePixelRatio(pixelRatio);
    return out;
}

std::optional<QByteArray> jpeg(const QImage& image, qreal pixelRatio)
{
    const auto crop = squareCrop(image, pixelRatio);
    if (!crop) return std::nullopt;
    QImage flat(crop->size(), QImage::Format_RGB32);
    // Painting onto opaque white first decides what transparent parts become in the JPEG.
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, *crop);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(flat)) return std::nullopt;
    return bytes;
}

} // namespace AvatarEncode

/*
 * Renders the bundled wordmark SVG into cached high-resolution images. For the wordmark, the ring
 * paths are removed and the view box is cropped to the letters. For a light appearance, the white
 * stroke is swapped for a dark ink. brandKept keeps one image per combination and draws again only
 * while that slot is null.
 */
#include "visuals/Brand.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <optional>

namespace Brand {

namespace {

// The artwork's ring: two strokes before the letters, which start at x 26.
constexpr const char* kBrandRingArc = R"(<path d="M19 5.5A9 9 0 1 0 21 12"/>)";
constexpr const char* kBrandRingStroke = R"(<path d="M12 12L21 3"/>)";

QImage brandDraw(bool forDark, bool withRing)
{
    QFile file(QStringLiteral(":/brand/zelkor-wordmark.svg"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray svg = file.readAll();
    // Plain text substitution on the raw SVG: only strokes written exactly as stroke="#ffffff"
    // change.
    if (!forDark) svg.replace("stroke=\"#ffffff\"", "stroke=\"#1c1c1e\"");
    if (!withRing) {
        svg.replace(kBrandRingArc, "");
        svg.replace(kBrandRingStroke, "");
        // The view box starts at x 26 and is 92 wide, cutting away the ring's room; this matches
        // only a header written exactly so.
        svg.replace("width=\"120\" height=\"24\" viewBox=\"0 0 120 24\"", "width=\"92\" height=\"24\" viewBox=\"26 0 92 24\"");
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    const QSizeF points = renderer.defaultSize();
    QImage image((points * kPixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), points * kPixelRatio));
    p.end();
    image.setDevicePixelRatio(kPixelRatio);
    return image;
}

// One slot per picture and appearance: lockup dark, lockup light,
// wordmark dark, wordmark light.
QImage brandKept(bool forDark, bool withRing)
{
    static std::array<QImage, 4> kept;
    QImage& slot = kept[static_cast<std::size_t>((withRing ? 0 : 2) + (forDark ? 0 : 1))];
    if (slot.isNull()) slot = brandDraw(forDark, withRing);
    return slot;
}

} // namespace

QImage lockup(bool forDark) { return brandKept(forDark, true); }

QImage wordmark(bool forDark) { return brandKept(forDark, false); }

} // namespace Brand

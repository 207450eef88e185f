/*
 * Draws each ornament shape as a filled vector path in a square image kMaskPixels on a side, and
 * caches the result. ornamentPath builds the outline from blades, stems and petal circles, laid
 * out along an OrnamentAxis taken from the shape's attachment. ornamentDraw fills that outline in
 * black, and mask keeps one image per shape and clamped variant for the life of the process.
 * tinted copies a mask and floods it with a colour, keeping one copy per shape, variant and
 * colour.
 */
#include "visuals/OrnamentArt.h"

#include "visuals/GrowthTreeLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace OrnamentArt {

namespace {

// Points along the shape's own axis: u runs from the stem outward and v
// across it, both in units of the picture's side.
struct OrnamentAxis {
    QPointF stem;
    QPointF along;
    QPointF across;

    // The attachment's x and y are scaled by kMaskPixels, so they are fractions of the side.
    // `across` is `along` turned a quarter turn, so v is measured square to the blade.
    explicit OrnamentAxis(GrowthEngine::OrnamentShape shape)
    {
        const auto a = GrowthTreeLook::attachOf(shape);
        const double rad = a.deg * std::numbers::pi / 180;
        stem = QPointF(a.x, a.y) * kMaskPixels;
        along = QPointF(std::cos(rad), std::sin(rad)) * kMaskPixels;
        across = QPointF(-along.y(), along.x());
    }
    QPointF at(double u, double v) const { return stem + along * u + across * v; }
};

// A blade from u0 to u1 whose half-width follows `halfWidth`, with teeth
// cut into both edges when `teeth` is above 0.
QPainterPath ornamentBlade(const OrnamentAxis& axis, double u0, double u1, double width, double lean, int teeth)
{
    constexpr int kSteps = 48;
    QPolygonF left, right;
    for (int k = 0; k <= kSteps; ++k) {
        const double s = static_cast<double>(k) / kSteps;
        const double u = u0 + (u1 - u0) * s;
        // The sine profile is zero at both ends, so the blade closes to a point at u0 and at u1.
        // `lean` tilts the width: with lean 0.3 it is scaled by 1.15 near the stem and by 0.85
        // near the tip.
        double w = width * std::pow(std::sin(std::numbers::pi * s), 0.8) * (1 + lean * (0.5 - s));
        // |sin(pi·teeth·s)| makes `teeth` humps along the blade, so each edge dips to 82% of its
        // width between teeth. Five teeth give five bumps on each edge.
        if (teeth > 0) w *= 0.82 + 0.18 * std::abs(std::sin(std::numbers::pi * teeth * s));
        left << axis.at(u, w);
        // The right edge runs at 92% of the left edge's width, so the blade is slightly lopsided.
        right << axis.at(u, -w * 0.92);
    }
    QPainterPath path;
    path.addPolygon(left);
    // Walking the right edge backwards joins the two edges into one outline. Both edges start and
    // end on the axis, where the width is zero.
    for (int k = static_cast<int>(right.size()) - 1; k >= 0; --k) path.lineTo(right[k]);
    path.closeSubpath();
    return path;
}

QPainterPath ornamentStem(const OrnamentAxis& axis, double u1, double width)
{
    QPainterPath line;
    line.moveTo(axis.at(0, 0));
    line.lineTo(axis.at(u1, 0));
    QPainterPathStroker stroker;
    // Width is a fraction of the side: 0.04 gives a stroke about 5 px wide on 128 px.
    stroker.setWidth(width * kMaskPixels);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(line);
}

QPainterPath ornamentPath(GrowthEngine::OrnamentShape shape, int variant)
{
    const OrnamentAxis axis(shape);
    const double v = variant;
    QPainterPath path;
    switch (shape) {
    case GrowthEngine::OrnamentShape::leaf:
        // Variant 1 gives a blade from 0.12 to 1.04 of the side, with half-width 0.175 and lean
        // 0.3. Higher variants are shorter and narrower, and lean more.
        path = ornamentBlade(axis, 0.12, 1.1 - 0.06 * v, 0.2 - 0.025 * v, 0.3 * v, 0);
        path = path.united(ornamentStem(axis, 0.2, 0.04));
        break;
    case GrowthEngine::OrnamentShape::toothed:
        path = ornamentBlade(axis, 0.14, 1.08 - 0.05 * v, 0.22 - 0.02 * v, -0.2 * v, 5 + static_cast<int>(v));
        path = path.united(ornamentStem(axis, 0.22, 0.045));
        break;
    case GrowthEngine::OrnamentShape::blossom: {
        // A flower hanging from its stem at the top: petals round a centre.
        const QPointF centre = axis.at(0.5, 0);
        const double radius = (0.25 - 0.02 * v) * kMaskPixels;
        // Variants 0 and 2 give five petals and variant 1 gives six. Each variant step also turns
        // the ring by 0.3 rad.
        const int petals = 5 + static_cast<int>(v) % 2;
        for (int p = 0; p < petals; ++p) {
            const double turn = 2 * std::numbers::pi * p / petals + 0.3 * v;
            const QPointF dir(std::cos(turn), std::sin(turn));
            QPainterPath petal;
            petal.addEllipse(centre + dir * radius * 0.55, radius * 0.42, radius * 0.42);
            path = path.united(petal);
        }
        path = path.united(ornamentStem(axis, 0.5, 0.04));
        break;
    }
    }
    return path;
}

QImage ornamentDraw(GrowthEngine::OrnamentShape shape, int variant)
{
    QImage image(kMaskPixels, kMaskPixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(ornamentPath(shape, variant), Qt::black);
    if (shape == GrowthEngine::OrnamentShape::blossom) {
        // A small clear eye at the centre keeps the flower readable.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        const OrnamentAxis axis(shape);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(axis.at(0.5, 0), 0.05 * kMaskPixels, 0.05 * kMaskPixels);
    }
    return image;
}

} // namespace

const QImage& mask(GrowthEngine::OrnamentShape shape, int variant)
{
    // Entries are never removed, and std::map nodes do not move, so the returned references stay
    // valid. Out-of-range variants share the entry of variant 0 or variant 2.
    static std::map<std::pair<GrowthEngine::OrnamentShape, int>, QImage> masks;
    const auto key = std::make_pair(shape, std::clamp(variant, 0, 2));
    auto it = masks.find(key);
    if (it == masks.end()) it = masks.emplace(key, ornamentDraw(key.first, key.second)).first;
    return it->second;
}

const QImage& tinted(GrowthEngine::OrnamentShape shape, int variant, QColor color)
{
    // The key holds the colour's RGBA value, so every distinct colour adds one image that is kept
    // for the process.
    static std::map<std::tuple<GrowthEngine::OrnamentShape, int, QRgb>, QImage> tints;
    const auto key = std::make_tuple(shape, std::clamp(variant, 0, 2), color.rgba());
    auto it = tints.find(key);
    if (it == tints.end()) {
        QImage image = mask(shape, variant);
        QPainter p(&image);
        // SourceIn keeps the mask's alpha and replaces its colour, so the antialiased edges
        // survive in the new colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
        // The painter must finish before the image is moved into the map.
        p.end();
        it = tints.emplace(key, std::move(image)).first;
    }
    return it->second;
}

} // namespace OrnamentArt

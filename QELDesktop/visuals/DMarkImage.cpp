/*
 * Draws the status mark from vector shapes for each State and turns it into pixel images. size
 * gives each state's extent in points, draw paints it in opaque black, and image caches one
 * picture per state and scale. trayIcon picks a scale that fits the mark in a square and tints the
 * cached template to an ink and an opposite edge colour. It then stamps the edge eight times
 * around the mark and adds the mute underline.
 */
#include "visuals/DMarkImage.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <map>
#include <utility>

namespace DMark {

namespace {

constexpr qreal kArt = 17.0;
constexpr qreal kHeight = 18.0;

// The artwork in a kArt square with its origin at the top left: a ring open
// at the upper right and a stroke from its centre through the gap.
void drawArtwork(QPainter& p, const QRectF& box)
{
    // Each axis is scaled on its own, so the 17-unit design fills any box; the drifting state uses
    // this to shrink the art to 74 %.
    const qreal s = box.width() / kArt;
    p.save();
    p.translate(box.topLeft());
    p.scale(s, box.height() / kArt);
    QPen pen(Qt::black, 2.6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt angles are sixteenths of a degree, counter-clockwise from three o'clock: starting at 70°
    // and sweeping 290° leaves the 0–70° gap at the upper right, where the stroke passes.
    p.drawArc(QRectF(2, 2, 13, 13), 70 * 16, 290 * 16);
    p.drawLine(QPointF(8.5, 8.5), QPointF(14.2, 2.8));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(8.5, 8.5), 2.0, 2.0);
    p.restore();
}

// Draws the state in points, y down (the art box is centred in the 18).
void draw(QPainter& p, State state)
{
    const QRectF art(0, 0.5, kArt, kArt);
    p.setRenderHint(QPainter::Antialiasing);
    switch (state) {
    case State::off: {
        // One layer at 0.55: the strokes overlap, and each drawn at 0.55
        // would come out darker where they cross.
        QImage layer(p.device()->width(), p.device()->height(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        // The layer takes the outer transform so its pixels match the device one to one, which is
        // why it is drawn back with the transform reset.
        lp.setTransform(p.transform());
        drawArtwork(lp, art);
        lp.end();
        p.save();
        p.resetTransform();
        p.setOpacity(0.55);
        p.drawImage(0, 0, layer);
        p.restore();
        break;
    }
    case State::ready: drawArtwork(p, art); break;
    case State::active:
        drawArtwork(p, art);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The dot sits 2.4 right of the art and is 4.2 wide, giving the 6.6 that size adds for
        // this state.
        p.drawEllipse(QRectF(kArt + 2.4, kHeight - 6.9 - 4.2, 4.2, 4.2));
        break;
    case State::fault:
        drawArtwork(p, art);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The bar is 2.2 wide after the same 2.4 gap, giving the 4.6 that size adds.
        p.drawRoundedRect(QRectF(kArt + 2.4, kHeight - 5.5 - 7.0, 2.2, 7.0), 1.1, 1.1);
        break;
    case State::drifting: {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(0, 0, 18, 18), 4.4, 4.4);
        // DestinationOut erases wherever the artwork lands, cutting the mark out of the filled
        // square.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        const qreal h = kArt * 0.74, w = kArt * 0.74;
        drawArtwork(p, QRectF((18 - w) / 2, (18 - h) / 2, w, h));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    }
}

QImage drawState(State state, qreal scale);

} // namespace

QSizeF size(State state)
{
    switch (state) {
    case State::drifting: return {18, kHeight};
    case State::active: return {kArt + 6.6, kHeight};
    case State::fault: return {kArt + 4.6, kHeight};
    case State::off:
    case State::ready: break;
    }
    return {kArt, kHeight};
}

QImage image(State state, qreal scale)
{
    // Each state's picture is drawn once per scale and then shared: the
    // status item asks again on every change of state.
    static std::map<std::pair<State, qreal>, QImage> drawn;
    const auto key = std::make_pair(state, scale);
    if (const auto it = drawn.find(key); it != drawn.end()) return it->second;
    return drawn.emplace(key, drawState(state, scale)).first->second;
}

namespace {

QImage drawState(State state, qreal scale)
{
    const QSizeF points = size(state);
    // Sizes are rounded and never below one pixel: active at scale 2 is 23.6 × 18 points, giving
    // 47 × 36 pixels.
    QImage out(std::max(1, static_cast<int>(std::lround(points.width() * scale))), std::max(1, static_cast<int>(std::lround(points.height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.scale(scale, scale);
    draw(p, state);
    return out;
}

} // namespace

QImage trayIcon(State state, bool dark, bool muted, int pixels)
{
    const qreal side = pixels;
    const qreal underline = muted ? side * 0.1 : 0.0;
    // The mark, kept whole and centred in the square above the underline.
    const QSizeF points = size(state);
    const qreal room = side * 0.86;
    // Worked: at 44 pixels, active and unmuted gives room 37.84 and scale min(1.60, 2.10), so the
    // width limits it.
    const qreal scale = std::min(room / points.width(), (room - underline) / points.height());
    const QImage mask = image(state, scale);

    const QColor ink = dark ? QColor(245, 245, 247) : QColor(28, 28, 30);
    const QColor edge = dark ? QColor(0, 0, 0, 170) : QColor(255, 255, 255, 190);
    // SourceIn keeps the template's alpha and replaces its colour, so one cached mask gives both
    // colours.
    auto tinted = [&mask](const QColor& colour) {
        QImage out = mask;
        QPainter p(&out);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), colour);
        return out;
    };
    const QImage front = tinted(ink);
    const QImage rim = tinted(edge);

    QImage icon(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    const QPointF at((side - mask.width()) / 2.0, (side - underline - mask.height()) / 2.0);
    // The edge offset is one pixel per 32 of side, never under one: 44 pixels gives 1.375.
    const qreal e = std::max(1.0, side / 32.0);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) p.drawImage(at + QPointF(dx * e, dy * e), rim);
    p.drawImage(at, front);
    if (muted) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(KitStyle::color(Palette::Color::drift, Palette::Look{dark, false}));
        // The underline is a tenth of the side thick and 76 % wide, with a fifth of its thickness
        // left below it.
        p.drawRoundedRect(QRectF(side * 0.12, side - underline * 1.2, side * 0.76, underline), underline / 2, underline / 2);
    }
    return icon;
}

} // namespace DMark

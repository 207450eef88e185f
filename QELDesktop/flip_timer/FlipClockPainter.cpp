/*
 * Paints the split-flap clock from plain values passed in each frame. Each card is two halves
 * clipped to rounded shapes. During a flip, still halves and transformed flaps are stacked, with
 * angles and shades from FlipMotion. paintShelf blends the closed and open shelf widths from
 * FlipShelfMetrics and fills the outline. It then lays the pieces out inside, either centred as a
 * pill or hugging the outer edges around the notch, and adds hover glow and the running shine.
 * momentHeight and paintMoment share font and padding arithmetic, so the measured height matches
 * what is drawn.
 */
#include "flip_timer/FlipClockPainter.h"

#include "flip_timer/FlipInk.h"
#include "flip_timer/FlipMotion.h"
#include "flip_timer/FlipShelfMetrics.h"
#include "flip_timer/FlipTextMeasure.h"
#include "kit/KitStyle.h"
#include "kit/Palette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace FlipClockPainter {

namespace {

using FlipShelfMetrics::roundPoints;

// Pixel size is truncated to an int and floored at 1, so a size of 0.4 still gives a 1-pixel font.
QFont flipPainterFont(double size, bool semibold, bool condensed = false)
{
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(size)));
    font.setWeight(semibold ? QFont::DemiBold : QFont::Normal);
    if (condensed) font.setStretch(QFont::Condensed);
    return font;
}

// Outline of one half in (0, 0, w, h). The top half rounds its upper corners and the lower half
// its bottom ones; the hinge edge stays square. The radius is capped at half the smaller side,
// e.g. w 10, h 4 and radius 5 give r 2.
QPainterPath flipHalfShape(double w, double h, double radius, bool top)
{
    QPainterPath path;
    const double r = std::min(radius, std::min(w, h) / 2);
    if (top) {
        path.moveTo(0, h);
        path.lineTo(0, r);
        path.quadTo(0, 0, r, 0);
        path.lineTo(w - r, 0);
        path.quadTo(w, 0, w, r);
        path.lineTo(w, h);
    } else {
        path.moveTo(0, 0);
        path.lineTo(w, 0);
        path.lineTo(w, h - r);
        path.quadTo(w, h, w - r, h);
        path.lineTo(r, h);
        path.quadTo(0, h, 0, h - r);
    }
    path.closeSubpath();
    return path;
}

// One half in its own coordinates (0, 0, w, u/2).
void flipPaintHalf(QPainter& p, const std::string& text, bool top, double w, double u, const QColor& ink, bool sign, double shade)
{
    // Each half is u/2 tall. The clip rounds by 0.07 u, the same radius paintCard uses for the
    // card edges.
    const double h = u / 2;
    const QPainterPath clip = flipHalfShape(w, h, 0.07 * u, top);
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    QLinearGradient ground(0, 0, 0, h);
    ground.setColorAt(0, top ? FlipInk::topHalfTop : FlipInk::lowerHalfTop);
    ground.setColorAt(1, top ? FlipInk::topHalfBottom : FlipInk::lowerHalfBottom);
    p.fillPath(clip, ground);
    // A faint one-pixel white line along the top half's upper edge.
    if (top) p.fillRect(QRectF(0, 0, w, 1), QColor(255, 255, 255, 23));
    if (!text.empty()) {
        // Sign cards use a smaller glyph (0.66 u against 0.86 u), semibold and condensed.
        p.setFont(flipPainterFont(roundPoints((sign ? 0.66 : 0.86) * u), true, true));
        // The character is centred on the whole card and cut at the hinge.
        const QRectF card(0, top ? 0 : -h, w, u);
        const QString s = QString::fromStdString(text);
        // A translucent black copy one pixel lower gives the glyph a drop shadow before the ink
        // goes on top.
        p.setPen(QColor(0, 0, 0, 128));
        p.drawText(card.translated(0, 1), Qt::AlignCenter, s);
        p.setPen(ink);
        p.drawText(card, Qt::AlignCenter, s);
    }
    // shade is clamped to 0…1 and mapped to black alpha. For example, 0.5 gives 127.5, rounded to
    // 128, darkening a half as a flap passes over it.
    if (shade > 0) p.fillRect(QRectF(0, 0, w, h), QColor(0, 0, 0, static_cast<int>(std::lround(255 * std::clamp(shade, 0.0, 1.0)))));
    p.restore();
}

void flipPaintStill(QPainter& p, const std::string& text, double w, double u, const QColor& ink, bool sign, double opacity)
{
    p.save();
    // Opacity multiplies the painter's current one, so a cross-fade inside an already faded shelf
    // composes.
    p.setOpacity(p.opacity() * opacity);
    flipPaintHalf(p, text, true, w, u, ink, sign, 0);
    p.translate(0, u / 2);
    flipPaintHalf(p, text, false, w, u, ink, sign, 0);
    p.restore();
}

QTransform flipQtTransform(const FlipMotion::Matrix& m)
{
    // Copies the 3×3 matrix row by row into QTransform's m11…m33 order.
    return QTransform(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

QColor flipInkOf(FlipReading::Light light)
{
    switch (light) {
    case FlipReading::Light::running: return FlipInk::digit;
    case FlipReading::Light::paused: return FlipInk::digitHeld;
    case FlipReading::Light::over: return FlipInk::digitOver;
    }
    // Reached only for a value outside the enum's three cases.
    return FlipInk::digit;
}

// The shelf's outline: square top corners, rounded bottom ones.
QPainterPath flipShelfShape(const QRectF& r, double radius)
{
    // Same radius cap as the card halves: at most half the smaller side.
    const double k = std::min(radius, std::min(r.width(), r.height()) / 2);
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom() - k);
    path.quadTo(r.right(), r.bottom(), r.right() - k, r.bottom());
    path.lineTo(r.left() + k, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - k);
    path.closeSubpath();
    return path;
}

double flipCardsWidth(bool over, double u)
{
    // Matches flipPaintCards' advance minus the last trailing gap. Three 0.7 u cards with 0.07 u
    // gaps and the colon's 0.17 u give 2.48 u, less 0.07 u, so 2.41 u. The over sign adds 0.42 u
    // plus its 0.07 u gap, giving 2.9 u.
    return over ? 2.9 * u : 2.41 * u;
}

void flipPaintCards(QPainter& p, QPointF at, const Shelf& s, double u)
{
    const Cards cards = s.reading.cards();
    const QColor ink = flipInkOf(s.reading.light);
    double x = at.x();
    // Position 0 is the sign card, drawn only when the reading is over; positions 1 to 3 always
    // draw.
    for (int position = s.reading.over ? 0 : 1; position < 4; ++position) {
        const bool sign = position == 0;
        const auto phase = FlipShelfMetrics::cardPhase(cards, s.from, position, s.flipMs, s.reduceMotion, s.reading.over);
        // A card mid-flip shows its earlier text from `from`. Without a flip or phase, old and new
        // are the same string.
        const std::string& old = s.from && phase ? (*s.from)[position] : cards[position];
        paintCard(p, QPointF(x, at.y()), old, cards[position], phase, s.reduceMotion, ink, sign, u);
        x += (sign ? 0.42 : 0.7) * u + 0.07 * u;
        // The colon follows position 1: two 0.08 u dots, 0.1 u above and below the middle, then
        // 0.17 u more advance.
        if (position == 1) {
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(FlipInk::colon);
            const double d = 0.08 * u;
            const double cx = x + 0.05 * u;
            const double mid = at.y() + u / 2;
            p.drawEllipse(QPointF(cx, mid - 0.1 * u - d / 2), d / 2, d / 2);
            p.drawEllipse(QPointF(cx, mid + 0.1 * u + d / 2), d / 2, d / 2);
            p.restore();
            x += 0.1 * u + 0.07 * u;
        }
    }
}

void flipPaintLight(QPainter& p, QPointF centre, FlipReading::Light light, double size)
{
    // Running and over take the palette's live and over colours. Paused uses the off ink and gets
    // no glow.
    QColor colour = light == FlipReading::Light::running ? KitStyle::color(Palette::Color::live, Palette::Look{})
                  : light == FlipReading::Light::over    ? KitStyle::color(Palette::Color::over, Palette::Look{})
                                                         : FlipInk::lightOff;
    p.save();
    p.setPen(Qt::NoPen);
    if (light != FlipReading::Light::paused) {
        // Three rings from largest to smallest at the same low alpha; overlap brightens the glow
        // towards the dot. Ring 3 reaches a radius of 1.1 × size.
        for (int ring = 3; ring >= 1; --ring) {
            QColor glow = colour;
            glow.setAlphaF(0.65f * 0.18f);
            p.setBrush(glow);
            const double r = size / 2 + 0.6 * size * ring / 3;
            p.drawEllipse(centre, r, r);
        }
    }
    p.setBrush(colour);
    p.drawEllipse(centre, size / 2, size / 2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 115), 1));
    // A dark rim inset half a pixel so the 1-pixel pen lies on the dot's edge.
    p.drawEllipse(centre, size / 2 - 0.5, size / 2 - 0.5);
    p.restore();
}

void flipPaintWord(QPainter& p, QPointF leftMid, FlipReading::Caption caption, double textFactor)
{
    const double size = FlipShelfMetrics::captionSize(textFactor);
    QFont font = flipPainterFont(size, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, size * 0.12);
    p.save();
    p.setFont(font);
    p.setPen(FlipInk::caption);
    const QFontMetricsF metrics(font);
    const QString word = QString::fromStdString(FlipShelfMetrics::upper(FlipShelfMetrics::captionWord(caption)));
    // The baseline is placed so the ascent and descent straddle leftMid's y, centring the word
    // vertically.
    p.drawText(QPointF(leftMid.x(), leftMid.y() + (metrics.ascent() - metrics.descent()) / 2), word);
    p.restore();
}

void flipPaintRow(QPainter& p, double left, double top, const FlipFit::Side& side, const Shelf& s, const FlipFit::Widths& widths, double u)
{
    double x = left;
    const double mid = top + s.band / 2;
    bool first = true;
    for (const auto piece : side.pieces) {
        // Every piece after the first is preceded by a gap: 6 before the word, 8 before the
        // others.
        if (!first) x += piece == FlipFit::Piece::word ? 6 : 8;
        first = false;
        switch (piece) {
        case FlipFit::Piece::clock:
            // Cards are u tall and centred on the band's middle.
            flipPaintCards(p, QPointF(x, mid - u / 2), s, u);
            x += flipCardsWidth(s.reading.over, u);
            break;
        case FlipFit::Piece::light:
            flipPaintLight(p, QPointF(x + widths.light / 2, mid), s.reading.light, widths.light);
            x += widths.light;
            break;
        case FlipFit::Piece::word:
            flipPaintWord(p, QPointF(x, mid), s.reading.caption, s.textFactor);
            x += widths.word;
            break;
        }
    }
}

// The outline from `from` to `to` (fractions of its length) as a polyline.
QPainterPath flipTrim(const QPainterPath& outline, double from, double to)
{
    QPainterPath part;
    // A reversed or zero-length range gives an empty path.
    if (to <= from) return part;
    // Samples 49 points evenly by fraction of length; fractions outside 0…1 are clamped to the
    // ends.
    constexpr int kSteps = 48;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = from + (to - from) * i / kSteps;
        const QPointF point = outline.pointAtPercent(std::clamp(t, 0.0, 1.0));
        if (i == 0) part.moveTo(point);
        else part.lineTo(point);
    }
    return part;
}

} // namespace

void paintCard(QPainter& p, QPointF topLeft, const std::string& oldText, const std::string& newText, std::optional<double> phaseMs,
    bool reduceMotion, const QColor& ink, bool sign, double u)
{
    // Sign cards are 0.42 u wide and digits 0.7 u. Everything below is drawn relative to topLeft
    // after the translate.
    const double w = (sign ? 0.42 : 0.7) * u;
    const double radius = 0.07 * u;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(topLeft);
    // The two card edges under it, the lower with its shadow.
    p.fillPath(KitStyle::continuousRect(QRectF(0, 0.05 * u + 0.04 * u, w, u), radius), QColor(0, 0, 0, 70));
    p.fillPath(KitStyle::continuousRect(QRectF(0, 0.05 * u, w, u), radius), FlipInk::edge2);
    p.fillPath(KitStyle::continuousRect(QRectF(0, 0.025 * u, w, u), radius), FlipInk::edge1);

    // FlipMotion turns the phase and reduce-motion flag into one of three drawings and their
    // parameters.
    const auto faces = FlipMotion::faces(phaseMs, reduceMotion);
    switch (faces.kind) {
    case FlipMotion::Faces::Kind::still: flipPaintStill(p, newText, w, u, ink, sign, 1); break;
    case FlipMotion::Faces::Kind::crossFade:
        // The old face fades out under the new one fading in; the two opacities sum to 1.
        flipPaintStill(p, oldText, w, u, ink, sign, 1 - faces.crossFade);
        flipPaintStill(p, newText, w, u, ink, sign, faces.crossFade);
        break;
    case FlipMotion::Faces::Kind::flipping:
        // The still stack: the new top, the old bottom darkening under the falling flap.
        flipPaintHalf(p, newText, true, w, u, ink, sign, 0);
        p.save();
        p.translate(0, u / 2);
        flipPaintHalf(p, oldText, false, w, u, ink, sign, faces.oldLowerShade);
        p.restore();
        if (faces.drawTop) {
            p.save();
            // The top flap carries the old text. Passing true combines the flap matrix with the
            // card's translation instead of replacing it.
            p.setTransform(flipQtTransform(FlipMotion::flapMatrix(faces.topAngle, w, u, true)), true);
            flipPaintHalf(p, oldText, true, w, u, ink, sign, faces.topShade);
            p.restore();
        }
        if (faces.drawBottom) {
            p.save();
            // The lower flap is moved to the hinge first, so its matrix works in the lower half's
            // own coordinates; it carries the new text.
            p.translate(0, u / 2);
            p.setTransform(flipQtTransform(FlipMotion::flapMatrix(faces.bottomAngle, w, u, false)), true);
            flipPaintHalf(p, newText, false, w, u, ink, sign, faces.bottomShade);
            p.restore();
        }
        break;
    }
    // The hinge and its two pins, standing just outside the card's sides.
    const double hinge = std::max(0.014 * u, 1.0);
    p.fillRect(QRectF(0, u / 2 - hinge / 2, w, hinge), FlipInk::hinge);
    // Pins are 0.05 u wide. The left one starts 0.028 u before the card and the right one ends
    // 0.028 u past it.
    for (const double px : {-0.028 * u, w + 0.028 * u - 0.05 * u}) {
        QLinearGradient pin(px, 0, px + 0.05 * u, 0);
        pin.setColorAt(0, FlipInk::pinDark);
        pin.setColorAt(0.5, FlipInk::pinLight);
        pin.setColorAt(1, FlipInk::pinDark);
        p.fillPath(KitStyle::continuousRect(QRectF(px, u / 2 - 0.065 * u, 0.05 * u, 0.13 * u), 0.02 * u), pin);
    }
    p.restore();
}

FlipFit::Layout layoutOf(const Shelf& s, const FlipTextMeasure& measure)
{
    // A published layout wins. Otherwise both sides get 10000 points of room, so space never
    // limits the fit.
    if (s.layout) return *s.layout;
    return FlipShelfMetrics::layout(s.reading, s.band, s.notchWidth, FlipFit::Room{10000.0, 10000.0}, s.textFactor, measure);
}

QPainterPath paintShelf(QPainter& p, const Shelf& s, const FlipTextMeasure& measure)
{
    const FlipFit::Layout layout = layoutOf(s, measure);
    // Open and closed geometries use the same hover and press state; s.open blends between their
    // shown widths and offsets.
    const auto open = FlipShelfMetrics::shelf(layout, s.notchWidth, true, s.reduceMotion, s.hover > 0.5, s.pressed);
    const auto closed = FlipShelfMetrics::shelf(layout, s.notchWidth, false, s.reduceMotion, s.hover > 0.5, s.pressed);
    const double t = std::clamp(s.open, 0.0, 1.0);
    const double W = open.full;
    // W is the open full width, and all drawing stays within it. A non-positive width draws
    // nothing and returns an empty path.
    if (W <= 0) return {};
    // For example, closed shown 180, open shown 300 and t 0.5 give S 240. The closed offset dx
    // shrinks to 0 as t reaches 1.
    const double S = closed.shown + (open.shown - closed.shown) * t;
    const double dx = closed.dx * (1 - t);
    // Hover lowers the bottom edge by up to 3 points, or 1.5 while pressed, and not at all with
    // reduced motion.
    const double drop = (s.reduceMotion ? 0.0 : (s.pressed ? 1.5 : 3.0)) * std::clamp(s.hover, 0.0, 1.0);
    const QRectF shape((W - S) / 2 + dx, 0, S, s.band + drop);
    const QPainterPath outline = flipShelfShape(shape, FlipShelfMetrics::cornerRadius(s.band));

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // With a notch the shelf is opaque black and grows from the notch. As a pill it fades in with
    // t instead.
    p.setOpacity(s.notchWidth ? 1.0 : t);
    p.fillPath(outline, s.notchWidth ? QColor(Qt::black) : FlipInk::shelfPill);

    p.save();
    // Pieces are clipped to the outline, so nothing spills past a shelf that is still narrow.
    p.setClipPath(outline);
    p.setOpacity(p.opacity() * std::clamp(s.contentOpacity, 0.0, 1.0));
    const double u = FlipShelfMetrics::unit(s.band);
    const auto widths = FlipShelfMetrics::widths(s.reading, s.band, s.textFactor, measure);
    // A pill is one centred row. With a notch, left pieces start at the left outer pad and right
    // pieces end at the right outer pad.
    if (!layout.notch) {
        const double content = widths.content(layout.left.pieces);
        flipPaintRow(p, (W - content) / 2, 0, layout.left, s, widths, u);
    } else {
        flipPaintRow(p, layout.left.outerPad, 0, layout.left, s, widths, u);
        const double rightContent = widths.content(layout.right.pieces);
        flipPaintRow(p, W - layout.right.outerPad - rightContent, 0, layout.right, s, widths, u);
    }
    p.restore();

    if (s.hover > 0) {
        // A soft inner glow and a crisp line, none along the edge against the band.
        p.save();
        // The clip starts 1.5 points down, so the top edge against the band gets no stroke.
        p.setClipRect(QRectF(0, 1.5, W, s.band + drop));
        p.setOpacity(p.opacity() * s.hover);
        p.save();
        // The 5-point stroke is clipped inside the outline, so only its inner half shows as glow.
        p.setClipPath(outline, Qt::IntersectClip);
        p.strokePath(outline, QPen(QColor(255, 255, 255, 89), 5));
        p.restore();
        p.strokePath(outline, QPen(QColor(255, 255, 255, 140), 1.2));
        p.restore();
    }
    // Shine draws only while running and only for values within 0…1.
    if (s.shine && s.reading.light == FlipReading::Light::running && *s.shine >= 0 && *s.shine <= 1) {
        const double sh = *s.shine;
        const QColor live = KitStyle::color(Palette::Color::live, Palette::Look{});
        if (s.reduceMotion) {
            QColor c = live;
            // With reduced motion the whole outline pulses at alpha 0.7·sin(π·sh), peaking at sh
            // 0.5.
            c.setAlphaF(static_cast<float>(0.7 * std::sin(std::numbers::pi * sh)));
            p.strokePath(outline, QPen(c, 1.5));
        } else {
            // Fades in over the first 12% and out over the last 20%; for example, sh 0.06 and sh
            // 0.9 both give 0.5.
            const double opacity = sh < 0.12 ? sh / 0.12 : sh > 0.8 ? std::max((1 - sh) / 0.2, 0.0) : 1.0;
            // The lit segment covers 0.22 of the outline and sweeps along it. At sh 0.5 it spans
            // 0.39 to 0.61; at sh 0 and sh 1 the range is empty.
            const QPainterPath segment = flipTrim(outline, std::max(1.22 * sh - 0.22, 0.0), std::min(1.22 * sh, 1.0));
            p.setOpacity(p.opacity() * opacity);
            QColor halo = live;
            halo.setAlphaF(0.3f);
            p.strokePath(segment, QPen(halo, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.strokePath(segment, QPen(live, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
    }
    p.restore();
    return outline;
}

namespace {

QFont flipMomentLabelFont(double textFactor)
{
    QFont font = flipPainterFont(roundPoints(11 * textFactor), true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, FlipShelfMetrics::kMomentLabelKerning);
    return font;
}

double flipSentenceHeight(const QString& text, const QFont& font, double width)
{
    const QFontMetricsF metrics(font);
    // The box is 10000 tall, so only the width limits wrapping.
    return metrics.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text).height();
}

} // namespace

double momentHeight(FlipMoments::Moment moment, double width, double textFactor)
{
    const auto text = FlipShelfMetrics::momentText(moment);
    const QFont body = flipPainterFont(roundPoints(13 * textFactor), false);
    // 10 top padding, the label line, a 2-point gap, the sentence wrapped at width minus 24 (12
    // each side), and 10 at the bottom. paintMoment places its text with the same numbers.
    return 10 + QFontMetricsF(flipMomentLabelFont(textFactor)).height() + 2
         + flipSentenceHeight(QString::fromStdString(text.sentence), body, width - 24) + 10;
}

void paintMoment(QPainter& p, QPointF topLeft, FlipMoments::Moment moment, double width, double textFactor)
{
    const auto text = FlipShelfMetrics::momentText(moment);
    const double height = momentHeight(moment, width, textFactor);
    const QRectF card(topLeft, QSizeF(width, height));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Six rings, spreading 2 points each and shifted 8 down, stack at low alpha into a soft drop
    // shadow.
    for (int ring = 0; ring < 6; ++ring) {
        const double spread = 2.0 * ring;
        p.fillPath(KitStyle::continuousRect(card.adjusted(-spread, -spread + 8, spread, spread + 8), 10 + spread), QColor(0, 0, 0, 14));
    }
    p.fillPath(KitStyle::continuousRect(card, 10), FlipInk::momentGround);
    // The half-pixel inset, with radius 9.5, keeps the 1-pixel rim inside the card.
    p.strokePath(KitStyle::continuousRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 9.5), QPen(QColor(255, 255, 255, 26), 1));
    const QFont label = flipMomentLabelFont(textFactor);
    const QFont body = flipPainterFont(roundPoints(13 * textFactor), false);
    const QFontMetricsF labelMetrics(label);
    p.setFont(label);
    p.setPen(FlipInk::momentLabel);
    p.drawText(QRectF(card.left() + 12, card.top() + 10, width - 24, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        QString::fromStdString(FlipShelfMetrics::upper(text.label)));
    p.setFont(body);
    p.setPen(FlipInk::momentText);
    // The body rect starts below the label and gap, matching momentHeight; its height only needs
    // to be large enough for the wrapped text.
    p.drawText(QRectF(card.left() + 12, card.top() + 10 + labelMetrics.height() + 2, width - 24, height), Qt::TextWordWrap | Qt::AlignLeft,
        QString::fromStdString(text.sentence));
    p.restore();
}

} // namespace FlipClockPainter

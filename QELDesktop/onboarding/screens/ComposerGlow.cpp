/*
 * Paints a steady ring with a blurred shadow around a text field, plus a bright arc that runs once
 * along the ring's outline. The glow is a sibling of the field, grows by kBleed on every side for
 * the blur, and follows the field through an event filter on it. setOn and each Show of the field
 * start a sweep; a 16 ms timer calls tick, which turns the elapsed time into a Frame through
 * frameAt and repaints until the opacity reaches 0. The ring's shadow image is cached by size and
 * colour, while the arc's is rebuilt on every paint.
 */
#include "onboarding/screens/ComposerGlow.h"

#include "kit/KitStyle.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kGlowRingShadowOpacity = 0.45;
constexpr double kGlowRingShadowBlur = 4;
constexpr double kGlowArcShadowOpacity = 0.7;
constexpr double kGlowArcShadowBlur = 6;
constexpr int kGlowFrameMs = 16;

// Three box blurs of the alpha channel approach a Gaussian of about
// `radius`; the colour is painted over the blurred alpha afterwards.
void composerGlowBlur(QImage& image, double radius)
{
    // The box's half-width from the blur radius; e.g. radius 6 gives lround(3.53) = 4, a window of
    // 9 pixels, and radius 4 gives 2, a window of 5.
    const int box = std::max(1, static_cast<int>(std::lround(radius / 1.7)));
    const int w = image.width(), h = image.height();
    std::vector<int> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[static_cast<std::size_t>(y * w + x)] = qAlpha(line[x]);
    }
    std::vector<int> scratch(alpha.size());
    // One pass slides a window sum along every row or column; pixels beyond the edge count as
    // zero, so the alpha fades out at the image's borders. Results go to scratch and then swap in.
    const auto pass = [&](bool horizontal) {
        const int lines = horizontal ? h : w, length = horizontal ? w : h;
        for (int l = 0; l < lines; ++l) {
            const auto at = [&](int i) -> int& {
                const int x = horizontal ? i : l, y = horizontal ? l : i;
                return alpha[static_cast<std::size_t>(y * w + x)];
            };
            int sum = 0;
            // Primes the window for position 0: indices −box to box. Each step then drops i − box
            // and adds i + box + 1, moving it to i + 1.
            for (int i = -box; i <= box; ++i) sum += (i >= 0 && i < length) ? at(i) : 0;
            for (int i = 0; i < length; ++i) {
                const int x = horizontal ? i : l, y = horizontal ? l : i;
                scratch[static_cast<std::size_t>(y * w + x)] = sum / (2 * box + 1);
                const int out = i - box, in = i + box + 1;
                if (out >= 0) sum -= at(out);
                if (in < length) sum += at(in);
            }
        }
        alpha.swap(scratch);
    };
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The colour is dropped here: black with the blurred alpha, which the tint replaces
        // afterwards.
        for (int x = 0; x < w; ++x) line[x] = qRgba(0, 0, 0, alpha[static_cast<std::size_t>(y * w + x)]);
    }
}

// A stroke's soft shadow in `color`: an image of the stroke's bounds and
// the blur's reach, and where it goes. Drawn at one pixel per point
// whatever the display: a blur needs no more, and a frame of the arc costs
// a quarter as much at 2×.
struct ComposerGlowShadow {
    QImage image;
    QPointF at;
};

ComposerGlowShadow composerGlowShadow(const QPainterPath& path, double width, const QColor& color, double blur)
{
    // Half the stroke plus twice the blur, so the blurred tail stays inside the image; e.g. the
    // arc's width 3 and blur 6 give 13.5 on every side.
    const double reach = width / 2 + 2 * blur;
    const QRectF bounds = path.boundingRect().adjusted(-reach, -reach, reach, reach);
    const QRect pixels = bounds.toAlignedRect();
    QImage image(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The bounds' top-left maps to the image's origin; `at` returned below puts the image back
        // there.
        painter.translate(-pixels.topLeft());
        painter.strokePath(path, QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    composerGlowBlur(image, blur);
    QPainter tint(&image);
    // SourceIn keeps the blurred alpha and replaces the colour with `color`.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(image.rect(), color);
    tint.end();
    return {image, QPointF(pixels.topLeft())};
}

// The part of `outline` between the fractions `from` and `to` of its length.
QPainterPath composerGlowArc(const QPainterPath& outline, double from, double to)
{
    QPainterPath arc;
    // An empty path, e.g. for a head still at 0.
    if (to <= from) return arc;
    // About 240 segments per full outline, at least 2; the arc's 0.18 gives ceil(43.2) = 44.
    const int steps = std::max(2, static_cast<int>(std::ceil((to - from) * 240)));
    arc.moveTo(outline.pointAtPercent(from));
    for (int i = 1; i <= steps; ++i) arc.lineTo(outline.pointAtPercent(std::min(1.0, from + (to - from) * i / steps)));
    return arc;
}

} // namespace

ComposerGlow::Frame ComposerGlow::frameAt(double seconds)
{
    // Before the start the head is at 0, fully opaque. The head eases over 1.1 s, and the fade
    // then runs for 0.3 s; e.g. at 1.25 s the fade is 0.5, OutQuad gives 0.75, and the opacity is
    // 0.25. From 1.4 s on the frame is {1, 0}.
    if (seconds <= 0) return {0, 1};
    if (seconds < kSweepSeconds) return {QEasingCurve(QEasingCurve::InOutQuad).valueForProgress(seconds / kSweepSeconds), 1};
    const double fade = (seconds - kSweepSeconds) / kFadeSeconds;
    if (fade >= 1) return {1, 0};
    return {1, 1 - QEasingCurve(QEasingCurve::OutQuad).valueForProgress(fade)};
}

double ComposerGlow::arcStart(double sweep) { return std::max(sweep - kArcLength, 0.0); }

// Parented to the field's parent, so the field's geometry is in the glow's own coordinate space;
// without a field it has no parent.
ComposerGlow::ComposerGlow(QWidget* field)
    : QWidget(field ? field->parentWidget() : nullptr)
    , field_(field)
{
    // Clicks pass through to the field beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName({});
    ticker_.setInterval(kGlowFrameMs);
    // The ticker is a member: it stops with the glow.
    connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
    if (field_) field_->installEventFilter(this);
    hide();
}

void ComposerGlow::setOn(bool on)
{
    // A repeated call leaves a running sweep alone.
    if (on == on_) return;
    on_ = on;
    stopSweep();
    follow();
    if (on_) runSweep();
}

void ComposerGlow::runSweep()
{
    stopSweep();
    // Under reduce motion the frame stays at {0, 0}, so paintEvent draws the ring only.
    if (KitStyle::reduceMotion(this)) return;
    frame_ = frameAt(0);
    sweepClock_.start();
    ticker_.start();
    update();
}

void ComposerGlow::stopSweep()
{
    ticker_.stop();
    frame_ = {};
}

void ComposerGlow::tick()
{
    frame_ = frameAt(static_cast<double>(sweepClock_.nsecsElapsed()) / 1e9);
    // Once faded out the timer stops and frame_ rests at {1, 0}.
    if (frame_.opacity <= 0) ticker_.stop();
    update();
}

void ComposerGlow::follow()
{
    // The field's geometry only fits this widget while both share a parent.
    const bool shown = on_ && field_ && field_->isVisible() && parentWidget() == field_->parentWidget();
    if (!shown) {
        hide();
        return;
    }
    // Raised so it paints above the field and its siblings.
    setGeometry(field_->geometry().adjusted(-kBleed, -kBleed, kBleed, kBleed));
    raise();
    show();
}

bool ComposerGlow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Hide: follow(); break;
        case QEvent::Show:
            follow();
            if (on_) runSweep();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

const QImage& ComposerGlow::ringShadow()
{
    const QColor color = KitStyle::color(Palette::Color::accent, this, kGlowRingShadowOpacity);
    // Rebuilt only when the size or the accent colour has changed since the last one.
    if (ringShadow_.isNull() || ringShadowSize_ != size() || ringShadowColor_ != color) {
        const QRectF ring = QRectF(rect()).adjusted(kBleed, kBleed, -kBleed, -kBleed);
        auto shadow = composerGlowShadow(KitStyle::continuousRect(ring, kRadius), kRingWidth, color, kGlowRingShadowBlur);
        ringShadow_ = std::move(shadow.image);
        ringShadowAt_ = shadow.at;
        ringShadowSize_ = size();
        ringShadowColor_ = color;
    }
    return ringShadow_;
}

void ComposerGlow::paintEvent(QPaintEvent*)
{
    // Too small to hold the ring inside the bleed.
    if (!on_ || width() <= 2 * kBleed || height() <= 2 * kBleed) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(kBleed, kBleed, -kBleed, -kBleed);
    const QPainterPath outline = KitStyle::continuousRect(ring, kRadius);
    const QColor accent = KitStyle::color(Palette::Color::accent, this);

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& ringGlow = ringShadow();
    painter.drawImage(ringShadowAt_, ringGlow);
    painter.strokePath(outline, QPen(accent, kRingWidth));

    // Only the ring shows between sweeps.
    if (frame_.opacity <= 0) return;
    const QPainterPath arc = composerGlowArc(outline, arcStart(frame_.sweep), frame_.sweep);
    if (arc.isEmpty()) return;
    painter.setOpacity(frame_.opacity);
    // The arc moves each frame, so its shadow is drawn anew on every paint.
    const auto arcGlow = composerGlowShadow(arc, kArcWidth, KitStyle::color(Palette::Color::accent, this, kGlowArcShadowOpacity), kGlowArcShadowBlur);
    painter.drawImage(arcGlow.at, arcGlow.image);
    painter.strokePath(arc, QPen(accent, kArcWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

/*
 * Draws and drives the dictation button with two child animations. One is a short spring that
 * blends the face between the card colour and the accent when `dictating` flips. The other is an
 * endless 900 ms rotation that turns a spinner arc while `busy`. Every animation tick only
 * schedules a repaint, and paintEvent reads the current animation values and both flags to draw
 * the face, border, focus ring, and either the spinner or the glyph.
 */
#include "panel/MicButton.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QPainter>
#include <QVariantAnimation>

using Palette::Color;

namespace {
constexpr double kMicRadius = 6;
constexpr int kMicSpinMs = 900;

QColor micBlend(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
        static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t), static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t),
        static_cast<float>(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}
} // namespace

MicButton::MicButton(bool dictating, bool busy, std::function<void()> action, QWidget* parent)
    : Hovering(parent)
    , action_(std::move(action))
    , dictating_(dictating)
    , busy_(busy)
    , ease_(new QVariantAnimation(this))
    , spin_(new QVariantAnimation(this))
{
    setObjectName("micButton");
    setFixedSize(kSide, kSide);
    setToolTip(tr("Say it"));
    setAccessibleName(tr("Say it"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // A disabled button gets no clicks. The clicked handler below still checks `busy_` before
    // calling the action.
    setEnabled(!busy_);
    ease_->setStartValue(0.0);
    ease_->setEndValue(1.0);
    ease_->setDuration(kSpringMs);
    // OutBack overshoots past 1 before it settles, which is why paintEvent clamps the value to [0,
    // 1].
    ease_->setEasingCurve(QEasingCurve::OutBack);
    connect(ease_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(kMicSpinMs);
    // A loop count of -1 repeats until stopped; setBusy(false) stops it.
    spin_->setLoopCount(-1);
    connect(spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // A button built busy starts spinning here at once.
    if (busy_) spin_->start();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!busy_ && action_) action_();
    });
}

void MicButton::setDictating(bool dictating)
{
    // Repeating the current state returns early, so it does not restart the ease.
    if (dictating_ == dictating) return;
    dictating_ = dictating;
    // Stopping first restarts a running ease from 0 towards the new face. Under reduced motion the
    // ease never runs, so easing() is false and paintEvent draws the settled face (t = 1) right
    // away.
    ease_->stop();
    if (!KitStyle::reduceMotion(this)) ease_->start();
    update();
}

void MicButton::setBusy(bool busy)
{
    if (busy_ == busy) return;
    busy_ = busy;
    setEnabled(!busy_);
    // Under reduced motion the spinner does not run. The arc is still drawn, standing at the
    // animation's current value.
    if (busy_ && !KitStyle::reduceMotion(this)) spin_->start();
    else spin_->stop();
    update();
}

bool MicButton::easing() const { return ease_->state() == QAbstractAnimation::Running; }

void MicButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The hovered, enabled idle face uses `card`; otherwise it uses `card2`.
    const QColor idle = KitStyle::color(hovering() && isEnabled() ? Color::card : Color::card2, this);
    const QColor on = KitStyle::color(Color::accent, this);
    // Eased from the other face to this one; settled, it is this one.
    const double t = easing() ? std::clamp(ease_->currentValue().toDouble(), 0.0, 1.0) : 1.0;
    // For example, just after switching to dictating with t = 0.3, the fill is 30% of the way from
    // the idle card colour to the accent.
    const QColor fill = dictating_ ? micBlend(idle, on, t) : micBlend(on, idle, t);
    QColor stroke = KitStyle::color(Color::line, this);
    // The border fades out as the face reaches the accent and fades back in as it leaves. Settled
    // while dictating, the border has zero alpha; settled while idle, it has its full alpha.
    stroke.setAlphaF(static_cast<float>(stroke.alphaF() * (dictating_ ? 1.0 - t : t)));
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(fill);
    painter.drawPath(KitStyle::continuousRect(face, kMicRadius));
    if (showsFocusRing()) KitStyle::paintFocusRing(painter, KitStyle::continuousRect(face, kMicRadius), on);

    if (busy_) {
        const double side = 14;
        const QRectF ring(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
        painter.setPen(QPen(KitStyle::color(Color::text2, this), 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt measures arc angles in sixteenths of a degree, with positive angles
        // counter-clockwise. Negating the growing value turns the arc clockwise. The 270-degree
        // span leaves a 90-degree gap.
        const int start = static_cast<int>(-spin_->currentValue().toDouble() * 16);
        painter.drawArc(ring, start, 270 * 16);
        // While busy, no glyph is drawn over the spinner.
        return;
    }
    const int glyph = KitStyle::scaled(13, this);
    const QImage image = Symbol::image(dictating_ ? "stop.fill" : "mic.fill", glyph, KitStyle::color(dictating_ ? Color::onAccent : Color::text2, this),
        Type::Weight::semibold, devicePixelRatioF());
    // If the symbol image cannot be made, the face is left without a glyph.
    if (!image.isNull()) painter.drawImage(QRectF((width() - glyph) / 2.0, (height() - glyph) / 2.0, glyph, glyph), image);
}

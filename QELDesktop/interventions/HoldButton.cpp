/*
 * Runs a press and hold. A left press starts a fill animation and a one-shot timer on MainQueue,
 * and a left release stops the timer and empties the fill. Only the timer runs the action, so the
 * fill is only a picture: the animation writes progress_ and paintEvent reads it. After the action
 * runs, the hold and the full fill stay until the release. work_ holds the pending timer so that
 * cancel and hideEvent can stop it.
 */
#include "interventions/HoldButton.h"

#include "kit/KitStyle.h"
#include "platform/MainQueue.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <chrono>
#include <cmath>

namespace {
constexpr double kHeight = 34;
constexpr double kLabelSize = 12;
constexpr double kRadius = 6;
constexpr double kInset = 12;
// How long the fill takes to fall back after a release, unless motion is reduced.
constexpr int kFallBackMs = 180;
} // namespace

HoldButton::HoldButton(const QString& title, const QString& holdTitle, double seconds, Palette::Color tint,
                       std::function<void()> action, MainQueue& queue, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , holdTitle_(holdTitle)
    , seconds_(std::isfinite(seconds) && seconds > 0 ? seconds : 0)
    , tint_(tint)
    , action_(std::move(action))
    , queue_(queue)
    , fill_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("holdButton"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleLabel(title_, seconds_));
    // Each animation step becomes progress_ and a repaint.
    connect(fill_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
}

QString HoldButton::accessibleLabel(const QString& title, double seconds)
{
    // Cut, not rounded: 5.9 gives "Hold for 5 seconds"; an infinite or NaN length gives 0.
    const double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0;
    return title + QStringLiteral(". Hold for ") + QString::number(static_cast<long long>(whole))
        + QStringLiteral(" seconds to confirm.");
}

QSize HoldButton::sizeHint() const
{
    const QFontMetrics metrics(KitStyle::systemFont(kLabelSize, Type::Weight::semibold, this));
    // Wide enough for the wider of both captions, so the hint stays the same when the label swaps
    // during a hold.
    const int text = std::max(metrics.horizontalAdvance(title_), metrics.horizontalAdvance(holdTitle_));
    return {text + 2 * static_cast<int>(kInset), KitStyle::scaled(kHeight, this)};
}

QSize HoldButton::minimumSizeHint() const
{
    // Only the insets are guaranteed; paintEvent elides the caption to whatever width is left.
    return {static_cast<int>(2 * kInset), KitStyle::scaled(kHeight, this)};
}

void HoldButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // A press during a hold is ignored, so it cannot restart the timer.
    if (!holding_) begin();
}

void HoldButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Wherever the pointer is now: only the release ends a hold.
    if (event->button() != Qt::LeftButton) return;
    // Also runs after the action has fired, which only empties the fill.
    cancel();
}

void HoldButton::hideEvent(QHideEvent* event)
{
    work_.cancel(); // the plate is going: the hold can no longer complete
    QWidget::hideEvent(event);
}

void HoldButton::begin()
{
    holding_ = true;
    if (KitStyle::reduceMotion(this)) {
        // With reduced motion the fill jumps straight to full; otherwise it fills linearly over
        // the hold length.
        animateTo(1, 0, false);
    } else {
        animateTo(1, static_cast<int>(std::lround(seconds_ * 1000)), false);
    }
    // The action alone: the fill stays full and the hold stays on until
    // the release.
    work_ = queue_.after(Seconds(seconds_), [this] {
        auto act = action_; // the action may take the button away
        if (act) act();
    });
    update();
}

void HoldButton::cancel()
{
    work_.cancel();
    holding_ = false;
    // The fill eases out from wherever it stands, over 180 ms or at once.
    animateTo(0, KitStyle::reduceMotion(this) ? 0 : kFallBackMs, true);
    update();
}

void HoldButton::animateTo(double target, int milliseconds, bool easeOut)
{
    // Stopping first keeps an old run from writing progress_. Starting from the current progress
    // lets an early release fall back from mid-fill.
    fill_->stop();
    if (milliseconds <= 0) {
        progress_ = target;
        update();
        return;
    }
    fill_->setStartValue(progress_);
    fill_->setEndValue(target);
    fill_->setDuration(milliseconds);
    fill_->setEasingCurve(easeOut ? QEasingCurve::OutCubic : QEasingCurve::Linear);
    fill_->start();
}

void HoldButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset puts the 1-pixel stroke fully inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitStyle::continuousRect(bounds, kRadius);
    painter.setClipPath(shape);
    painter.fillPath(shape, KitStyle::color(Palette::Color::onSessionInk, this, 0.08));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The band's width follows the progress, taken from the right in right-to-left layouts: 200
    // wide at 0.25 gives 50.
    const double filled = bounds.width() * std::clamp(progress_, 0.0, 1.0);
    const QRectF band(rtl ? bounds.right() - filled : bounds.left(), bounds.top(), filled, bounds.height());
    painter.fillRect(band, KitStyle::color(tint_, this, 0.32));
    // Clipping is turned off so the clip path does not cut the outline in half.
    painter.setClipping(false);
    // The outline takes the tint during a hold and the hairline colour otherwise.
    painter.strokePath(shape, QPen(holding_ ? KitStyle::color(tint_, this) : KitStyle::color(Palette::Color::onSessionHair, this), 1.0));

    painter.setFont(KitStyle::systemFont(kLabelSize, Type::Weight::semibold, this));
    painter.setPen(KitStyle::color(Palette::Color::text, this));
    const QRectF textRect = QRectF(rect()).adjusted(kInset, 0, -kInset, 0);
    // Elides whichever caption is current to the width inside the insets.
    const QString text = painter.fontMetrics().elidedText(label(), Qt::ElideRight, static_cast<int>(textRect.width()));
    painter.drawText(textRect, Qt::AlignCenter, text);
}

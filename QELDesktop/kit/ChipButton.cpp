/*
 * Draws a small rounded chip button whose hover highlight fades rather than jumps. Entering,
 * leaving and enable changes all go through easeHover, which sets a target level of 0 or 1 and
 * animates hoverLevel_ towards it from wherever it stands. Each animation frame stores the new
 * level and schedules a repaint. bg() blends the plate colour by that level, so the fade shows up
 * only through paintEvent. sizeHint derives a fixed size from the title in the same font that
 * paintEvent uses.
 */
#include "kit/ChipButton.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <algorithm>

using Palette::Color;

namespace {
constexpr double kTextSize = 12;
constexpr int kMinHeight = 24;
constexpr int kPadding = 10;
constexpr double kRadius = 4;
// Length of one full hover fade, 0 to 1 or back, in milliseconds.
constexpr int kChipHoverEaseMs = 120;
} // namespace

ChipButton::ChipButton(const QString& title, Look look, std::function<void()> tap, QWidget* parent)
    : Hovering(parent)
    , look_(look)
    , tap_(std::move(tap))
{
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The connection's context is this chip, so the lambda stops firing once the chip is
    // destroyed; an empty tap_ makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (tap_) tap_();
    });
    hoverAnimation_.setDuration(kChipHoverEaseMs);
    hoverAnimation_.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step stores the new level and repaints, so paintEvent reads the level that
    // bg() needs.
    connect(&hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        hoverLevel_ = value.toDouble();
        update();
    });
}

void ChipButton::enterEvent(QEnterEvent* event)
{
    Hovering::enterEvent(event);
    easeHover();
}

void ChipButton::leaveEvent(QEvent* event)
{
    Hovering::leaveEvent(event);
    easeHover();
}

void ChipButton::changeEvent(QEvent* event)
{
    Hovering::changeEvent(event);
    // Only enable changes matter here: disabling a hovered chip makes the target 0, so the plate
    // fades back to rest.
    if (event->type() == QEvent::EnabledChange) easeHover();
}

void ChipButton::easeHover()
{
    // Hovered and enabled gives 1; hovered but disabled, or not hovered, gives 0.
    const double target = hovering() && isEnabled() ? 1.0 : 0.0;
    // Stopping first and starting from the current hoverLevel_ lets a reversal mid-fade continue
    // smoothly, e.g. leaving at 0.6 eases 0.6 to 0 instead of restarting from 1.
    hoverAnimation_.stop();
    // With reduce motion on, or while hidden where no frame would be seen, the level jumps to the
    // target and one repaint shows it.
    if (KitStyle::reduceMotion(this) || !isVisible()) {
        hoverLevel_ = target;
        update();
        return;
    }
    hoverAnimation_.setStartValue(hoverLevel_);
    hoverAnimation_.setEndValue(target);
    hoverAnimation_.start();
}

QColor ChipButton::fg() const
{
    // A disabled chip draws its label at 38% opacity.
    return KitStyle::color(quiet() ? Color::text2 : Color::accentInk, this, isEnabled() ? 1.0 : 0.38);
}

QColor ChipButton::bg() const
{
    if (quiet()) {
        const QColor away = KitStyle::color(Color::card2, this);
        const QColor over = KitStyle::color(Color::card, this);
        // Linear blend per channel, alpha included: at t = 0.5 each channel lies halfway between
        // card2 and card.
        const double t = hoverLevel_;
        return QColor::fromRgbF(static_cast<float>(away.redF() + (over.redF() - away.redF()) * t),
            static_cast<float>(away.greenF() + (over.greenF() - away.greenF()) * t),
            static_cast<float>(away.blueF() + (over.blueF() - away.blueF()) * t),
            static_cast<float>(away.alphaF() + (over.alphaF() - away.alphaF()) * t));
    }
    // The plain plate's accent opacity runs from 0.14 at rest to 0.24 when fully hovered.
    return KitStyle::color(Color::accent, this, 0.14 + 0.10 * hoverLevel_);
}

QColor ChipButton::stroke() const
{
    return quiet() ? KitStyle::color(Color::line, this) : KitStyle::color(Color::accent, this, 0.45);
}

QSize ChipButton::sizeHint() const
{
    const QFontMetrics metrics(KitStyle::systemFont(kTextSize, Type::Weight::medium, this));
    // Width is the title's advance plus 10 px padding on each side plus 1; height is the font
    // height plus 8, but never under 24. For example, a 50 px title with a 15 px font gives 71 by
    // 24, since 23 is below the minimum.
    return {metrics.horizontalAdvance(text()) + 2 * kPadding + 1, std::max(kMinHeight, metrics.height() + 8)};
}

void ChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset puts the 1 px stroke on pixel centres, so it stays crisp and inside the
    // widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitStyle::continuousRect(bounds, kRadius);
    painter.fillPath(shape, bg());
    painter.strokePath(shape, QPen(stroke(), 1.0));
    // The focus ring sits 1.5 px inside the border with a radius reduced by the same amount, so it
    // follows the outline's curve.
    if (showsFocusRing())
        KitStyle::paintFocusRing(painter, KitStyle::continuousRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1.5),
                                 KitStyle::color(Color::accent, this, 0.85));
    painter.setFont(KitStyle::systemFont(kTextSize, Type::Weight::medium, this));
    painter.setPen(fg());
    // The title is centred in the rectangle left after the side padding, the same padding that
    // sizeHint reserved.
    painter.drawText(QRectF(rect()).adjusted(kPadding, 0, -kPadding, 0), Qt::AlignCenter, text());
}

/*
 * Draws a rounded pill that a PressablePill child scales and dims while pressed. Fill, lettering
 * and outline come from the style, the enabled state, hover and whether the pill sits on the
 * session plate. The colour getters are read at each paint, so `setStyle` only needs a repaint.
 * The size follows the headline font and is asked for again when the look changes.
 */
#include "kit/PillButton.h"

#include "kit/KitStyle.h"
#include "kit/PressablePill.h"

#include <cmath>
#include <QPainter>

using Palette::Color;

namespace {
constexpr double kHeight = 28;
constexpr double kRadius = 6;
constexpr int kPadding = 12;
} // namespace

PillButton::PillButton(const QString& title, Style style, std::function<void()> action, QWidget* parent)
    : Hovering(parent)
    , style_(style)
    , action_(std::move(action))
    , press_(new PressablePill(*this))
{
    setText(title);
    setAccessibleName(title);
    setToolTip(QString());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

void PillButton::setStyle(Style style)
{
    style_ = style;
    update();
}

QColor PillButton::fg() const
{
    const bool enabled = isEnabled();
    switch (style_) {
    // Filled styles keep their lettering at 0.55 when disabled; the quiet styles drop to 0.38.
    case Style::primary: return KitStyle::color(Color::onAccent, this, enabled ? 1.0 : 0.55);
    case Style::secondary: return KitStyle::color(Color::text, this, enabled ? 1.0 : 0.38);
    case Style::ghost: return KitStyle::color(hot() ? Color::text2 : Color::text3, this, enabled ? 1.0 : 0.38);
    case Style::danger: return KitStyle::color(Color::dangerInk, this, enabled ? 1.0 : 0.38);
    case Style::live: return KitStyle::color(Color::liveInk, this, enabled ? 1.0 : 0.55);
    }
    return {};
}

QColor PillButton::bg() const
{
    const bool enabled = isEnabled();
    const bool plate = KitStyle::onSessionPlate(this);
    switch (style_) {
    // An enabled primary pill under the pointer fills with the accent at 0.88. Disabled, it is 0.3
    // whatever the pointer does, because `hot()` is false then.
    case Style::primary: return KitStyle::color(Color::accent, this, !enabled ? 0.3 : hot() ? 0.88 : 1.0);
    case Style::live: return KitStyle::color(Color::live, this, !enabled ? 0.3 : hot() ? 0.88 : 1.0);
    case Style::secondary:
        if (plate) return KitStyle::color(Color::onSessionInk, this, hot() ? 0.16 : 0.10);
        return KitStyle::color(hot() ? Color::card : Color::card2, this);
    case Style::ghost:
        if (plate) return KitStyle::color(Color::onSessionInk, this, hot() ? 0.10 : 0.0);
        // Off the plate, a resting ghost pill has no fill at all; only hover gives it a `card2`
        // wash at 0.7.
        return hot() ? KitStyle::color(Color::card2, this, 0.7) : QColor(Qt::transparent);
    case Style::danger: return KitStyle::color(Color::dangerInk, this, hot() ? 0.16 : 0.09);
    }
    return {};
}

QColor PillButton::stroke() const
{
    // Filled styles get a transparent outline, which `paintEvent` skips because its alpha is zero.
    if (style_ == Style::primary || style_ == Style::live) return Qt::transparent;
    return KitStyle::color(KitStyle::onSessionPlate(this) ? Color::onSessionHair : Color::line, this);
}

QSize PillButton::sizeHint() const
{
    const QFont f = KitStyle::font(Type::Role::headline, this, Type::Weight::semibold, 0.0);
    // Rounded up from the exact advance: a width a fraction short of the
    // text makes the painter cut it with an ellipsis.
    const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(f).horizontalAdvance(text())));
    // For example, an advance of 47.3 rounds up to 48, giving 48 + 2 × 12 = 72 points wide. The
    // height is 28 passed through `scaled`.
    return {textWidth + 2 * kPadding, KitStyle::scaled(kHeight, this)};
}

QSize PillButton::minimumSizeHint() const
{
    return sizeHint(); // the title is never cut unless a caller fixes a smaller width
}

void PillButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Applied before the shape is built, so the fill, outline, ring and title all shrink and dim
    // together about the centre.
    press_->apply(painter, bounds);

    const QPainterPath shape = KitStyle::continuousRect(bounds, kRadius);
    painter.fillPath(shape, bg());
    const QColor outline = stroke();
    if (outline.alpha() > 0) painter.strokePath(shape, QPen(outline, 1.0));

    if (showsFocusRing()) {
        const bool filled = style_ == Style::primary || style_ == Style::live;
        // On filled styles the ring takes the lettering colour instead of the accent.
        const QColor ring = filled ? fg() : KitStyle::color(Color::accent, this, 0.85);
        KitStyle::paintFocusRing(painter, KitStyle::continuousRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1.5), ring);
    }

    painter.setFont(KitStyle::font(Type::Role::headline, this, Type::Weight::semibold, 0.0));
    painter.setPen(fg());
    const QRectF textArea = QRectF(rect()).adjusted(kPadding, 0, -kPadding, 0);
    // Text wider than the area inside both paddings ends in an ellipsis; the rounded-up width from
    // `sizeHint` keeps the full title clear of it.
    const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(textArea.width()));
    painter.drawText(textArea, Qt::AlignCenter, shown);
}

bool PillButton::event(QEvent* event)
{
    // The font depends on the look, so the size hints can change; `updateGeometry` makes the
    // layout read them again.
    if (event->type() == KitStyle::lookChangedEvent()) updateGeometry();
    return QAbstractButton::event(event);
}

/*
 * A capsule toggle whose checked state only the caller sets. A click runs the stored action and
 * leaves the checked state alone. The fill, text and outline colours follow the selection, enabled
 * state and hover. Painting and hit-testing both use the capsule shape.
 */
#include "kit/FilterChip.h"

#include "kit/KitStyle.h"

#include <QPainter>

using Palette::Color;

namespace {
constexpr double kHeight = 26;
constexpr int kPadding = 8;
constexpr double kTextSize = 12;
} // namespace

FilterChip::FilterChip(const QString& title, bool selected, std::function<void()> action, QWidget* parent)
    : Hovering(parent)
    , action_(std::move(action))
{
    setText(title);
    setAccessibleName(title);
    // Being checkable gives it a checked state that assistive tools report. nextCheckState is
    // empty, so a click never flips that state.
    setCheckable(true);
    setChecked(selected);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

QColor FilterChip::fg() const
{
    // A disabled chip draws its text at 38% opacity.
    return KitStyle::color(selected() ? Color::onAccent : Color::text2, this, isEnabled() ? 1.0 : 0.38);
}

QColor FilterChip::bg() const
{
    // A selected chip's accent fill drops to 30% when disabled and to 88% under the hover.
    if (selected()) return KitStyle::color(Color::accent, this, !isEnabled() ? 0.3 : hot() ? 0.88 : 1.0);
    return KitStyle::color(hot() ? Color::card2 : Color::card, this);
}

QColor FilterChip::stroke() const
{
    // A transparent stroke makes paintEvent skip the outline entirely.
    return selected() ? QColor(Qt::transparent) : KitStyle::color(Color::hair, this);
}

QSize FilterChip::sizeHint() const
{
    const QFont f = KitStyle::systemFont(kTextSize, Type::Weight::regular, this);
    return {QFontMetrics(f).horizontalAdvance(text()) + 2 * kPadding, KitStyle::scaled(kHeight, this)};
}

void FilterChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel outline on pixel rows, so the outline stays inside
    // the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitStyle::capsule(bounds);
    painter.fillPath(shape, bg());
    if (stroke().alpha() > 0) painter.strokePath(shape, QPen(stroke(), 1.0));
    if (showsFocusRing()) {
        // Over the accent fill, the ring takes the text colour so it stays visible.
        KitStyle::paintFocusRing(painter, KitStyle::capsule(bounds.adjusted(1.5, 1.5, -1.5, -1.5)),
                                 selected() ? fg() : KitStyle::color(Color::accent, this, 0.85));
    }
    painter.setFont(KitStyle::systemFont(kTextSize, Type::Weight::regular, this));
    painter.setPen(fg());
    painter.drawText(QRectF(rect()).adjusted(kPadding, 0, -kPadding, 0), Qt::AlignCenter, text());
}

bool FilterChip::hitButton(const QPoint& pos) const
{
    // Clicks in the corners outside the rounded ends do nothing.
    return KitStyle::capsule(QRectF(rect())).contains(pos); // the capsule is the hit shape
}

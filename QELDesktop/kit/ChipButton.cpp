#include "kit/ChipButton.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <algorithm>

using Palette::Color;

namespace {
constexpr double kTextSize = 12;
constexpr int kMinHeight = 24;
constexpr int kPadding = 10;
constexpr double kRadius = 6;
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
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (tap_) tap_();
    });
}

QColor ChipButton::fg() const
{
    return KitStyle::color(quiet() ? Color::text2 : Color::accentInk, this, isEnabled() ? 1.0 : 0.38);
}

QColor ChipButton::bg() const
{
    if (quiet()) return KitStyle::color(hot() ? Color::card : Color::card2, this);
    return KitStyle::color(Color::accent, this, hot() ? 0.24 : 0.14);
}

QColor ChipButton::stroke() const
{
    return quiet() ? KitStyle::color(Color::line, this) : KitStyle::color(Color::accent, this, 0.45);
}

QSize ChipButton::sizeHint() const
{
    const QFontMetrics metrics(KitStyle::systemFont(kTextSize, Type::Weight::medium, this));
    return {metrics.horizontalAdvance(text()) + 2 * kPadding + 1, std::max(kMinHeight, metrics.height() + 8)};
}

void ChipButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitStyle::continuousRect(bounds, kRadius);
    painter.fillPath(shape, bg());
    painter.strokePath(shape, QPen(stroke(), 1.0));
    if (showsFocusRing())
        KitStyle::paintFocusRing(painter, KitStyle::continuousRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1.5),
                                 KitStyle::color(Color::accent, this, 0.85));
    painter.setFont(KitStyle::systemFont(kTextSize, Type::Weight::medium, this));
    painter.setPen(fg());
    painter.drawText(QRectF(rect()).adjusted(kPadding, 0, -kPadding, 0), Qt::AlignCenter, text());
}

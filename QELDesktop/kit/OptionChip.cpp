/*
 * Draws a QAbstractButton as a rounded plate holding up to `kMaxLines` wrapped lines of its title.
 * Because it reports `heightForWidth`, a narrow chip grows taller rather than cutting its text.
 * Fill and outline follow `hot()`, which is true only while hovered and enabled, and are resolved
 * at each paint.
 */
#include "kit/OptionChip.h"

#include "kit/KitStyle.h"

#include <QPainter>

using Palette::Color;

namespace {
constexpr int kPadX = 10;
constexpr int kPadY = 8;
constexpr int kMaxLines = 3;
constexpr double kRadius = 4;
constexpr double kTextSize = 12;
} // namespace

OptionChip::OptionChip(const QString& title, bool disabled, std::function<void()> tap, std::function<void()> cue,
                       QWidget* parent)
    : Hovering(parent)
    , tap_(std::move(tap))
    , cue_(std::move(cue))
{
    setText(title);
    setAccessibleName(title);
    setEnabled(!disabled);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A disabled button emits no `clicked`, so neither callback runs then. When both are given,
    // the cue always fires before `tap`.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (cue_) cue_();
        if (tap_) tap_();
    });
}

QFont OptionChip::titleFont() const
{
    return KitStyle::systemFont(kTextSize, Type::Weight::medium, this);
}

QColor OptionChip::fill() const
{
    return KitStyle::color(hot() ? Color::accentSoft : Color::card2, this);
}

QColor OptionChip::outline() const
{
    return KitStyle::color(hot() ? Color::accent : Color::line, this);
}

int OptionChip::heightForWidth(int width) const
{
    const QFontMetrics metrics(titleFont());
    const auto lines = KitStyle::wrap(text(), titleFont(), width - 2 * kPadX, kMaxLines);
    // `wrap` gets the width less both side paddings and stops at three lines. For example, a title
    // that wraps to two lines with a 15-point line spacing gives 2 × 15 + 2 × 8 = 46.
    return static_cast<int>(lines.size()) * metrics.lineSpacing() + 2 * kPadY;
}

QSize OptionChip::sizeHint() const
{
    const QFontMetrics metrics(titleFont());
    const int width = metrics.horizontalAdvance(text()) + 2 * kPadX;
    return {width, metrics.lineSpacing() + 2 * kPadY};
}

QSize OptionChip::minimumSizeHint() const
{
    // A width of padding alone lets a layout squeeze the chip as far as it needs; `heightForWidth`
    // then adds lines.
    return {2 * kPadX, QFontMetrics(titleFont()).lineSpacing() + 2 * kPadY};
}

void OptionChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    // Insetting by half a point puts the 1-point stroke on pixel centres, so the widget edge does
    // not clip it.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitStyle::continuousRect(bounds, kRadius);
    painter.fillPath(shape, fill());
    painter.strokePath(shape, QPen(outline(), 1.0));
    if (showsFocusRing()) {
        KitStyle::paintFocusRing(painter, KitStyle::continuousRect(bounds.adjusted(1.5, 1.5, -1.5, -1.5), kRadius - 1),
                                 KitStyle::color(Color::accent, this, 0.85));
    }
    const QFont font = titleFont();
    painter.setFont(font);
    painter.setPen(KitStyle::color(Color::text, this));
    const QFontMetrics metrics(font);
    const auto lines = KitStyle::wrap(text(), font, width() - 2 * kPadX, kMaxLines);
    double y = kPadY;
    for (const auto& line : lines) {
        painter.drawText(QPointF(kPadX, y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
}

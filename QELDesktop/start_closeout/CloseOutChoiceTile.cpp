/*
 * A hover-aware button tile with a title and an optional detail line, centred on a rounded,
 * outlined plate. Hover only switches the fill. sizeHint and paintEvent use the same font roles,
 * inset and 2-pixel gap, so the measured and drawn layouts agree. A tap calls the given function,
 * if one is set.
 */
#include "start_closeout/CloseOutChoiceTile.h"

#include "kit/KitStyle.h"

#include <QPainter>

namespace {
constexpr int kTileInset = 6;
constexpr double kTileMinHeight = 44;
} // namespace

CloseOutChoiceTile::CloseOutChoiceTile(const QString& title, std::optional<QString> detail, std::function<void()> tap, QWidget* parent)
    : Hovering<QAbstractButton>(parent), detail_(std::move(detail))
{
    setText(title);
    // Screen readers hear the title and detail joined by a comma.
    setAccessibleName(detail_ ? title + QStringLiteral(", ") + *detail_ : title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
}

QSize CloseOutChoiceTile::sizeHint() const
{
    const QFontMetrics title(KitStyle::font(Type::Role::headline, this));
    const QFontMetrics detail(KitStyle::font(Type::Role::label, this));
    // A 17-high title and 13-high detail give 17 + 2 + 13 + 12 = 44. The result is then raised to
    // at least the scaled 44-point minimum.
    const int textHeight = title.height() + (detail_ ? 2 + detail.height() : 0) + 2 * kTileInset;
    const int width = std::max(title.horizontalAdvance(text()), detail_ ? detail.horizontalAdvance(*detail_) : 0) + 2 * kTileInset;
    return {width, std::max(textHeight, KitStyle::scaled(kTileMinHeight, this))};
}

// The tile may shrink to 60 wide, narrower than its text, but always keeps its full height.
QSize CloseOutChoiceTile::minimumSizeHint() const { return {60, sizeHint().height()}; }

void CloseOutChoiceTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel outline inside the widget's bounds.
    const QPainterPath shape = KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6);
    painter.fillPath(shape, KitStyle::color(hovering() ? Palette::Color::card : Palette::Color::card2, this));
    painter.setPen(QPen(KitStyle::color(Palette::Color::line, this), 1));
    painter.drawPath(shape);

    const QFont titleFont = KitStyle::font(Type::Role::headline, this);
    const QFont detailFont = KitStyle::font(Type::Role::label, this);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int detailHeight = detail_ ? 2 + QFontMetrics(detailFont).height() : 0;
    // Centres the title and detail together as one block.
    const int top = (height() - titleHeight - detailHeight) / 2;
    painter.setFont(titleFont);
    painter.setPen(KitStyle::color(Palette::Color::text, this));
    painter.drawText(QRect(kTileInset, top, width() - 2 * kTileInset, titleHeight), Qt::AlignCenter, text());
    if (detail_) {
        painter.setFont(detailFont);
        painter.setPen(KitStyle::color(Palette::Color::text3, this));
        // The detail's rect is detailHeight minus the 2-pixel gap already added above it.
        painter.drawText(QRect(kTileInset, top + titleHeight + 2, width() - 2 * kTileInset, detailHeight - 2), Qt::AlignCenter, *detail_);
    }
}

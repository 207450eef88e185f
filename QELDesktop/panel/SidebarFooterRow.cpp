/*
 * Implements one self-painted, clickable footer row. The constructor stores the symbol name and
 * the action and routes clicked to the action; setSymbol and setInk store a new value and repaint.
 * sizeHint and paintEvent use the same padding, gap, symbol side and callout font, so the measured
 * and drawn layouts match.
 */
#include "panel/SidebarFooterRow.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QPainter>

namespace {
constexpr int kFooterRowPadX = 16;
constexpr int kFooterRowPadY = 6;
constexpr int kFooterRowGap = 6;
} // namespace

SidebarFooterRow::SidebarFooterRow(std::string symbol, const QString& text, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(std::move(symbol))
    , action_(std::move(action))
{
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // An empty action is skipped, so a click on such a row does nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

void SidebarFooterRow::setSymbol(std::string symbol)
{
    symbol_ = std::move(symbol);
    update();
}

void SidebarFooterRow::setInk(Palette::Color ink)
{
    // An unchanged ink skips the repaint; render sets the ink on every model change.
    if (ink_ == ink) return;
    ink_ = ink;
    update();
}

QSize SidebarFooterRow::sizeHint() const
{
    const QFontMetrics metrics(KitStyle::font(Type::Role::callout, this));
    // The line is at least the symbol's side, so a small font still leaves room for the symbol.
    const int line = std::max(metrics.height(), KitStyle::scaled(12, this));
    // Pads, symbol, gap and the whole text's advance make the width; the height is one line plus
    // the vertical pads.
    return {2 * kFooterRowPadX + line + kFooterRowGap + metrics.horizontalAdvance(text()), line + 2 * kFooterRowPadY};
}

// The minimum is only the padding, so the row can narrow and paintEvent cuts the text instead.
QSize SidebarFooterRow::minimumSizeHint() const { return {2 * kFooterRowPadX, sizeHint().height()}; }

void SidebarFooterRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Pressing dims the whole row, symbol and text alike.
    if (isDown()) painter.setOpacity(0.6);
    const QFont font = KitStyle::font(Type::Role::callout, this);
    const QFontMetrics metrics(font);
    const QColor ink = KitStyle::color(ink_, this);
    const int symbolSide = KitStyle::scaled(12, this);
    const QRect inner = rect().adjusted(kFooterRowPadX, kFooterRowPadY, -kFooterRowPadX, -kFooterRowPadY);
    const qreal ratio = devicePixelRatioF();
    QImage image = Symbol::image(symbol_, symbolSide, ink, Type::Weight::regular, ratio);
    // A null image draws nothing, yet the text still starts after the symbol's room.
    if (!image.isNull()) painter.drawImage(QRectF(inner.left(), inner.center().y() - symbolSide / 2.0 + 0.5, symbolSide, symbolSide), image);
    const int textLeft = inner.left() + symbolSide + kFooterRowGap;
    // QRect::right is inclusive, hence the +1; the width is clamped at zero when the row is
    // narrower than its pads and symbol.
    const QRect textRect(textLeft, inner.top(), std::max(0, inner.right() - textLeft + 1), inner.height());
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(text(), Qt::ElideRight, textRect.width()));
}

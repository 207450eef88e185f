/*
 * Paints the sidebar's section rows from their item data: the symbol name, the title, an optional
 * badge string and the badge's ink. Each row is one pitch high, 32 points scaled by the text
 * factor, and as wide as the view. Symbol images are cached by name, size, pixel ratio and ink in
 * the mutable symbols_ map, so each repaint looks up a cached image instead of drawing the symbol
 * again.
 */
#include "panel/SidebarRowDelegate.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"
#include "panel/FixedDigits.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr int kRowInsetX = 8;
constexpr int kRowPadX = 8;
constexpr int kRowGap = 8;
constexpr double kRowRadius = 6;
constexpr double kNavPoints = 32;
} // namespace

// The row pitch, also used by SidebarView to size the list.
int SidebarRowDelegate::pitch(double factor) { return Type::scaled(kNavPoints, factor); }

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Without a view in the option the width falls back to 200.
    const QWidget* widget = option.widget;
    return {widget ? widget->width() : 200, pitch(factor_)};
}

const QImage& SidebarRowDelegate::symbolImage(const QString& name, int points, const QColor& ink, qreal pixelRatio) const
{
    constexpr std::size_t kMostSymbols = 64;
    const SymbolKey key{name, points, pixelRatio, ink.rgba()};
    // A hit returns the cached image untouched.
    if (auto found = symbols_.find(key); found != symbols_.end()) return found->second;
    // When a miss finds 64 entries the whole cache is emptied before the new image goes in, so it
    // never holds more than 64. A returned reference stays good only until the map is next
    // cleared, so callers use it at once.
    if (symbols_.size() >= kMostSymbols) symbols_.clear();
    return symbols_[key] = Symbol::image(name.toStdString(), points, ink, Type::Weight::regular, pixelRatio);
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* widget = option.widget;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The row is pulled in by 8 at each side and 1 at top and bottom, so neighbouring selection
    // fills never touch.
    const QRect row = option.rect.adjusted(kRowInsetX, 1, -kRowInsetX, -1);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(KitStyle::color(Palette::Color::accent, widget, 0.18));
        painter->drawPath(KitStyle::continuousRect(row, kRowRadius));
    }
    const QColor ink = KitStyle::color(selected ? Palette::Color::text : Palette::Color::text2, widget);
    const int symbol = KitStyle::scaled(14, widget);
    const QRect inner = row.adjusted(kRowPadX, 0, -kRowPadX, 0);
    // The symbol's ink is the accent ink when selected, while the title turns the text colour;
    // unselected, both use text2.
    const QImage& image = symbolImage(index.data(symbolRole).toString(), symbol,
        KitStyle::color(selected ? Palette::Color::accentInk : Palette::Color::text2, widget), painter->device()->devicePixelRatioF());
    if (!image.isNull()) painter->drawImage(QRectF(inner.left(), inner.center().y() - symbol / 2.0 + 0.5, symbol, symbol), image);

    int right = inner.right();
    const QString badge = index.data(badgeRole).toString();
    // Only rows with a badge string draw one; the others keep the whole width for the title.
    if (!badge.isEmpty()) {
        const QFont digits = KitStyle::font(Type::Role::label, widget, Type::Weight::semibold, 0.0);
        const QFontMetricsF metrics(digits);
        const double width = FixedDigits::width(badge, digits);
        painter->setPen(KitStyle::color(static_cast<Palette::Color>(index.data(badgeInkRole).toInt()), widget));
        // The baseline centres the digits' line height in the row: the top offset plus the ascent.
        const double baseline = inner.top() + (inner.height() - metrics.height()) / 2 + metrics.ascent();
        // The badge ends at the inner right edge, inclusive, hence the +1.
        FixedDigits::draw(*painter, QPointF(inner.right() + 1 - width, baseline), badge, digits);
        // The title's right edge moves left by the badge's rounded-up width plus a 4-pixel gap: a
        // 17.3-wide badge takes 22.
        right -= static_cast<int>(std::ceil(width)) + 4;
    }
    const QFont title = KitStyle::font(Type::Role::navLabel, widget, Type::Weight::regular, 0.0);
    painter->setFont(title);
    painter->setPen(ink);
    const int textLeft = inner.left() + symbol + kRowGap;
    // The title's width is clamped at zero when the badge and symbol fill the row, and the title
    // is cut at its end to fit.
    painter->drawText(QRect(textLeft, inner.top(), std::max(0, right - textLeft), inner.height()), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, std::max(0, right - textLeft)));
    // Restores the painter state saved at the start, as the view paints every row with the same
    // painter.
    painter->restore();
}

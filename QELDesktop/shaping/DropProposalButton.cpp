/*
 * Draws the small cross that drops a proposal and wires it up. The constructor sets the tooltip
 * and accessible name from kLabel and forwards each click to the drop callback. Painting picks its
 * ink from the hover state kept by the Hovering base.
 */
#include "shaping/DropProposalButton.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QPainter>

namespace {
constexpr int kDropSymbol = 11;
constexpr int kDropPadding = 4;
} // namespace

DropProposalButton::DropProposalButton(std::function<void()> drop, QWidget* parent)
    : Hovering<QAbstractButton>(parent)
{
    setObjectName(QStringLiteral("dropProposal"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QString::fromUtf8(kLabel));
    setAccessibleName(QString::fromUtf8(kLabel));
    // With an empty callback, a click does nothing.
    connect(this, &QAbstractButton::clicked, this, [drop = std::move(drop)] {
        if (drop) drop();
    });
}

QSize DropProposalButton::sizeHint() const
{
    // The button is a square: the scaled symbol plus padding on both sides. When scaling leaves 11
    // unchanged, the hint is 19 by 19.
    const int side = KitStyle::scaled(kDropSymbol, this) + 2 * kDropPadding;
    return {side, side};
}

void DropProposalButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor ink = KitStyle::color(hovering() ? Palette::Color::dangerInk : Palette::Color::text3, this);
    const int points = KitStyle::scaled(kDropSymbol, this);
    const QImage mark = Symbol::image("xmark", points, ink, Type::Weight::medium, devicePixelRatioF());
    // The mark is centred with fractional offsets, so odd leftover space splits evenly instead of
    // favouring one side.
    painter.drawImage(QRectF((width() - points) / 2.0, (height() - points) / 2.0, points, points), mark);
}

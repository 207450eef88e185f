/*
 * Paints a rounded square in the soft accent with a symbol image centred in it. Both the tile side
 * and the glyph size scale with the text-size factor of the widget's root. The tile fixes its own
 * size from sizeHint whenever that factor may have changed.
 */
#include "kit/IconTile.h"

#include "kit/KitStyle.h"
#include "kit/Symbol.h"

#include <QPainter>

IconTile::IconTile(std::string symbol, double side, Type::Step glyph, QWidget* parent)
    : QWidget(parent)
    , symbol_(std::move(symbol))
    , side_(side)
    , glyph_(glyph)
{
    // An empty accessible name keeps the decorative tile silent.
    setAccessibleName({});
    // setFixedSize makes the layouts use exactly the scaled side.
    fitSide();
}

int IconTile::glyphPoints() const { return glyphAt(glyph_, KitStyle::textFactor(this)); }

QSize IconTile::sizeHint() const
{
    const int side = sideAt(side_, KitStyle::textFactor(this));
    return {side, side};
}

void IconTile::fitSide() { setFixedSize(sizeHint()); }

bool IconTile::event(QEvent* event)
{
    // The text size is known only once the tile sits under its root.
    if (event->type() == KitStyle::lookChangedEvent() || event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        fitSide();
    return QWidget::event(event);
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(KitStyle::continuousRect(QRectF(rect()), kRadius), KitStyle::color(Palette::Color::accentSoft, this));
    const int glyph = glyphPoints();
    const QImage image = Symbol::image(symbol_, glyph, KitStyle::color(Palette::Color::accent, this), Type::Weight::medium, devicePixelRatioF());
    // The glyph is centred. For example, a 40-point tile with a 20-point glyph draws the image at
    // (10,10).
    painter.drawImage(QPointF((width() - glyph) / 2.0, (height() - glyph) / 2.0), image);
}

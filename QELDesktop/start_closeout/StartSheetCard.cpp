/*
 * Draws a start-sheet box as a rounded rectangle behind a vertical layout of its items. The fill
 * is drawn at an adjustable opacity, and the outline is drawn only when a stroke colour was given.
 */
#include "start_closeout/StartSheetCard.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <QVBoxLayout>

StartSheetCard::StartSheetCard(Palette::Color fill, std::optional<Palette::Color> stroke, double radius, QMargins padding, int spacing,
    QWidget* parent)
    : QWidget(parent)
    , fill_(fill)
    , stroke_(stroke)
    , radius_(radius)
    , body_(new QVBoxLayout(this))
{
    body_->setContentsMargins(padding);
    body_->setSpacing(spacing);
}

void StartSheetCard::setFillOpacity(double opacity)
{
    fillOpacity_ = opacity;
    update();
}

void StartSheetCard::paintEvent(QPaintEvent*)
{
    // With no visible fill and no outline there is nothing to paint, so the painter is never
    // created.
    if (fillOpacity_ <= 0 && !stroke_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-wide stroke inside the widget instead of half-clipped at
    // its edges.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = KitStyle::continuousRect(bounds, radius_);
    if (fillOpacity_ > 0) painter.fillPath(shape, KitStyle::color(fill_, this, fillOpacity_));
    if (stroke_) painter.strokePath(shape, QPen(KitStyle::color(*stroke_, this), 1.0));
}

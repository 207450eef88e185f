/*
 * Paints the card surface behind a padded vertical layout and lays a SheetOutline child over it.
 * Content goes into `body()`, and whether the fill is translucent is fixed at construction.
 */
#include "kit/PanelCard.h"

#include "kit/KitStyle.h"
#include "kit/SheetOutline.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 14;
constexpr double kRadius = 10;
} // namespace

PanelCard::PanelCard(bool translucent, QWidget* parent)
    : QWidget(parent)
    , translucent_(translucent)
    , body_(new QVBoxLayout(this))
{
    body_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    body_->setSpacing(8);
    // Over the content: content that reaches the card's edge keeps the outline.
    new SheetOutline(kRadius, this);
}

void PanelCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Resolved at each paint through the widget, so the fill follows the current look.
    const auto fill = translucent_ ? Palette::Color::cardTranslucent : Palette::Color::card;
    KitStyle::paintSheetFill(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, KitStyle::color(fill, this));
}

#include "onboarding/screens/CarryStrip.h"

#include "kit/KitStyle.h"
#include "kit/KitLabel.h"

#include <QPainter>
#include <QVBoxLayout>

CarryStrip::CarryStrip(const QString& line, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    column->addWidget(new KitLabel(tr("What you said"), Type::Role::label, Palette::Color::text3, this));
    auto* words = new KitLabel(line, Type::Role::body, Palette::Color::text, this);
    words->setWordWrap(true);
    column->addWidget(words);
}

void CarryStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitStyle::paintSheetSurface(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, KitStyle::color(Palette::Color::card2, this),
        KitStyle::color(Palette::Color::line, this));
}

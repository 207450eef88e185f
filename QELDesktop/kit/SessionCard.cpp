/*
 * Paints the live session's plate as a rounded fill in the session ink with a faint live-coloured
 * hairline. The plate sits around a vertical layout padded 14 on each side that holds the caller's
 * content.
 */
#include "kit/SessionCard.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 14;
constexpr double kRadius = 10;
} // namespace

SessionCard::SessionCard(QWidget* parent)
    : QWidget(parent)
    , body_(new QVBoxLayout(this))
{
    setProperty("onSessionPlate", true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    body_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    body_->setSpacing(8);
    body_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void SessionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1.0 pen's stroke inside the widget instead of clipped at its
    // edges.
    const QPainterPath shape = KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius);
    painter.fillPath(shape, KitStyle::color(Palette::Color::sessionInk, this));
    painter.strokePath(shape, QPen(KitStyle::color(Palette::Color::live, this, 0.35), 1.0));
}

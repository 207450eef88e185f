/*
 * Paints a session outcome's label in its colour over a rounded plate of the same colour at low
 * opacity. The label and the colour are looked up from the outcome code on every call, with
 * nothing cached.
 */
#include "session/OutcomeChip.h"

#include "kit/KitStyle.h"
#include "session/SessionUI.h"

#include <QPainter>

namespace {
constexpr double kTextSize = 11;
constexpr int kPadX = 6;
constexpr int kPadY = 2;
constexpr double kRadius = 4;
} // namespace

OutcomeChip::OutcomeChip(const std::string& outcome, QWidget* parent)
    : QWidget(parent)
    , outcome_(outcome)
{
    // The accessible name is the same text that is painted.
    setAccessibleName(label());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString OutcomeChip::label() const
{
    return QString::fromStdString(SessionUI::outcomeMeta(outcome_).label);
}

QColor OutcomeChip::ink() const
{
    return KitStyle::color(SessionUI::outcomeMeta(outcome_).color, this);
}

QSize OutcomeChip::sizeHint() const
{
    const QFontMetrics metrics(KitStyle::systemFont(kTextSize, Type::Weight::bold, this));
    // Bold label width plus 6 px on each side, line height plus 2 px above and below.
    return {metrics.horizontalAdvance(label()) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

void OutcomeChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = ink();
    // The plate is 14% of the ink's own opacity.
    tint.setAlphaF(tint.alphaF() * 0.14f);
    painter.fillPath(KitStyle::continuousRect(QRectF(rect()), kRadius), tint);
    painter.setFont(KitStyle::systemFont(kTextSize, Type::Weight::bold, this));
    painter.setPen(ink());
    painter.drawText(rect(), Qt::AlignCenter, label());
}

/*
 * Draws the user's carried line on a rounded card: the lead label in semibold, then the quoted
 * line in regular weight at the same size, on one shared baseline. sizeHint asks for the whole
 * line up to the scaled cap, minimumSizeHint only for the lead, and shownLine works out the
 * right-side cut again on each paint from the current width.
 */
#include "onboarding/screens/CarryStrip.h"

#include "kit/KitStyle.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr double kCarryPadding = 12;
constexpr double kCarryGap = 12;
constexpr double kCarryPoints = 12;

} // namespace

CarryStrip::CarryStrip(const QString& line, QWidget* parent) : QWidget(parent), line_(line)
{
    setObjectName(QStringLiteral("carryStrip"));
    // The accessible name uses the raw line, neither trimmed nor quoted nor cut, so it reads the
    // same at any width.
    setAccessibleName(QString::fromLatin1(kLead) + QStringLiteral(": ") + line_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMaximumWidth(maxWidth());
}

QString CarryStrip::quoted(const QString& line)
{
    return QChar(0x201C) + line.trimmed() + QChar(0x201D);
}

int CarryStrip::maxWidth() const { return KitStyle::scaled(kMaxWidth, this); }

QSize CarryStrip::sizeHint() const
{
    const QFontMetrics lead(KitStyle::font(KitStyle::scaled(kCarryPoints, this), Type::Weight::semibold));
    const QFontMetrics words(KitStyle::font(KitStyle::scaled(kCarryPoints, this), Type::Weight::regular));
    // Padding on both sides plus the gap, 2 × 12 + 12 = 36 unscaled points, then both scaled text
    // advances, capped at maxWidth.
    const int width = int(2 * kCarryPadding + kCarryGap) + lead.horizontalAdvance(QString::fromLatin1(kLead)) + words.horizontalAdvance(quoted(line_));
    return {std::min(width, maxWidth()), int(2 * kCarryPadding) + std::max(lead.height(), words.height())};
}

QSize CarryStrip::minimumSizeHint() const
{
    const QFontMetrics lead(KitStyle::font(KitStyle::scaled(kCarryPoints, this), Type::Weight::semibold));
    // The minimum leaves room for the lead only, so the quoted line may be cut all the way down
    // when the strip is squeezed.
    return {int(2 * kCarryPadding + kCarryGap) + lead.horizontalAdvance(QString::fromLatin1(kLead)), sizeHint().height()};
}

bool CarryStrip::event(QEvent* event)
{
    // A look change can change the scale, so the cap is set again and the layout asked to fetch
    // the new hints; the event still reaches QWidget.
    if (event->type() == KitStyle::lookChangedEvent()) {
        setMaximumWidth(maxWidth());
        updateGeometry();
    }
    return QWidget::event(event);
}

QString CarryStrip::shownLine() const
{
    const QFont leadFont = KitStyle::font(KitStyle::scaled(kCarryPoints, this), Type::Weight::semibold);
    const QFont wordsFont = KitStyle::font(KitStyle::scaled(kCarryPoints, this), Type::Weight::regular);
    const int room = width() - int(2 * kCarryPadding + kCarryGap) - QFontMetrics(leadFont).horizontalAdvance(QString::fromLatin1(kLead));
    // When the strip is narrower than the lead, the negative room is clamped to zero before
    // eliding.
    return QFontMetrics(wordsFont).elidedText(quoted(line_), Qt::ElideRight, std::max(0, room));
}

void CarryStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the one-pixel hairline falls on whole pixels and is not cut at the
    // widget's edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const auto shape = KitStyle::continuousRect(box, 10);
    painter.fillPath(shape, KitStyle::color(Palette::Color::card2, this));
    painter.setPen(QPen(KitStyle::color(Palette::Color::hair, this), 1));
    painter.drawPath(shape);

    // Both texts share the first baseline.
    const QFont leadFont = KitStyle::font(KitStyle::scaled(kCarryPoints, this), Type::Weight::semibold);
    const QFont wordsFont = KitStyle::font(KitStyle::scaled(kCarryPoints, this), Type::Weight::regular);
    const QFontMetricsF lead(leadFont);
    const double baseline = kCarryPadding + lead.ascent();
    painter.setFont(leadFont);
    painter.setPen(KitStyle::color(Palette::Color::text3, this));
    painter.drawText(QPointF(kCarryPadding, baseline), QString::fromLatin1(kLead));
    painter.setFont(wordsFont);
    painter.setPen(KitStyle::color(Palette::Color::text2, this));
    painter.drawText(QPointF(kCarryPadding + lead.horizontalAdvance(QString::fromLatin1(kLead)) + kCarryGap, baseline), shownLine());
}

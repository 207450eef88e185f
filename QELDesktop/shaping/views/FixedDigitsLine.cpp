/*
 * Draws a short line of text through FixedDigits, so each digit takes a cell of equal width. Its
 * size hint is the larger of the measured text width and the scaled minimum width. Each setter
 * acts only when the value really changes. Text and weight change the measured size, so they call
 * updateGeometry before repainting. Ink and opacity only repaint.
 */
#include "shaping/views/FixedDigitsLine.h"

#include "kit/KitStyle.h"
#include "panel/FixedDigits.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

FixedDigitsLine::FixedDigitsLine(double points, Palette::Color ink, double minWidth, Qt::Alignment align, QWidget* parent)
    : QWidget(parent)
    , points_(points)
    , ink_(ink)
    , minWidth_(minWidth)
    , align_(align)
{
}

QFont FixedDigitsLine::lineFont() const
{
    // The font is rebuilt from the point size and current weight on every call, so a new weight or
    // style shows at the next measure or paint.
    return KitStyle::systemFont(points_, weight_, this);
}

void FixedDigitsLine::setInk(Palette::Color ink)
{
    if (ink == ink_) return;
    ink_ = ink;
    update();
}

void FixedDigitsLine::setWeight(Type::Weight weight)
{
    if (weight == weight_) return;
    weight_ = weight;
    updateGeometry();
    update();
}

void FixedDigitsLine::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize FixedDigitsLine::sizeHint() const
{
    const QFontMetricsF metrics(lineFont());
    const double width = std::max(FixedDigits::width(text_, lineFont()), double(KitStyle::scaled(minWidth_, this)));
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(metrics.height()))};
}

void FixedDigitsLine::setOpacity(double opacity)
{
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void FixedDigitsLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = lineFont();
    const QFontMetricsF metrics(font);
    const double width = FixedDigits::width(text_, font);
    // With right alignment the text ends at the right edge: a 40-wide line with 18-wide text
    // starts at x = 22. Any other alignment starts at 0.
    const double x = (align_ & Qt::AlignRight) ? rect().width() - width : 0;
    // Centres the font's line height in the widget, then moves down by the ascent to find the
    // baseline.
    const double baseline = (rect().height() - metrics.height()) / 2 + metrics.ascent();
    painter.setPen(KitStyle::color(ink_, this, opacity_));
    FixedDigits::draw(painter, QPointF(x, baseline), text_, font);
}

void FixedDigitsLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new font, palette or style can change the measured width and the ink, so the size is asked
    // again and the line repaints.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        update();
    }
}

/*
 * Measures and draws text so that every digit takes one cell as wide as the font's widest digit.
 * Both functions derive the same cell from the same font, so a width measured here matches the
 * span that draw covers.
 */
#include "panel/FixedDigits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace {

double fixedDigitCell(const QFontMetricsF& metrics)
{
    double cell = 0;
    // The widest of the ten digits sets the cell: if "1" advances 5 and "0" advances 7, the cell
    // is 7.
    for (char digit = '0'; digit <= '9'; ++digit) cell = std::max(cell, metrics.horizontalAdvance(QChar(digit)));
    return cell;
}

} // namespace

namespace FixedDigits {

double width(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double cell = fixedDigitCell(metrics);
    double total = 0;
    for (const QChar c : text) total += c.isDigit() ? cell : metrics.horizontalAdvance(c);
    return total;
}

void draw(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double cell = fixedDigitCell(metrics);
    painter.setFont(font);
    double x = origin.x();
    for (const QChar c : text) {
        const double advance = metrics.horizontalAdvance(c);
        const double slot = c.isDigit() ? cell : advance;
        // A narrower digit is centred in its cell: a 5-wide "1" in a 7-wide cell is drawn 1 in
        // from the slot's left edge.
        painter.drawText(QPointF(x + (slot - advance) / 2, origin.y()), QString(c));
        x += slot;
    }
}

} // namespace FixedDigits

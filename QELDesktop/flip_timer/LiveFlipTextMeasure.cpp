/*
 * Measures text width in Qt's default font, using the size as a pixel size cut to a whole number
 * and raised to at least 1, with the weight and absolute letter spacing given.
 */
#include "flip_timer/LiveFlipTextMeasure.h"

#include <QFont>
#include <QFontMetricsF>

double LiveFlipTextMeasure::width(const std::string& text, double pointSize, Weight weight, double kerning) const
{
    QFont font;
    font.setPixelSize(std::max(1, static_cast<int>(pointSize)));
    font.setWeight(weight == Weight::semibold ? QFont::DemiBold : QFont::Normal);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kerning);
    return QFontMetricsF(font).horizontalAdvance(QString::fromStdString(text));
}

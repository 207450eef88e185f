#pragma once

#include <QFont>
#include <QString>

class QPainter;
class QPointF;

// Text whose digits each sit in a cell as wide as the widest digit, so a
// clock reading does not shift as it changes (the toolkit's fonts offer no
// tabular-digit feature here). Other characters keep their own width.
namespace FixedDigits {
double width(const QString& text, const QFont& font);
// Draws `text` with its baseline starting at `origin`, in the painter's pen.
void draw(QPainter& painter, const QPointF& origin, const QString& text, const QFont& font);
} // namespace FixedDigits

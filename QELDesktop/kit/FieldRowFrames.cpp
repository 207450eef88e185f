/*
 * Tags field rows with a label stored as a dynamic widget property, then collects the shown tagged
 * rows' rectangles relative to a card. The result is keyed by label.
 */
#include "kit/FieldRowFrames.h"

#include <QWidget>

namespace {
constexpr const char* kFieldRowProperty = "fieldRowLabel";
}

namespace FieldRowFrames {

void mark(QWidget* row, const QString& label)
{
    if (row) row->setProperty(kFieldRowProperty, label);
}

QString labelOf(const QWidget* row) { return row ? row->property(kFieldRowProperty).toString() : QString(); }

Frames read(const QWidget* card)
{
    Frames frames;
    if (!card) return frames;
    // findChildren walks depth first in child order: the card's own order.
    for (const QWidget* row : card->findChildren<QWidget*>()) {
        const QString label = labelOf(row);
        // isVisibleTo judges visibility relative to the card, so rows are still read while the
        // card itself is hidden.
        if (label.isEmpty() || !row->isVisibleTo(card)) continue;
        frames[label] = QRectF(QPointF(row->mapTo(card, QPoint(0, 0))), QSizeF(row->size()));
    }
    return frames;
}

} // namespace FieldRowFrames

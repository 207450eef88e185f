#pragma once

#include <QRectF>
#include <QString>
#include <map>

class QWidget;

// How a card tells an explaining layout where its labelled rows are: the
// card marks each field row with its label, and the layout reads the
// marked rows' frames in the card's own coordinates. Main thread.
namespace FieldRowFrames {

using Frames = std::map<QString, QRectF>;

// Marks `row` as the field row named `label`.
void mark(QWidget* row, const QString& label);
// The label `row` is marked with; empty when it is not marked.
QString labelOf(const QWidget* row);

// The frames of the marked rows below `card` that are shown, in `card`'s
// coordinates. Rows are met in the card's order; where two rows carry one
// label the later frame wins.
Frames read(const QWidget* card);

} // namespace FieldRowFrames

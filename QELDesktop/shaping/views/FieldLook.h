#pragma once

#include "kit/Palette.h"

class QWidget;

// The look of the shaping views' text fields: the system face at a type
// size, on a rounded plate with a one-point outline, padded; taken afresh
// when the look or the text size changes. Main thread; the watcher is a
// child of the field.
namespace FieldLook {
void install(QWidget* field, double points, Palette::Color fill, Palette::Color line, int radius, int padding);
}

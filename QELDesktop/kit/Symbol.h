#pragma once

#include "kit/Type.h"

#include <QColor>
#include <QImage>
#include <string_view>
#include <vector>

// The symbols views ask for by name ("checkmark.circle.fill"), drawn from
// the program's own SVG icons through one table. Pure drawing: safe on the
// main thread, nothing is cached here.
namespace Symbol {

enum class Mode { line, fill, badge, head };

struct Entry {
    std::string_view name;
    Mode mode;
};

// Every symbol of the table, in its order.
const std::vector<Entry>& all();
bool exists(std::string_view name);

// The symbol in `ink` on a transparent square of `points` points, at the
// display's pixel ratio; heavier weights draw heavier strokes. A name
// missing from the table draws nothing (a null image).
QImage image(std::string_view name, int points, const QColor& ink, Type::Weight weight = Type::Weight::regular,
             qreal pixelRatio = 1.0);

} // namespace Symbol

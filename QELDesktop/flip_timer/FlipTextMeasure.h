#pragma once

#include <string>

// The width a line of text takes in the system font: the clock's caption
// and the moment card are sized from it. Main thread.
class FlipTextMeasure {
public:
    enum class Weight { regular, semibold };

    virtual ~FlipTextMeasure() = default;
    // `kerning` is added after every character, in points.
    virtual double width(const std::string& text, double pointSize, Weight weight, double kerning) const = 0;
};

#pragma once

#include "flip_timer/FlipTextMeasure.h"

// Measures with the system font the clock draws in.
class LiveFlipTextMeasure final : public FlipTextMeasure {
public:
    double width(const std::string& text, double pointSize, Weight weight, double kerning) const override;
};

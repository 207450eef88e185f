#pragma once

#include "demo/LoopPhase.h"

// The close-up's camera over the 880 × 470 stage: how much it is scaled and
// where its top-leading corner sits in the viewport. It never zooms in,
// zooms out by at most 15 %, and never shows past the stage's edges when
// the scaled stage is larger than the viewport. Pure.
struct CameraFrame {
    double scale = 1;
    double dx = 0;
    double dy = 0;

    bool operator==(const CameraFrame&) const = default;

    struct Focus {
        double x, y, width, height;
        bool operator==(const Focus&) const = default;
    };

    // The part of the stage that matters in `phase`; the coach card's width
    // follows the text-size factor.
    static Focus focus(LoopPhase phase, double textFactor);
    // Scale 1 and no offset for a viewport without area.
    static CameraFrame frame(LoopPhase phase, double viewportWidth, double viewportHeight, double textFactor);
};

/*
 * Places the close-up camera over the stage. focus() picks the stage rectangle that matters in
 * each phase. frame() scales the stage so that rectangle fits, within 0.85 to 1. It then centres
 * the stage where it fits in the viewport, and otherwise centres the rectangle, clamped so the
 * stage edges stay outside the viewport.
 */
#include "demo/CameraFrame.h"

#include "demo/LoopStage.h"
#include "kit/Type.h"

#include <algorithm>
#include <cmath>

CameraFrame::Focus CameraFrame::focus(LoopPhase phase, double textFactor)
{
    if (phase <= LoopPhase::commitProposal) {
        const double w = Type::scaled(620, textFactor);
        // The coach card's scaled width is centred across the stage.
        return {(LoopStage::kWidth - w) / 2, 34, w, 300};
    }
    if (phase <= LoopPhase::protectWork) return {480, 0, 400, 200};
    if (phase <= LoopPhase::recoverLeave) return {186, 0, 508, 312};
    return {200, 90, 480, 180};
}

CameraFrame CameraFrame::frame(LoopPhase phase, double vw, double vh, double textFactor)
{
    if (!(vw > 0) || !(vh > 0)) return {};
    const auto r = focus(phase, textFactor);
    // Viewport 700×400 with focus 400×200 gives min(1.75, 2), held at 1; 340×400 with a 400-wide
    // focus gives 0.85.
    const double s = std::clamp(std::min(vw / r.width, vh / r.height), 0.85, 1.0);
    const double W = LoopStage::kWidth * s;
    const double H = LoopStage::kHeight * s;
    double dx = 0;
    if (W < vw) {
        dx = (vw - W) / 2;
    } else {
        // Clamped between vw − W and 0, so no area beyond the stage's left or right edge comes
        // into view.
        dx = std::clamp(vw / 2 - (r.x + r.width / 2) * s, vw - W, 0.0);
    }
    double dy = 0;
    if (H < vh) {
        dy = (vh - H) / 2;
    } else {
        // The focus is centred vertically, its top kept in view when it is taller than the
        // viewport, and then clamped to the stage's top and bottom edges.
        dy = std::clamp(std::max((vh - r.height * s) / 2, 0.0) - r.y * s, vh - H, 0.0);
    }
    return {s, dx, dy};
}

#include "start_closeout/CloseOutFrame.h"

#include <algorithm>
#include <cmath>

namespace CloseOutFrame {

namespace {
int closeOutFrameRound(double value) { return static_cast<int>(std::lround(value)); }
} // namespace

int width(double factor) { return closeOutFrameRound(kBaseWidth * factor); }

int scrollCap(double factor, std::optional<int> visibleHeight)
{
    const int tallest = closeOutFrameRound(kBaseMaxHeight * factor);
    const int maxHeight = visibleHeight ? std::min(tallest, *visibleHeight - kScreenMargin) : std::min(kNoScreenMax, tallest);
    return maxHeight - closeOutFrameRound(kBarRoom * factor);
}

} // namespace CloseOutFrame

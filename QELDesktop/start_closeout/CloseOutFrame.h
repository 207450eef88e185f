#pragma once

#include <optional>

// The close-out's measures at a text-size factor: its fixed width and the
// cap of its scrolling area (what is left of the tallest it may be once
// the bottom bar has its room). Pure.
namespace CloseOutFrame {

constexpr int kBaseWidth = 520;
constexpr int kBaseMaxHeight = 660;
constexpr int kBarRoom = 120;
constexpr int kScreenMargin = 60;
constexpr int kNoScreenMax = 840;

int width(double factor);
// `visibleHeight`: the main screen's visible height, none without a screen.
int scrollCap(double factor, std::optional<int> visibleHeight);

} // namespace CloseOutFrame

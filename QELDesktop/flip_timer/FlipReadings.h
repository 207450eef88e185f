#pragma once

#include "platform/Clock.h"
#include "records/FlipReading.h"
#include "records/SessionView.h"

#include <optional>

// The flip clock's reading of the live session at a moment, and when it
// next changes so the clock can wake exactly then. Pure.
namespace FlipReadings {

// None without a session, before its actual start, and while it prepares
// or after it ended.
std::optional<FlipReading> from(const std::optional<SessionView::Active>& session, WallTime now);

// When the shown minute next changes (at least 1 ms on); none without a
// reading and while paused or held, when the reading stands still.
std::optional<WallTime> nextChange(const std::optional<SessionView::Active>& session, WallTime now);

} // namespace FlipReadings

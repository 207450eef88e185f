#pragma once

#include "platform/Clock.h"
#include "store/SessionView.h"

// Display facts of the live session, shared by every view that shows it, so
// they always agree. Pure functions of the record and a time.
namespace SessionUI {

// Milliseconds spent stuck up to `now`: the closed stuck time (a negative or
// non-numeric value counts as 0) plus a stuck period still open.
double stuckMs(const SessionView::Active& session, WallTime now);

// Milliseconds of active time up to `now`: the time since the actual start
// less every pause (an open one up to `now`) and the stuck time, never below
// 0; 0 without an actual start.
double activeElapsedMs(const SessionView::Active& session, WallTime now);

} // namespace SessionUI

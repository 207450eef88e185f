#pragma once

// Where the session clock shows.
enum class FlipTimerPlacement { notch, menuBar, off };

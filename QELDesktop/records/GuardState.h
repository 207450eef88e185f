#pragma once

// What the status shows of the drift monitor; DriftMonitor::GuardState.
// Kept in its own header so the status records need not see the monitor.
enum class GuardState { idle, guarding, drifting };

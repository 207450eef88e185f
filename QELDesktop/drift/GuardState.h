#pragma once

// The drift monitor's state. The monitor itself is not built yet; when it
// is, it takes this type over as DriftMonitor::GuardState.
enum class GuardState { idle, guarding, drifting };

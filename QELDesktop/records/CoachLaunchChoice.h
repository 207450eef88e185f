#pragma once

// The coach's answer about how to open a commitment's workspace at a
// start: with everything else put away, or as it stands.
enum class CoachLaunchChoice { focus, asIs };

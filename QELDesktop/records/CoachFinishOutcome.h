#pragma once

// How the coach reports a session it ended; raw values equal the names.
enum class CoachFinishOutcome { done, progress, little, blocked, stopped, letgo };

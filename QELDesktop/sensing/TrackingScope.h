#pragma once

#include <optional>

// Whether the activity tracker runs: only for a signed-in user who has not
// paused detection, and, when they chose to be tracked only in sessions,
// only while a session is live. Pure.
namespace TrackingScope {

enum class Decision { start, stop };

// `trackOnlyInSessions` is the preference as stored: absent when the
// preferences are missing or unreadable, or the user never chose.
Decision decide(bool signedIn, bool userPaused, std::optional<bool> trackOnlyInSessions, bool liveSession);

} // namespace TrackingScope

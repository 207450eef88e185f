#pragma once

#include <string>
#include <vector>

// The state words of a stored session, in the groups the reads use.
namespace SessionStates {

// active, possible_drift, drift_confirmed, stuck, recovering, paused, interrupted
const std::vector<std::string>& running();
// preparing, ready, starting and the seven running states
const std::vector<std::string>& open();
// completed, progressed, abandoned, missed
const std::vector<std::string>& finished();

bool isRunning(const std::string& state);
bool isOpen(const std::string& state);
bool isFinished(const std::string& state);

// "?, ?, ..." for an IN list of `count` parameters.
std::string placeholders(size_t count);

} // namespace SessionStates

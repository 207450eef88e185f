/*
 * Names the state words of a stored session in three groups and answers membership tests against
 * them. Each list is built once on first use and returned by reference, so callers can both
 * iterate it and bind its words as SQL parameters, with placeholders() making an IN list of
 * matching length.
 */
#include "session/SessionStates.h"

#include <algorithm>

namespace SessionStates {

const std::vector<std::string>& running()
{
    static const std::vector<std::string> states = {"active", "possible_drift", "drift_confirmed", "stuck", "recovering", "paused", "interrupted"};
    return states;
}

const std::vector<std::string>& open()
{
    // The lambda runs once: open() is the three pre-start words followed by every running() word,
    // ten in all.
    static const std::vector<std::string> states = [] {
        std::vector<std::string> all = {"preparing", "ready", "starting"};
        all.insert(all.end(), running().begin(), running().end());
        return all;
    }();
    return states;
}

const std::vector<std::string>& finished()
{
    static const std::vector<std::string> states = {"completed", "progressed", "abandoned", "missed"};
    return states;
}

namespace {
bool contains(const std::vector<std::string>& states, const std::string& state)
{
    return std::find(states.begin(), states.end(), state) != states.end();
}
} // namespace

bool isRunning(const std::string& state) { return contains(running(), state); }
bool isOpen(const std::string& state) { return contains(open(), state); }
bool isFinished(const std::string& state) { return contains(finished(), state); }

std::string placeholders(size_t count)
{
    std::string out;
    // For count 3 the loop gives "?" and then ", ?" twice, that is "?, ?, ?"; count 0 gives "".
    for (size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
    return out;
}

} // namespace SessionStates

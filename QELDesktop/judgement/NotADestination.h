#pragma once

#include "platform/Clock.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Passages between destinations: launchers and menu-bar tools, windows that
// came forward by themselves, this program's own windows and the system
// surfaces. Time in them is neither work nor drift. The drift monitor marks
// them per subject on a session's timeline (main thread, a value it owns);
// the after-the-fact ranking subtracts them from the session's segments.
namespace NotADestination {

// The activation policy of an application.
enum class Policy { regular, accessory, prohibited };

// Why a foreground is not a destination. A web browser never gets either.
enum class Kind { accessory, selfActivated };
std::string_view rawValue(Kind kind);
std::optional<Kind> kind(std::string_view raw);

// Recorded by the activity tracker each time an application comes forward.
struct Activation {
    Policy policy = Policy::regular;
    std::optional<double> quiet; // seconds without deliberate input before it came forward
    WallTime at;

    bool operator==(const Activation&) const = default;
};

// The input event types that count as deliberate input, by the original
// platform's event type numbers: the magnify and swipe gestures, key down,
// left, right and other mouse down, and the scroll wheel. Mouse movement,
// key up and modifier changes do not count.
constexpr std::array<int, 7> deliberateTypes{30, 31, 10, 1, 3, 25, 22};

using Interval = std::pair<double, double>; // start and end, milliseconds since 1970

// The between-destination marks of one session.
struct Timeline {
    struct Mark {
        double at = 0; // milliseconds since 1970
        bool between = false; // from here the subject is (true) or is not (false) between destinations

        bool operator==(const Mark&) const = default;
    };

    // Per subject key: alternating marks, the first true, times never decreasing.
    std::map<std::string, std::vector<Mark>> marks;
    std::optional<double> closedAt; // once set, no more marks; stretches end here

    void note(const std::string& subject, bool between, double at);

    // The subject's between-destination stretches clipped to [from, to).
    std::vector<Interval> intervals(const std::string& subject, double from, double to) const;

    // The parts of [from, to) that `minus` (sorted by start) leaves uncovered.
    static std::vector<Interval> remainder(double from, double to, const std::vector<Interval>& minus);

    bool operator==(const Timeline&) const = default;
};

// Seconds since the last deliberate input: the platform's event-source age
// (the smallest over `deliberateTypes`; not finite when unknown) combined
// with the program's own input witness (the time of the last input it saw).
double secondsSinceDeliberateInput(double eventSourceSeconds, std::optional<WallTime> witnessLastInput, WallTime now);

} // namespace NotADestination

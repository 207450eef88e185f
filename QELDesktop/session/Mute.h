#pragma once

#include "platform/Clock.h"

#include <optional>
#include <string>

// One mute of the live session: a subject the drift monitor leaves alone,
// for the whole session or until `until`. Its file form (mutes.json, with
// the reasons' raw values "needed", "override" and "break") belongs to the
// session mutes, which are not built yet.
struct Mute {
    enum class Reason { needed, override, breakTaken };

    std::string subject; // the judged subject key (an application or a site key)
    std::string label;   // the name shown to the user
    Reason reason = Reason::needed;
    std::optional<WallTime> until;      // absent: for the whole session
    std::optional<std::string> pageKey; // present: only this page of the subject

    bool operator==(const Mute&) const = default;
};

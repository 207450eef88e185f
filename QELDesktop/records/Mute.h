#pragma once

#include "platform/Clock.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

// One mute of the live session: a subject the drift monitor leaves alone,
// for the whole session or until `until`, optionally for one page only.
struct Mute {
    // Stored and sent as "needed", "override" and "break".
    enum class Reason { needed, override, breakTaken };

    std::string subject; // the judged subject key (an application or a site key)
    std::string label;   // the name shown to the user
    Reason reason = Reason::needed;
    std::optional<WallTime> until;      // absent: for the whole session
    std::optional<std::string> pageKey; // present: only this page of the subject

    bool operator==(const Mute&) const = default;

    static std::string_view rawValue(Reason reason);
    static std::optional<Reason> reasonFromRaw(std::string_view raw);

    // "<m>m left", whole minutes rounded up and at least 1 (an ended mute
    // still reads "1m left"); nothing for a mute without an end.
    std::optional<std::string> remainingLabel(WallTime now) const;

    // The page key of a URL (C++ cannot overload the field `pageKey`): the
    // page it shows, in one of three forms that never collide:
    // "v:" and a video id on the video site, "q:" and the normalised search
    // of a dual-use site's search page, else "/" and the path without empty
    // segments (the host is left out: the subject names the site). Nothing
    // when the text is not a URL with a host.
    static std::optional<std::string> pageKeyFor(std::string_view url);
};

// The stored form: "subject", "label", "reason" (an unknown reason fails
// the decode), "until" (seconds since 2001-01-01 UTC) and "pageKey", the
// last two left out when absent.
void to_json(nlohmann::ordered_json& j, const Mute& mute);
void from_json(const nlohmann::ordered_json& j, Mute& mute);

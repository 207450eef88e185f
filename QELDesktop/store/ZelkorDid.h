#pragma once

#include "platform/Clock.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace date {
class time_zone;
}

// What happened around the current work session, in time order, for the
// coach: at most 40 entries of one session. A plain value; ZelkorDidLog
// owns the live copy and saves it.
struct ZelkorDid {
    // Raw texts (the file's and the coach's words) in kKinds below. The last
    // eight take a detail: the first six of those only with one.
    enum class Kind {
        started,
        pausedLocked,
        pausedSlept,
        pausedIdle,
        pausedByCoach,
        pausedByUser,
        resumed,
        stillThereAsked,
        overtimeAsked,
        extended,
        opened,
        hidApp,
        caught,
        catchAllowed,
        catchBack,
        putAway,
        putBack,
    };

    // Who authored a session control.
    enum class Actor { user, coach };

    struct Entry {
        WallTime at;
        Kind kind = Kind::started;
        std::optional<std::string> detail; // at most 80 characters, blanks collapsed

        bool operator==(const Entry&) const = default;
    };

    std::optional<std::string> sessionId;
    std::vector<Entry> entries; // ascending by time; equal times in the order added

    bool operator==(const ZelkorDid&) const = default;

    static std::string_view rawValue(Kind kind);
    static std::optional<Kind> parseKind(std::string_view raw);
    static bool takesDetail(Kind kind);

    // Adds one event under the detail rules and keeps the 40 latest in time.
    void note(Kind kind, const std::optional<std::string>& detail, WallTime at);

    // The entries for a coach turn, newest first, at most 12: all of them
    // while a session is live, otherwise those of `now`'s day in `zone`.
    // Each is {"at": ms since 1970, "kind": text[, "detail": text or, for
    // `extended`, a whole number]}.
    nlohmann::json payload(WallTime now, bool sessionLive, const date::time_zone& zone) const;

    // Application or site names joined by ", " for a detail: trimmed,
    // blanks and repeats (ignoring case) skipped, at most 80 characters
    // without cutting a name, except a single long first name, which is cut.
    static std::optional<std::string> names(const std::vector<std::string>& names);

    // A caught subject's name: the host of a "site:" subject, else the
    // application's name, else the label.
    static std::string catchName(const std::string& subject, const std::string& appName, const std::string& label);

    // The minutes an extension really added, from the server's reply; nothing
    // without a successful reply or when below one minute.
    static std::optional<std::int64_t> extendedMinutes(std::int64_t asked, std::optional<WallTime> previousEnd,
        const std::optional<std::string>& reply);
};

// zelkordid.json. Decoding is all or nothing: an unknown kind, a missing
// `at` or `kind`, or no `entries` fails the whole record.
void to_json(nlohmann::ordered_json& j, const ZelkorDid& record);
void from_json(const nlohmann::ordered_json& j, ZelkorDid& record);

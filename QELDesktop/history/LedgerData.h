#pragma once

#include "platform/Clock.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// The day-by-day record of the last two weeks: finished sessions,
// evaporated commitments and commitments set aside, grouped by calendar day,
// newest day first. Plain values; made by LedgerBuild.
struct LedgerData {
    struct Entry {
        struct Session {
            std::string outcome; // the outcome code, or the session's state when it has none
            bool operator==(const Session&) const = default;
        };
        struct Evaporated {
            bool operator==(const Evaporated&) const = default;
        };
        struct SetAside {
            bool operator==(const SetAside&) const = default;
        };
        using Kind = std::variant<Session, Evaporated, SetAside>;

        std::string id; // a session id, "evap_" or "aside_" and a commitment id
        std::string title;
        Kind kind;
        WallTime at; // where the entry sits on the record
        std::optional<std::string> commitmentId;
        std::optional<double> startMs; // a session's actual start, milliseconds since 1970
        // A session's end, milliseconds since 1970, when the row has one: the
        // recap's window closes there.
        std::optional<double> endMs;
        bool commitmentGone = false;
        bool timeKnown = true; // false: only the day is known and `at` is its noon

        bool isSession() const { return std::holds_alternative<Session>(kind); }
        // The outcome of a session entry; nothing for the other kinds.
        const std::string* outcome() const
        {
            const auto* session = std::get_if<Session>(&kind);
            return session ? &session->outcome : nullptr;
        }
        bool operator==(const Entry&) const = default;
    };

    struct Day {
        std::string key;   // "yyyy-MM-dd" in the composing time zone
        std::string label; // "Today", "Yesterday" or "Mon, Mar 4"
        std::vector<Entry> entries;
        int doneCount = 0;
        int sessionCount = 0;
        bool operator==(const Day&) const = default;
    };

    std::vector<Day> days;
    bool operator==(const LedgerData&) const = default;

    // Whether the record holds a work session of the commitment.
    static bool hasSession(const LedgerData& ledger, const std::string& commitmentId)
    {
        for (const auto& day : ledger.days)
            for (const auto& entry : day.entries)
                if (entry.commitmentId == commitmentId && std::holds_alternative<Entry::Session>(entry.kind)) return true;
        return false;
    }
};

#pragma once

#include "platform/Clock.h"
#include "records/Mute.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// The mutes of one live session. No two mutes share both subject and page
// key (two absent page keys count as the same). The drift monitor owns the
// one value of the live session and keeps it in mutes.json.
struct SessionMutes {
    static constexpr const char* kFileName = "mutes.json";

    std::string sessionId;
    std::vector<Mute> mutes; // in the order added; a replaced mute moves to the end
    std::int64_t overridesUsed = 0;

    bool operator==(const SessionMutes&) const = default;

    // Replaces the mutes it covers and appends it: one without a page key
    // covers every mute of its subject, a page-scoped one only the mute of
    // the same page. Counts override mutes.
    void add(Mute mute);
    // Keeps the mutes in force at `now`; true when any was removed.
    bool dropExpired(WallTime now);
    // The mutes in force at `now` (no end, or an end after `now`), in order.
    std::vector<Mute> live(WallTime now) const;

    // The stored mutes of the session `sessionKey`; empty mutes (and no
    // overrides used) when the file is missing, does not decode or belongs
    // to another session.
    static SessionMutes restore(const std::filesystem::path& file, const std::string& sessionKey);
    // Writes these mutes stamped with `sessionKey`, whole and atomically;
    // nothing without a key. Write failures are ignored.
    void store(const std::filesystem::path& file, const std::string& sessionKey, WallTime now) const;
};

// The stored form: "sessionId", "mutes" and "overridesUsed", all required.
void to_json(nlohmann::ordered_json& j, const SessionMutes& mutes);
void from_json(const nlohmann::ordered_json& j, SessionMutes& mutes);

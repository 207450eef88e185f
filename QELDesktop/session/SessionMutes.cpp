/*
 * Keeps one session's mutes as a list in the order they were added, replacing the mutes a new one
 * covers and counting override mutes. Expiry is judged against a given moment: dropExpired removes
 * expired mutes while live filters them out. restore and store move the whole value through
 * RecordFile, tied to a session key so that mutes from another session are never reused.
 */
#include "session/SessionMutes.h"

#include "platform/RecordFile.h"
#include "records/JsonFields.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

// A mute with no end stays in force; one whose end equals `now` has already lapsed.
bool inForce(const Mute& mute, WallTime now) { return !mute.until || *mute.until > now; }

} // namespace

void SessionMutes::add(Mute mute)
{
    std::erase_if(mutes, [&](const Mute& old) {
        if (old.subject != mute.subject) return false;
        // Optional comparison makes two absent page keys equal, so a page-less mute replaces only
        // page-less mutes of its subject when the new one has a page key.
        return !mute.pageKey || old.pageKey == mute.pageKey;
    });
    // The count only grows: replacing or expiring an override mute does not lower it.
    if (mute.reason == Mute::Reason::override) ++overridesUsed;
    mutes.push_back(std::move(mute));
}

bool SessionMutes::dropExpired(WallTime now)
{
    const auto removed = std::erase_if(mutes, [now](const Mute& mute) { return !inForce(mute, now); });
    return removed > 0;
}

std::vector<Mute> SessionMutes::live(WallTime now) const
{
    std::vector<Mute> out;
    std::copy_if(mutes.begin(), mutes.end(), std::back_inserter(out), [now](const Mute& mute) { return inForce(mute, now); });
    return out;
}

SessionMutes SessionMutes::restore(const std::filesystem::path& file, const std::string& sessionKey)
{
    auto stored = RecordFile::read<SessionMutes>(file);
    // A file belonging to another session is discarded, and its override count with it.
    if (stored && stored->sessionId == sessionKey) return std::move(*stored);
    SessionMutes fresh;
    fresh.sessionId = sessionKey;
    return fresh;
}

void SessionMutes::store(const std::filesystem::path& file, const std::string& sessionKey, WallTime now) const
{
    if (sessionKey.empty()) return;
    // A stamped copy is written so that this value keeps its own sessionId.
    SessionMutes stamped = *this;
    stamped.sessionId = sessionKey;
    RecordFile::write(file, stamped, now);
}

void to_json(nlohmann::ordered_json& j, const SessionMutes& mutes)
{
    j = nlohmann::ordered_json::object();
    j["sessionId"] = mutes.sessionId;
    j["mutes"] = mutes.mutes;
    j["overridesUsed"] = mutes.overridesUsed;
}

void from_json(const nlohmann::ordered_json& j, SessionMutes& mutes)
{
    using namespace JsonFields;
    requireObject(j);
    mutes.sessionId = asString(required(j, "sessionId"));
    const auto& list = required(j, "mutes");
    if (!list.is_array()) wrongType(list, "an array");
    // Cleared first so that decoding into an existing value never keeps old mutes.
    mutes.mutes.clear();
    for (const auto& item : list) mutes.mutes.push_back(item.get<Mute>());
    mutes.overridesUsed = asInteger(required(j, "overridesUsed"));
}

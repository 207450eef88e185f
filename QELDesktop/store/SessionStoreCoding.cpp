/*
 * Converts each of the store's records to and from StoreJson through to_json and from_json
 * overloads, which nlohmann finds by argument lookup so that `StoreJson(record)` and
 * `get<Record>()` work for them. Writers set required fields directly and add optional ones
 * through putOptional, putOptionalDate or the local putMap. Readers first require an object, read
 * required fields as `asX(required(...))`, and read optional ones through optionalField with a
 * converter from JsonFields. Nested records such as GuidedRecord and AccountSetup are decoded
 * through their own overloads by `get<>`.
 */
#include "store/SessionStoreCoding.h"

#include "records/JsonFields.h"

using namespace JsonFields;

namespace {

// Writes an optional map as a JSON object keyed like the map, with each value going through its
// own to_json. Because std::map is sorted, keys come out in key order, so {"b": true, "a": false}
// is written as {"a": false, "b": true}.
template <typename T>
void putMap(StoreJson& j, const char* key, const std::optional<std::map<std::string, T>>& map)
{
    if (!map) return;
    // Starting from an empty object means a present but empty map is written as `{}`. A per-key
    // loop over `j[key]` would leave the key out and read back as absent.
    StoreJson object = StoreJson::object();
    for (const auto& [k, v] : *map) object[k] = v;
    j[key] = std::move(object);
}

} // namespace

void to_json(StoreJson& j, const SessionStore::Device& r)
{
    // A Device is written as its id alone.
    j = StoreJson{{"id", r.id}};
}

void from_json(const StoreJson& j, SessionStore::Device& r)
{
    requireObject(j);
    r.id = asString(required(j, "id"));
}

void to_json(StoreJson& j, const SessionStore::GuidedRecord& r)
{
    // Every field here is optional, so a record with nothing set is written as `{}` and reads back
    // as the same empty record.
    j = StoreJson::object();
    putOptionalDate(j, "guidedSince", r.guidedSince);
    putOptional(j, "hintsSeen", r.hintsSeen);
    putOptionalDate(j, "nextAsk", r.nextAsk);
}

void from_json(const StoreJson& j, SessionStore::GuidedRecord& r)
{
    requireObject(j);
    // An absent key gives nullopt. A present key of the wrong kind goes through the converter,
    // which gets to reject it.
    r.guidedSince = optionalField(j, "guidedSince", date);
    r.hintsSeen = optionalField(j, "hintsSeen", stringList);
    r.nextAsk = optionalField(j, "nextAsk", date);
}

void to_json(StoreJson& j, const SessionStore::Prefs& r)
{
    j = StoreJson::object();
    // This is the only required field in Prefs, so it is always written, even as false.
    j["notificationsEnabled"] = r.notificationsEnabled;
    putOptional(j, "blockEnabled", r.blockEnabled);
    putOptional(j, "soundEnabled", r.soundEnabled);
    putOptional(j, "hotkeyEnabled", r.hotkeyEnabled);
    putOptional(j, "summonGesture", r.summonGesture);
    putOptional(j, "lastOpenDayKey", r.lastOpenDayKey);
    putOptional(j, "phoneInviteDismissed", r.phoneInviteDismissed);
    // The per-user maps are keyed by user id. An unset map leaves its key out of the file
    // entirely.
    putMap(j, "phoneInviteDismissedByUser", r.phoneInviteDismissedByUser);
    putOptional(j, "theme", r.theme);
    putOptional(j, "textSize", r.textSize);
    putOptional(j, "commitmentsDense", r.commitmentsDense);
    putOptional(j, "trackOnlyInSessions", r.trackOnlyInSessions);
    putMap(j, "displayNameByUser", r.displayNameByUser);
    putMap(j, "accountSetupByUser", r.accountSetupByUser);
    putMap(j, "milestonesSentByUser", r.milestonesSentByUser);
    putMap(j, "tzWrittenByUser", r.tzWrittenByUser);
    putMap(j, "eveningPostedDayByUser", r.eveningPostedDayByUser);
    putMap(j, "guidedByUser", r.guidedByUser);
    putMap(j, "openDayByUser", r.openDayByUser);
}

void from_json(const StoreJson& j, SessionStore::Prefs& r)
{
    requireObject(j);
    // The map converters hand each element to the record's own from_json through `get<>`, so
    // nested records follow the same rules as top-level ones.
    const auto setupMap = [](const StoreJson& v) { return asMap(v, [](const StoreJson& e) { return e.get<AccountSetup>(); }); };
    const auto guidedMap = [](const StoreJson& v) {
        return asMap(v, [](const StoreJson& e) { return e.get<SessionStore::GuidedRecord>(); });
    };
    // Unlike every other field here, a missing notificationsEnabled fails the decode of the whole
    // Prefs.
    r.notificationsEnabled = asBool(required(j, "notificationsEnabled"));
    r.blockEnabled = optionalField(j, "blockEnabled", boolean);
    r.soundEnabled = optionalField(j, "soundEnabled", boolean);
    r.hotkeyEnabled = optionalField(j, "hotkeyEnabled", boolean);
    r.summonGesture = optionalField(j, "summonGesture", string);
    r.lastOpenDayKey = optionalField(j, "lastOpenDayKey", string);
    r.phoneInviteDismissed = optionalField(j, "phoneInviteDismissed", boolean);
    r.phoneInviteDismissedByUser = optionalField(j, "phoneInviteDismissedByUser", [](const StoreJson& v) { return asMap(v, boolean); });
    r.theme = optionalField(j, "theme", string);
    r.textSize = optionalField(j, "textSize", string);
    r.commitmentsDense = optionalField(j, "commitmentsDense", boolean);
    r.trackOnlyInSessions = optionalField(j, "trackOnlyInSessions", boolean);
    r.displayNameByUser = optionalField(j, "displayNameByUser", [](const StoreJson& v) { return asMap(v, string); });
    r.accountSetupByUser = optionalField(j, "accountSetupByUser", setupMap);
    r.milestonesSentByUser = optionalField(j, "milestonesSentByUser", [](const StoreJson& v) { return asMap(v, stringList); });
    r.tzWrittenByUser = optionalField(j, "tzWrittenByUser", [](const StoreJson& v) { return asMap(v, string); });
    r.eveningPostedDayByUser = optionalField(j, "eveningPostedDayByUser", [](const StoreJson& v) { return asMap(v, string); });
    r.openDayByUser = optionalField(j, "openDayByUser", [](const StoreJson& v) { return asMap(v, string); });
    // Each field is read by key, so the order of these reads does not need to match the order in
    // which to_json wrote them.
    r.guidedByUser = optionalField(j, "guidedByUser", guidedMap);
}

void to_json(StoreJson& j, const SessionStore::Flags& r)
{
    j = StoreJson::object();
    // permissionsOnboarded is required. The reveal, ask and sting flags are written only once they
    // have been set.
    j["permissionsOnboarded"] = r.permissionsOnboarded;
    putOptional(j, "rhythmRevealSeen", r.rhythmRevealSeen);
    putOptional(j, "summonRevealSeen", r.summonRevealSeen);
    putOptional(j, "sessionRevealSeen", r.sessionRevealSeen);
    putOptional(j, "askedBestTime", r.askedBestTime);
    putOptional(j, "askedPulledAway", r.askedPulledAway);
    putOptional(j, "stungFirstRun", r.stungFirstRun);
    putOptional(j, "stungComplete", r.stungComplete);
    putOptional(j, "stungDay7", r.stungDay7);
}

void from_json(const StoreJson& j, SessionStore::Flags& r)
{
    requireObject(j);
    // A flags file without permissionsOnboarded does not decode at all.
    r.permissionsOnboarded = asBool(required(j, "permissionsOnboarded"));
    r.rhythmRevealSeen = optionalField(j, "rhythmRevealSeen", boolean);
    r.summonRevealSeen = optionalField(j, "summonRevealSeen", boolean);
    r.sessionRevealSeen = optionalField(j, "sessionRevealSeen", boolean);
    r.askedBestTime = optionalField(j, "askedBestTime", boolean);
    r.askedPulledAway = optionalField(j, "askedPulledAway", boolean);
    r.stungFirstRun = optionalField(j, "stungFirstRun", boolean);
    r.stungComplete = optionalField(j, "stungComplete", boolean);
    r.stungDay7 = optionalField(j, "stungDay7", boolean);
}

void to_json(StoreJson& j, const SessionStore::OnboardRecord& r)
{
    // The braced list fixes the key order as slipped, breaks, kind, at. pushedAt is appended after
    // them only when it is set.
    j = StoreJson{{"slipped", r.slipped}, {"breaks", r.breaks}, {"kind", r.kind}, {"at", ReferenceDate::seconds(r.at)}};
    putOptionalDate(j, "pushedAt", r.pushedAt);
}

void from_json(const StoreJson& j, SessionStore::OnboardRecord& r)
{
    requireObject(j);
    r.slipped = asString(required(j, "slipped"));
    r.breaks = asString(required(j, "breaks"));
    r.kind = asString(required(j, "kind"));
    // `at` was written as ReferenceDate seconds, and asDate turns those seconds back into a time.
    r.at = asDate(required(j, "at"));
    r.pushedAt = optionalField(j, "pushedAt", date);
}

void to_json(StoreJson& j, const SessionStore::InFlight& r)
{
    j = StoreJson::object();
    putOptional(j, "bundle", r.bundle);
    putOptional(j, "name", r.name);
    putOptional(j, "title", r.title);
    putOptional(j, "hint", r.hint);
    // start and lastSeen are always written. A file without either one does not decode.
    j["start"] = ReferenceDate::seconds(r.start);
    j["lastSeen"] = ReferenceDate::seconds(r.lastSeen);
    putOptional(j, "idle", r.idle);
    putOptional(j, "doc", r.doc);
    putOptional(j, "typingMs", r.typingMs);
    putOptional(j, "chars", r.chars);
    putOptional(j, "userId", r.userId);
}

void from_json(const StoreJson& j, SessionStore::InFlight& r)
{
    requireObject(j);
    r.bundle = optionalField(j, "bundle", string);
    r.name = optionalField(j, "name", string);
    r.title = optionalField(j, "title", string);
    r.hint = optionalField(j, "hint", string);
    r.start = asDate(required(j, "start"));
    r.lastSeen = asDate(required(j, "lastSeen"));
    // idle and typingMs are read as general numbers, while chars must be an integer.
    r.idle = optionalField(j, "idle", number);
    r.doc = optionalField(j, "doc", string);
    r.typingMs = optionalField(j, "typingMs", number);
    r.chars = optionalField(j, "chars", integer);
    r.userId = optionalField(j, "userId", string);
}

void to_json(StoreJson& j, const SessionStore::DriftStats& r)
{
    j = StoreJson{{"day", r.day}, {"count", r.count}};
}

void from_json(const StoreJson& j, SessionStore::DriftStats& r)
{
    requireObject(j);
    r.day = asString(required(j, "day"));
    // count must decode as an integer. A count stored as a fraction is rejected by asInteger.
    r.count = asInteger(required(j, "count"));
}

namespace {
// A shared converter from commitment id to subject list, used by both Restricted and Vouched.
const auto kSubjectsMap = [](const StoreJson& v) { return asMap(v, stringList); };
}

void to_json(StoreJson& j, const SessionStore::Restricted& r)
{
    j = StoreJson::object();
    // A Restricted record with no subjects is written as `{}`.
    putMap(j, "subjects", r.subjects);
}

void from_json(const StoreJson& j, SessionStore::Restricted& r)
{
    requireObject(j);
    r.subjects = optionalField(j, "subjects", kSubjectsMap);
}

void to_json(StoreJson& j, const SessionStore::Vouched& r)
{
    j = StoreJson::object();
    putMap(j, "subjects", r.subjects);
    // Reasons are written as an object in vector order, and ordered_json keeps that order. If the
    // same key appeared twice, it would keep its first position with the last value, which is why
    // vouch removes the old entry for a pair before appending.
    if (r.reasons) {
        StoreJson reasons = StoreJson::object(); // keeps the order given
        for (const auto& [key, reason] : *r.reasons) reasons[key] = reason;
        j["reasons"] = std::move(reasons);
    }
}

void from_json(const StoreJson& j, SessionStore::Vouched& r)
{
    requireObject(j);
    r.subjects = optionalField(j, "subjects", kSubjectsMap);
    // Decoding walks the object in file order, so the oldest-first order written out is the order
    // read back. A value that is not a string fails the whole decode.
    r.reasons = optionalField(j, "reasons", [](const StoreJson& v) {
        requireObject(v);
        std::vector<std::pair<std::string, std::string>> reasons;
        for (auto it = v.begin(); it != v.end(); ++it) reasons.emplace_back(it.key(), asString(it.value()));
        return reasons;
    });
}

void to_json(StoreJson& j, const SessionStore::ScheduleRecord& r)
{
    j = StoreJson{{"day", r.day}, {"keys", r.keys}};
}

void from_json(const StoreJson& j, SessionStore::ScheduleRecord& r)
{
    requireObject(j);
    r.day = asString(required(j, "day"));
    // Both day and keys are required, and keys must be a list of strings.
    r.keys = asStringList(required(j, "keys"));
}

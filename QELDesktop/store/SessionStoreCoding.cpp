#include "store/SessionStoreCoding.h"

#include "store/JsonFields.h"

using namespace JsonFields;

namespace {

template <typename T>
void putMap(StoreJson& j, const char* key, const std::optional<std::map<std::string, T>>& map)
{
    if (!map) return;
    StoreJson object = StoreJson::object();
    for (const auto& [k, v] : *map) object[k] = v;
    j[key] = std::move(object);
}

} // namespace

void to_json(StoreJson& j, const SessionStore::Device& r)
{
    j = StoreJson{{"id", r.id}};
}

void from_json(const StoreJson& j, SessionStore::Device& r)
{
    requireObject(j);
    r.id = asString(required(j, "id"));
}

void to_json(StoreJson& j, const SessionStore::GuidedRecord& r)
{
    j = StoreJson::object();
    putOptionalDate(j, "guidedSince", r.guidedSince);
    putOptional(j, "hintsSeen", r.hintsSeen);
    putOptionalDate(j, "nextAsk", r.nextAsk);
}

void from_json(const StoreJson& j, SessionStore::GuidedRecord& r)
{
    requireObject(j);
    r.guidedSince = optionalField(j, "guidedSince", date);
    r.hintsSeen = optionalField(j, "hintsSeen", stringList);
    r.nextAsk = optionalField(j, "nextAsk", date);
}

void to_json(StoreJson& j, const SessionStore::Prefs& r)
{
    j = StoreJson::object();
    j["notificationsEnabled"] = r.notificationsEnabled;
    putOptional(j, "blockEnabled", r.blockEnabled);
    putOptional(j, "soundEnabled", r.soundEnabled);
    putOptional(j, "hotkeyEnabled", r.hotkeyEnabled);
    putOptional(j, "summonGesture", r.summonGesture);
    putOptional(j, "lastOpenDayKey", r.lastOpenDayKey);
    putOptional(j, "phoneInviteDismissed", r.phoneInviteDismissed);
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
}

void from_json(const StoreJson& j, SessionStore::Prefs& r)
{
    requireObject(j);
    const auto setupMap = [](const StoreJson& v) { return asMap(v, [](const StoreJson& e) { return e.get<AccountSetup>(); }); };
    const auto guidedMap = [](const StoreJson& v) {
        return asMap(v, [](const StoreJson& e) { return e.get<SessionStore::GuidedRecord>(); });
    };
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
    r.guidedByUser = optionalField(j, "guidedByUser", guidedMap);
}

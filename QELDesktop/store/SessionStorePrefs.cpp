/*
 * Keeps the store's preferences and its per-user markers in the single prefs.json record. Every
 * getter goes through readPrefs, which reuses the last decode while the file's stamp is unchanged.
 * Setters do one read-modify-write, either through change or through an explicit readPrefs and
 * writePrefs pair, and writePrefs drops the cached decode. Per-user data lives in optional maps
 * keyed by user id: entry creates the map and the slot on first write, and find answers nullptr
 * for both a missing map and a missing key. Claims answer true only when they recorded something
 * new, and several setters skip the write when the value is already stored.
 */
#include "store/SessionStore.h"

#include "platform/Utf8Text.h"
#include "records/ReferenceDate.h"
#include "store/SessionStoreCoding.h"

#include <algorithm>

namespace {

// The entry of `key` in an optional map, created (with the map) on demand.
template <typename T>
T& entry(std::optional<std::map<std::string, T>>& map, const std::string& key)
{
    // The map is created only when something is stored, so an absent map stays out of the file.
    // `operator[]` default-constructs a missing value, which gives false, an empty string or an
    // empty list.
    if (!map) map.emplace();
    return (*map)[key];
}

template <typename T>
const T* find(const std::optional<std::map<std::string, T>>& map, const std::string& key)
{
    if (!map) return nullptr;
    auto it = map->find(key);
    return it == map->end() ? nullptr : &it->second;
}

// One read-modify-write of the whole record, written whether or not the
// edit changed anything.
template <typename Edit>
void change(SessionStore& store, Edit edit)
{
    // readPrefs answers defaults when the load yields nothing, so a setter on a missing or
    // undecodable file writes a fresh record holding only its own edit.
    auto prefs = store.readPrefs();
    edit(prefs);
    store.writePrefs(prefs);
}

bool sameDate(const std::optional<WallTime>& a, const std::optional<WallTime>& b)
{
    // Compared as the file holds them, so a date read back equals itself.
    if (!a || !b) return a.has_value() == b.has_value();
    // Both absent counts as equal, and only one absent counts as unequal. Otherwise the two dates
    // are compared through ReferenceDate::seconds.
    return ReferenceDate::seconds(*a) == ReferenceDate::seconds(*b);
}

} // namespace

SessionStore::Prefs SessionStore::readPrefs() const
{
    // Without a directory, reads give defaults and never touch the cache.
    if (dir_.empty()) return Prefs{};
    // Stamped before reading: a change that lands in between is read now
    // and seen again by the next call, never missed.
    auto stamp = AtomicFile::stamp(file("prefs.json"));
    // A cache hit returns a copy, so callers that edit their copy do not change the cache.
    if (prefsReading_ && prefsReading_->stamp == stamp) return prefsReading_->prefs;
    auto prefs = load<Prefs>("prefs.json").value_or(Prefs{});
    prefsReading_ = PrefsReading{stamp, prefs};
    return prefs;
}

void SessionStore::writePrefs(const Prefs& prefs)
{
    // Dropped before the save, so the next read reloads from the file rather than relying on the
    // stamp changing after the write.
    prefsReading_.reset();
    save("prefs.json", prefs);
}

bool SessionStore::notificationsEnabled() const { return readPrefs().notificationsEnabled; }
// Unset block, sound and hotkey read as true. The unset dense and track-only flags below read as
// false.
bool SessionStore::blockEnabled() const { return readPrefs().blockEnabled.value_or(true); }
bool SessionStore::soundEnabled() const { return readPrefs().soundEnabled.value_or(true); }
bool SessionStore::hotkeyEnabled() const { return readPrefs().hotkeyEnabled.value_or(true); }
bool SessionStore::commitmentsDense() const { return readPrefs().commitmentsDense.value_or(false); }
bool SessionStore::trackOnlyInSessions() const { return readPrefs().trackOnlyInSessions.value_or(false); }
std::optional<std::string> SessionStore::lastOpenDayKey() const { return readPrefs().lastOpenDayKey; }

SummonGesture SessionStore::summonGesture() const
{
    const auto raw = readPrefs().summonGesture;
    // Both an unset value and a string that does not parse fall back to control. Theme and text
    // size below follow the same rule with their own defaults.
    return raw ? parseSummonGesture(*raw).value_or(SummonGesture::control) : SummonGesture::control;
}

ThemePref SessionStore::theme() const
{
    const auto raw = readPrefs().theme;
    return raw ? parseThemePref(*raw).value_or(ThemePref::system) : ThemePref::system;
}

TextSizePref SessionStore::textSize() const
{
    const auto raw = readPrefs().textSize;
    return raw ? parseTextSizePref(*raw).value_or(TextSizePref::standard) : TextSizePref::standard;
}

void SessionStore::setNotificationsEnabled(bool on) { change(*this, [&](Prefs& p) { p.notificationsEnabled = on; }); }
void SessionStore::setBlockEnabled(bool on) { change(*this, [&](Prefs& p) { p.blockEnabled = on; }); }
void SessionStore::setSoundEnabled(bool on) { change(*this, [&](Prefs& p) { p.soundEnabled = on; }); }
void SessionStore::setHotkeyEnabled(bool on) { change(*this, [&](Prefs& p) { p.hotkeyEnabled = on; }); }
void SessionStore::setCommitmentsDense(bool dense) { change(*this, [&](Prefs& p) { p.commitmentsDense = dense; }); }
void SessionStore::setTrackOnlyInSessions(bool only) { change(*this, [&](Prefs& p) { p.trackOnlyInSessions = only; }); }

void SessionStore::setSummonGesture(SummonGesture gesture)
{
    // Stores the enum's raw string, which summonGesture parses back on read.
    change(*this, [&](Prefs& p) { p.summonGesture = std::string(rawValue(gesture)); });
}

void SessionStore::setLastOpenDayKey(std::optional<std::string> dayKey)
{
    // Passing nullopt clears the key, which then drops out of the file.
    change(*this, [&](Prefs& p) { p.lastOpenDayKey = std::move(dayKey); });
}

void SessionStore::setTheme(ThemePref theme)
{
    change(*this, [&](Prefs& p) { p.theme = std::string(rawValue(theme)); });
}

void SessionStore::setTextSize(TextSizePref size)
{
    change(*this, [&](Prefs& p) { p.textSize = std::string(rawValue(size)); });
}

void SessionStore::dismissPhoneInvite(const std::string& userId)
{
    // Only ever sets true, and no method here sets it back to false.
    change(*this, [&](Prefs& p) { entry(p.phoneInviteDismissedByUser, userId) = true; });
}

bool SessionStore::phoneInviteDismissed(const std::string& userId) const
{
    const auto prefs = readPrefs();
    const bool* dismissed = find(prefs.phoneInviteDismissedByUser, userId);
    // A user with no entry reads as not dismissed.
    return dismissed && *dismissed;
}

std::optional<std::string> SessionStore::cachedDisplayName(const std::string& userId) const
{
    const auto prefs = readPrefs();
    const std::string* name = find(prefs.displayNameByUser, userId);
    if (!name) return std::nullopt;
    // Trimmed again on read, so a blank stored name reads as no name.
    auto trimmed = Utf8Text::trimmed(*name);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

void SessionStore::setCachedDisplayName(const std::string& name, const std::string& userId)
{
    auto trimmed = Utf8Text::trimmed(name);
    // A blank name is not stored and leaves any earlier name in place.
    if (trimmed.empty()) return;
    auto prefs = readPrefs();
    // An unchanged name returns without writing, which spares the file write and keeps the cached
    // decode.
    if (const std::string* stored = find(prefs.displayNameByUser, userId); stored && *stored == trimmed) return;
    entry(prefs.displayNameByUser, userId) = std::move(trimmed);
    writePrefs(prefs);
}

void SessionStore::setTimezoneWritten(const std::string& userId, const std::string& stamp)
{
    // Written on every call, even when the same stamp is already stored.
    change(*this, [&](Prefs& p) { entry(p.tzWrittenByUser, userId) = stamp; });
}

std::optional<std::string> SessionStore::timezoneWritten(const std::string& userId) const
{
    const auto prefs = readPrefs();
    const std::string* stamp = find(prefs.tzWrittenByUser, userId);
    return stamp ? std::optional(*stamp) : std::nullopt;
}

// ---- Account setup and guided first session

AccountSetup SessionStore::accountSetup(const std::string& userId) const
{
    const auto prefs = readPrefs();
    const AccountSetup* setup = find(prefs.accountSetupByUser, userId);
    // An unknown user gets a default AccountSetup, and reading it does not create an entry.
    return setup ? *setup : AccountSetup{};
}

template <typename Edit>
void SessionStore::mutateSetup(const std::string& userId, Edit edit)
{
    // The user's entry is created on the first edit, starting from a default AccountSetup.
    change(*this, [&](Prefs& p) { edit(entry(p.accountSetupByUser, userId)); });
}

void SessionStore::setFirstRunInProgress(const std::string& userId, bool value)
{
    mutateSetup(userId, [value](AccountSetup& s) { s.firstRunInProgress = value; });
}

void SessionStore::setOnboardingFinished(const std::string& userId, bool confirmed)
{
    mutateSetup(userId, [confirmed](AccountSetup& s) {
        // onboardingConfirmed is only ever raised here. Calling with true and then with false
        // leaves it true.
        s.onboardingFinished = true;
        if (confirmed) s.onboardingConfirmed = true;
    });
}

template <typename Edit>
bool SessionStore::mutateGuided(const std::string& userId, Edit edit)
{
    auto prefs = readPrefs();
    const GuidedRecord* stored = find(prefs.guidedByUser, userId);
    GuidedRecord record = stored ? *stored : GuidedRecord{};
    // The edit answers whether it changed the record. When it answers false, nothing is written
    // and the claim answers false.
    if (!edit(record)) return false;
    entry(prefs.guidedByUser, userId) = std::move(record);
    writePrefs(prefs);
    return true; // also when the write failed: the caller shows the hint once now
}

bool SessionStore::markGuidedSince(const std::string& userId, WallTime at)
{
    return mutateGuided(userId, [at](GuidedRecord& r) {
        // The first mark wins, and later calls leave guidedSince alone and answer false.
        if (r.guidedSince) return false;
        r.guidedSince = at;
        return true;
    });
}

bool SessionStore::claimHint(const std::string& userId, FirstSession::Hint hint)
{
    const std::string raw(rawValue(hint));
    return mutateGuided(userId, [&raw](GuidedRecord& r) {
        // The hint list is created on first use, inside the copy that gets stored.
        auto& seen = r.hintsSeen ? *r.hintsSeen : r.hintsSeen.emplace();
        // Each hint is claimed at most once per user. A repeat answers false without writing.
        if (std::find(seen.begin(), seen.end(), raw) != seen.end()) return false;
        seen.push_back(raw);
        return true;
    });
}

void SessionStore::setNextAsk(const std::string& userId, std::optional<WallTime> date)
{
    mutateGuided(userId, [&date](GuidedRecord& r) {
        // An equal date, including both being absent, skips the write. Passing nullopt clears a
        // stored date.
        if (sameDate(r.nextAsk, date)) return false;
        r.nextAsk = date;
        return true;
    });
}

FirstSession::Guided SessionStore::guidedState(const std::string& userId) const
{
    const auto prefs = readPrefs();
    const GuidedRecord* record = find(prefs.guidedByUser, userId);
    if (!record) return {};
    // Raw hints that no longer parse are left out of the state but stay in the file.
    FirstSession::Guided guided{record->guidedSince, {}, record->nextAsk};
    if (record->hintsSeen)
        for (const auto& raw : *record->hintsSeen)
            if (auto hint = FirstSession::parseHint(raw)) guided.hintsSeen.insert(*hint);
    return guided;
}

// ---- One-shot claims

bool SessionStore::claimMilestone(const std::string& userId, const std::string& name)
{
    auto prefs = readPrefs();
    if (const auto* sent = find(prefs.milestonesSentByUser, userId))
        if (std::find(sent->begin(), sent->end(), name) != sent->end()) return false;
    // Milestone names are compared exactly, and each name is claimed once per user.
    entry(prefs.milestonesSentByUser, userId).push_back(name);
    writePrefs(prefs);
    return true;
}

bool SessionStore::claimEveningPost(const std::string& userId, const std::string& dayKey)
{
    auto prefs = readPrefs();
    // Only the last posted day per user is kept. Claiming day A, then B, then A again succeeds all
    // three times.
    if (const std::string* day = find(prefs.eveningPostedDayByUser, userId); day && *day == dayKey) return false;
    entry(prefs.eveningPostedDayByUser, userId) = dayKey;
    writePrefs(prefs);
    return true;
}

std::optional<std::string> SessionStore::openDay(const std::string& userId) const
{
    const auto prefs = readPrefs();
    const std::string* day = find(prefs.openDayByUser, userId);
    // A user with no open day reads as nullopt.
    return day ? std::optional<std::string>(*day) : std::nullopt;
}

void SessionStore::setOpenDay(const std::string& userId, const std::string& dayKey)
{
    auto prefs = readPrefs();
    // The same day skips the write, so repeated calls on one day cost a single read.
    if (const std::string* day = find(prefs.openDayByUser, userId); day && *day == dayKey) return;
    entry(prefs.openDayByUser, userId) = dayKey;
    writePrefs(prefs);
}

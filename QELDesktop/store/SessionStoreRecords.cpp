/*
 * Keeps the store's smaller records each in its own JSON file: first-run flags, the onboarding
 * record, the in-flight segment, drift stats, restricted and vouched subjects per commitment, the
 * daily reminder schedule and per-account pick-up ledgers. Most methods load a record, edit it and
 * save it back through load and save, which do nothing when the store has no directory. The
 * in-flight methods return closures that capture the path and values they need, and writeInFlight,
 * readInFlight and clearInFlight run those closures at once. Subjects are stored lowercased, and
 * restricting a subject also unvouches it. Pick-up ledgers are handled as raw JSON and decoded one
 * account at a time.
 */
#include "store/SessionStore.h"

#include "platform/Log.h"
#include "platform/Utf8Text.h"
#include "records/JsonFields.h"
#include "store/SessionStoreCoding.h"

#include <algorithm>

using namespace std::chrono;

namespace {

constexpr const char* kInFlightFile = "inflight.json";
// The caps on stored data: subjects kept per commitment, vouch reasons kept across all pairs, and
// the length a reason is cut to.
constexpr size_t kMaxSubjects = 40;
constexpr size_t kMaxReasons = 200;
constexpr size_t kMaxReasonCharacters = 200;
// A segment is recoverable when it lasted at least 20 seconds and less than 24 hours.
constexpr auto kShortestRecovery = 20s;
constexpr auto kLongestRecovery = 24h; // exclusive

using SubjectMap = std::map<std::string, std::vector<std::string>>;

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The commitment's list in an optional map, or nothing.
const std::vector<std::string>* listOf(const std::optional<SubjectMap>& subjects, const std::string& commitmentId)
{
    if (!subjects) return nullptr;
    auto it = subjects->find(commitmentId);
    return it == subjects->end() ? nullptr : &it->second;
}

// Whether the record's list for the commitment holds the subject.
template <typename Record>
bool lists(const std::optional<Record>& record, const std::string& commitmentId, const std::string& subject)
{
    // Empty ids, an empty subject or a missing record all answer false. The subject is lowercased
    // to match how restrict and vouch store it.
    if (commitmentId.empty() || subject.empty() || !record) return false;
    const auto* list = listOf(record->subjects, commitmentId);
    return list && contains(*list, Utf8Text::lowercased(subject));
}

// Appends the subject to the commitment's list unless it is there, keeping
// the 40 latest. Answers whether it was added.
bool addSubject(std::optional<SubjectMap>& subjects, const std::string& commitmentId, const std::string& subject)
{
    // Creates the map and the commitment's list as needed, so even a refused add leaves an empty
    // list behind.
    auto& list = (subjects ? *subjects : subjects.emplace())[commitmentId];
    if (contains(list, subject)) return false;
    list.push_back(subject);
    // Drops from the front, so the oldest go first: a 41st subject removes the first one stored.
    if (list.size() > kMaxSubjects) list.erase(list.begin(), list.end() - kMaxSubjects);
    return true;
}

std::string reasonKey(const std::string& commitmentId, const std::string& subject)
{
    // For example, commitment "c1" and subject "mail" give the key "c1|mail". Callers pass the
    // subject already lowercased.
    return commitmentId + "|" + subject;
}

} // namespace

// ---- Flags

SessionStore::Flags SessionStore::readFlags() const
{
    // A missing or undecodable flags file reads as a default Flags.
    return load<Flags>("flags.json").value_or(Flags{});
}

template <typename Edit>
void SessionStore::setFlag(Edit edit)
{
    // Always writes, even when the flag was already set.
    auto flags = readFlags();
    edit(flags);
    save("flags.json", flags);
}

void SessionStore::setRhythmRevealSeen() { setFlag([](Flags& f) { f.rhythmRevealSeen = true; }); }
void SessionStore::setSummonRevealSeen() { setFlag([](Flags& f) { f.summonRevealSeen = true; }); }
void SessionStore::setSessionRevealSeen() { setFlag([](Flags& f) { f.sessionRevealSeen = true; }); }
void SessionStore::setAskedBestTime() { setFlag([](Flags& f) { f.askedBestTime = true; }); }
void SessionStore::setAskedPulledAway() { setFlag([](Flags& f) { f.askedPulledAway = true; }); }

bool SessionStore::claimSting(StingKind kind)
{
    auto flags = readFlags();
    // Any kind other than firstRun or complete maps to the day-7 flag.
    auto& flag = kind == StingKind::firstRun ? flags.stungFirstRun
        : kind == StingKind::complete        ? flags.stungComplete
                                             : flags.stungDay7;
    // A sting that was already claimed answers false without writing.
    if (flag.value_or(false)) return false;
    flag = true;
    save("flags.json", flags);
    return true; // also when the write failed
}

void SessionStore::resetFirstRunFlags()
{
    // After both files are erased, flags read as Flags{} and readOnboardRecord answers nothing.
    erase("flags.json");
    erase("onboard.json");
}

// ---- Onboarding record

void SessionStore::writeOnboardRecord(const std::string& slipped, const std::string& breaks, const std::string& kind)
{
    // Stamps the record with the clock's time and clears pushedAt, so each new record starts as
    // not pushed.
    save("onboard.json", OnboardRecord{slipped, breaks, kind, clock_.now(), std::nullopt});
}

std::optional<SessionStore::OnboardRecord> SessionStore::readOnboardRecord() const
{
    return load<OnboardRecord>("onboard.json");
}

void SessionStore::markOnboardRecordPushed()
{
    auto record = readOnboardRecord();
    // Without a record there is nothing to mark, and nothing is written.
    if (!record) return;
    record->pushedAt = clock_.now();
    save("onboard.json", *record);
}

// ---- In-flight segment and drift counts

bool SessionStore::InFlight::recoverable() const
{
    // For example, start 10:00:00 with lastSeen 10:00:19 is a 19-second span and not recoverable,
    // 20 seconds is recoverable, and exactly 24 hours is not.
    const auto span = lastSeen - start;
    return span >= kShortestRecovery && span < kLongestRecovery;
}

void SessionStore::writeInFlight(const InFlight& record)
{
    inFlightWrite(record)();
}

std::optional<SessionStore::InFlight> SessionStore::readInFlight() const
{
    return inFlightRead()();
}

void SessionStore::clearInFlight()
{
    inFlightClear()();
}

std::function<std::optional<SessionStore::InFlight>()> SessionStore::inFlightRead() const
{
    if (dir_.empty()) return [] { return std::optional<InFlight>(); };
    // The path is captured by value, so the closure does not refer back to the store.
    return [file = file(kInFlightFile)] { return RecordFile::read<InFlight>(file); };
}

std::function<void()> SessionStore::inFlightWrite(const InFlight& record) const
{
    if (dir_.empty()) return [] {};
    // Captures a copy of the record, the clock's time when the closure is built rather than when
    // it runs, and the shared inFlightWhole_ flag.
    return [file = file(kInFlightFile), record, now = clock_.now(), whole = inFlightWhole_] {
        // The damage check reads the file only while the flag says the last write was not whole.
        // Whatever writeOver answers becomes the flag that the next write checks.
        const bool damaged = !whole->load() && RecordFile::isDamaged<InFlight>(file);
        whole->store(RecordFile::writeOver(file, record, now, damaged));
    };
}

std::function<void()> SessionStore::inFlightClear() const
{
    if (dir_.empty()) return [] {};
    return [file = file(kInFlightFile)] { RecordFile::remove(file); };
}

void SessionStore::writeDriftStats(const std::string& day, std::int64_t count)
{
    // Replaces the whole record, so only the latest day and count are kept.
    save("driftstats.json", DriftStats{day, count});
}

std::optional<SessionStore::DriftStats> SessionStore::readDriftStats() const
{
    return load<DriftStats>("driftstats.json");
}

// ---- Restricted and vouched subjects

void SessionStore::restrict(const std::string& commitmentId, const std::string& subject)
{
    // The subject is lowercased before the empty check, and an empty commitment id or subject is
    // ignored.
    const auto key = Utf8Text::lowercased(subject);
    if (commitmentId.empty() || key.empty()) return;
    auto record = load<Restricted>("restricted.json").value_or(Restricted{});
    // Saved only when the subject was new. The unvouch that follows runs either way, so a
    // restricted subject never stays vouched.
    if (addSubject(record.subjects, commitmentId, key)) save("restricted.json", record);
    unvouch(commitmentId, key);
}

bool SessionStore::isRestricted(const std::string& commitmentId, const std::string& subject) const
{
    if (commitmentId.empty() || subject.empty()) return false;
    return lists(load<Restricted>("restricted.json"), commitmentId, subject);
}

std::vector<std::string> SessionStore::restrictedSubjects(const std::string& commitmentId) const
{
    const auto record = load<Restricted>("restricted.json");
    if (!record) return {};
    const auto* list = listOf(record->subjects, commitmentId);
    // Answers a copy in stored order, oldest first, or an empty list.
    return list ? *list : std::vector<std::string>{};
}

void SessionStore::unrestrict(const std::string& commitmentId, const std::string& subject)
{
    const auto key = Utf8Text::lowercased(subject);
    auto record = load<Restricted>("restricted.json");
    if (!record || !record->subjects) return;
    auto it = record->subjects->find(commitmentId);
    // An unknown commitment or subject returns without writing. Removing the last subject leaves
    // the commitment's key with an empty list.
    if (it == record->subjects->end() || !contains(it->second, key)) return;
    std::erase(it->second, key);
    save("restricted.json", *record);
}

void SessionStore::vouch(const std::string& commitmentId, const std::string& subject, const std::string& reason)
{
    const auto key = Utf8Text::lowercased(subject);
    if (commitmentId.empty() || key.empty()) return;
    auto record = load<Vouched>("vouched.json").value_or(Vouched{});

    // A blank reason leaves the stored reasons untouched, including any earlier reason for the
    // same pair.
    const auto trimmed = Utf8Text::trimmed(reason);
    if (!trimmed.empty()) {
        auto& reasons = record.reasons ? *record.reasons : record.reasons.emplace();
        const auto pair = reasonKey(commitmentId, key);
        // A new reason for the same pair is the newest one: it moves to the end.
        std::erase_if(reasons, [&pair](const auto& entry) { return entry.first == pair; });
        // The reason is cut with Utf8Text::prefix to kMaxReasonCharacters.
        reasons.emplace_back(pair, Utf8Text::prefix(trimmed, kMaxReasonCharacters));
        // Keeps the 200 newest reasons across all pairs, dropping from the front.
        if (reasons.size() > kMaxReasons) reasons.erase(reasons.begin(), reasons.end() - kMaxReasons);
    }

    addSubject(record.subjects, commitmentId, key);
    save("vouched.json", record); // also for a known subject, so a new reason is kept
}

void SessionStore::unvouch(const std::string& commitmentId, const std::string& subject)
{
    const auto key = Utf8Text::lowercased(subject);
    auto record = load<Vouched>("vouched.json");
    if (!record || !record->subjects) return;
    auto it = record->subjects->find(commitmentId);
    // A subject that is not listed returns without writing.
    if (it == record->subjects->end() || !contains(it->second, key)) return;
    std::erase(it->second, key); // the commitment's key stays, possibly with an empty list
    if (record->reasons) {
        const auto pair = reasonKey(commitmentId, key);
        // The pair's reason goes together with the subject.
        std::erase_if(*record->reasons, [&pair](const auto& entry) { return entry.first == pair; });
    }
    save("vouched.json", *record);
}

bool SessionStore::hasVouched(const std::string& commitmentId, const std::string& subject) const
{
    if (commitmentId.empty() || subject.empty()) return false;
    return lists(load<Vouched>("vouched.json"), commitmentId, subject);
}

// ---- Reminder schedule and pick-up ledgers

void SessionStore::markReminderFired(const std::string& key, const std::string& day)
{
    auto record = load<ScheduleRecord>("schedule.json").value_or(ScheduleRecord{});
    // A new day replaces the old day's keys. For example, day "d1" with keys [a], then marking b
    // on "d2", gives day "d2" with keys [b].
    if (record.day != day) record = ScheduleRecord{day, {}};
    // A key that was already marked for the day returns without writing.
    if (contains(record.keys, key)) return;
    record.keys.push_back(key);
    save("schedule.json", record);
}

std::optional<SessionStore::ScheduleRecord> SessionStore::readSchedule() const
{
    return load<ScheduleRecord>("schedule.json");
}

namespace {

// One account's ledger, read entry by entry: an entry that does not decode
// is dropped and logged, so it costs only itself; a ledger without its day
// or its asks reads as none. Other accounts' ledgers are never looked at.
std::optional<PickupLedger> decodeLedger(const StoreJson& value)
{
    using namespace JsonFields;
    try {
        requireObject(value);
        PickupLedger ledger;
        // dayKey and asks are required. A failure here drops the whole ledger, while a failure
        // inside one ask drops only that ask.
        ledger.dayKey = asString(required(value, "dayKey"));
        const auto& asks = required(value, "asks");
        requireObject(asks);
        for (auto it = asks.begin(); it != asks.end(); ++it) {
            try {
                ledger.asks.emplace(it.key(), it.value().get<PickupLedger::Entry>());
            } catch (const nlohmann::json::exception&) {
                Log::line("store", "pickups.json: an unreadable pick-up ask was dropped");
            }
        }
        return ledger;
    } catch (const nlohmann::json::exception&) {
        Log::line("store", "pickups.json: an unreadable pick-up ledger was ignored");
        return std::nullopt;
    }
}

} // namespace

void SessionStore::setPickupLedger(const std::string& userId, const std::optional<PickupLedger>& ledger)
{
    // The file is kept as raw JSON, so a damaged ledger of another account
    // stays as it was.
    auto ledgers = load<StoreJson>("pickups.json").value_or(StoreJson::object());
    // Content that is not an object is replaced by an empty object, and the next save drops it.
    if (!ledgers.is_object()) ledgers = StoreJson::object();
    auto it = ledgers.find(userId);
    if (it != ledgers.end()) {
        // Compared in file form: a ledger that went through the file once
        // still equals the caller's copy of it.
        const auto stored = decodeLedger(*it);
        // An equal ledger skips the write. A stored ledger that does not decode never compares
        // equal, so the caller's ledger is written over it.
        if (ledger && stored && StoreJson(*ledger) == StoreJson(*stored)) return;
    } else if (!ledger) {
        // There is nothing to remove and no entry to compare, so nothing is written.
        return;
    }
    if (ledger) {
        ledgers[userId] = *ledger;
    } else {
        // Only reached when `it` points at the account's entry, because the branch above already
        // returned when there was no entry and no ledger.
        ledgers.erase(it);
    }
    // The whole object is written back, with other accounts' entries exactly as they were read.
    save("pickups.json", ledgers);
}

std::optional<PickupLedger> SessionStore::readPickupLedger(const std::string& userId) const
{
    auto ledgers = load<StoreJson>("pickups.json");
    // A missing file, content that is not an object, an absent account and an undecodable ledger
    // all answer nullopt.
    if (!ledgers || !ledgers->is_object()) return std::nullopt;
    auto it = ledgers->find(userId);
    if (it == ledgers->end()) return std::nullopt;
    return decodeLedger(*it);
}

/*
 * Drives pick-up asks from ticks, session changes and server fact scans, keeping the day's ledger,
 * the local notification and the server record in step. Every change goes through the cached
 * ledger: pickupLedger reads it and retires a past day, editLedger edits a fresh copy and saves
 * it, and each arm, withdraw, expiry or answer also cancels or schedules the notification and,
 * where the server hears of it, sends a brain action. Planning combines calendar events and
 * another live session as busy time for PickupRule. Fact scans run one at a time and carry a
 * generation number, so sign-out turns a scan that is still out into a no-op.
 */
#include "commitments/PickupFlow.h"

#include "commitments/NextAsk.h"
#include "commitments/Notifier.h"
#include "platform/ISO.h"
#include "records/MoveLoop.h"
#include "sensing/CalendarReader.h"
#include "store/FeatureFlags.h"
#include "store/SessionStore.h"

#include <set>

using namespace std::chrono;
using State = PickupLedger::Entry::State;

namespace {

// A fire time moved less than five minutes from the one the server confirmed is not re-sent unless
// registration is forced.
constexpr auto kReregisterDrift = seconds(300);
// A pause must stay open this long before it can lead to an ask.
constexpr auto kLongPause = seconds(1200);
// An ask whose window ends within ten minutes from now counts as stale.
constexpr auto kWindowSlack = seconds(600);
// An ask without a window goes stale half an hour after its fire time.
constexpr auto kStaleWithoutWindow = seconds(1800);
// Asks firing within two minutes are left as they are, unless another session is live.
constexpr auto kLeaveAlone = seconds(120);
constexpr auto kOtherSessionAtLeast = seconds(600);
// A session carrying this outcome text never leads to an ask from tick.
constexpr const char* kPlaceholderOutcome = "your commitment";

nlohmann::json line(const PickupAsk::Line& l) { return {{"title", l.title}, {"body", l.body}}; }

// Yields the standing move's text, or nothing when MoveLoop finds none.
std::optional<std::string> standingText(const std::vector<Move>& moves, const std::optional<std::string>& rightNow, const std::optional<std::string>& firstAction)
{
    const auto standing = MoveLoop::standing(moves, rightNow, firstAction);
    if (!standing) return std::nullopt;
    return standing->text;
}

} // namespace

PickupFlow::PickupFlow(SessionStore& store, Notifier& notifier, const CalendarReader& calendar, const FeatureFlags& flags, const LocaleFormats& locale,
    const Clock& clock, std::function<Zone()> zone)
    : store_(store), notifier_(notifier), calendar_(calendar), flags_(flags), locale_(locale), clock_(clock), zone_(std::move(zone))
{
}

// For example, commitment "c1" gives "zelkor.pickup.c1".
std::string PickupFlow::notificationId(const std::string& commitmentId) { return std::string(Notifier::kPickupPrefix) + commitmentId; }

bool PickupFlow::isLive(const SessionView::Active& session)
{
    // Any state word outside this set, an unknown one included, counts as live.
    static const std::set<std::string> resting{"paused", "interrupted", "completing", "completed", "progressed", "abandoned", "missed"};
    return !resting.contains(session.state);
}

bool PickupFlow::live() const { return flags_.pickupAsks() && signedIn() && notifier_.enabled() && notifier_.authorized(); }

// ---------------------------------------------------------------- The ledger

std::optional<PickupLedger> PickupFlow::pickupLedger()
{
    // Without a signed-in user there is no ledger, and every caller stops.
    const auto uid = userId();
    if (!uid) return std::nullopt;
    const auto today = PickupAsk::dayKey(clock_.now(), zone_());
    PickupLedger ledger;
    // The cache is reused only for the same user; a different uid reads that user's stored ledger.
    if (cache_ && cache_->first == *uid) {
        ledger = cache_->second;
    } else {
        // A user with no stored ledger starts with an empty one for today, which is not saved
        // until something edits it.
        ledger = store_.readPickupLedger(*uid).value_or(PickupLedger{today, {}});
    }
    // A new day retires the old ledger: its armed asks lose their local notifications and are
    // withdrawn on the server under the old day key, then an empty ledger for today is saved.
    if (ledger.dayKey != today) {
        const auto armed = ledger.armedIds();
        if (!armed.empty()) {
            std::vector<std::string> ids;
            for (const auto& id : armed) ids.push_back(notificationId(id));
            notifier_.cancel(ids);
            for (const auto& id : armed) withdrawOnServer(id, ledger.dayKey);
        }
        ledger = PickupLedger{today, {}};
        store_.setPickupLedger(*uid, ledger);
    }
    cache_ = std::make_pair(*uid, ledger);
    // The caller gets a copy; changes reach the cache and the store only through save.
    return ledger;
}

void PickupFlow::save(const std::string& uid, const PickupLedger& ledger)
{
    // The cache is updated first so that the next read sees what was just written.
    cache_ = std::make_pair(uid, ledger);
    store_.setPickupLedger(uid, ledger);
}

template <typename Edit>
void PickupFlow::editLedger(Edit edit)
{
    const auto uid = userId();
    if (!uid) return;
    auto ledger = pickupLedger();
    if (!ledger) return;
    // The edit runs on a copy read through pickupLedger, which may retire the day first; returning
    // false skips the save.
    if (edit(*ledger)) save(*uid, *ledger);
}

void PickupFlow::send(const std::string& action, nlohmann::json extra, std::function<void(std::optional<nlohmann::json>)> reply)
{
    // Without a brain hook nothing is sent and the reply callback never runs.
    if (!hooks.brain) return;
    // An empty reply is swapped for a no-op so the hook always receives a callable.
    hooks.brain(action, extra, reply ? std::move(reply) : [](std::optional<nlohmann::json>) {});
}

void PickupFlow::withdrawOnServer(const std::string& commitmentId, const std::string& dayKey)
{
    send("pickup_withdraw", {{"commitmentId", commitmentId}, {"dayKey", dayKey}});
}

// ---------------------------------------------------------------- Creating asks

std::optional<PickupRule::Ask> PickupFlow::planPickup(const std::string& commitmentId, WallTime stoppedAt, WallTime now, Zone zone)
{
    std::vector<PickupRule::Busy> busy;
    // Events may be unavailable; whether they were read is passed on so PickupRule can tell an
    // empty calendar from an unreadable one.
    const auto events = calendar_.spans(stoppedAt, now, zone);
    if (events) {
        for (const auto& e : *events)
            if (!e.allDay && e.end > e.start) busy.push_back({e.start, e.end});
    }
    if (const auto session = active(); session && session->commitmentId != commitmentId && isLive(*session)) {
        // Another commitment's live session: busy for at least ten minutes more.
        const WallTime from = session->actualStart ? std::min(now, *session->actualStart) : now;
        const WallTime to = std::max(now + kOtherSessionAtLeast, session->plannedEnd.value_or(now));
        busy.push_back({from, to});
    }
    return PickupRule::ask(stoppedAt, now, busy, events.has_value(), measuredDayStart, measuredDayEnd, zone);
}

void PickupFlow::considerPickup(const std::string& commitmentId, WallTime stoppedAt, const std::string& title, const std::optional<std::string>& move)
{
    if (!live()) return;
    const WallTime now = clock_.now();
    const Zone zone = zone_();
    if (flags_.guidedFirstSession()) {
        // A booked next session holds new asks back, from today on.
        const auto prefs = store_.readPrefs();
        if (prefs.guidedByUser) {
            // This dereference relies on live() above having required a signed-in user.
            auto it = prefs.guidedByUser->find(*userId());
            // Only a next ask booked for today or later holds asks back; one from an earlier day
            // does not.
            if (it != prefs.guidedByUser->end() && it->second.nextAsk && *it->second.nextAsk >= ZoneDay::startOfDay(now, zone)) return;
        }
    }
    const auto ledger = pickupLedger();
    if (!ledger || !ledger->mayArm(commitmentId, stoppedAt)) return;
    const auto plan = planPickup(commitmentId, stoppedAt, now, zone);
    if (!plan) return;
    // The entry has no confirmed fire time yet, so the forced registration below always reaches
    // the server.
    const PickupLedger::Entry entry{.commitmentId = commitmentId,
        .state = State::armed,
        .stoppedAt = stoppedAt,
        .fireAt = plan->fireAt,
        .windowEnd = plan->windowEnd,
        .clearUntil = plan->clearUntil,
        .title = title,
        .move = move};
    editLedger([&](PickupLedger& l) {
        l.asks[commitmentId] = entry;
        return true;
    });
    armPickup(entry, true, zone);
}

void PickupFlow::armPickup(const PickupLedger::Entry& entry, bool reregister, Zone zone)
{
    std::optional<std::string> clearUntil;
    // The clear-until time is turned into a local time label for the notification words.
    if (entry.clearUntil) clearUntil = NextAsk::timeLabel(*entry.clearUntil, zone, locale_);
    const auto words = PickupAsk::words(entry.title, entry.move, clearUntil);
    // The notifier drops this silently when its gates are closed; the server registration below
    // goes ahead regardless.
    notifier_.schedule(notificationId(entry.commitmentId), words.mac.title, words.mac.body, entry.fireAt, std::string(Notifier::kPickupCategory));

    if (!reregister && entry.registeredFireAt) {
        // The distance is taken in whichever direction keeps it positive; for example, confirmed
        // 15:00 and new 15:03 are three minutes apart and skip, while 15:06 is sent again.
        const auto apart = entry.fireAt > *entry.registeredFireAt ? entry.fireAt - *entry.registeredFireAt : *entry.registeredFireAt - entry.fireAt;
        if (apart < kReregisterDrift) return;
    }
    // The ledger is read only for the day key sent with the registration.
    const auto ledger = pickupLedger();
    if (!ledger) return;
    nlohmann::json extra{{"commitmentId", entry.commitmentId}, {"dayKey", ledger->dayKey}, {"fireAt", ISO::fmt(entry.fireAt)},
        {"phone", line(words.phone)}, {"remind", line(words.remind)}};
    if (entry.windowEnd) extra["windowEnd"] = ISO::fmt(*entry.windowEnd);
    // The reply holds the flow weakly and keeps its own copy of the entry it registered.
    send("pickup_register", std::move(extra), [weak = weak_from_this(), entry](std::optional<nlohmann::json> reply) {
        if (auto self = weak.lock()) self->onRegistered(entry, reply);
    });
}

void PickupFlow::onRegistered(const PickupLedger::Entry& registered, const std::optional<nlohmann::json>& reply)
{
    // A missing or non-object reply changes nothing, so the ask stays unconfirmed.
    if (!reply || !reply->is_object()) return;
    const auto& id = registered.commitmentId;
    const auto state = reply->find("state");
    if (state != reply->end() && state->is_string() && (*state == "answered" || *state == "declined")) {
        // Answered elsewhere (the phone): close the ask here too.
        const auto ledger = pickupLedger();
        if (!ledger) return;
        auto it = ledger->asks.find(id);
        // Only an ask that is still armed is closed; a missing or already closed one is left
        // alone.
        if (it == ledger->asks.end() || it->second.state != State::armed) return;
        notifier_.cancel({notificationId(id)});
        const State closed = *state == "declined" ? State::declined : State::answered;
        editLedger([&](PickupLedger& l) { return l.close(id, closed, clock_.now()); });
        return;
    }
    const auto ok = reply->find("ok");
    // The confirmation counts only when "ok" is the boolean true.
    if (ok == reply->end() || !ok->is_boolean() || !ok->get<bool>()) return;
    editLedger([&](PickupLedger& l) {
        auto it = l.asks.find(id);
        // If the fire time moved after this registration was sent, the stale reply does not mark
        // it confirmed, so the next unforced arm sends it again.
        if (it == l.asks.end() || it->second.state != State::armed || it->second.fireAt != registered.fireAt) return false;
        it->second.registeredFireAt = registered.fireAt;
        return true;
    });
}

// ---------------------------------------------------------------- Ending asks

void PickupFlow::withdrawPickup(const std::string& commitmentId)
{
    const auto ledger = pickupLedger();
    if (!ledger) return;
    auto it = ledger->asks.find(commitmentId);
    // Only an armed ask is withdrawn, so a repeated call does nothing.
    if (it == ledger->asks.end() || it->second.state != State::armed) return;
    notifier_.cancel({notificationId(commitmentId)});
    editLedger([&](PickupLedger& l) { return l.close(commitmentId, State::withdrawn, clock_.now()); });
    // The ask's own day, even when the day turned meanwhile.
    withdrawOnServer(commitmentId, ledger->dayKey);
}

void PickupFlow::sweepPickupNotifications()
{
    // Cancels every pick-up id the centre holds, including ones no ledger knows.
    notifier_.pickupIds([weak = weak_from_this()](std::vector<std::string> ids) {
        auto self = weak.lock();
        if (self && !ids.empty()) self->notifier_.cancel(ids);
    });
}

void PickupFlow::withdrawAllPickups()
{
    if (const auto ledger = pickupLedger()) {
        // Each withdrawal reads the ledger afresh and saves it.
        for (const auto& id : ledger->armedIds()) withdrawPickup(id);
    }
    sweepPickupNotifications();
}

void PickupFlow::expireStalePickups(WallTime now)
{
    const auto ledger = pickupLedger();
    if (!ledger) return;
    std::vector<std::string> stale;
    for (const auto& [id, e] : ledger->asks) {
        if (e.state != State::armed || e.fireAt > now) continue;
        // With a window ending at 16:00, now at 15:52 is stale because 16:00 <= 16:02; without a
        // window, an ask that fired at 14:00 is stale from 14:31.
        const bool over = e.windowEnd ? *e.windowEnd <= now + kWindowSlack : e.fireAt < now - kStaleWithoutWindow;
        if (over) stale.push_back(id);
    }
    if (stale.empty()) return;
    std::vector<std::string> ids;
    for (const auto& id : stale) ids.push_back(notificationId(id));
    notifier_.cancel(ids);
    editLedger([&](PickupLedger& l) {
        bool changed = false;
        // Calling close before the || makes it run for every id instead of stopping after the
        // first change.
        for (const auto& id : stale) changed = l.close(id, State::expired, now) || changed;
        return changed;
    });
}

void PickupFlow::answerPickup(const std::string& commitmentId, bool start)
{
    const WallTime now = clock_.now();
    const auto ledger = pickupLedger();
    // When no ledger is available the day key falls back to today's.
    const std::string dayKey = ledger ? ledger->dayKey : PickupAsk::dayKey(now, zone_());
    notifier_.cancel({notificationId(commitmentId)});
    editLedger([&](PickupLedger& l) {
        // The ledger is saved whatever answer returns, and the server hears of the answer even
        // without a ledger.
        l.answer(commitmentId, start ? State::answered : State::declined, now);
        return true;
    });
    send("pickup_answer", {{"commitmentId", commitmentId}, {"dayKey", dayKey}, {"answer", start ? "start" : "not_today"}});
    if (!start) return;
    // Starting shows Today first and then starts the session.
    if (hooks.showToday) hooks.showToday();
    if (hooks.startSessionFromMac) hooks.startSessionFromMac(commitmentId);
}

void PickupFlow::route(const NotificationRouter::Route& route)
{
    using Kind = NotificationRouter::Route::Kind;
    switch (route.kind) {
    case Kind::pickupStart: answerPickup(route.commitmentId, true); break;
    case Kind::pickupNotToday: answerPickup(route.commitmentId, false); break;
    case Kind::today:
        if (hooks.showToday) hooks.showToday();
        break;
    case Kind::todayComposer:
        if (hooks.showToday) hooks.showToday();
        if (hooks.requestComposerFocus) hooks.requestComposerFocus();
        break;
    }
}

void PickupFlow::signedOut()
{
    const WallTime now = clock_.now();
    // Armed asks close as withdrawn locally only; the server is not told.
    editLedger([&](PickupLedger& l) {
        bool changed = false;
        for (const auto& id : l.armedIds()) changed = l.close(id, State::withdrawn, now) || changed;
        return changed;
    });
    sweepPickupNotifications();
    // Clearing the cache makes the next user's ledger come from the store.
    cache_.reset();
    lastLive_.reset();
    launchScanned = false;
    // A scan still out settles nothing now.
    ++scanGeneration_;
    // Clearing the in-flight flag lets the next sign-in scan at once, while the bumped generation
    // makes the old scan's completion return without touching these flags.
    scanInFlight_ = false;
    rescan_ = false;
}

// ---------------------------------------------------------------- When asks are considered

void PickupFlow::tick()
{
    if (!signedIn()) return;
    // When the asks flag or the switch is off, armed asks are withdrawn and nothing new is
    // considered.
    if (!flags_.pickupAsks() || !notifier_.enabled()) {
        if (const auto ledger = pickupLedger(); ledger && !ledger->armedIds().empty()) withdrawAllPickups();
        return;
    }
    const WallTime now = clock_.now();
    const Zone zone = zone_();
    pickupLedger(); // retires yesterday's ledger at the first tick of a day
    if (const auto session = active(); session && session->outcome != kPlaceholderOutcome && (session->state == "paused" || session->state == "interrupted")) {
        const SessionView::PauseSpan* open = nullptr;
        // The last pause without a resume time is taken as the open one.
        for (const auto& pause : session->pauses)
            if (!pause.resumedAt) open = &pause;
        // For example, a pause opened at 13:00 qualifies at 13:21, after twenty minutes, but only
        // on the same local day.
        if (open && now - open->at >= kLongPause && ZoneDay::sameDay(open->at, now, zone)) {
            // The pause's start is the moment the work stopped.
            considerPickup(session->commitmentId, open->at, session->outcome, standingText(session->moves, session->rightNow, session->firstAction));
        }
    }
    expireStalePickups(now);
    replan(now, zone);
}

void PickupFlow::sessionChanged()
{
    const auto session = active();
    // A live session withdraws its own commitment's ask.
    if (session && isLive(*session)) withdrawPickup(session->commitmentId);
    const auto previous = lastLive_;
    if (session) {
        lastLive_ = std::make_pair(session->sessionId, session->commitmentId);
    } else {
        lastLive_.reset();
    }
    // A scan runs when a session seen before is gone or has been replaced by another session id.
    if (previous && (!session || session->sessionId != previous->first)) refreshPickups();
    replan(clock_.now(), zone_());
}

void PickupFlow::refreshPickups()
{
    if (!live()) return;
    const auto ledger = pickupLedger();
    if (!ledger) return;
    // One scan at a time; a request made during a scan sets a flag and runs once after it ends.
    if (scanInFlight_) {
        rescan_ = true;
        return;
    }
    scanInFlight_ = true;
    // The scan covers facts since the start of the local day and also names the armed commitments.
    const auto since = ISO::fmt(ZoneDay::startOfDay(clock_.now(), zone_()));
    const auto armed = ledger->armedIds();
    const std::vector<std::string> alsoIds(armed.begin(), armed.end());
    auto done = [weak = weak_from_this(), generation = scanGeneration_](Facts facts) {
        auto self = weak.lock();
        // A flow that is gone, or a scan from before a sign-out, settles nothing.
        if (!self || generation != self->scanGeneration_) return;
        // Facts are settled only when both halves arrived.
        if (facts.first && facts.second) self->settleFacts(*facts.first, *facts.second);
        self->scanInFlight_ = false;
        if (self->rescan_) {
            self->rescan_ = false;
            self->refreshPickups();
        }
    };
    // Without the hook the completion runs at once, which clears the in-flight flag.
    if (!hooks.fetchFacts) {
        done({});
        return;
    }
    hooks.fetchFacts(since, alsoIds, std::move(done));
}

void PickupFlow::settleFacts(const std::vector<PickupAsk::Ended>& ended, const std::map<std::string, PickupAsk::Commitment>& commitments)
{
    const auto ledger = pickupLedger();
    if (!ledger) return;
    std::optional<std::string> liveCommitment;
    if (const auto session = active()) liveCommitment = session->commitmentId;
    const auto verdicts = PickupAsk::verdicts(ended, commitments, ledger->armedIds(), liveCommitment, clock_.now(), zone_());
    for (const auto& [id, verdict] : verdicts) {
        // A close verdict withdraws the ask; any other verdict goes through considerPickup, which
        // checks the gates and mayArm again.
        if (verdict.kind == PickupAsk::Verdict::Kind::close) {
            withdrawPickup(id);
        } else {
            considerPickup(id, verdict.stoppedAt, verdict.title, verdict.move);
        }
    }
}

void PickupFlow::replan(WallTime now, Zone zone)
{
    if (!live()) return;
    const auto ledger = pickupLedger();
    if (!ledger) return;
    const auto session = active();
    for (const auto& [id, e] : ledger->asks) {
        if (e.state != State::armed) continue;
        // The commitment of the current session and asks already due are skipped.
        if (session && session->commitmentId == id) continue;
        if (e.fireAt <= now) continue;
        const bool otherLive = session && isLive(*session);
        // Asks about to fire are left alone unless another session is live.
        if (e.fireAt - now <= kLeaveAlone && !otherLive) continue;
        const auto plan = planPickup(id, e.stoppedAt, now, zone);
        // When no time remains for the ask, it is withdrawn.
        if (!plan) {
            withdrawPickup(id);
            continue;
        }
        // An unchanged plan saves and sends nothing.
        if (plan->fireAt == e.fireAt && plan->windowEnd == e.windowEnd && plan->clearUntil == e.clearUntil) continue;
        auto moved = e;
        moved.fireAt = plan->fireAt;
        moved.windowEnd = plan->windowEnd;
        moved.clearUntil = plan->clearUntil;
        editLedger([&](PickupLedger& l) {
            l.asks[id] = moved;
            return true;
        });
        // Registration is forced only when the window or clear-until time changed; a change of
        // fire time alone goes through the drift check.
        armPickup(moved, plan->windowEnd != e.windowEnd || plan->clearUntil != e.clearUntil, zone);
    }
}

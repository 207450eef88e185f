/*
 * Turns two weeks of reads into the day's notifications and measured day bounds. `refresh`
 * throttles, stamps a generation and asks `hooks.readDay` for opens, history and titles. Its
 * callback passes them to `settle` only if it is still the newest chain and the same user is
 * signed in. `settle` publishes the week line. Only with notifications enabled does it go on: it
 * settles the next ask, learns the day start from first opens and arms or cancels the morning
 * invitation, learns the day end from session ends, starts the first pick-up scan, and schedules
 * or posts the evening line. `recordFirstOpenOfDay`, `sweepDayBoundary` and `dayFeedChanged` react
 * to a new open, a new day and a changed day feed.
 */
#include "commitments/DailyLoop.h"

#include "backend/WireNumber.h"
#include "commitments/DayRhythm.h"
#include "commitments/NextAsk.h"
#include "commitments/Notifier.h"
#include "commitments/PickupFlow.h"
#include "kit/LocaleFormats.h"
#include "platform/ISO.h"
#include "sensing/CalendarReader.h"
#include "store/FeatureFlags.h"
#include "store/SessionStore.h"

#include <algorithm>
#include <cmath>

using namespace std::chrono;

namespace {

// Fourteen days back is the window asked of `readDay`, matching the 14 values `DayRhythm::bounded`
// keeps at most.
constexpr auto kLookBack = hours(14 * 24);
constexpr const char* kEveningTitle = "What moved today";

// A history row reduced to its start, end, whole minutes, outcome and commitment.
struct Run {
    WallTime started;
    WallTime ended;
    int minutes = 0;
    std::string outcome;
    std::optional<std::string> commitmentId;
};

std::optional<Run> run(const SupabaseClient::HistorySession& row)
{
    // A row without an outcome, or without either time, is not a run.
    if (!row.outcome || row.outcome->empty() || !row.actual_start_ms || !row.actual_end_ms) return std::nullopt;
    const auto start = WireNumber::decimal(*row.actual_start_ms);
    const auto end = WireNumber::decimal(*row.actual_end_ms);
    // An unparsable or non-finite time, or an end not after its start, also drops the row.
    if (!start || !end || !std::isfinite(*start) || !std::isfinite(*end) || *end <= *start) return std::nullopt;
    // Beyond ±10^15 ms (some 30 000 years) a row is nonsense, not a session.
    if (std::abs(*start) > 1e15 || std::abs(*end) > 1e15) return std::nullopt;
    // Milliseconds since the epoch, as a double, become a `WallTime`.
    auto at = [](double ms) { return WallTime(duration_cast<WallTime::duration>(duration<double, std::milli>(ms))); };
    // Minutes truncate: a start of 0 and an end of 150 000 ms give 2. A run under a minute gives
    // 0, never a negative count, since end is after start.
    return Run{at(*start), at(*end), static_cast<int>((*end - *start) / 60000.0), *row.outcome, row.commitment_id};
}

// The next start of minute `m` of a day: today when still ahead, else tomorrow.
WallTime nextOccurrence(int m, WallTime now, ZoneDay::Zone zone)
{
    const WallTime today = ZoneDay::at(now, m, zone);
    // Strictly ahead: a time equal to now moves to tomorrow.
    if (today > now) return today;
    return ZoneDay::at(ZoneDay::startOfDayAfter(now, 1, zone), m, zone);
}

} // namespace

// Every collaborator is held by reference and must outlive the loop.
DailyLoop::DailyLoop(SessionStore& store, Notifier& notifier, PickupFlow& pickups, const CalendarReader& calendar, const FeatureFlags& flags,
    const LocaleFormats& locale, const Clock& clock, std::function<Zone()> zone)
    : store_(store), notifier_(notifier), pickups_(pickups), calendar_(calendar), flags_(flags), locale_(locale), clock_(clock), zone_(std::move(zone))
{
}

void DailyLoop::cancelSchedulable()
{
    // Only the three fixed daily ids; due reminders and pick-ups are left alone.
    notifier_.cancel({std::string(Notifier::kMorning), std::string(Notifier::kEvening), std::string(Notifier::kNext)});
}

// ---------------------------------------------------------------- Refresh and settle

void DailyLoop::refresh(bool force, bool afterConclude)
{
    const auto uid = userId();
    // Signed out clears everything on every call, before the throttle can stop it.
    if (!uid) {
        cancelSchedulable();
        call(hooks.setWeekLine, std::nullopt);
        return;
    }
    const WallTime now = clock_.now();
    // Unless forced, a call within `kThrottle` (900 s) of the last stamped read returns. Read at
    // 9:00, a call at 9:10 returns and one at 9:16 reads.
    if (!force && fetchedAt_ && now - *fetchedAt_ < kThrottle) return;
    // Stamped before the read, so ticks during a slow read do not start more reads.
    fetchedAt_ = now;
    // A conclusion's request survives being superseded: the newer chain settles with it.
    pendingAfterConclude_ = pendingAfterConclude_ || afterConclude;
    // The generation moves even when no `readDay` hook is set, so any older callback still pending
    // is ignored.
    const auto generation = ++generation_;
    if (!hooks.readDay) return;
    hooks.readDay(ISO::fmtPlain(now - kLookBack), [weak = weak_from_this(), generation, user = *uid](std::optional<DayReads> reads) {
        auto self = weak.lock();
        if (!self || generation != self->generation_) return; // an older chain
        if (!reads) {
            // Clearing the stamp lifts the throttle for the next call.
            self->fetchedAt_.reset(); // no token: the next tick tries again
            return;
        }
        // The pending conclusion flag stays set for a later chain.
        if (self->userId() != user) return; // read for someone no longer signed in
        // The flag is consumed only by a chain that actually settles.
        const bool after = std::exchange(self->pendingAfterConclude_, false);
        self->settle(reads->opens, reads->history, reads->titles, after);
    });
}

void DailyLoop::settle(const std::vector<std::int64_t>& opens, const std::vector<SupabaseClient::HistorySession>& history,
    const std::map<std::string, std::string>& titles, bool afterConclude)
{
    const WallTime now = clock_.now();
    const Zone zone = zone_();

    // Rows that are not valid runs are dropped from every count below.
    std::vector<Run> runs;
    for (const auto& row : history)
        if (auto r = run(row)) runs.push_back(std::move(*r));

    std::vector<WeekRecord::Session> week;
    for (const auto& r : runs) week.push_back({r.started, r.minutes, r.outcome});
    // The week line is published whether or not notifications are enabled.
    call(hooks.setWeekLine, WeekRecord::line(WeekRecord::facts(week, now, zone)));

    // With notifications off, nothing below runs: the measured day start and end stay as they were
    // and no pick-up scan starts.
    if (!notifier_.enabled()) {
        cancelSchedulable();
        return;
    }
    // Settled before the morning invitation, whose arming may give way to it.
    const auto nextAsk = settleNextAsk(now, zone);

    std::vector<int> openMinutes;
    // Newest first from the server; the median keeps the latest 14 values
    // from the end of the list, so oldest first here.
    for (auto it = opens.rbegin(); it != opens.rend(); ++it)
        openMinutes.push_back(*it < 0 || *it > 1439 ? -1 : static_cast<int>(*it));
    // Never before 420 (7:00); 540 (9:00) with too few opens.
    pickups_.measuredDayStart = DayRhythm::bounded(openMinutes, 420, 540);

    const int dayStart = pickups_.measuredDayStart;
    const WallTime fireAt = nextOccurrence(dayStart, now, zone);
    const auto boundary = calendar_.boundaryMinutes(fireAt, dayStart, zone);
    // A calendar boundary counts only when it falls after the day start.
    const MorningInvitation::Arm arm{fireAt, boundary && *boundary > dayStart ? boundary : std::nullopt};
    std::optional<std::string> boundaryTime;
    // Minutes split into hour and minute: 630 gives 10 and 30.
    if (arm.boundaryMinutes) boundaryTime = locale_.shortTime(*arm.boundaryMinutes / 60, *arm.boundaryMinutes % 60);
    const auto morning = MorningInvitation::text(boundaryTime);
    // With guided first sessions on, a next ask on the morning's day replaces the morning
    // invitation.
    if (flags_.guidedFirstSession() && nextAsk && ZoneDay::sameDay(*nextAsk, arm.fireAt, zone)) {
        notifier_.cancel({std::string(Notifier::kMorning)}); // the next ask stands in for it
    } else {
        notifier_.schedule(std::string(Notifier::kMorning), morning.title, morning.body, arm.fireAt);
    }

    std::map<WallTime, WallTime> lastEndByDay;
    for (const auto& r : runs) {
        // The latest session end per local day.
        auto& last = lastEndByDay[ZoneDay::startOfDay(r.ended, zone)];
        last = std::max(last, r.ended);
    }
    std::vector<int> dayEnds;
    // The map is ordered by day, so `dayEnds` is oldest first and `bounded` keeps the latest days.
    for (const auto& [day, end] : lastEndByDay) dayEnds.push_back(ZoneDay::minutesOf(end, zone));
    // Never before 1020 (17:00); 1080 (18:00) with too few days.
    pickups_.measuredDayEnd = DayRhythm::bounded(dayEnds, 1020, 1080);

    // The first pick-up scan runs once, and only when the pick-up flow is live.
    if (!pickups_.launchScanned && pickups_.live()) {
        pickups_.launchScanned = true;
        pickups_.refreshPickups();
    }

    const WallTime todayStart = ZoneDay::startOfDay(now, zone);
    std::vector<const Run*> today;
    // Today's runs: started since local midnight and not in the future. The pointers stay valid
    // because `runs` no longer changes.
    for (const auto& r : runs)
        if (r.started >= todayStart && r.started <= now) today.push_back(&r);
    // Ordered by end; the stable sort keeps history order on equal ends.
    std::stable_sort(today.begin(), today.end(), [](const Run* a, const Run* b) { return a->ended < b->ended; });
    std::vector<EveningLine::Session> sessions;
    for (const Run* r : today) {
        // Only sessions tied to a commitment with a non-empty title enter the evening line.
        if (!r->commitmentId) continue;
        auto title = titles.find(*r->commitmentId);
        if (title == titles.end() || title->second.empty()) continue;
        sessions.push_back({title->second, r->minutes, r->outcome});
    }
    if (sessions.empty()) {
        // No titled session today: the evening line is withdrawn.
        notifier_.cancel({std::string(Notifier::kEvening)});
        return;
    }
    const auto body = EveningLine::body(sessions);
    const WallTime eve = nextOccurrence(pickups_.measuredDayEnd, now, zone);
    // The day end is still ahead today, so the line is scheduled for it.
    if (ZoneDay::sameDay(eve, now, zone)) {
        notifier_.schedule(std::string(Notifier::kEvening), kEveningTitle, body, eve);
        return;
    }
    const auto uid = userId();
    // The day end has passed, so the line is posted at once, but only after a conclusion and once
    // per user and day. Otherwise nothing is scheduled or cancelled.
    if (afterConclude && uid && store_.claimEveningPost(*uid, ZoneDay::dayKey(now, zone))) {
        notifier_.post(std::string(Notifier::kEvening), kEveningTitle, body);
    }
}

// ---------------------------------------------------------------- Next ask

std::optional<WallTime> DailyLoop::settleNextAsk(WallTime now, Zone zone)
{
    const auto uid = userId();
    if (!uid) return std::nullopt;
    std::optional<WallTime> stored;
    const auto prefs = store_.readPrefs();
    if (prefs.guidedByUser) {
        // The stored next ask is kept per user in the preferences.
        if (auto it = prefs.guidedByUser->find(*uid); it != prefs.guidedByUser->end()) stored = it->second.nextAsk;
    }
    const auto decision = NextAsk::decide(stored, now, flags_.guidedFirstSession(), zone);
    using Kind = NextAsk::Settle::Kind;
    // `arm` schedules and returns the new time; `keep` leaves the notifier alone and returns the
    // stored time; `clear` erases it; `off` cancels the notification.
    switch (decision.kind) {
    case Kind::arm:
        notifier_.schedule(std::string(Notifier::kNext), NextAsk::title(NextAsk::timeLabel(*decision.at, zone, locale_)), NextAsk::body(), *decision.at);
        return decision.at;
    case Kind::keep: return stored;
    case Kind::clear: store_.setNextAsk(*uid, std::nullopt); return std::nullopt;
    case Kind::none: return std::nullopt;
    case Kind::off: notifier_.cancel({std::string(Notifier::kNext)}); return std::nullopt;
    }
    // Reached only for a kind outside the enumeration.
    return std::nullopt;
}

void DailyLoop::chooseNextAsk(std::optional<WallTime> date)
{
    const auto uid = userId();
    if (!uid) return;
    store_.setNextAsk(*uid, date);
    // A chosen time replaces the pick-ups only when guided first sessions are on. Otherwise the
    // notification is cancelled, though the time is still stored.
    if (date && flags_.guidedFirstSession()) {
        const Zone zone = zone_();
        notifier_.schedule(std::string(Notifier::kNext), NextAsk::title(NextAsk::timeLabel(*date, zone, locale_)), NextAsk::body(), *date);
        pickups_.withdrawAllPickups();
    } else {
        notifier_.cancel({std::string(Notifier::kNext)});
    }
    // A forced refresh lets the morning invitation give way to, or return from, the new ask.
    refresh(true, false);
    call(hooks.panelRefresh);
}

// ---------------------------------------------------------------- The day's reactions

void DailyLoop::recordFirstOpenOfDay()
{
    // Kept per account and marked only once the server took it, so an open
    // while signed out, or one whose send failed, is sent again later.
    const auto uid = userId();
    if (!uid || !hooks.recordMacOpened) return;
    const auto dayKey = ZoneDay::dayKey(clock_.now(), zone_());
    // Already recorded for this account today.
    if (store_.openDay(*uid) == dayKey) return;
    const auto flight = *uid + "|" + dayKey;
    // The user and day key stops a second send while one is in flight.
    if (!opensInFlight_.insert(flight).second) return;
    hooks.recordMacOpened(*uid, dayKey, [weak = weak_from_this(), user = *uid, dayKey, flight](bool sent) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared on any answer, so a failed send can be retried.
        self->opensInFlight_.erase(flight);
        if (!sent) return;
        // The day is marked for the user who sent it, even if they have since signed out.
        self->store_.setOpenDay(user, dayKey);
        // The milestone is reported only while that user is still signed in and only the first
        // time it is claimed.
        if (self->userId() == user && self->store_.claimMilestone(user, "mac_first_launch")) call(self->hooks.reportMilestone, std::string("mac_first_launch"));
    });
}

void DailyLoop::sweepDayBoundary()
{
    const auto key = ZoneDay::dayKey(clock_.now(), zone_());
    // Runs once per local day key.
    if (key == lastDayKey_) return;
    // The key is not stored, so the sweep goes through at the first tick after sign-in.
    if (!userId()) return; // goes through at the first tick after sign-in
    // False on the first sweep after launch, so the evaporate effect never plays at launch.
    const bool earlier = didLaunchSweep_;
    didLaunchSweep_ = true;
    lastDayKey_ = key;
    // Called for its effect on the ledger; the result is unused.
    pickups_.pickupLedger(); // a new day retires yesterday's ledger
    if (!hooks.refreshContext) return;
    // Shared by two callbacks: `beforeSend` records whether upcoming work was listed, and
    // `answered` reads it.
    auto listed = std::make_shared<bool>(false);
    auto weak = weak_from_this();
    hooks.refreshContext(
        [weak, listed] {
            if (auto self = weak.lock(); self && self->hooks.upcomingListed) *listed = self->hooks.upcomingListed();
        },
        [weak, listed, earlier] {
            auto self = weak.lock();
            if (!self) return;
            call(self->hooks.refreshSessionSoon);
            call(self->hooks.panelRefresh);
            if (*listed && earlier) call(self->hooks.playEvaporate); // yesterday's plan left behind
            self->refresh(true, false);
        },
        [weak] {
            // Clearing the key makes the next tick sweep again.
            if (auto self = weak.lock()) self->lastDayKey_.clear(); // sweep again at the next tick
        });
}

void DailyLoop::dayFeedChanged()
{
    call(hooks.refreshSession);
    call(hooks.requestDumpRefresh);
    // Commitments reload only while History is shown.
    if (hooks.historyShown && hooks.historyShown()) call(hooks.reloadCommitments);
    call(hooks.refreshPresence);
    call(hooks.panelRefresh);
    // Pick-ups are refreshed only when the ledger has armed ids.
    if (const auto ledger = pickups_.pickupLedger(); ledger && !ledger->armedIds().empty()) pickups_.refreshPickups();
}

/*
 * Keeps the notifier's due reminders in step with today's plan. `arm` builds the wanted
 * id-to-signature map, sweeps once for leftovers from an earlier run, cancels reminders no longer
 * wanted, schedules new or changed ones and records them in `armed_`. Signed out or with
 * notifications off, it cancels every due reminder, once until forced. `checkSchedule` separately
 * marks and announces the first item that falls due.
 */
#include "commitments/DueReminders.h"

#include "commitments/DueReminder.h"
#include "commitments/Notifier.h"
#include "kit/LocaleFormats.h"
#include "store/SessionStore.h"

#include <set>

namespace {

// How long after its time an item may still be announced, passed to `Scheduler::due`.
constexpr int kGraceMinutes = 20;

} // namespace

DueReminders::DueReminders(SessionStore& store, Notifier& notifier, const LocaleFormats& locale, const Clock& clock, std::function<Zone()> zone)
    : store_(store), notifier_(notifier), locale_(locale), clock_(clock), zone_(std::move(zone))
{
}

void DueReminders::arm(bool force)
{
    if (signedIn() && notifier_.enabled()) {
        off_ = false;
        const auto running = hooks.runningCommitment ? hooks.runningCommitment() : std::nullopt;
        const auto plan = DueReminder::plan(hooks.upcoming ? hooks.upcoming() : std::vector<Scheduler::Upcoming>{}, running, clock_.now(), zone_(),
            [this](const std::string& text) { return Scheduler::clockLabel(text, locale_).value_or(text); });
        std::map<std::string, std::string> wanted;
        // For a duplicate id, the first reminder in plan order wins.
        for (const auto& r : plan) wanted.try_emplace(r.id(), r.signature());
        if (!swept_) {
            // Reminders left pending by an earlier run of the program.
            swept_ = true;
            // Captures the wanted map of this first arm; any pending due id outside it is
            // cancelled.
            notifier_.pendingDueIds([weak = weak_from_this(), wanted](std::vector<std::string> ids) {
                auto self = weak.lock();
                if (!self) return;
                std::vector<std::string> leftovers;
                for (const auto& id : ids)
                    if (!wanted.contains(id)) leftovers.push_back(id);
                if (!leftovers.empty()) self->notifier_.cancel(leftovers);
            });
        }
        // A reminder counts as armed only when the notifier could take it,
        // so one refused for want of permission is scheduled once granted.
        const bool deliverable = notifier_.authorized() && notifier_.usable();
        // Undeliverable arms record nothing, so while they stay undeliverable `recorded` matches
        // an empty `armed_` and returns early. Once permission is granted, `recorded` differs and
        // every reminder is scheduled.
        const auto recorded = deliverable ? wanted : std::map<std::string, std::string>{};
        // Nothing changed: the notifier is not touched.
        if (!force && recorded == armed_) return;
        std::vector<std::string> gone;
        for (const auto& [id, signature] : armed_)
            if (!wanted.contains(id)) gone.push_back(id);
        if (!gone.empty()) notifier_.cancel(gone);
        for (const auto& r : plan) {
            auto previous = armed_.find(r.id());
            // Unchanged signatures are skipped unless forced, which reschedules all.
            if (!force && previous != armed_.end() && previous->second == r.signature()) continue;
            notifier_.schedule(r.id(), r.title, r.body, r.fireAt);
        }
        armed_ = recorded;
        return;
    }
    // While off, repeated calls do nothing unless forced.
    if (off_ && !force) return;
    off_ = true;
    if (!armed_.empty()) {
        std::vector<std::string> ids;
        for (const auto& [id, signature] : armed_) ids.push_back(id);
        notifier_.cancel(ids);
    }
    armed_.clear();
    // Also asks the notifier for pending due ids, catching any that `armed_` does not hold.
    notifier_.pendingDueIds([weak = weak_from_this()](std::vector<std::string> ids) {
        auto self = weak.lock();
        if (self && !ids.empty()) self->notifier_.cancel(ids);
    });
}

void DueReminders::setNotifications(bool on)
{
    auto prefs = store_.readPrefs();
    prefs.notificationsEnabled = on;
    // The preference is written before the notifier is switched.
    store_.writePrefs(prefs);
    notifier_.setEnabled(on);
    if (on) {
        notifier_.requestAuthorization();
        if (hooks.refreshDailyLoop) hooks.refreshDailyLoop();
        if (hooks.refreshPickups) hooks.refreshPickups();
    } else {
        notifier_.refreshAuthorization();
        notifier_.cancel({std::string(Notifier::kMorning), std::string(Notifier::kEvening), std::string(Notifier::kNext)});
        if (hooks.withdrawAllPickups) hooks.withdrawAllPickups();
    }
    // Forced, so reminders are rescheduled or cancelled whatever `armed_` holds.
    arm(true);
    if (hooks.panelRefresh) hooks.panelRefresh();
}

void DueReminders::checkSchedule()
{
    // No check while signed out, busy or with the coach panel open.
    if (!signedIn() || (hooks.busy && hooks.busy()) || (hooks.coachPanelOpen && hooks.coachPanelOpen())) return;
    const WallTime now = clock_.now();
    const Zone zone = zone_();
    const auto today = ZoneDay::dayKey(now, zone);
    std::set<std::string> fired;
    // Keys fired on an earlier day are ignored.
    if (const auto record = store_.readSchedule(); record && record->day == today) fired.insert(record->keys.begin(), record->keys.end());
    const auto due = Scheduler::due(now, [zone](WallTime t) { return Scheduler::localMinutes(t, zone); },
        hooks.upcoming ? hooks.upcoming() : std::vector<Scheduler::Upcoming>{}, fired, kGraceMinutes);
    if (due.empty()) return;
    const auto& first = due.front();
    // Only the first due item is handled per call. It is marked fired before the panel check, so
    // it is not announced later even when the announcement is withheld.
    store_.markReminderFired(Scheduler::firedKey(first.commitmentId, first.at), today);
    if (hooks.coachPanelOpen && hooks.coachPanelOpen()) return;
    if (hooks.announce) hooks.announce(first);
}

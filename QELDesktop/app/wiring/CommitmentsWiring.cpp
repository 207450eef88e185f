/*
 * Builds the commitments unit's notifier, notification router, witness invites, commitment service
 * and daily loop. It then fills hooks on the account, day feed, session roads, panel and assistant
 * so those units reach them. Daily-loop reads run through the token gate, and each step relocks a
 * weak handle on the Supabase client, stopping without a reply once that client is gone. Most
 * hooks are wrapped by guard_ so they stop with this unit. A notification's activation token is
 * held only while its route runs, for the window that route raises.
 */
#include "app/wiring/CommitmentsWiring.h"

#include "account/AccountService.h"
#include "account/DayFeed.h"
#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "app/AppSeams.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/ShapingWiring.h"
#include "app/wiring/ShellHooks.h"
#include "backend/SupabaseClient.h"
#include "coach/AssistantActions.h"
#include "commitments/CommitmentService.h"
#include "commitments/CommitmentSlots.h"
#include "commitments/NotificationRouter.h"
#include "commitments/Notifier.h"
#include "commitments/Witness.h"
#include "panel/PanelModel.h"
#include "platform/LocalTime.h"
#include "sensing/ActivityHealth.h"
#include "session/FinishRoad.h"
#include "session/Overtime.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"
#include "store/SessionStore.h"

#include <set>

namespace {

// Live means an active session that PickupFlow::isLive accepts; an active session alone is not
// enough.
bool commitmentsSessionLive(const SessionView& view) { return view.active && PickupFlow::isLive(*view.active); }

} // namespace

// The commitment service dereferences the backend's gate, client and calls, the account flush and
// the session reader, so those units must already have made them.
CommitmentsWiring::CommitmentsWiring(AppSeams& seams, const FeatureFlags& flags, BackendWiring& backend, AccountWiring& account,
    SensingWiring& sensing, SessionWiring& sessions)
    : notifier(std::make_shared<Notifier>(seams.queue, seams.notifications)),
      router(std::make_shared<NotificationRouter>(seams.queue, seams.notifications)),
      witnessInvites(std::make_unique<Witness>(seams.share, seams.backend.siteURL)),
      commitments(std::make_shared<CommitmentService>(*backend.gate, *backend.supa, *backend.calls, *account.flush, *sessions.sessionReader,
          *witnessInvites, seams.queue, seams.clock)),
      dailyLoop(*backend.store, *notifier, *sensing.calendarReader, flags, locale, seams.clock, SensingWiring::localZone),
      seams_(seams),
      backend_(backend),
      account_(account),
      sensing_(sensing),
      sessions_(sessions)
{
}

CommitmentsWiring::~CommitmentsWiring() = default;

void CommitmentsWiring::wireAccount()
{
    auto& h = account_.account->hooks;
    // Both flags pass through unchanged to the daily loop.
    h.refreshDailyLoop = guard_([this](bool force, bool after) {
        // At sign-in, a first open kept back while signed out goes now.
        dailyLoop.recordFirstOpenOfDay();
        dailyLoop.refreshDailyLoop(force, after);
    });
    h.pickupsSignedOut = guard_([this] { dailyLoop.pickupsSignedOut(); });
    auto& f = account_.dayFeed->hooks;
    // A day feed change goes to the loop itself, not through a full refresh.
    f.reloadDayData = guard_([this] { dailyLoop.loop->dayFeedChanged(); });
    f.refreshPickups = guard_([this] { dailyLoop.refreshPickups(); });
}

void CommitmentsWiring::wireSessions()
{
    // Cancels the pending next-ask notice and clears the stored next ask for that user, in that
    // order.
    sessions_.startRoad->hooks.dropNextAsk = guard_([this](const std::string& userId) {
        notifier->cancel({"zelkor.next"});
        backend_.store->setNextAsk(userId, std::nullopt);
    });
    auto& o = sessions_.overtime->hooks;
    // Deliverable only when the notifier is enabled, authorized and usable, all three.
    o.noticesDeliverable = guard_([this] { return notifier->enabled() && notifier->authorized() && notifier->usable(); });
    o.postNotice = guard_([this](const std::string& id, const std::string& title, const std::string& body) { notifier->post(id, title, body); });
    // The finish road's flags pass through as they are, unlike the reminders' fixed refresh.
    sessions_.finishRoad->hooks.refreshDailyLoop = guard_([this](bool force, bool afterConclude) { dailyLoop.refreshDailyLoop(force, afterConclude); });
}

void CommitmentsWiring::wire(PanelModel& panel, AssistantActions& assistantActions, ShellHooks& shell)
{
    // Commitment slots are wired before the daily loop, whose setup also sets the commitment
    // service's withdraw hook.
    wireCommitments(panel, assistantActions);
    wireDailyLoop(panel, shell);
}

// The commitment operations: their hooks into the panel, and the action
// slots that reach them.
void CommitmentsWiring::wireCommitments(PanelModel& panel, AssistantActions& assistantActions)
{
    // The panel is held by reference here and below, so it must outlive this unit's hooks.
    commitments->hooks.panelRefresh = guard_([&panel] { panel.refresh(); });

    const CommitmentSlots commitmentSlots = CommitmentSlots::make(commitments);
    // The tables' reorder slots speak of a direction as a step: up is
    // negative, down positive.
    auto direction = [](std::optional<int> step) -> std::optional<std::string> {
        // A step of -1 gives up and 2 gives down; a zero or missing step gives no direction.
        if (!step || *step == 0) return std::nullopt;
        return *step < 0 ? "up" : "down";
    };
    auto position = [](std::optional<int> index) -> std::optional<std::int64_t> {
        // Widens the panel's int index to the slot's 64-bit position; none stays none.
        if (!index) return std::nullopt;
        return *index;
    };

    auto& p = panel.actions;
    p.repeatCommitment = commitmentSlots.repeatCommitment;
    p.setAsideCommitment = commitmentSlots.setAsideCommitment;
    p.putBackCommitment = commitmentSlots.putBackCommitment;
    // The panel's reorder takes no completion and uses the panel's own reorder slot; the
    // assistant's below already speaks in direction words.
    p.reorderCommitment = [reorder = commitmentSlots.panelReorderCommitment, direction, position](const std::string& id, std::optional<int> index, std::optional<int> step) {
        reorder(id, position(index), direction(step));
    };
    p.saveCommitment = commitmentSlots.saveCommitment;
    // The shaping unit fills its panel slots from the same table.
    ShapingWiring::fillCommitmentSlots(p, commitmentSlots);
    p.deleteCommitment = commitmentSlots.deleteCommitment;
    p.witnessInvite = commitmentSlots.witnessInvite;
    p.witnessList = commitmentSlots.witnessList;
    p.witnessRevoke = commitmentSlots.witnessRevoke;
    p.pickFirstSessionTime = [pick = commitmentSlots.pickFirstSessionTime](const std::string& id, WallTime picked, PanelActions::ErrorCompletion completion) {
        // The picked wall time is sent as a zero-padded 24-hour clock: 9:05 is 545 minutes, giving
        // 09:05.
        const int minutes = LocalTime::minutesFromMidnight(picked);
        auto twoDigits = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
        pick(id, twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60), std::move(completion));
    };

    auto& a = assistantActions;
    a.editCommitment = commitmentSlots.editCommitment;
    a.deleteCommitment = commitmentSlots.deleteCommitment;
    a.repeatCommitment = commitmentSlots.repeatCommitment;
    a.commitmentTitles = commitmentSlots.commitmentTitles;
    a.titleForCommitment = commitmentSlots.titleForCommitment;
    a.reschedule = commitmentSlots.reschedule;
    a.coachWrite = commitmentSlots.coachWrite;
    a.add = [add = commitmentSlots.add](std::vector<ShapedProposal> proposals, std::vector<std::string> itemIds, AssistantActions::AddCompletion done) {
        std::vector<CommitmentService::Proposal> made;
        // Each proposal contributes only its raw field, paired with an empty JSON object.
        for (const auto& proposal : proposals) made.push_back({proposal.raw, nlohmann::json::object()});
        add(made, itemIds, std::move(done));
    };
    a.reorderCommitment = [reorder = commitmentSlots.reorderCommitment, position](const std::string& id, std::optional<int> index,
                              const std::optional<std::string>& direction, AssistantActions::ReorderCompletion done) {
        reorder(id, position(index), direction, std::move(done));
    };
}

// The daily loop, the pick-up flow and the due reminders: their reads and
// writes through the token gate, and what they reach of the panel and the
// session.
void CommitmentsWiring::wireDailyLoop(PanelModel& panel, ShellHooks& shell)
{
    auto& backend = backend_;
    auto& reader = *sessions_.sessionReader;
    // One guarded user-id getter is shared by the pick-up flow and the loop.
    const auto userId = guard_([&backend] { return backend.gate->userId(); });
    // Held weakly so a token or network reply arriving after the client is freed finds nothing to
    // call.
    std::weak_ptr<SupabaseClient> weakSupa = backend.supa;

    auto& p = dailyLoop.pickups->hooks;
    p.userId = userId;
    p.activeSession = guard_([&reader] { return reader.view().active; });
    p.brain = guard_([&backend](const std::string& action, const nlohmann::json& extra, std::function<void(std::optional<nlohmann::json>)> reply) {
        backend.calls->callBrainJSON(action, extra, std::move(reply));
    });
    p.fetchFacts = guard_([&backend, weakSupa](const std::string& since, const std::vector<std::string>& alsoIds, std::function<void(PickupFlow::Facts)> done) {
        // Without a token the flow gets empty facts; if the client is gone once a token arrives,
        // done is never called.
        backend.gate->withToken([done] { done({}); },
            [weakSupa, since, alsoIds, done](const std::string& token) {
                auto supa = weakSupa.lock();
                if (!supa) return;
                supa->fetchPickupFacts(since, alsoIds, token, [done](auto ended, auto commitments) { done({std::move(ended), std::move(commitments)}); });
            });
    });
    // A pick-up's Start takes the same road as a start from the window.
    p.startSessionFromMac = guard_([this](const std::string& commitmentId) {
        // Only the commitment id is given; the two nullopts and empty braces pass no other values.
        sessions_.startRoad->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, {});
    });
    p.showToday = guard_([this, &panel, &shell] {
        panel.setSection(PanelModel::Section::today);
        shell.showWindowFor(routingToken_);
    });
    // Left as a no-op; the pick-up flow can call it without effect.
    p.requestComposerFocus = [] {};

    auto& d = dailyLoop.loop->hooks;
    d.userId = userId;
    d.readDay = guard_([&backend, weakSupa](const std::string& since, std::function<void(std::optional<DailyLoop::DayReads>)> done) {
        // Without a token the loop hears nullopt at once.
        backend.gate->withToken([done] { done(std::nullopt); },
            [weakSupa, since, done](const std::string& token) {
                auto supa = weakSupa.lock();
                if (!supa) return;
                // One after the other, each waiting for the one before.
                supa->fetchMacOpens(since, token, [weakSupa, since, token, done](std::vector<std::int64_t> opens) {
                    auto supa = weakSupa.lock();
                    if (!supa) return;
                    supa->fetchSessionHistory(since, token, [weakSupa, token, done, opens = std::move(opens)](std::vector<SupabaseClient::HistorySession> history) {
                        auto supa = weakSupa.lock();
                        if (!supa) return;
                        // The set removes repeats, so three history rows on two commitments ask
                        // for two titles; rows with no commitment are skipped.
                        std::set<std::string> ids;
                        for (const auto& row : history)
                            if (row.commitment_id) ids.insert(*row.commitment_id);
                        supa->fetchCommitmentTitles({ids.begin(), ids.end()}, token,
                            [done, opens, history = std::move(history)](std::optional<std::map<std::string, std::string>> titles) {
                                // A failed title fetch still delivers the opens and history, with
                                // an empty title map.
                                done(DailyLoop::DayReads{opens, history, titles.value_or(std::map<std::string, std::string>{})});
                            });
                    });
                });
            });
    });
    d.recordMacOpened = guard_([&backend, weakSupa](const std::string& uid, const std::string& dayKey, std::function<void(bool)> done) {
        // Without a token the open counts as not recorded.
        backend.gate->withToken([done] { done(false); },
            [weakSupa, uid, dayKey, done](const std::string& token) {
                // If the client is gone when the token comes, done is not called.
                if (auto supa = weakSupa.lock()) supa->recordMacOpened(uid, dayKey, token, done);
            });
    });
    // Milestones from the loop carry an empty JSON object of properties.
    d.reportMilestone = guard_([this](const std::string& name) { account_.flush->reportMilestone(name, nlohmann::json::object()); });
    d.refreshContext = guard_([&backend, weakSupa](std::function<void()> beforeSend, std::function<void()> answered, std::function<void()> noToken) {
        backend.gate->withToken(std::move(noToken), [weakSupa, beforeSend, answered](const std::string& token) {
            auto supa = weakSupa.lock();
            if (!supa) return;
            // beforeSend runs only after both a token and the client are in hand; noToken covers a
            // missing token.
            beforeSend();
            // Whatever the answer, the day's re-reads follow.
            supa->callBrain("refresh_context", nlohmann::json::object(), token, [answered](auto) { answered(); });
        });
    });
    d.setWeekLine = guard_([&panel](const std::optional<std::string>& line) { panel.setWeekLine(line); });
    d.panelRefresh = guard_([&panel] { panel.refresh(); });
    // True when the reader lists any upcoming session at all.
    d.upcomingListed = guard_([&reader] { return !reader.view().upcoming.empty(); });
    d.refreshSessionSoon = guard_([&reader] { reader.refreshSoon(); });
    // Unlike refreshSessionSoon, it refreshes only when the reader already has a token provider.
    d.refreshSession = guard_([&reader] {
        if (reader.tokenProvider) reader.refresh();
    });
    d.playEvaporate = [] {}; // sound cues are not played yet
    d.requestDumpRefresh = guard_([&panel] { panel.requestDumpRefresh(); });
    // The history page is not drawn yet; the day's commitments reload anyway.
    d.historyShown = [] { return false; };
    d.reloadCommitments = guard_([&panel] { panel.reloadCommitments(); });
    d.refreshPresence = guard_([&panel] { panel.refreshPresence(); });

    auto& r = dailyLoop.reminders->hooks;
    r.signedIn = guard_([&backend] { return backend.signedIn(); });
    // Each upcoming entry is copied as commitment id, title and planned time.
    r.upcoming = guard_([&reader] {
        std::vector<Scheduler::Upcoming> items;
        for (const auto& u : reader.view().upcoming) items.push_back({u.commitmentId, u.title, u.plannedAt});
        return items;
    });
    r.runningCommitment = guard_([&reader]() -> std::optional<std::string> {
        const auto& view = reader.view();
        // A session that is active but not live by PickupFlow reports no running commitment.
        if (!commitmentsSessionLive(view)) return std::nullopt;
        return view.active->commitmentId;
    });
    // Busy while the account is paused or any session is active, live or not.
    r.busy = guard_([this, &reader] { return account_.account->userPaused() || reader.view().active.has_value(); });
    // `coachPanelOpen` and `announce` are the coach panel unit's.
    r.refreshDailyLoop = guard_([this] { dailyLoop.refreshDailyLoop(true, false); });
    r.refreshPickups = guard_([this] { dailyLoop.refreshPickups(); });
    r.withdrawAllPickups = guard_([this] { dailyLoop.pickups->withdrawAllPickups(); });
    r.panelRefresh = guard_([&panel] { panel.refresh(); });

    // One withdraw slot is shared with the start and finish roads below, so all three end an ask
    // the same way.
    commitments->hooks.withdrawPickup = guard_([this](const std::string& id) { dailyLoop.pickups->withdrawPickup(id); });
    // A session started or finished on a commitment ends that day's ask.
    sessions_.startRoad->hooks.withdrawPickup = commitments->hooks.withdrawPickup;
    sessions_.finishRoad->hooks.withdrawPickup = commitments->hooks.withdrawPickup;
}

void CommitmentsWiring::makeActivityHealth(bool trusted, ShellHooks& shell)
{
    // The health monitor is stored on the sensing unit; this unit only supplies its hooks.
    sensing_.health = std::make_unique<ActivityHealth>(seams_.trust, *sensing_.inputClocks, seams_.clock, seams_.queue,
        ActivityHealth::Hooks{
            .signedIn = guard_([this] { return backend_.signedIn(); }),
            .reportMilestone = [weak = std::weak_ptr<UploadFlush>(account_.flush)](const std::string& name, const nlohmann::json& props) {
                if (auto flush = weak.lock()) flush->reportMilestone(name, props);
            },
            .notificationsDeliverable = guard_([this] { return notifier->authorized() && notifier->usable(); }),
            .postNotification = guard_([this](const std::string& id, const std::string& title, const std::string& body) { notifier->post(id, title, body); }),
            .refreshStatusIcon = guard_([&shell] { shell.refreshStatusIcon(); }),
        },
        trusted, seams_.accessibility);
}

void CommitmentsWiring::installNotifications()
{
    // Categories are registered before the router is installed.
    notifier->registerCategories();
    // The action's activation token goes to the window it raises.
    router->install(guard_([this](const NotificationRouter::Route& route, const std::string& activationToken) {
        // The token lives only for this route, so showToday inside it passes it to showWindowFor;
        // clearing it keeps later shows from reusing it.
        routingToken_ = activationToken;
        dailyLoop.pickups->route(route);
        routingToken_.clear();
    }));
}

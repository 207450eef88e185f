/*
 * Fills the hooks of the pick-up flow, the daily loop and the due reminders. Their backend reads
 * and writes go through the token gate and the Supabase client; what they touch of the panel and
 * the session goes through the delegate. The delegate is held through weakly and the client
 * through a weak pointer, so a hook firing after either is gone skips the client call. Several
 * hooks are fixed no-ops or fixed answers where the panel or coach panel offers nothing yet. Last,
 * one withdraw-pickup hook is shared by the commitment service, the start road and the finish
 * road.
 */
#include "app/AppDelegate.h"

#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "backend/SupabaseClient.h"
#include "commitments/CommitmentService.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "session/FinishRoad.h"
#include "session/SessionReader.h"
#include "session/StartRoad.h"

#include <set>

namespace {

// A session counts as live only when one is active and the pick-up flow judges it live; an active
// session alone is not enough.
bool live(const SessionView& view) { return view.active && PickupFlow::isLive(*view.active); }

} // namespace

// The daily loop, the pick-up flow and the due reminders: their reads and
// writes through the token gate, and what they reach of the panel and the
// session. Launch step 8.
void AppDelegate::wireDailyLoop()
{
    // One user-id reader, shared by the pick-up flow and the daily loop.
    const auto userId = weakly([](AppDelegate& self) { return self.backendWiring_.gate->userId(); });
    std::weak_ptr<SupabaseClient> weakSupa = backendWiring_.supa;

    auto& p = commitmentsWiring_.dailyLoop.pickups->hooks;
    p.userId = userId;
    p.activeSession = weakly([](AppDelegate& self) { return self.sessionWiring_.sessionReader->view().active; });
    p.brain = weakly([](AppDelegate& self, const std::string& action, const nlohmann::json& extra, std::function<void(std::optional<nlohmann::json>)> reply) {
        self.backendWiring_.calls->callBrainJSON(action, extra, std::move(reply));
    });
    p.fetchFacts = weakly([weakSupa](AppDelegate& self, const std::string& since, const std::vector<std::string>& alsoIds, std::function<void(PickupFlow::Facts)> done) {
        // With no token the facts are answered at once as empty.
        self.backendWiring_.gate->withToken([done] { done({}); },
            [weakSupa, since, alsoIds, done](const std::string& token) {
                auto supa = weakSupa.lock();
                if (!supa) return;
                supa->fetchPickupFacts(since, alsoIds, token, [done](auto ended, auto commitments) { done({std::move(ended), std::move(commitments)}); });
            });
    });
    // A pick-up's Start takes the same road as a start from the window.
    p.startSessionFromMac = weakly([](AppDelegate& self, const std::string& commitmentId) {
        // Only the commitment id is given; the other arguments are left empty.
        self.sessionWiring_.startRoad->startSessionFromMac(commitmentId, std::nullopt, std::nullopt, {});
    });
    p.showToday = weakly([](AppDelegate& self) {
        self.panelModel_.setSection(PanelModel::Section::today);
        self.showWindow();
    });
    p.requestComposerFocus = [] {};

    auto& d = commitmentsWiring_.dailyLoop.loop->hooks;
    d.userId = userId;
    d.readDay = weakly([weakSupa](AppDelegate& self, const std::string& since, std::function<void(std::optional<DailyLoop::DayReads>)> done) {
        // With no token the loop is answered nullopt at once, so it knows the day could not be
        // read.
        self.backendWiring_.gate->withToken([done] { done(std::nullopt); },
            [weakSupa, since, done](const std::string& token) {
                auto supa = weakSupa.lock();
                if (!supa) return;
                // One after the other, each waiting for the one before.
                supa->fetchMacOpens(since, token, [weakSupa, since, token, done](std::vector<std::int64_t> opens) {
                    auto supa = weakSupa.lock();
                    if (!supa) return;
                    // Opens, then history, then titles: the title lookup needs the commitment ids
                    // that only the history gives.
                    supa->fetchSessionHistory(since, token, [weakSupa, token, done, opens = std::move(opens)](std::vector<SupabaseClient::HistorySession> history) {
                        auto supa = weakSupa.lock();
                        if (!supa) return;
                        // The set removes duplicates, so a commitment with several sessions is
                        // looked up once; rows with no commitment id are skipped.
                        std::set<std::string> ids;
                        for (const auto& row : history)
                            if (row.commitment_id) ids.insert(*row.commitment_id);
                        supa->fetchCommitmentTitles({ids.begin(), ids.end()}, token,
                            [done, opens, history = std::move(history)](std::optional<std::map<std::string, std::string>> titles) {
                                // A failed title lookup still gives a day read, with an empty
                                // title map.
                                done(DailyLoop::DayReads{opens, history, titles.value_or(std::map<std::string, std::string>{})});
                            });
                    });
                });
            });
    });
    d.recordMacOpened = weakly([weakSupa](AppDelegate& self, const std::string& uid, const std::string& dayKey, std::function<void(bool)> done) {
        // Without a token the caller hears false.
        self.backendWiring_.gate->withToken([done] { done(false); },
            [weakSupa, uid, dayKey, done](const std::string& token) {
                if (auto supa = weakSupa.lock()) supa->recordMacOpened(uid, dayKey, token, done);
            });
    });
    d.reportMilestone = weakly([](AppDelegate& self, const std::string& name) { self.accountWiring_.flush->reportMilestone(name, nlohmann::json::object()); });
    d.refreshContext = weakly([weakSupa](AppDelegate& self, std::function<void()> beforeSend, std::function<void()> answered, std::function<void()> noToken) {
        // noToken runs when there is no token; beforeSend runs only once both a token and the
        // client are present.
        self.backendWiring_.gate->withToken(std::move(noToken), [weakSupa, beforeSend, answered](const std::string& token) {
            auto supa = weakSupa.lock();
            if (!supa) return;
            beforeSend();
            // Whatever the answer, the day's re-reads follow.
            supa->callBrain("refresh_context", nlohmann::json::object(), token, [answered](auto) { answered(); });
        });
    });
    // The main window shows no week line yet.
    d.setWeekLine = [](const std::optional<std::string>&) {};
    d.panelRefresh = weakly([](AppDelegate& self) { self.panelModel_.refresh(); });
    // True when at least one upcoming session is listed.
    d.upcomingListed = weakly([](AppDelegate& self) { return !self.sessionWiring_.sessionReader->view().upcoming.empty(); });
    d.refreshSessionSoon = weakly([](AppDelegate& self) { self.sessionWiring_.sessionReader->refreshSoon(); });
    d.refreshSession = weakly([](AppDelegate& self) {
        // Refreshes only once the session reader has a token provider; before that the call is
        // skipped.
        if (self.sessionWiring_.sessionReader->tokenProvider) self.sessionWiring_.sessionReader->refresh();
    });
    d.playEvaporate = [] {}; // sound cues are not played yet
    d.requestDumpRefresh = weakly([](AppDelegate& self) { self.panelModel_.requestDumpRefresh(); });
    // The panel has no commitments loader yet, so nothing to reload.
    d.historyShown = [] { return false; };
    d.reloadCommitments = [] {};
    d.refreshPresence = weakly([](AppDelegate& self) { self.panelModel_.refreshPresence(); });

    auto& r = commitmentsWiring_.dailyLoop.reminders->hooks;
    r.signedIn = weakly([](AppDelegate& self) { return self.signedIn(); });
    r.upcoming = weakly([](AppDelegate& self) {
        std::vector<Scheduler::Upcoming> items;
        // Copies each upcoming row into the scheduler's shape: commitment id, title and planned
        // time.
        for (const auto& u : self.sessionWiring_.sessionReader->view().upcoming) items.push_back({u.commitmentId, u.title, u.plannedAt});
        return items;
    });
    r.runningCommitment = weakly([](AppDelegate& self) -> std::optional<std::string> {
        const auto& view = self.sessionWiring_.sessionReader->view();
        // A running commitment is named only for a live session as judged by live above.
        if (!live(view)) return std::nullopt;
        return view.active->commitmentId;
    });
    // Busy while the user has paused or while any session is active, live or not.
    r.busy = weakly([](AppDelegate& self) { return self.userPaused() || self.sessionWiring_.sessionReader->view().active.has_value(); });
    // The coach panel is not built yet: it is never open and announces nothing.
    r.coachPanelOpen = [] { return false; };
    // A due start is only logged under schedule, with its time.
    r.announce = [](const Scheduler::Due& due) { Log::line("schedule", "a planned start came due: " + due.at); };
    r.refreshDailyLoop = weakly([](AppDelegate& self) { self.commitmentsWiring_.dailyLoop.refreshDailyLoop(true, false); });
    r.refreshPickups = weakly([](AppDelegate& self) { self.commitmentsWiring_.dailyLoop.refreshPickups(); });
    r.withdrawAllPickups = weakly([](AppDelegate& self) { self.commitmentsWiring_.dailyLoop.pickups->withdrawAllPickups(); });
    r.panelRefresh = weakly([](AppDelegate& self) { self.panelModel_.refresh(); });

    // Withdrawing a single pick-up reaches the pick-up flow through the daily loop.
    commitmentsWiring_.commitments->hooks.withdrawPickup = weakly([](AppDelegate& self, const std::string& id) { self.commitmentsWiring_.dailyLoop.pickups->withdrawPickup(id); });
    // A session started or finished on a commitment ends that day's ask.
    sessionWiring_.startRoad->hooks.withdrawPickup = commitmentsWiring_.commitments->hooks.withdrawPickup;
    // The finish road gets the same function as the start road and the commitment service.
    sessionWiring_.finishRoad->hooks.withdrawPickup = commitmentsWiring_.commitments->hooks.withdrawPickup;
}

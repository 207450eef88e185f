/*
 * Drives the application delegate end to end through the DelegateRig fixture, covering launch, the
 * one-minute housekeeping tick, wake, quit, the tracking switch, the panel and coach action
 * tables, the settings handlers and the status snapshot. Each test first arranges fakes held by
 * the rig: backend answers, stored files, a saved keychain session, power and input state, alerts,
 * calendar and accessibility. It then calls launch() or make(), moves time forward through the
 * rig's queue, and reads results from the delegate's accessors, the recorded steps list and the
 * fake transports' request logs. Many tests copy slots out of the delegate, reset it, and check
 * that the copies still answer with empty values. Table-driven tests wrap each row in
 * SCOPED_TRACE, so a failing row reports its name.
 */
#include "DelegateRig.h"
#include "StoredActivityQueue.h"
#include "TimeZoneGuard.h"

#include "account/PresenceBeat.h"
#include "app/PanelWindow.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"
#include "judgement/WindowText.h"
#include "platform/ISO.h"
#include "sensing/ActivityTracker.h"
#include "sensing/QueuedActivity.h"
#include "sensing/WindowTitlesPrompt.h"
#include "session/SessionReader.h"

#include <QAction>
#include <QMenuBar>
#include <date/date.h>

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// The launch step names, in the order launch() records them into steps. The test compares the
// whole vector, so adding, dropping or reordering a launch step means editing this list. Other
// tests rely on "window.show" being the last entry through steps.back().
const std::vector<std::string> kLaunchSteps{"textSize", "developerWindows", "theme", "mainMenu", "statusItem", "tracker", "signedInState",
    "prefsApplied", "driftCounts", "driftHooks", "panelWorkspaceHooks", "hiddenAppLedger", "driftRemainingHooks", "growthReader",
    "guardSessionStarted", "sessionReader", "sessionController", "softwareUpdate", "panelStatusHooks", "panelActions", "panelLoaders",
    "onboardingActions", "displayPrefs", "settingsActions", "windowController", "coachHooks", "assistantActions", "summonGesture",
    "powerObservers", "dayStart", "newCommitmentObserver", "notifications", "firstPass", "housekeepingTimer", "secondPass", "reveals",
    "showWindow", "window.show"};

// The steps of one housekeeping tick, in order. The gone-delegate test depends on checkAwayReturn
// being the fourth step, because it expects exactly the first four.
const std::vector<std::string> kTickSteps{"renewSessionNow", "flushPending", "checkAwayIdle", "checkAwayReturn", "checkOvertime",
    "sweepDayBoundary", "refreshCalendarEdge", "refreshCalibration", "checkSchedule", "armDueReminders", "tickPickups", "refreshDailyLoop"};

// The steps a power wake runs. These are compared whole against steps after steps is cleared
// following launch.
const std::vector<std::string> kWakeSteps{"renewSessionNow", "checkAwayReturn", "refreshDailyLoop", "expireStalePickups", "refreshPickups",
    "recordFirstOpenOfDay"};

} // namespace

// Adds nothing: the delegate, steps, queue, fakes and helpers such as launch(), make(),
// savedSession() and requestsTo() all come from DelegateRig.
class AppDelegateTest : public DelegateRig {};

// ---------------------------------------------------------------- Launch

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrderAndEndsWithTheWindow)
{
    launch();
    // Comparing the vectors checks both the set of steps and their order at once.
    EXPECT_EQ(steps, kLaunchSteps);
}

// The window controller, its menu and its visibility hook come with the
// window, made at the launch's last step.
TEST_F(AppDelegateTest, LaunchShowsTheWindowWithItsMenuAndThePanelFollowsItsVisibility)
{
    launch();
    auto* window = delegate->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(delegate->panelModel().windowVisible());
    QStringList menus;
    // Menu titles may carry mnemonic ampersands, so they are stripped before comparison; "&File"
    // would otherwise not match "File".
    for (const auto* action : window->menuBar()->actions()) menus << action->text().remove(QLatin1Char('&'));
    for (const char* title : {"File", "Edit", "View", "Window", "Help"}) EXPECT_TRUE(menus.contains(QLatin1String(title))) << title;
    // Closing the window must switch the panel model's visibility off, and showWindow() must
    // switch it back on.
    window->close();
    EXPECT_FALSE(delegate->panelModel().windowVisible());
    delegate->showWindow();
    EXPECT_TRUE(delegate->panelModel().windowVisible());
}

TEST_F(AppDelegateTest, LaunchAppliesWhatThePreferencesAndDriftCountsHold)
{
    // A file column of nullopt means that file is not written. The remaining columns are the
    // values expected after launch.
    struct Row {
        const char* name;
        std::optional<std::string> prefs;
        std::optional<std::string> driftStats;
        double factor;
        ThemePref theme;
        TextSizePref panelSize;
        bool sound, blocking, hotkey, dense;
        std::int64_t drifts;
        std::string driftsDay;
    };
    // The second row maps "largest" to a factor of 1.3. An unknown size "huge" and theme "sepia"
    // fall back to standard and system. Malformed JSON in prefs.json and a JSON array in
    // driftstats.json both read as defaults.
    const Row rows[] = {
        {"no files: every default", std::nullopt, std::nullopt, 1.0, ThemePref::system, TextSizePref::standard, true, true, true, false, 0, ""},
        {"dark and largest", R"({"notificationsEnabled":true,"theme":"dark","textSize":"largest"})", std::nullopt, 1.3, ThemePref::dark,
            TextSizePref::largest, true, true, true, false, 0, ""},
        {"an unknown size reads as standard", R"({"notificationsEnabled":true,"textSize":"huge","theme":"sepia"})", std::nullopt, 1.0,
            ThemePref::system, TextSizePref::standard, true, true, true, false, 0, ""},
        {"switches off, dense on", R"({"notificationsEnabled":false,"soundEnabled":false,"blockEnabled":false,"hotkeyEnabled":false,"commitmentsDense":true})",
            std::nullopt, 1.0, ThemePref::system, TextSizePref::standard, false, false, false, true, 0, ""},
        {"drift counts restored", std::nullopt, R"({"day":"2026-01-01","count":3})", 1.0, ThemePref::system, TextSizePref::standard, true, true, true,
            false, 3, "2026-01-01"},
        {"damaged files read as defaults", "{not json", "[1,2]", 1.0, ThemePref::system, TextSizePref::standard, true, true, true, false, 0, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh folder and an emptied store folder, so a file written for the
        // previous row cannot leak into this one.
        TempFolder fresh;
        std::filesystem::remove_all(storeFolder());
        if (row.prefs) writeFile("prefs.json", *row.prefs);
        if (row.driftStats) writeFile("driftstats.json", *row.driftStats);
        // The previous row's delegate is destroyed before the new launch, so the preferences are
        // read again from the files of this row.
        delegate.reset();
        launch();
        EXPECT_DOUBLE_EQ(delegate->kit().textScale.factor(), row.factor);
        EXPECT_EQ(delegate->kit().appearance.theme(), row.theme);
        EXPECT_EQ(delegate->panelModel().theme(), row.theme);
        EXPECT_EQ(delegate->panelModel().textSize(), row.panelSize);
        EXPECT_EQ(delegate->soundEnabled(), row.sound);
        EXPECT_EQ(delegate->driftMonitor().enforcementEnabled, row.blocking);
        EXPECT_EQ(delegate->status().hotkeyEnabled(), row.hotkey);
        // No row writes a gesture, so every row expects the control gesture as the default.
        EXPECT_EQ(delegate->status().hotkeyGesture(), SummonGesture::control);
        EXPECT_EQ(delegate->panelModel().commitmentsDense(), row.dense);
        EXPECT_EQ(delegate->drift().driftsToday(), row.drifts);
        EXPECT_EQ(delegate->drift().driftsDayKey(), row.driftsDay);
        EXPECT_EQ(steps.back(), "window.show");
    }
}

TEST_F(AppDelegateTest, SignedOutAtLaunchLeavesEverythingStoppedAndStillOpensTheWindow)
{
    // Without savedSession() the keychain holds nothing, so the delegate starts signed out.
    launch();
    EXPECT_FALSE(feedConnected());
    EXPECT_FALSE(delegate->tracker().running());
    EXPECT_FALSE(delegate->presence().running());
    EXPECT_FALSE(delegate->driftMonitor().running());
    EXPECT_EQ(steps.back(), "window.show");
    // Any URL containing "/rest/v1/" is counted, so zero means no REST call at all was made.
    EXPECT_EQ(requestsTo("/rest/v1/"), 0u) << "nothing is sent for nobody";
}

// ---------------------------------------------------------------- Tick and wake

TEST_F(AppDelegateTest, TheHousekeepingTickRunsEveryMinuteInOrder)
{
    launch();
    // Clearing after launch leaves only what the tick records.
    steps.clear();
    queue.advanceBy(59s);
    // At 59 seconds nothing has run. At the 60th second the full tick runs, which pins the period
    // to exactly one minute of queue time.
    EXPECT_TRUE(steps.empty());
    queue.advanceBy(1s);
    EXPECT_EQ(steps, kTickSteps);
}

TEST_F(AppDelegateTest, WakeRunsItsStepsInOrder)
{
    launch();
    steps.clear();
    power.wake();
    EXPECT_EQ(steps, kWakeSteps);
}

TEST_F(AppDelegateTest, ADelegateGoneInTheMiddleOfATickSkipsTheRest)
{
    launch();
    steps.clear();
    // The hook still records each step but destroys the delegate inside checkAwayReturn, while
    // housekeepingTick is still running on that object.
    delegate->onStep = [this](const std::string& step) {
        steps.push_back(step);
        if (step == "checkAwayReturn") delegate.reset();
    };
    // The raw pointer is taken before the call, because the reset inside the hook sets delegate to
    // null mid-tick.
    AppDelegate* raw = delegate.get();
    raw->housekeepingTick();
    // The expected list ends at checkAwayReturn: checkOvertime and every later step must not run
    // once the delegate is gone.
    EXPECT_EQ(steps, (std::vector<std::string>{"renewSessionNow", "flushPending", "checkAwayIdle", "checkAwayReturn"}));
    EXPECT_EQ(delegate, nullptr);
}

// ---------------------------------------------------------------- Tracking switch

TEST_F(AppDelegateTest, UpdateTrackingRunsWhatTheSignedInPausedAndScopeStateAllows)
{
    // signedIn writes a saved session, paused toggles pause after launch, trackOnlyInSessions is
    // the stored preference (nullopt: not written), and live adds a live session. The last four
    // columns say what should be running.
    struct Row {
        const char* name;
        bool signedIn, paused;
        std::optional<bool> trackOnlyInSessions;
        bool live;
        bool feed, tracker, presence, readers;
    };
    // For example, "only in sessions, none live" keeps the tracker off while presence and the
    // drift readers run, and "paused" keeps only the feed connected.
    const Row rows[] = {
        {"signed out", false, false, std::nullopt, false, false, false, false, false},
        {"paused keeps the feed only", true, true, std::nullopt, false, true, false, false, false},
        {"tracking", true, false, std::nullopt, false, true, true, true, true},
        {"only in sessions, none live", true, false, true, false, true, false, true, true},
        {"only in sessions, one live", true, false, true, true, true, true, true, true},
        {"always, one live", true, false, false, true, true, true, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row rebuilds its world: the delegate is destroyed, the store emptied, the keychain
        // replaced, and the current-session answer reset to an empty list, so the previous row's
        // live session does not carry over.
        delegate.reset();
        std::filesystem::remove_all(storeFolder());
        keychain = FakeKeychain();
        backend.answer(Call::currentSession, 200, "[]");
        if (row.live) liveSession();
        // The preference file also holds notificationsEnabled true, as the first write of any
        // preference does.
        if (row.trackOnlyInSessions) writeFile("prefs.json", json{{"notificationsEnabled", true}, {"trackOnlyInSessions", *row.trackOnlyInSessions}}.dump());
        if (row.signedIn) savedSession();
        launch();
        if (row.paused) {
            delegate->togglePause();
            // Pausing takes effect through queued work, so the queue is drained before checking.
            queue.runUntilIdle();
        }
        EXPECT_EQ(feedConnected(), row.feed);
        EXPECT_EQ(delegate->tracker().running(), row.tracker);
        EXPECT_EQ(delegate->presence().running(), row.presence);
        EXPECT_EQ(delegate->driftMonitor().running(), row.readers);
        // This expectation is derived rather than read from a column: the drift monitor holds a
        // live session id only when signed in, not paused, and a session is live.
        EXPECT_EQ(delegate->driftMonitor().liveSessionId().has_value(), row.live && !row.paused && row.signedIn);
    }
}

TEST_F(AppDelegateTest, PausingStopsTheBeatsAndUnpausingRestartsThem)
{
    savedSession();
    launch();
    // A beat is counted as any request to the device_presence path.
    const auto beats = [this] { return requestsTo("/rest/v1/device_presence"); };
    const auto before = beats();
    // Launch while signed in has already sent at least one beat.
    ASSERT_GE(before, 1u);
    delegate->togglePause();
    // Ninety seconds paused send no beat, yet the feed stays connected.
    queue.advanceBy(90s);
    EXPECT_EQ(beats(), before);
    EXPECT_TRUE(feedConnected());
    delegate->togglePause();
    // Unpausing sends one beat at once, and exactly one more follows 30 seconds later.
    queue.runUntilIdle();
    EXPECT_EQ(beats(), before + 1);
    queue.advanceBy(30s);
    EXPECT_EQ(beats(), before + 2);
}

// ---------------------------------------------------------------- Action tables

TEST_F(AppDelegateTest, WiredSlotsReachTheirOperationAndStandInsAnswerNeutralValues)
{
    savedSession();
    launch();
    auto& panel = delegate->panelModel();
    const auto& assistant = delegate->assistantActions();

    // Each row pairs an action with a check. Rows run in order on the same delegate, so later rows
    // see earlier effects: the second togglePause resumes what the first paused.
    struct Row {
        const char* name;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"togglePause pauses and refreshes", [&] { panel.actions.togglePause(); }, [&] { EXPECT_TRUE(panel.status().paused); }},
        {"togglePause again resumes", [&] { panel.actions.togglePause(); }, [&] { EXPECT_FALSE(panel.status().paused); }},
        {"openSettings shows the tab", [&] { panel.actions.openSettings(SettingsTab::account); },
            [&] {
                EXPECT_EQ(panel.section(), PanelModel::Section::settings);
                EXPECT_EQ(panel.settingsTab(), SettingsTab::account);
            }},
        {"setNotifications stores the preference", [&] { panel.actions.setNotifications(false); },
            [&] { EXPECT_EQ(readFile("prefs.json")["notificationsEnabled"], false); }},
        {"openDump twice asks twice",
            [&] {
                assistant.openDump();
                assistant.openDump();
            },
            [&] {
                EXPECT_EQ(panel.dumpRefreshRequest(), 2);
                EXPECT_EQ(panel.section(), PanelModel::Section::today);
            }},
        {"the coach knows the account", [] {}, [&] {
             EXPECT_TRUE(assistant.signedIn());
             EXPECT_EQ(assistant.accountId(), "user-1");
             EXPECT_TRUE(assistant.liveSpeechAvailable());
             EXPECT_TRUE(assistant.fullControl());
         }},
        {"no named workspace is saved yet", [] {}, [&] { EXPECT_TRUE(panel.actions.isFirstWorkspace()); }},
        {"stand-ins answer nothing", [] {}, [&] {
             EXPECT_TRUE(assistant.commitmentTitles().empty());
             EXPECT_EQ(assistant.liveTitle(), std::nullopt);
         }},
        {"the hint is claimed once", [] {}, [&] {
             // claimHint returns true the first time a hint is claimed and false for the same hint
             // afterwards.
             EXPECT_TRUE(panel.actions.claimHint(FirstSession::Hint::stuck));
             EXPECT_FALSE(panel.actions.claimHint(FirstSession::Hint::stuck));
         }},
        {"quit asks the application", [&] { panel.actions.quit(); }, [&] { EXPECT_EQ(quitRequests, 1); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.act();
        // Draining the queue between act and check lets queued work such as file writes and status
        // refreshes finish.
        queue.runUntilIdle();
        row.check();
    }

    // The nested optional tells "callback never ran" (outer empty) apart from "ran with no error"
    // (inner empty).
    std::optional<std::optional<std::string>> codeAnswer;
    // The code request makes exactly one call to the OTP endpoint.
    panel.onboarding.requestCode("ann@example.com", [&](std::optional<std::string> error) { codeAnswer = error; });
    queue.runUntilIdle();
    EXPECT_EQ(requestsTo("/auth/v1/otp"), 1u);
    ASSERT_TRUE(codeAnswer);
    EXPECT_EQ(*codeAnswer, std::nullopt) << "an accepted request answers no sentence";
}

TEST_F(AppDelegateTest, TheWindowsWitnessInviteSharesTheLinkAndSaysWhereItWent)
{
    // Wraps the rig's responder. Calls to the witness function get a pending link carrying token
    // tok9; every other request goes to the saved responder.
    http.responder = [serve = http.responder](const HttpRequest& request) -> std::optional<HttpResult> {
        if (request.url.find("/functions/v1/witness") != std::string::npos)
            return FakeHttpTransport::response(200, R"({"link":{"id":"w1","name":"Ana","token":"tok9","status":"pending"}})");
        return serve(request);
    };
    savedSession();
    launch();
    auto invite = delegate->panelModel().actions.witnessInvite;
    ASSERT_TRUE(invite);
    std::vector<std::optional<std::string>> answers;
    const auto answer = [&](std::optional<std::string> sentence) { answers.push_back(std::move(sentence)); };
    invite("  ", std::string("Ship it"), answer); // a blank name asks nothing
    invite("Ana", std::string("Ship it"), answer);
    queue.runUntilIdle();
    // Only the second call, with a real name, reaches the share fake.
    ASSERT_EQ(share.shared.size(), 1u);
    // The shared text quotes the outcome in curly quotes and carries a link path built from the
    // returned token.
    EXPECT_NE(share.shared[0].find("\u201cShip it\u201d"), std::string::npos) << share.shared[0];
    EXPECT_NE(share.shared[0].find("/w/tok9"), std::string::npos) << share.shared[0];
    // The first answer is nullopt, from the blank name. The second is the clipboard sentence,
    // since this platform offers no share picker.
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{std::nullopt, "Link copied. Paste it into your messages."}))
        << "no picker here: the link went to the clipboard";
}

TEST_F(AppDelegateTest, SlotsOfAGoneDelegateDoNothingAndAnswerEmptyValues)
{
    savedSession();
    launch();
    // Copies of both slot tables are taken while the delegate is alive. They must keep working as
    // no-ops after the reset.
    auto actions = delegate->panelModel().actions;
    auto assistant = delegate->assistantActions();
    delegate.reset();
    actions.togglePause();
    actions.quit();
    // quit on a gone delegate must not reach the application, so the quit counter stays at zero.
    EXPECT_EQ(quitRequests, 0);
    EXPECT_FALSE(assistant.signedIn());
    EXPECT_EQ(assistant.accountId(), std::nullopt);
    EXPECT_FALSE(actions.claimHint(FirstSession::Hint::stuck));
}

TEST_F(AppDelegateTest, ACoachTurnStreamsWhatTheCoachNeedsToKnow)
{
    savedSession();
    launch();
    const auto& assistant = delegate->assistantActions();
    std::vector<std::string> said;
    std::optional<AssistantTurnResult> result;
    // sink.say collects each streamed piece of text as it arrives.
    AssistantStreamSink sink;
    sink.say = [&](const std::string& text) { said.push_back(text); };
    assistant.assistantTurn(nlohmann::json::array({{{"role", "user"}, {"text", "plan my day"}}}), sink,
        [&](std::optional<AssistantTurnResult> r, std::optional<std::string>) { result = std::move(r); });
    queue.runUntilIdle();
    // streams.last() is the most recent streaming request. Its body is what the coach turn sent.
    const auto stream = streams.last();
    ASSERT_TRUE(stream);
    const auto body = nlohmann::json::parse(stream->request.body);
    EXPECT_EQ(body["action"], "assistant_turn");
    EXPECT_EQ(body["stream"], true);
    EXPECT_EQ(body["turns"][0]["text"], "plan my day");
    // Both the verb list and the app facts are pinned at 31 entries, so adding or removing either
    // one breaks these counts.
    EXPECT_EQ(body["coachVerbs"].size(), 31u);
    // With no live session, sessionLive still carries the key checked here but has no state.
    EXPECT_TRUE(body["sessionLive"].contains("zelkorDid"));
    EXPECT_FALSE(body["sessionLive"].contains("state")) << "no session is live";
    EXPECT_EQ(body["appFacts"].size(), 31u) << "no login item here; the phone app is live";

    streams.respond(stream, 200);
    // Two server-sent-event frames are fed. The "say" frame's "Hi" goes to sink.say, and the
    // "done" frame's "Hi there" becomes the result's say.
    streams.feed(stream, "data: {\"t\":\"say\",\"v\":\"Hi\"}\n\ndata: {\"t\":\"done\",\"say\":\"Hi there\"}\n\n");
    streams.finish(stream);
    queue.runUntilIdle();
    EXPECT_EQ(said, std::vector<std::string>{"Hi"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->say, "Hi there");

    auto kept = delegate->assistantActions();
    delegate.reset();
    bool answered = false;
    // No queue run follows this call, so answered can only be true if the gone delegate calls back
    // during assistantTurn itself.
    kept.assistantTurn(nlohmann::json::array(), std::nullopt, [&](std::optional<AssistantTurnResult> r, std::optional<std::string> sentence) {
        answered = !r && !sentence;
    });
    EXPECT_TRUE(answered) << "a gone delegate answers at once with nothing";
}

TEST_F(AppDelegateTest, TheCoachReportsResultsAndStartsThroughTheStartRoad)
{
    savedSession();
    launch();
    auto assistant = delegate->assistantActions();
    // The results are posted as a coach_results action carrying the turn id and the results array
    // unchanged.
    assistant.reportResults("7", nlohmann::json::array({{{"type", "pause"}, {"ok", true}}}));
    queue.runUntilIdle();
    ASSERT_FALSE(http.requests().empty());
    const auto body = nlohmann::json::parse(http.requests().back().body);
    EXPECT_EQ(body["action"], "coach_results");
    EXPECT_EQ(body["turnId"], "7");
    EXPECT_EQ(body["results"][0]["type"], "pause");
    // No session view knows an unknown commitment id, so its facts come back empty.
    EXPECT_FALSE(assistant.commitmentFacts("nobody")) << "no session view knows it";

    delegate.reset();
    std::optional<StartOutcome> outcome;
    // After the reset, start answers within the call with the Failed alternative.
    assistant.start("c1", std::nullopt, std::nullopt, [&](StartOutcome o) { outcome = std::move(o); });
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(std::holds_alternative<StartOutcome::Failed>(outcome->value)) << "a gone delegate never claims a start";
}

TEST_F(AppDelegateTest, TheDumpSlotsPublishToThePanelAndTheCoachCanToo)
{
    savedSession();
    launch();
    // The responder is installed after launch, so only later get_day_dump calls see it. It answers
    // one picked item and two open slots.
    http.responder = [serve = http.responder](const HttpRequest& request) -> std::optional<HttpResult> {
        if (request.body.find("\"get_day_dump\"") != std::string::npos)
            return FakeHttpTransport::response(200, R"({"record":{"say":"","items":[{"id":"i1","text":"Write","picked":true}]},"slots":2})");
        return serve(request);
    };
    auto& panel = delegate->panelModel();
    std::optional<DayDumpTurn> fetched;
    panel.actions.dayDumpFetch([&](std::optional<DayDumpTurn> dump) { fetched = std::move(dump); });
    queue.runUntilIdle();
    ASSERT_TRUE(fetched);
    ASSERT_TRUE(panel.dump());
    EXPECT_EQ(panel.dump()->openSlots, 2);
    EXPECT_FALSE(panel.dumpAuthored());
    // The single picked item in the record becomes a chosen count of 1 in the assistant's working
    // state.
    EXPECT_EQ(delegate->assistantActions().working().dumpChosen, 1);

    const auto revision = panel.dumpRevision();
    // Publishing with the authored flag set marks the dump as authored and raises the revision by
    // exactly one.
    delegate->assistantActions().publishDump(*fetched, true);
    EXPECT_TRUE(panel.dumpAuthored());
    EXPECT_EQ(panel.dumpRevision(), revision + 1);

    auto actions = panel.actions;
    delegate.reset();
    bool answered = false;
    // After the reset, the commit answers at once with no dump, no ids and no line.
    actions.dayDumpCommit({ShapedProposal(nlohmann::json{{"title", "T"}})}, {}, [&](auto dump, auto ids, auto line) {
        answered = !dump && ids.empty() && !line;
    });
    EXPECT_TRUE(answered) << "a gone delegate answers at once with nothing";
}

TEST_F(AppDelegateTest, ASummonOpensTheCoachAndASecondOneClosesAQuietCard)
{
    savedSession();
    launch();
    auto& coach = delegate->assistant();
    // The first summon opens the coach in the speaking phase, with the writer aimed at the ask
    // target.
    delegate->panelModel().actions.summonCoach();
    EXPECT_EQ(coach.phase(), AssistantModel::Phase::speaking);
    EXPECT_EQ(coach.writer().target(), AssistantModel::kAsk);
    EXPECT_FALSE(delegate->panelModel().isCatchUp());

    DriftOffer::Facts facts;
    facts.label = "Slack";
    // Announcing a drift puts the open card into catch-up.
    coach.announceDrift(DriftOffer::make(facts), "Slack", "");
    EXPECT_TRUE(delegate->panelModel().isCatchUp()) << "the open card talks a drift through";
    delegate->panelModel().actions.summonCoach(); // nothing typed: the card closes
    EXPECT_FALSE(coach.drift());
    EXPECT_FALSE(delegate->panelModel().isCatchUp());
    // A third summon starts a new conversation aimed at the ask target again.
    delegate->panelModel().actions.summonCoach();
    EXPECT_EQ(coach.writer().target(), AssistantModel::kAsk) << "a fresh conversation";
}

TEST_F(AppDelegateTest, CompletingOnboardingIsConfirmedOnlyOnceTheBackendTookIt)
{
    savedSession();
    launch();
    // Finishing onboarding is recorded locally at once. Confirmation comes only after the queue
    // runs and the backend call succeeds.
    delegate->panelModel().onboarding.completeOnboarding();
    auto setup = delegate->store().accountSetup("user-1");
    EXPECT_EQ(setup.onboardingFinished, true);
    // EXPECT_NE against true passes for both false and unset.
    EXPECT_NE(setup.onboardingConfirmed, true);
    queue.runUntilIdle();
    EXPECT_EQ(delegate->store().accountSetup("user-1").onboardingConfirmed, true);
}

// ---------------------------------------------------------------- Settings handlers

TEST_F(AppDelegateTest, SettingsHandlersStoreThenApply)
{
    savedSession();
    launch();
    // act changes one setting through its handler. check reads prefs.json straight afterwards,
    // without draining the queue, so storing and applying must both happen during the call.
    struct Row {
        const char* name;
        std::function<void(AppDelegate&)> act;
        std::function<void(AppDelegate&, const json& prefs)> check;
    };
    // Rows share the delegate and build on each other: theme dark is followed by system, and the
    // track scope is set and then unset.
    const Row rows[] = {
        {"blocking off", [](AppDelegate& d) { d.settings().setBlocking(false); },
            [](AppDelegate& d, const json& p) {
                EXPECT_EQ(p["blockEnabled"], false);
                EXPECT_FALSE(d.driftMonitor().enforcementEnabled);
                EXPECT_FALSE(d.panelModel().status().blockingEnabled);
            }},
        {"sound off", [](AppDelegate& d) { d.settings().setSound(false); },
            [](AppDelegate& d, const json& p) {
                EXPECT_EQ(p["soundEnabled"], false);
                EXPECT_FALSE(d.soundEnabled());
            }},
        {"hotkey off", [](AppDelegate& d) { d.status().setHotkey(false); },
            [](AppDelegate& d, const json& p) {
                EXPECT_EQ(p["hotkeyEnabled"], false);
                EXPECT_FALSE(d.status().hotkeyEnabled());
            }},
        {"gesture", [](AppDelegate& d) { d.status().setSummonGesture(SummonGesture::rightOption); },
            [](AppDelegate& d, const json& p) {
                EXPECT_EQ(p["summonGesture"], "rightOption");
                EXPECT_EQ(d.status().hotkeyGesture(), SummonGesture::rightOption);
                EXPECT_EQ(d.panelModel().status().summonGesture, SummonGesture::rightOption);
            }},
        {"theme dark", [](AppDelegate& d) { d.kit().setTheme(ThemePref::dark); },
            [](AppDelegate& d, const json& p) {
                EXPECT_EQ(p["theme"], "dark");
                EXPECT_EQ(d.kit().appearance.theme(), ThemePref::dark);
            }},
        {"theme system removes the override", [](AppDelegate& d) { d.kit().setTheme(ThemePref::system); },
            [](AppDelegate& d, const json& p) {
                EXPECT_EQ(p["theme"], "system");
                EXPECT_EQ(d.kit().appearance.theme(), ThemePref::system);
            }},
        {"text largest", [](AppDelegate& d) { d.kit().setTextSize(TextSizePref::largest); },
            [](AppDelegate& d, const json& p) {
                EXPECT_EQ(p["textSize"], "largest");
                EXPECT_DOUBLE_EQ(d.kit().textScale.factor(), 1.3);
            }},
        {"dense list", [](AppDelegate& d) { d.panelModel().persistCommitmentsDense(true); },
            [](AppDelegate&, const json& p) { EXPECT_EQ(p["commitmentsDense"], true); }},
        {"track only in sessions with none live stops the tracker", [](AppDelegate& d) { d.settings().setTrackScope(true); },
            [](AppDelegate& d, const json& p) {
                EXPECT_EQ(p["trackOnlyInSessions"], true);
                EXPECT_FALSE(d.tracker().running());
            }},
        {"and off starts it again", [](AppDelegate& d) { d.settings().setTrackScope(false); },
            [](AppDelegate& d, const json& p) {
                EXPECT_EQ(p["trackOnlyInSessions"], false);
                EXPECT_TRUE(d.tracker().running());
            }},
        {"workspace switch is a user default", [](AppDelegate& d) { d.settings().setWorkspace(false); },
            [this](AppDelegate& d, const json&) {
                EXPECT_EQ(defaults.object("ZelkorWorkspaceLaunch"), DefaultsValue(false));
                EXPECT_FALSE(d.panelModel().status().workspaceOn);
            }},
        {"window text switch is a user default", [](AppDelegate& d) { d.settings().setReadWindowText(false); },
            [this](AppDelegate& d, const json&) {
                EXPECT_EQ(defaults.object("ZelkorReadWindowText"), DefaultsValue(false));
                EXPECT_FALSE(d.panelModel().status().readWindowText);
            }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.act(*delegate);
        row.check(*delegate, readFile("prefs.json"));
    }
}

TEST_F(AppDelegateTest, TheFirstPreferenceWrittenKeepsOnlyTheDefaultAndTheOneKey)
{
    // make() builds the delegate without launching it.
    make();
    delegate->settings().setSound(false);
    // The first write of a preference produces a file holding only notificationsEnabled true and
    // the one key just set; no other defaults are written.
    EXPECT_EQ(readFile("prefs.json"), (json{{"notificationsEnabled", true}, {"soundEnabled", false}}));
}

// ---------------------------------------------------------------- Status snapshot

TEST_F(AppDelegateTest, SignedOutWithNoFilesTheSnapshotHoldsEveryDefault)
{
    // The delegate is built but not launched and no files exist, so every field should show its
    // default.
    make();
    const auto status = delegate->makeStatus();
    EXPECT_FALSE(status.signedIn);
    EXPECT_EQ(status.email, "");
    EXPECT_EQ(status.pending, 0);
    EXPECT_TRUE(status.notificationsPreference);
    EXPECT_TRUE(status.blockingEnabled);
    EXPECT_TRUE(status.soundEnabled);
    EXPECT_TRUE(status.hotkeyEnabled);
    EXPECT_FALSE(status.trackOnlyInSessions);
    EXPECT_EQ(status.summonGesture, SummonGesture::control);
    EXPECT_EQ(status.firstSession, FirstSession::Read::unknown);
    EXPECT_EQ(status.guided, FirstSession::Guided{});
    EXPECT_TRUE(status.guidedFirstSession);
    queue.runUntilIdle(); // the queue's file is read off the main thread
    // Once the queue runs the off-thread read, the empty queue file leaves a cached count of 0.
    EXPECT_EQ(delegate->store().pendingCountCache(), 0) << "the count is cached";
}

TEST_F(AppDelegateTest, TheSnapshotFollowsItsSources)
{
    savedSession();
    launch();
    struct Row {
        const char* name;
        std::function<void()> arrange;
        std::function<void(const MacStatus&)> check;
    };
    // Each row's arrange changes files, defaults or fakes, and the snapshot is rebuilt straight
    // afterwards. Changes accumulate across rows.
    const Row rows[] = {
        {"signed in", [] {}, [](const MacStatus& s) {
             EXPECT_TRUE(s.signedIn);
             EXPECT_EQ(s.email, "user-1@example.com");
         }},
        {"a count from yesterday reads 0", [&] { writeFile("driftstats.json", R"({"day":"2000-01-01","count":5})"); }, [](const MacStatus& s) {
             EXPECT_EQ(s.driftsToday, 0);
         }},
        {"an unknown gesture reads as control", [&] { writeFile("prefs.json", R"({"notificationsEnabled":true,"summonGesture":"pinky"})"); },
            [](const MacStatus& s) { EXPECT_EQ(s.summonGesture, SummonGesture::control); }},
        {"workspace switch off: nothing kept", [&] { defaults.set("ZelkorWorkspaceLaunch", false); }, [](const MacStatus& s) {
             EXPECT_FALSE(s.workspaceOn);
             EXPECT_FALSE(s.keptWorkspace);
         }},
        {"calendar for writing only is not authorised", [&] { calendar.status = CalendarAuthorization::writeOnly; },
            [](const MacStatus& s) { EXPECT_FALSE(s.calendarAuthorized); }},
        {"no trust: no hotkey either", [&] { trust.trusted = false; }, [](const MacStatus& s) {
             EXPECT_FALSE(s.axTrusted);
             EXPECT_FALSE(s.hotkeyAvailable);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        row.check(delegate->makeStatus());
    }
}

TEST_F(AppDelegateTest, TheCalendarEdgeKeepsOneDateAndARefusalClearsBoth)
{
    // The zone is pinned to UTC so the wall-clock minutes line up with the span times built by
    // at().
    TimeZoneGuard zone("UTC");
    queue.setWallTime(date::sys_days{date::year{2026} / 3 / 10} + 10h + 15min);
    const auto at = [](std::chrono::minutes sinceMidnight) { return WallTime{date::sys_days{date::year{2026} / 3 / 10} + sinceMidnight}; };
    // 10:00 to 11:00 and 11:00 to 11:30: at 10:15 the user is busy until 11:30.
    calendar.spans = {{at(10h), at(11h)}, {at(11h), at(11h + 30min)}};
    launch();
    auto status = delegate->makeStatus();
    EXPECT_EQ(status.busyUntil, at(11h + 30min));
    // While busy, no clear-until time is reported; the two fields exclude each other.
    EXPECT_FALSE(status.clearUntil);

    calendar.spans = {{at(14h), at(15h)}};
    // After the tick the only span starts at 14:00. At 10:16 the user is free until then, and
    // busyUntil is cleared.
    queue.advanceBy(60s); // the housekeeping tick
    status = delegate->makeStatus();
    EXPECT_EQ(status.clearUntil, at(14h));
    EXPECT_FALSE(status.busyUntil);

    calendar.spans = {{at(13h), at(15h)}};
    // A calendar change is picked up without a tick. The 13:00 start replaces 14:00.
    calendar.change(); // a new reading of the files, between ticks
    EXPECT_EQ(delegate->makeStatus().clearUntil, at(13h));

    // Once access is denied, the next tick clears both edges.
    calendar.status = CalendarAuthorization::denied;
    queue.advanceBy(60s);
    status = delegate->makeStatus();
    EXPECT_FALSE(status.clearUntil);
    EXPECT_FALSE(status.busyUntil);
}

TEST_F(AppDelegateTest, ALiveSessionPastItsPlannedEndIsOvertime)
{
    const auto now = queue.now();
    const auto fmt = [](WallTime t) { return ISO::fmt(t); };
    // The session started 25 minutes ago and was planned to end 10 seconds ago. actual_start_ms is
    // the millisecond epoch time written as a string.
    json row = {{"id", "s1"}, {"commitment_id", "c1"}, {"state", "active"}, {"mode", "guard"}, {"planned_start", fmt(now - 25min)},
        {"planned_end", fmt(now - 10s)}, {"actual_start_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>((now - 25min).time_since_epoch()).count())}};
    backend.answer(Call::currentSession, 200, json::array({row}).dump());
    backend.answer(Call::commitmentDetail, 200, R"([{"outcome":"Ship it"}])");
    savedSession();
    launch();
    const auto status = delegate->makeStatus();
    ASSERT_TRUE(status.session.active);
    EXPECT_TRUE(status.overtime);
    // The snapshot's session is exactly the session reader's view.
    EXPECT_EQ(status.session, delegate->sessionReader().view());
}

TEST_F(AppDelegateTest, PendingIsCountedOnceFromTheQueueFile)
{
    // The queued row belongs to another account, yet it is still counted as pending.
    writeFile("pending.json", queuedRow("e1", "someone-else")); // an earlier version's queue file
    make();
    queue.runUntilIdle(); // the queue's file is read off the main thread
    EXPECT_EQ(delegate->makeStatus().pending, 1);
    // Deleting the journal file leaves the count at 1, which shows that makeStatus reads the
    // cached count rather than the file.
    std::filesystem::remove(storeFolder() / ActivityJournal::kFileName);
    EXPECT_EQ(delegate->makeStatus().pending, 1) << "the cached count is used";
}

// ---------------------------------------------------------------- Faults mended

TEST_F(AppDelegateTest, TheTokenProviderAnswersNothingOnceTheDelegateIsGone)
{
    savedSession();
    launch();
    // The provider is copied before the reset and then called with the delegate gone.
    auto provider = delegate->tokenProvider();
    delegate.reset();
    std::optional<std::optional<std::string>> answer;
    provider([&](std::optional<std::string> token) { answer = token; });
    queue.runUntilIdle();
    ASSERT_TRUE(answer) << "the asker is never left waiting";
    // The callback still runs once the queue drains, and it gets no token.
    EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(AppDelegateTest, QuitStopsTheTrackerUploadsTheQueueOnceAndSignsOff)
{
    savedSession();
    writeFile("pending.json", queuedRow("e1", "user-1"));
    // The launch's own upload fails, so the row is still queued at quit.
    auto serve = http.responder;
    // Uploads to activity_events answer 503 during launch, so row e1 is still queued when quit
    // begins.
    http.responder = [serve](const HttpRequest& request) -> std::optional<HttpResult> {
        if (request.url.find("/rest/v1/activity_events") != std::string::npos) return FakeHttpTransport::response(503, "down");
        return serve(request);
    };
    launch();
    ASSERT_TRUE(delegate->tracker().running());
    ASSERT_EQ(storedActivityIds(storeFolder()), std::vector<std::string>{"e1"});
    // Restoring the rig's responder lets the quit's upload succeed.
    http.responder = serve;
    const auto uploadsBefore = requestsTo("/rest/v1/activity_events");
    // Quit stops the tracker and makes exactly one upload, which empties the queue. The last
    // request is the presence sign-off carrying left_at, so the sign-off comes after the upload.
    delegate->applicationWillTerminate();
    EXPECT_FALSE(delegate->tracker().running());
    EXPECT_EQ(requestsTo("/rest/v1/activity_events"), uploadsBefore + 1);
    EXPECT_TRUE(storedActivityIds(storeFolder()).empty());
    ASSERT_FALSE(http.requests().empty());
    const auto& last = http.requests().back();
    EXPECT_NE(last.url.find("/rest/v1/device_presence"), std::string::npos);
    EXPECT_NE(last.body.find("left_at"), std::string::npos);
}

TEST_F(AppDelegateTest, AnUploadUnansweredAtQuitLeavesTheRowQueuedAndTheWaitBounded)
{
    savedSession();
    writeFile("pending.json", queuedRow("e1", "user-1"));
    auto serve = http.responder;
    http.responder = [serve](const HttpRequest& request) -> std::optional<HttpResult> {
        // Returning nullopt leaves the upload unanswered.
        if (request.url.find("/rest/v1/activity_events") != std::string::npos) return std::nullopt; // the backend never answers
        return serve(request);
    };
    launch();
    const auto start = queue.uptime();
    delegate->applicationWillTerminate();
    // Queue uptime spent inside quit must stay within kQuitWait plus 200 ms of slack. The
    // unanswered row stays queued, and the presence sign-off is still the last request.
    EXPECT_LE(queue.uptime() - start, std::chrono::duration_cast<std::chrono::steady_clock::duration>(AppDelegate::kQuitWait) + 200ms);
    EXPECT_EQ(storedActivityIds(storeFolder()).size(), 1u);
    EXPECT_NE(http.requests().back().url.find("/rest/v1/device_presence"), std::string::npos) << "the sign-off still goes";
}

TEST_F(AppDelegateTest, QuittingSignedOutSendsNothing)
{
    launch();
    const auto before = http.requests().size();
    // Signed out, quit sends no request at all but still stops the tracker.
    delegate->applicationWillTerminate();
    EXPECT_EQ(http.requests().size(), before);
    EXPECT_FALSE(delegate->tracker().running());
}

TEST_F(AppDelegateTest, PlanningCallsAreTimedAndTheirSamplesAreWrittenBeforeTheDelegateIsGone)
{
    savedSession();
    launch();
    delegate->panelModel().onboarding.completeOnboarding();
    queue.runUntilIdle();
    delegate->applicationWillTerminate();
    delegate.reset(); // the timing log's writer drains what is queued
    // The sample file lives in the Zelkor subfolder of the rig's folder.
    const auto text = AtomicFile::read(folder / "Zelkor" / "latency.json");
    ASSERT_TRUE(text);
    const auto samples = json::parse(*text);
    // At least one sample must be for complete_onboarding, and it must be recorded as ok.
    const auto timed = std::find_if(samples.begin(), samples.end(), [](const json& s) { return s["action"] == "complete_onboarding"; });
    ASSERT_NE(timed, samples.end()) << samples.dump();
    EXPECT_EQ((*timed)["ok"], true);
}

TEST_F(AppDelegateTest, ThePageTestAndTheWindowTextForJudgementReadOverTheAccessibilityBus)
{
    using Ax = FakeAccessibilityReader;
    Ax reader;
    accessibility = &reader;
    // A focused window holds a web area, which holds one static text. The fake is installed
    // through the accessibility pointer before launch, so the delegate reads from it.
    auto window = Ax::node("AXWindow", std::nullopt,
        {Ax::node("AXWebArea", std::nullopt, {Ax::node("AXStaticText", std::string("The quarterly roadmap planning notes"))})});
    auto& notes = reader.addApp(41);
    notes.root->children = {window};
    notes.focusedWindow = window;
    launch();

    const auto mentions = delegate->pageMentions();
    // The page test finds the phrase inside the window's text for pid 41, and rejects a phrase
    // that is not there.
    EXPECT_TRUE(mentions(41, "com.example.notes", {"roadmap planning"}, ""));
    EXPECT_FALSE(mentions(41, "com.example.notes", {"tax return"}, ""));
    ASSERT_NE(delegate->windowText(), nullptr);
    const auto text = delegate->windowText()->read(41, "com.example.notes").text;
    EXPECT_NE(text.value_or("").find("roadmap planning"), std::string::npos);

    delegate.reset();
    // The page test copied out earlier answers false once the delegate is gone.
    EXPECT_FALSE(mentions(41, "com.example.notes", {"roadmap planning"}, "")) << "nothing once the delegate is gone";
}

TEST_F(AppDelegateTest, AskingForAccessibilitySwitchesTheBusOnOnlyOnTheUsersYes)
{
    FakeAccessibilityReader reader;
    reader.enabled = false;
    accessibility = &reader;
    launch();

    // The script answers the first alert with button 1, so the bus stays off.
    alerts.script = {1}; // "Not Now"
    delegate->panelModel().onboarding.requestAccessibility();
    queue.runUntilIdle(); // the bus is asked off the main thread
    EXPECT_FALSE(reader.available());
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, WindowTitlesPrompt::kTitle);

    // No answer is scripted this time, so the alert stays waiting until alerts.answer is called.
    delegate->panelModel().onboarding.requestAccessibility(); // answered later, as a user would
    queue.runUntilIdle();
    EXPECT_FALSE(reader.available()) << "nothing before the answer";
    // Answering 0 turns the bus on and shows a restart alert. That makes three alerts in all: the
    // first prompt, the second prompt and the restart notice.
    ASSERT_TRUE(alerts.answer(0));
    queue.runUntilIdle();
    EXPECT_TRUE(reader.available());
    ASSERT_EQ(alerts.shown.size(), 3u);
    EXPECT_EQ(alerts.shown[2].message, WindowTitlesPrompt::kRestart);

    delegate->panelModel().onboarding.requestAccessibility(); // already on: nothing asked
    queue.runUntilIdle();
    EXPECT_EQ(alerts.shown.size(), 3u);
}

// The reasons of the pauses this device sent, in order.
static std::vector<std::string> pauseReasons(const FakeSessionBackend& backend)
{
    std::vector<std::string> out;
    for (const auto& request : backend.requestsOf(FakeSessionBackend::Call::applyEvents)) {
        const json body = FakeSessionBackend::bodyOf(request);
        // A pause event without a reason key is recorded as "none".
        for (const auto& row : body["events"])
            if (row["event"]["type"] == "pause") out.push_back(row["event"].value("reason", "none"));
    }
    return out;
}

TEST_F(AppDelegateTest, AScreenLockPausesTheLiveSessionAsLocked)
{
    savedSession();
    liveSession("active", "2026-01-01T11:00:00.000Z");
    launch();
    ASSERT_TRUE(delegate->sessionReader().view().active);
    // Locking pauses the live session with reason "locked", and the reader's view shows it paused.
    power.lock();
    queue.runUntilIdle();
    EXPECT_EQ(pauseReasons(backend), (std::vector<std::string>{"locked"}));
    EXPECT_EQ(delegate->sessionReader().view().active->state, "paused");
    power.lock(); // already paused: nothing more is sent
    queue.runUntilIdle();
    EXPECT_EQ(pauseReasons(backend).size(), 1u);
}

TEST_F(AppDelegateTest, ThirteenMinutesWithoutInputPauseTheLiveSessionAsIdle)
{
    savedSession();
    liveSession("active", "2026-01-01T11:00:00.000Z");
    launch();
    for (int minute = 1; minute <= 12; ++minute) {
        // input.any is the seconds since any input. Each one-minute advance runs one tick, so
        // after 12 ticks the idle time is 720 seconds and nothing has been paused.
        input.any = minute * 60.0;
        queue.advanceBy(Seconds(60));
    }
    EXPECT_TRUE(pauseReasons(backend).empty());
    // At 780 seconds, thirteen minutes, the tick sends a single pause with reason "idle".
    input.any = 13 * 60.0;
    queue.advanceBy(Seconds(60));
    EXPECT_EQ(pauseReasons(backend), (std::vector<std::string>{"idle"}));
}

TEST_F(AppDelegateTest, TenIdleMinutesAskStillThereInTheCoachAndThePauseClosesTheQuestion)
{
    savedSession();
    liveSession("active", "2026-01-01T11:00:00.000Z");
    launch();
    auto& coach = delegate->assistant();
    const auto idleFor = [&](int minutes) {
        input.any = minutes * 60.0;
        queue.advanceBy(Seconds(60));
    };
    for (int minute = 1; minute <= 9; ++minute) idleFor(minute);
    EXPECT_FALSE(delegate->coachPanel().isOpen());
    // At ten idle minutes the coach asks whether the user is still there, and the panel opens.
    idleFor(10);
    EXPECT_TRUE(coach.stillThere());
    EXPECT_TRUE(delegate->coachPanel().isOpen());
    // Leaving the question unanswered, the idle pause is sent by minute 13 and closes the panel.
    for (int minute = 11; minute <= 13; ++minute) idleFor(minute);
    EXPECT_EQ(pauseReasons(backend), (std::vector<std::string>{"idle"}));
    EXPECT_FALSE(delegate->coachPanel().isOpen()) << "the unanswered question goes with the pause";
}

TEST_F(AppDelegateTest, ASessionPastItsPlanRaisesTheOverPlanCardOnce)
{
    const auto now = queue.now();
    // The session is planned to end 30 seconds from now. input.any of 5 keeps the idle time low,
    // so no away pause interferes.
    json row = {{"id", "s1"}, {"commitment_id", "c1"}, {"state", "active"}, {"mode", "guard"}, {"planned_start", ISO::fmt(now - 25min)},
        {"planned_end", ISO::fmt(now + 30s)}, {"actual_start_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>((now - 25min).time_since_epoch()).count())}};
    backend.answer(Call::currentSession, 200, json::array({row}).dump());
    backend.answer(Call::commitmentDetail, 200, R"([{"outcome":"Ship it"}])");
    input.any = 5; // at the keyboard: no away pause
    savedSession();
    launch();
    auto& coach = delegate->assistant();
    EXPECT_FALSE(coach.overAsk());
    queue.advanceBy(Seconds(60));
    // One tick later the session is 30 seconds past its plan, and the card reads "1m" with the
    // commitment's outcome as the work.
    ASSERT_TRUE(coach.overAsk());
    EXPECT_EQ(coach.overAsk()->over, "1m");
    EXPECT_EQ(coach.overAsk()->work, "Ship it");
    EXPECT_TRUE(delegate->coachPanel().isOpen());

    delegate->coachPanel().hide();
    // After the card is hidden, two more minutes past the plan do not reopen it.
    queue.advanceBy(Seconds(120));
    EXPECT_FALSE(delegate->coachPanel().isOpen()) << "one card a session";
}

TEST_F(AppDelegateTest, ASessionPausedForAnAbsenceRaisesTheReturnCardAfterThirteenMinutes)
{
    // The session was paused 12 minutes ago for a lock, so the first tick, a minute later, reaches
    // thirteen minutes.
    const auto pausedAt = queue.now() - 12min;
    json row = {{"id", "s1"}, {"commitment_id", "c1"}, {"state", "paused"}, {"mode", "guard"}, {"planned_start", "2026-01-01T09:00:00.000Z"},
        {"planned_end", "2026-01-01T11:00:00.000Z"}, {"actual_start_ms", "1767258000000"},
        {"pauses", json::array({{{"at", std::chrono::duration_cast<std::chrono::milliseconds>(pausedAt.time_since_epoch()).count()}, {"reason", "locked"}}})}};
    backend.answer(Call::currentSession, 200, json::array({row}).dump());
    backend.answer(Call::commitmentDetail, 200, R"([{"outcome":"Ship it"}])");
    savedSession();
    launch();
    auto& coach = delegate->assistant();
    EXPECT_FALSE(coach.state().away);
    queue.advanceBy(Seconds(60));
    // The away state takes its cause from the recorded pause reason, locked, and the panel opens.
    ASSERT_TRUE(coach.state().away);
    EXPECT_EQ(coach.state().away->cause, Away::Cause::locked);
    EXPECT_TRUE(delegate->coachPanel().isOpen());
}

TEST_F(AppDelegateTest, LandingItAsksBeforeEndingAndAnAnsweredStillThereWaitsHalfAnHour)
{
    savedSession();
    liveSession("active", "2026-01-01T11:00:00.000Z");
    launch();
    ASSERT_TRUE(delegate->sessionReader().view().active);
    // Landing asks for confirmation before ending. Answering 1 ("Keep going") sends no events.
    delegate->assistant().onLandIt();
    queue.runUntilIdle();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "End this session?");
    ASSERT_TRUE(alerts.answer(1)); // "Keep going"
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::applyEvents), 0u) << "nothing ends without the user's yes";

    ASSERT_TRUE(delegate->assistant().onStillThereConfirmed);
    // Confirming that the user is still there moves the idle pause from 13 minutes to 30: nothing
    // is paused through 29 idle minutes, and the tick at 30 sends "idle".
    delegate->assistant().onStillThereConfirmed();
    for (int minute = 1; minute <= 29; ++minute) {
        input.any = minute * 60.0;
        queue.advanceBy(Seconds(60));
    }
    EXPECT_TRUE(pauseReasons(backend).empty()) << "the answered session is not paused at 13 minutes";
    input.any = 30 * 60.0;
    queue.advanceBy(Seconds(60));
    EXPECT_EQ(pauseReasons(backend), (std::vector<std::string>{"idle"}));
}

TEST_F(AppDelegateTest, ACoachTurnDuringASessionCarriesWhatTheDriftMonitorAllows)
{
    savedSession();
    liveSession("active", "2026-01-01T11:00:00.000Z");
    launch();
    ASSERT_TRUE(delegate->sessionReader().view().active);
    // Marks an app as always allowed before the turn is sent.
    delegate->driftMonitor().noteAlwaysAnswered("Figma", true, false);
    delegate->assistantActions().assistantTurn(nlohmann::json::array({{{"role", "user"}, {"text", "how am I doing"}}}), AssistantStreamSink{},
        [](std::optional<AssistantTurnResult>, std::optional<std::string>) {});
    queue.runUntilIdle();
    const auto stream = streams.last();
    ASSERT_TRUE(stream);
    const auto body = nlohmann::json::parse(stream->request.body);
    EXPECT_EQ(body["sessionLive"]["state"], "active");
    // The empty-array default makes a missing key fail the find below instead of throwing.
    const auto allowed = body["sessionLive"].value("allowedSubjects", nlohmann::json::array());
    // The allowed app appears in lower case both in the session's allowed subjects and among the
    // app facts.
    EXPECT_NE(allowed.dump().find("figma"), std::string::npos) << body["sessionLive"].dump();
    EXPECT_NE(body["appFacts"].dump().find("figma"), std::string::npos) << "the always-allowed apps are among the facts";
}

TEST_F(AppDelegateTest, TheWindowsEndAsksFirstTheCoachsDoesNotAndAFailureIsShown)
{
    savedSession();
    liveSession("active", "2026-01-01T11:00:00.000Z");
    launch();
    ASSERT_TRUE(delegate->sessionReader().view().active);
    // Ending from the panel asks first, and "Keep going" sends nothing.
    delegate->panelModel().actions.sessionControl(SessionControl::end);
    queue.runUntilIdle();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].message, "End this session?");
    ASSERT_TRUE(alerts.answer(1)); // "Keep going"
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::applyEvents), 0u);

    // Both ways of applying the end answer with errors.
    backend.answer(Call::applyEvents, 500, "{}");
    backend.answer(Call::insertEvent, 500, "");
    // Ending through the coach's control skips the question and makes one attempt. The failure
    // shows an alert, and the session view goes back to active.
    delegate->assistantActions().control(SessionControl::end);
    queue.runUntilIdle();
    EXPECT_EQ(backend.count(Call::applyEvents), 1u);
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].message, "Couldn’t update the session");
    EXPECT_EQ(delegate->sessionReader().view().active->state, "active"); // reverted
}

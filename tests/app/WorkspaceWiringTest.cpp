/*
 * Exercises the app delegate's workspace wiring through the DelegateRig fixture, which supplies a
 * fake workspace system, backend, HTTP transport, defaults store and a virtual-time queue. Each
 * test launches the delegate, registers backend answers, starts a session through the coach's
 * assistant actions, then drains or advances the queue. It then checks launched and hidden apps,
 * record files in the store folder, panel model state and the requests the backend saw.
 * WorkspaceAddTest layers a responder over the HTTP transport so every commitment read carries a
 * newer update time, which drives the guarded write and its single retry. Answers must be
 * registered before the call that uses them, and results only arrive after the queue runs.
 */
#include "DelegateRig.h"

#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"
#include "drift/DriftMonitor.h"
#include "session/FinishRoad.h"
#include "session/SessionReader.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/launch/WorkspaceWaitOverlay.h"
#include "workspace/model/WorkspaceResolverRules.h"
#include "workspace/views/WorkspaceRestorePrompt.h"

#include <QApplication>
#include <QKeyEvent>

using nlohmann::json;

namespace {

// Finds the restore prompt inside the first visible top-level window that holds one, or nullptr;
// hidden windows are skipped so a dismissed prompt whose window still exists does not count.
WorkspaceRestorePrompt* shownPrompt()
{
    for (auto* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        if (auto* prompt = window->findChild<WorkspaceRestorePrompt*>()) return prompt;
    }
    return nullptr;
}

// The delegate's workspace wiring on fakes of the desktop, the browser
// windows and the backend, in virtual time: the workspace work runs at
// once and its answers come back through the main queue.
class WorkspaceWiringTest : public DelegateRig {
protected:
    // Only Chat gets the third flag set, and Chat is the app every focus start below expects to be
    // hidden; the startSession answer fixes the session id "s1" that the records are checked
    // against.
    void SetUp() override
    {
        workspaceSystem.add("org.test.Editor", "Editor", false);
        workspaceSystem.add("org.test.Notes", "Notes", false);
        workspaceSystem.add("org.test.Chat", "Chat", true);
        savedSession();
        backend.answer(Call::startSession, 200, R"({"sessionId":"s1"})");
    }

    // The detail call answers with a list, so the single row is wrapped in a one-element array.
    void commitment(const json& row) { backend.answer(Call::commitmentDetail, 200, json::array({row}).dump()); }

    // A complete definition naming Editor and Notes with no sites; dropping "minimum" from it
    // makes it incomplete, which routes the start to the sheet.
    json workspaceCommitment() const
    {
        return {{"outcome", "Ship the draft"}, {"dod", "Draft sent"}, {"minimum", "One page"}, {"apps", {"Editor", "Notes"}}, {"sites", json::array()}};
    }

    // The coach's start with a launch choice; the outcome it reports.
    std::optional<StartOutcome> coachStart(std::optional<CoachLaunchChoice> choice)
    {
        // Stays empty unless the callback ran by the time the queue went idle, so callers can
        // assert that an outcome arrived at all.
        std::optional<StartOutcome> outcome;
        delegate->assistantActions().start("c1", std::nullopt, choice, [&](StartOutcome o) { outcome = o; });
        queue.runUntilIdle();
        return outcome;
    }

    // Cumulative count of startSession requests; the table test subtracts a before value per row.
    std::size_t starts() const { return backend.count(Call::startSession); }
};

TEST_F(WorkspaceWiringTest, ACoachStartInFocusOpensTheWorkspaceHidesTheRestAndOffersToPutItBackAfterTheSession)
{
    launch();
    commitment(workspaceCommitment());

    // Focus mode should launch the two listed apps and hide the one that is not listed.
    const auto outcome = coachStart(CoachLaunchChoice::focus);

    ASSERT_TRUE(outcome);
    EXPECT_TRUE(std::holds_alternative<StartOutcome::Started>(outcome->value));
    EXPECT_EQ(starts(), 1u);
    const auto& calls = workspaceSystem.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "launch org.test.Editor"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "launch org.test.Notes"), calls.end());
    EXPECT_TRUE(workspaceSystem.apps["org.test.Chat"].hidden);
    // The record is on disk before anything else can happen to it.
    EXPECT_EQ(readFile("workspace-active.json").value("sessionId", ""), "s1");
    auto& panel = delegate->panelModel();
    ASSERT_TRUE(panel.workspaceLive());
    EXPECT_EQ(panel.workspaceLive()->hidden, std::vector<std::string>{"Chat"});
    EXPECT_EQ(panel.workspaceLive()->mode, WorkspaceMode::focus);
    EXPECT_FALSE(panel.workspaceLive()->preparing);
    // The wait overlay went up with the preparation and stays its shortest time.
    EXPECT_EQ(delegate->workspaces().wait->shownKind(), std::optional(WorkspaceWaitOverlay::Kind::preparing));
    // The overlay is still up 0.59 s later and gone 0.02 s after that, so its minimum display time
    // falls in that window.
    queue.advanceBy(Seconds(0.59));
    EXPECT_TRUE(delegate->workspaces().wait->shownKind());
    queue.advanceBy(Seconds(0.02));
    EXPECT_FALSE(delegate->workspaces().wait->shownKind());
    // The in-session controller holds the same record.
    ASSERT_TRUE(delegate->workspaces().dynamic->active());
    EXPECT_EQ(delegate->workspaces().dynamic->active()->sessionId, std::optional<std::string>("s1"));

    // The close-out in the main window offers the put-back there.
    delegate->finishRoad().hooks.offerPutBack("s1", FinishPlace::window());
    ASSERT_TRUE(panel.workspaceRecovery());
    EXPECT_EQ(panel.workspaceRecovery()->hidden, std::vector<std::string>{"Chat"});
    // Restoring unhides Chat and deletes the active record once the queue drains; all three
    // effects are checked after runUntilIdle.
    panel.actions.restoreWorkspace();
    queue.runUntilIdle();
    EXPECT_FALSE(panel.workspaceRecovery());
    EXPECT_FALSE(workspaceSystem.apps["org.test.Chat"].hidden);
    EXPECT_FALSE(std::filesystem::exists(storeFolder() / "workspace-active.json"));
}

TEST_F(WorkspaceWiringTest, AFloatingCloseOutPutsTheOfferOnItsCardWhoseKeepKeepsTheWorkspace)
{
    launch();
    commitment(workspaceCommitment());
    coachStart(CoachLaunchChoice::focus);

    delegate->panelModel().actions.summonCoach();
    ASSERT_TRUE(delegate->coachPanel().isOpen());

    // An anchored place with a point and a screen rectangle makes the offer a standalone prompt
    // window, and the coach card closes to make room for it.
    delegate->finishRoad().hooks.offerPutBack("s1", FinishPlace{FinishPlace::Anchor{400, 700, {0, 0, 1280, 800}}});
    EXPECT_FALSE(delegate->coachPanel().isOpen()) << "the coach card makes way for the offer";
    auto* prompt = shownPrompt();
    ASSERT_NE(prompt, nullptr);
    // This prompt carries the show line but no close line.
    EXPECT_NE(prompt->findChild<QWidget*>("showLine"), nullptr);
    EXPECT_EQ(prompt->findChild<QWidget*>("closeLine"), nullptr);
    // Escape acts as keep: Chat stays hidden, a kept record is written, and no recovery offer is
    // left in the panel.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(prompt, &escape);
    queue.runUntilIdle();

    EXPECT_EQ(shownPrompt(), nullptr);
    EXPECT_TRUE(workspaceSystem.apps["org.test.Chat"].hidden); // kept as it is
    EXPECT_TRUE(std::filesystem::exists(storeFolder() / "workspace-kept.json"));
    EXPECT_FALSE(delegate->panelModel().workspaceRecovery());
}

TEST_F(WorkspaceWiringTest, TheStartDecisionReadsTheResolvedPreflight)
{
    // starts is the expected number of startSession requests for the row, sheet whether the start
    // sheet opens, and decide whether the outcome hands the decision back.
    struct Row {
        const char* name;
        json commitment;
        std::optional<CoachLaunchChoice> choice;
        bool unifiedPrepare;
        std::size_t starts;
        bool sheet;
        bool decide;
    };
    json noWorkspace = {{"outcome", "Tidy"}};
    json incomplete = workspaceCommitment();
    incomplete.erase("minimum");
    const std::vector<Row> rows{
        {"no workspace and no unified prepare starts at once", noWorkspace, std::nullopt, false, 1, false, false},
        {"nothing worth preparing starts at once", noWorkspace, std::nullopt, true, 1, false, false},
        {"a coach choice with a complete definition starts", workspaceCommitment(), CoachLaunchChoice::asIs, true, 1, false, false},
        {"a coach start without a choice hands the decision back", workspaceCommitment(), std::nullopt, true, 0, false, true},
        {"an incomplete definition opens the sheet", incomplete, CoachLaunchChoice::focus, true, 0, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The delegate is rebuilt for each row so the ZelkorUnifiedPrepare setting is read fresh;
        // make() must follow the defaults change and precede launch().
        delegate.reset();
        defaults.set("ZelkorUnifiedPrepare", row.unifiedPrepare);
        make();
        launch();
        commitment(row.commitment);
        // Counts accumulate across rows, so each row compares against the count taken just before
        // its own start.
        const std::size_t before = starts();
        const auto outcome = coachStart(row.choice);
        EXPECT_EQ(starts() - before, row.starts);
        EXPECT_EQ(delegate->panelModel().startSheet().has_value(), row.sheet);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(std::holds_alternative<StartOutcome::Decide>(outcome->value), row.decide);
        // The handed-back decision carries the preparation, whose opening list is the commitment's
        // apps.
        if (row.decide) {
            EXPECT_EQ(std::get<StartOutcome::Decide>(outcome->value).prepare.opening, (std::vector<std::string>{"Editor", "Notes"}));
        }
        // Cancelling clears both the sheet and the remembered starting commitment.
        if (row.sheet) {
            EXPECT_EQ(delegate->panelModel().startingCommitmentId(), std::optional<std::string>("c1"));
            delegate->panelModel().actions.cancelWorkspaceStart();
            EXPECT_FALSE(delegate->panelModel().startSheet());
            EXPECT_EQ(delegate->panelModel().startingCommitmentId(), std::nullopt);
        }
    }
}

TEST_F(WorkspaceWiringTest, TheSheetsStartSendsItsPreparationAndPreparesInTheChosenMode)
{
    make();
    launch();
    json row = workspaceCommitment();
    row.erase("minimum");
    commitment(row);
    // With "minimum" removed, this start opens the sheet instead of starting a session.
    coachStart(CoachLaunchChoice::focus);
    auto& panel = delegate->panelModel();
    ASSERT_TRUE(panel.startSheet());
    const auto preflight = *panel.startSheet();
    // The commitment gives no planned length, so the sheet's preflight leaves it empty.
    EXPECT_EQ(preflight.plannedMinutes, std::nullopt);
    EXPECT_TRUE(preflight.preparesSession);

    // The draft supplies the missing minimum and a 45-minute plan; both must show up in the
    // request body.
    SessionPreparationDraft draft{"Draft sent", "One page", std::nullopt, 45, {"Editor", "Notes"}, {}, "", WorkspaceMode::focus};
    std::vector<WorkspaceResourceState> states;
    // Each preflight state is converted by the resolver rules into the resource state the start
    // action takes.
    for (const auto& state : preflight.states) states.push_back(WorkspaceResolverRules::resourceState(state));
    panel.actions.startWorkspace(preflight, WorkspaceMode::focus, true, draft, states, std::nullopt);
    queue.runUntilIdle();

    // Exactly one start request is sent, and only after the sheet's action; the earlier coach
    // start sent none.
    const auto sent = backend.requestsOf(Call::startSession);
    ASSERT_EQ(sent.size(), 1u);
    const auto body = json::parse(sent.front().body, nullptr, false);
    ASSERT_TRUE(body.contains("preparation")) << body.dump();
    EXPECT_EQ(body["preparation"].value("minimumProgressAtStart", ""), "One page");
    EXPECT_EQ(body["preparation"].value("plannedMinutes", 0), 45);
    EXPECT_FALSE(panel.startSheet());
    EXPECT_TRUE(workspaceSystem.apps["org.test.Chat"].hidden);
    EXPECT_TRUE(workspaceSystem.apps["org.test.Editor"].running);
    // The mode is remembered for the commitment's next start.
    const auto recipe = delegate->workspaces().store->recipe("c1");
    ASSERT_TRUE(recipe);
    EXPECT_EQ(recipe->preferredMode, std::optional(WorkspaceMode::focus));
}

TEST_F(WorkspaceWiringTest, ALeftoverWorkspaceIsOfferedAtLaunchAndTheFoldRunsOnce)
{
    launch();
    commitment(workspaceCommitment());
    coachStart(CoachLaunchChoice::focus);
    // A successful start sets the fold flag in defaults, and the relaunch below must not run the
    // fold a second time.
    EXPECT_TRUE(defaults.boolReading(std::string("ZelkorWorkspaceFoldV1")));

    // Killed in between: the next launch finds the record and offers it.
    delegate.reset();
    queue.runUntilIdle();
    launch();
    ASSERT_TRUE(delegate->panelModel().workspaceRecovery());
    EXPECT_EQ(delegate->panelModel().workspaceRecovery()->hidden, std::vector<std::string>{"Chat"});
    // The planned names come back lowercase although the commitment spelled them capitalised.
    EXPECT_EQ(delegate->panelModel().workspaceRecovery()->planned, (std::vector<std::string>{"editor", "notes"}));
}

TEST_F(WorkspaceWiringTest, AtLaunchTheWorkspaceOfASessionStillRunningIsNotOfferedBack)
{
    launch();
    commitment(workspaceCommitment());
    coachStart(CoachLaunchChoice::focus);
    delegate.reset();
    queue.runUntilIdle();

    // The session reader's first answer comes after the workspace wiring.
    liveSession();
    make();
    delegate->applicationDidFinishLaunching();
    EXPECT_FALSE(delegate->panelModel().workspaceRecovery()) << "nothing is known of the session yet";
    queue.runUntilIdle();
    ASSERT_TRUE(delegate->sessionReader().view().active);
    EXPECT_FALSE(delegate->panelModel().workspaceRecovery()) << "the workspace belongs to the running session";

    // Ended elsewhere meanwhile: the next launch offers it once the reader answers.
    delegate.reset();
    queue.runUntilIdle();
    // An empty currentSession list means no live session, so the leftover record is offered once
    // the reader answers.
    backend.answer(Call::currentSession, 200, "[]");
    launch();
    EXPECT_TRUE(delegate->panelModel().workspaceRecovery());
}

TEST_F(WorkspaceWiringTest, AnAdditionSurvivesAnEnforcementHideOnDiskToo)
{
    launch();
    commitment(workspaceCommitment());
    coachStart(CoachLaunchChoice::focus);
    auto& dynamic = *delegate->workspaces().dynamic;
    ASSERT_TRUE(dynamic.active());
    // Adds a site for this session only, before the drift monitor hides another app.
    dynamic.addForSession(*WorkspaceSubject::ofEntry("docs.example"), "docs.example");

    delegate->driftMonitor().onHidApp("org.test.Other", "Other");
    queue.runUntilIdle();

    ASSERT_TRUE(dynamic.active());
    EXPECT_EQ(dynamic.active()->sessionAddedSubjects, std::vector{*WorkspaceSubject::ofEntry("docs.example")});
    const auto onDisk = delegate->workspaces().store->loadActive();
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->sessionAddedSubjects, std::vector{*WorkspaceSubject::ofEntry("docs.example")});
    // The enforcement hide of Other joins Chat in the record, making two hidden apps, while the
    // session addition is kept rather than overwritten.
    EXPECT_EQ(onDisk->hiddenApps.size(), 2u);
    EXPECT_NE(std::find(delegate->panelModel().workspaceLive()->addedThisSession.begin(), delegate->panelModel().workspaceLive()->addedThisSession.end(),
                  "docs.example"),
        delegate->panelModel().workspaceLive()->addedThisSession.end());
}

TEST_F(WorkspaceWiringTest, WhatTheUserTurnsDownReachesTheDriftMonitor)
{
    launch();
    const auto& rejections = delegate->driftMonitor().workspaceRejections;
    ASSERT_TRUE(rejections);
    EXPECT_TRUE(rejections().empty()) << "no workspace yet";
    commitment(workspaceCommitment());
    coachStart(CoachLaunchChoice::focus);
    // Rejections are reported as lowercased keys, so "Chat" comes back as "chat".
    delegate->workspaces().dynamic->reject(*WorkspaceSubject::ofEntry("news.example"), "c1");
    delegate->workspaces().dynamic->reject(*WorkspaceSubject::ofEntry("Chat"), "c1");
    EXPECT_EQ(rejections(), (std::vector<std::string>{"news.example", "chat"}));
}

TEST_F(WorkspaceWiringTest, TheCoachsSetupIsBuiltFromTheCatalogueOffTheMainThreadAndSaved)
{
    launch();
    const auto& create = delegate->assistantActions().createWorkspace;
    using Saved = std::optional<std::pair<std::string, std::string>>;
    // Checks that no saved setup is answered before the queue runs, then that an answer exists
    // after it; a missing answer collapses to none.
    auto ask = [&](const std::optional<std::string>& name, const std::vector<std::string>& apps, const std::vector<std::string>& sites) {
        std::optional<Saved> answer;
        create(name, apps, sites, [&](Saved saved) { answer = std::move(saved); });
        EXPECT_FALSE(answer && *answer) << "a setup is answered from the main queue";
        queue.runUntilIdle();
        EXPECT_TRUE(answer) << "answered once the catalogue is read";
        return answer.value_or(std::nullopt);
    };

    const auto saved = ask("Deep", {"editor", "???"}, {"https://Docs.Example.com/a"});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->second, "Deep");
    const auto named = delegate->workspaces().store->namedWorkspaces();
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].id, saved->first);
    ASSERT_EQ(named[0].resources.size(), 2u);
    EXPECT_EQ(named[0].resources[0].bundleId, std::optional<std::string>("org.test.Editor")) << "bound to the installed app";
    EXPECT_EQ(named[0].resources[1].subject.key, "docs.example.com");

    // Nothing usable: none, and nothing written.
    EXPECT_EQ(ask(std::nullopt, {"???"}, {}), std::nullopt);
    // With the launch switch off, even a resolvable setup is refused, and the store still holds
    // just the first workspace.
    defaults.set("ZelkorWorkspaceLaunch", false);
    EXPECT_EQ(ask("Off", {"Editor"}, {}), std::nullopt);
    EXPECT_EQ(delegate->workspaces().store->namedWorkspaces().size(), 1u);
}

TEST_F(WorkspaceWiringTest, HooksAnswerTheirNeutralValuesOnceTheDelegateIsGone)
{
    launch();
    // Each hook is copied before the reset and called after it, when it must answer without the
    // delegate.
    auto& monitor = delegate->driftMonitor(); // its hooks are copied out and outlive the delegate
    const auto preparing = monitor.workspacePreparing;
    const auto handle = monitor.liveHandle;
    const auto askSince = monitor.workspaceAskOpenSince;
    const auto mayReturn = monitor.mayReturnTo;
    const auto allowances = monitor.workspaceAllowances;
    const auto rejections = monitor.workspaceRejections;
    const auto site = monitor.isWorkspaceSite;
    const auto app = monitor.isWorkspaceApp;
    auto durable = delegate->workspaces().dynamic->writeDurable;
    const auto list = delegate->panelModel().listWorkspaces;
    const auto name = delegate->assistantActions().workspaceName;
    const auto forget = delegate->assistantActions().forgetWorkspace;
    const auto create = delegate->assistantActions().createWorkspace;
    delegate.reset();

    EXPECT_FALSE(preparing());
    EXPECT_EQ(handle(), std::nullopt);
    EXPECT_EQ(askSince(), std::nullopt);
    // The neutral answer for returning to an app is to allow it.
    EXPECT_TRUE(mayReturn("org.test.Chat"));
    EXPECT_TRUE(allowances().empty());
    EXPECT_TRUE(rejections().empty());
    EXPECT_FALSE(site("docs.example"));
    EXPECT_FALSE(app("Editor"));
    std::optional<bool> saved;
    // The durable write reports failure through its callback straight away, with no queue run
    // needed.
    durable("c1", {"docs.example"}, [&](bool ok) { saved = ok; });
    EXPECT_EQ(saved, std::optional(false));
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(name("w1"), std::nullopt);
    EXPECT_FALSE(forget("w1"));
    bool answered = false;
    // Creation answers none immediately instead of waiting for the catalogue.
    create("Deep", {"Editor"}, {}, [&](auto saved) { answered = !saved; });
    EXPECT_TRUE(answered) << "none, at once";
}

TEST_F(WorkspaceWiringTest, TheCoachsNamedWorkspaceSlots)
{
    launch();
    NamedWorkspace workspace;
    workspace.id = "W1";
    workspace.name = "Writing";
    ASSERT_TRUE(delegate->workspaces().store->save(workspace));
    const auto& a = delegate->assistantActions();

    // Renaming returns the previous name, and an unknown id gives none.
    EXPECT_EQ(a.renameWorkspace("W1", "Drafts"), std::optional<std::string>("Writing"));
    EXPECT_EQ(a.renameWorkspace("nope", "Drafts"), std::nullopt);
    EXPECT_EQ(a.workspaceName("W1"), std::optional<std::string>("Drafts"));
    EXPECT_FALSE(a.forgetWorkspace("nope"));
    // A saved workspace exists, so the next one would not be the first.
    EXPECT_FALSE(delegate->panelModel().actions.isFirstWorkspace());
    EXPECT_EQ(delegate->panelModel().listWorkspaces().size(), 1u);

    defaults.set("ZelkorWorkspaceLaunch", false);
    EXPECT_TRUE(delegate->panelModel().listWorkspaces().empty());
    EXPECT_EQ(a.workspaceName("W1"), std::optional<std::string>("Drafts")); // the name does not look at the switch
    // With the switch off, forgetting is refused and the list reads empty, but the saved workspace
    // survives, so forgetting works once the switch is back on.
    EXPECT_FALSE(a.forgetWorkspace("W1"));
    defaults.set("ZelkorWorkspaceLaunch", true);
    EXPECT_TRUE(a.forgetWorkspace("W1"));
    EXPECT_TRUE(delegate->panelModel().actions.isFirstWorkspace());
}

} // namespace

namespace {

// Adds a commitment source whose update time moves forward on every read, so each guarded write is
// tied to a distinct read.
class WorkspaceAddTest : public WorkspaceWiringTest {
protected:
    void SetUp() override
    {
        WorkspaceWiringTest::SetUp();
        // Each read of the commitment finds a newer edit than the last.
        http.responder = [this, serve = http.responder](const HttpRequest& request) -> std::optional<HttpResult> {
            if (request.method == "GET" && request.url.find("select=data,updated_at") != std::string::npos) {
                ++reads;
                // The row lists Editor as an expected app, and the minute digit of the update time
                // is the read count, so the first and second reads differ.
                const json row = {{"data", {{"title", "Ship"}, {"expectedApps", json::array({"Editor"})}}},
                    {"updated_at", "2026-01-01T10:0" + std::to_string(reads) + ":00Z"}};
                return FakeHttpTransport::response(200, json::array({row}).dump());
            }
            return serve(request);
        };
    }

    // Writes a single entry to commitment c1 and returns the callback's result after draining;
    // empty means the callback never ran.
    std::optional<bool> add(const std::string& entry)
    {
        std::optional<bool> saved;
        delegate->workspaces().dynamic->writeDurable("c1", {entry}, [&](bool ok) { saved = ok; });
        queue.runUntilIdle();
        return saved;
    }

    // Number of commitment reads answered by the responder.
    int reads = 0;
};

TEST_F(WorkspaceAddTest, ALostRaceReadsOnceMoreAndRetriesUnderTheFreshGuard)
{
    launch();
    const auto refreshes = backend.count(Call::refreshContext);
    // The first write matches no rows, which stands for a lost race; every later write matches c1.
    backend.answerOnce(Call::writeCommitment, 200, "[]"); // the guard matched nothing: someone wrote first
    backend.answer(Call::writeCommitment, 200, R"([{"id":"c1"}])");

    EXPECT_EQ(add("docs.example"), std::optional(true));

    const auto writes = backend.requestsOf(Call::writeCommitment);
    // The lost write is retried exactly once, after a second read, and each attempt is guarded by
    // the update time it read.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_NE(writes[0].url.find("updated_at=eq."), std::string::npos);
    EXPECT_NE(writes[1].url.find("updated_at=eq."), std::string::npos);
    EXPECT_NE(writes[0].url, writes[1].url); // each under the time it read
    EXPECT_EQ(reads, 2);
    EXPECT_NE(writes[1].body.find("docs.example"), std::string::npos);
    // Context is refreshed once, and only after the write succeeds.
    EXPECT_EQ(backend.count(Call::refreshContext), refreshes + 1);
}

TEST_F(WorkspaceAddTest, ASecondLostRaceIsAFailureAndAnEntryAlreadyThereWritesNothing)
{
    launch();
    const auto refreshes = backend.count(Call::refreshContext);
    // Every write matches nothing, so after the one retry the add fails and no refresh follows.
    backend.answer(Call::writeCommitment, 200, "[]");
    EXPECT_EQ(add("docs.example"), std::optional(false));
    EXPECT_EQ(backend.count(Call::writeCommitment), 2u);
    EXPECT_EQ(backend.count(Call::refreshContext), refreshes);

    // Editor is already among the commitment's expected apps, so the add succeeds without another
    // write.
    EXPECT_EQ(add("Editor"), std::optional(true));
    EXPECT_EQ(backend.count(Call::writeCommitment), 2u);
}

} // namespace

/*
 * Runs the real delegate with fake desktop seams against the local development server: every
 * request goes through an intercepting transport that records it and can run a hook just before it
 * is sent. The main queue runs in virtual time, so tests either spin the real event loop until a
 * condition holds (settle) or step virtual time in half-second slices (pass), then read back what
 * the server stored over REST or straight from its SQLite file. The tests cover a racing writer
 * and guarded retries, another user's rows, putting work back, repeats, a start sheet, and the
 * coach's parsed commands with undo.
 */
#include "DelegateRig.h"
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "InterceptingTransport.h"
#include "SpinEventLoop.h"
#include "StoredRows.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"
#include "session/SessionReader.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/model/WorkspaceResolverRules.h"

using nlohmann::json;

namespace {

// The delegate's wiring against the local backend: every seam of the
// desktop is a fake, the main queue runs in virtual time set to now, and
// every request goes to the server, where the test reads what it stored.
class LiveBackendWiringTest : public DelegateRig {
protected:
    void SetUp() override
    {
        // Virtual time starts at the real wall time so times the program computes line up with the
        // server's timestamps.
        queue.setWallTime(std::chrono::system_clock::now());
        workspaceSystem.add("org.test.Editor", "Editor", false);
        workspaceSystem.add("org.test.Notes", "Notes", false);
        workspaceSystem.add("org.test.Chat", "Chat", true);
        // A signed-in session that expires an hour from now is saved before the delegate is made,
        // so it starts signed in.
        user = client.signIn("wiring@example.com");
        SessionStore store("auth-session", storeFolder(), keychain, queue.clock());
        ASSERT_TRUE(store.saveSession(AuthSession{user.accessToken, user.refreshToken, nowSeconds() + 3600, user.id, user.email}));
        // Every request is recorded in sent in order, then handed to the test's onSend hook, which
        // can act on the server before that request goes out.
        transport.beforeSend = [this](const HttpRequest& request) {
            sent.push_back(request);
            if (onSend) onSend(request);
        };
        makeOn(transport, liveStreams, BackendConfig{server.url(), server.publishableKey()});
    }
    void TearDown() override
    {
        // The delegate is destroyed first and the queue is then run dry, so work it left queued
        // runs before the fixture's fields go away.
        delegate.reset();
        queue.runUntilIdle();
    }

    // Runs the real event loop and what the queue has due until `done`.
    bool settle(const std::function<bool()>& done, int limitMs = 10000) { return settleWith(queue, done, limitMs); }
    // Lets `seconds` of virtual time pass, in steps, with the network answering between them.
    void pass(double seconds)
    {
        // Steps of 0.5 s, so pass(2) advances four times and drains the network after each step.
        for (double at = 0; at < seconds; at += 0.5) {
            queue.advanceBy(Seconds(0.5));
            drainWith(queue, 20);
        }
    }

    json rows(const std::string& pathAndQuery) { return DevServerClient::json(client.get(user, pathAndQuery)); }
    // Throws if the row is not visible to this user, since at(0) needs one row.
    json data(const std::string& id) { return rows("/rest/v1/commitments?select=data&id=eq." + id).at(0)["data"]; }
    std::string seed(json data) { return client.seedCommitment(user, std::move(data))["id"]; }

    // Counts requests from index from on whose method matches and whose URL or body contains
    // fragment.
    std::size_t sentSince(std::size_t from, const std::string& method, const std::string& fragment) const
    {
        std::size_t n = 0;
        for (std::size_t i = from; i < sent.size(); ++i)
            if (sent[i].method == method && (sent[i].url + sent[i].body).find(fragment) != std::string::npos) ++n;
        return n;
    }

    DevServerHarness server;
    DevServerClient client{server};
    InterceptingTransport transport;
    LiveHttpTransport liveStreams;
    DevServerClient::User user;
    std::vector<HttpRequest> sent;
    std::function<void(const HttpRequest&)> onSend;
};

TEST_F(LiveBackendWiringTest, ARacingWriterCostsOneReReadAndOneGuardedRetry)
{
    launch();
    const std::string id = seed(json{{"title", "Ship"}, {"expectedApps", {"Editor"}}});
    bool raced = false;
    onSend = [&](const HttpRequest& request) {
        // Acts once, on the first PATCH of this commitment, writing a new title directly to the
        // server before that PATCH is sent.
        if (raced || request.method != "PATCH" || request.url.find("commitments?id=eq." + id) == std::string::npos) return;
        raced = true; // someone else writes first
        json theirs = data(id);
        theirs["title"] = "Ship it today";
        EXPECT_LT(client.patch(user, "/rest/v1/commitments?id=eq." + id, json{{"data", theirs}}).status, 300);
    };
    const std::size_t from = sent.size();
    std::optional<bool> saved;
    delegate->workspaces().dynamic->writeDurable(id, {"docs.example"}, [&](bool ok) { saved = ok; });
    // Settles once the save has answered and the write's single context refresh has been sent.
    ASSERT_TRUE(settle([&] { return saved.has_value() && sentSince(from, "POST", "refresh_context") == 1; }));

    EXPECT_EQ(saved, std::optional(true));
    // Two reads of data and updated_at: the first before writing, the second after the first
    // guarded PATCH found the row changed.
    EXPECT_EQ(sentSince(from, "GET", "commitments?select=data,updated_at&id=eq." + id), 2u) << "one re-read";
    std::vector<std::string> writes;
    for (std::size_t i = from; i < sent.size(); ++i)
        if (sent[i].method == "PATCH" && sent[i].url.find("commitments?id=eq." + id) != std::string::npos) writes.push_back(sent[i].url);
    ASSERT_EQ(writes.size(), 2u) << "one retry";
    EXPECT_NE(writes[1].find("updated_at=eq."), std::string::npos) << "the retry is guarded too";
    // The retry carries the updated_at read the second time, so its URL differs from the first
    // attempt.
    EXPECT_NE(writes[0], writes[1]) << "by the time it read again";
    const auto stored = data(id);
    // The retry merged onto the other writer's data, so their title stays and the new place is
    // added.
    EXPECT_EQ(stored["title"], "Ship it today") << "the other write is kept";
    EXPECT_NE(stored.dump().find("docs.example"), std::string::npos) << stored.dump();
}

TEST_F(LiveBackendWiringTest, AnotherUsersCommitmentIsNeverReadNorWritten)
{
    launch();
    const auto other = client.signIn("other-wiring@example.com");
    const std::string theirs = client.seedCommitment(other, json{{"title", "Theirs"}, {"expectedApps", {"Editor"}}, {"plannedMinutes", 30}})["id"];
    // Read as the other user, to compare against afterwards and show the row did not change.
    const auto before = DevServerClient::json(client.get(other, "/rest/v1/commitments?select=data,updated_at&id=eq." + theirs));
    const std::size_t from = sent.size();

    std::optional<bool> saved;
    delegate->workspaces().dynamic->writeDurable(theirs, {"docs.example"}, [&](bool ok) { saved = ok; });
    std::optional<CoachWriteResult> written;
    delegate->assistantActions().coachWrite(theirs, CoachWrite{CoachWrite::Length{45}}, [&](CoachWriteResult result) { written = result; });
    // Both calls must answer before the checks; the test user cannot see the other user's row, so
    // neither has anything to change.
    ASSERT_TRUE(settle([&] { return saved && written; }));

    EXPECT_EQ(saved, std::optional(false));
    EXPECT_FALSE(written->ok);
    EXPECT_EQ(sentSince(from, "PATCH", "commitments"), 0u) << "nothing found, nothing written";
    EXPECT_EQ(DevServerClient::json(client.get(other, "/rest/v1/commitments?select=data,updated_at&id=eq." + theirs)), before);
}

TEST_F(LiveBackendWiringTest, PuttingBackWorkedOnWorkKeepsItsProgressAndTheOutcomesReachThePanel)
{
    const std::string worked = seed(json{{"title", "Worked on"}, {"status", "archived"}});
    const std::string fresh = seed(json{{"title", "Never started"}, {"status", "archived"}});
    // One session on record, started an hour ago, for the worked-on commitment only.
    const auto startMs = std::to_string(static_cast<long long>(nowSeconds() * 1000) - 3600 * 1000);
    client.seed(user, "sessions",
        json::array({json{{"commitment_id", worked}, {"state", "completed"}, {"mode", "guard"}, {"owner_device", "mac"},
            {"data", json{{"actualStart", startMs}}}}}));
    launch();
    auto& panel = delegate->panelModel();
    panel.reloadLedger();
    // The ledger is loaded first so putting back runs on a known record.
    ASSERT_TRUE(settle([&] { return panel.ledger() && !panel.ledger()->days.empty(); })) << "the record is loaded";

    panel.actions.putBackCommitment(worked);
    ASSERT_TRUE(settle([&] { return data(worked).value("status", "") != "archived"; }));
    // The commitment with a session returns as "progressed"; the one below with none returns as
    // "draft".
    EXPECT_EQ(data(worked)["status"], "progressed") << "a commitment with a session on record is not a draft again";
    ASSERT_TRUE(settle([&] { return panel.commitmentNotice() == std::optional<std::string>("Back on today."); }))
        << "the outcome shows in the window";
    panel.actions.putBackCommitment(fresh);
    ASSERT_TRUE(settle([&] { return data(fresh).value("status", "") != "archived"; }));
    EXPECT_EQ(data(fresh)["status"], "draft");
}

TEST_F(LiveBackendWiringTest, ARepeatRunsOneAtATimeAndAPlacesWriteRefreshesTheContextOnce)
{
    launch();
    const std::string id = seed(json{{"title", "Weekly review"}, {"status", "completed"}, {"expectedApps", {"Editor"}}});
    std::size_t from = sent.size();
    auto& panel = delegate->panelModel();
    // Pressed twice in a row; the second press must not send a second repeat while the first is in
    // flight.
    panel.actions.repeatCommitment(id);
    panel.actions.repeatCommitment(id);
    ASSERT_TRUE(settle([&] { return !panel.repeatingCommitmentId() && panel.commitmentNotice(); }));
    // Two more seconds of virtual time so a queued second request would have had time to go out.
    pass(2);
    EXPECT_EQ(sentSince(from, "POST", "repeat_commitment"), 1u) << "the second press waited on the first";

    from = sent.size();
    std::optional<CoachWriteResult> written;
    delegate->assistantActions().coachWrite(id, CoachWrite{CoachWrite::Place{{"Notes"}, {}}}, [&](CoachWriteResult result) { written = result; });
    // Waits until the write has answered and at least one refresh was sent, then passes time to
    // catch any extra refresh.
    ASSERT_TRUE(settle([&] { return written && sentSince(from, "POST", "refresh_context") >= 1; }));
    pass(2);
    EXPECT_TRUE(written->ok);
    EXPECT_EQ(sentSince(from, "POST", "refresh_context"), 1u) << "one context refresh per write";
}

TEST_F(LiveBackendWiringTest, ASheetStartStoresItsPreparationAndTheRemovalLeavesTheNextContext)
{
    launch();
    // minimumProgress is empty, which makes the definition incomplete, so starting opens the
    // preparation sheet and does not start at once.
    const std::string id = seed(json{{"outcomeStatement", "Ship the draft"}, {"definitionOfDone", "Draft sent"}, {"minimumProgress", ""},
        {"expectedApps", {"Editor", "Notes"}}});
    auto& panel = delegate->panelModel();
    delegate->assistantActions().start(id, std::nullopt, CoachLaunchChoice::focus, [](StartOutcome) {});
    ASSERT_TRUE(settle([&] { return panel.startSheet().has_value(); })) << "an incomplete definition opens the sheet";
    EXPECT_EQ(panel.startingCommitmentId(), std::optional(id));

    const auto preflight = *panel.startSheet();
    std::vector<WorkspaceResourceState> states;
    for (const auto& state : preflight.states) {
        states.push_back(WorkspaceResolverRules::resourceState(state));
        // Notes is marked removed, so the session's workspace keeps only Editor.
        if (states.back().resource.displayName == "Notes") states.back().readiness = WorkspaceReadiness::removed;
    }
    // The preparation typed into the sheet: "One page" as the minimum progress and 45 minutes,
    // which the session row must store.
    SessionPreparationDraft draft{"Draft sent", "One page", std::nullopt, 45, {"Editor"}, {}, "", WorkspaceMode::focus};
    const std::size_t from = sent.size();
    panel.actions.startWorkspace(preflight, WorkspaceMode::focus, true, draft, states, std::nullopt);
    // The removal is written, then the server is asked to rebuild the session's lists.
    const auto written = [&] {
        for (std::size_t i = from; i < sent.size(); ++i)
            if (sent[i].method == "PATCH" && sent[i].url.find("commitments?id=eq." + id) != std::string::npos) return i;
        return sent.size();
    };
    ASSERT_TRUE(settle([&] { return written() < sent.size() && sentSince(written(), "POST", "refresh_context") == 1; }))
        << "the removal went to the server";

    const auto sessions = rows("/rest/v1/sessions?select=id,data&commitment_id=eq." + id);
    ASSERT_EQ(sessions.size(), 1u) << sessions.dump();
    const auto preparation = sessions[0]["data"].value("preparation", json::object());
    EXPECT_EQ(preparation.value("minimumProgressAtStart", ""), "One page") << sessions.dump();
    EXPECT_EQ(preparation.value("plannedMinutes", 0), 45);
    EXPECT_EQ(data(id)["expectedApps"], json::array({"Editor"}));
    // The server's rebuilt context names the new session and allows Editor but not the removed
    // Notes.
    const auto context = DevServerClient::json(client.brain(user, "refresh_context"));
    EXPECT_EQ(context["sessionId"], sessions[0]["id"]);
    EXPECT_NE(std::find(context["allow"].begin(), context["allow"].end(), "Editor"), context["allow"].end()) << context.dump();
    EXPECT_EQ(std::find(context["allow"].begin(), context["allow"].end(), "Notes"), context["allow"].end()) << context.dump();

    // The reader's next read finds the session live, which ends the starting mark.
    pass(2);
    ASSERT_TRUE(settle([&] { return delegate->sessionReader().view().active.has_value(); }));
    EXPECT_EQ(panel.startingCommitmentId(), std::nullopt);
}

// The coach on the program's own wiring: a turn is typed into the card as
// the panel would, sent to the server's rules, and its acts carried out.
class LiveCoachTest : public LiveBackendWiringTest {
protected:
    // Types a turn and dispatches it as the panel would, then settles until the coach is neither
    // thinking nor busy.
    void say(const std::string& text)
    {
        auto& coach = delegate->assistant();
        coach.setInput(text);
        coach.dispatchTurn();
        ASSERT_TRUE(settle([&] {
            const auto& s = coach.state();
            return s.phase != AssistantModel::Phase::thinking && !s.busy;
        })) << text;
    }
    int minutes(const std::string& id) { return data(id).value("plannedMinutes", 0); }
    std::string status(const std::string& id) { return data(id).value("status", ""); }
    // Each result row from the server's SQLite file as "type ok error", with "-" for no error, in
    // turn order and then insertion order.
    std::vector<std::string> results() const
    {
        return storedRows(server.dataDir() / "zelkor-devserver.sqlite3",
            "SELECT type || ' ' || ok || ' ' || coalesce(error, '-') FROM coach_results ORDER BY turn_id, rowid");
    }
};

TEST_F(LiveCoachTest, CommandsJoinedByThenTakeEachRouteAndUndoBringsTheRowsBack)
{
    launch();
    // Distinct createdAt values fix which commitment is 1 and which is 2 in the coach's commands.
    const std::string one = seed(json{{"title", "One"}, {"plannedMinutes", 30}, {"createdAt", 1}});
    const std::string two = seed(json{{"title", "Two"}, {"plannedMinutes", 30}, {"createdAt", 2}});
    auto& coach = delegate->assistant();
    coach.begin();

    // Changes act at once, each with its real outcome reported; undo puts the rows back.
    say("length 1 45 then aside 2 then at 1 banana");
    EXPECT_EQ(minutes(one), 45);
    EXPECT_NE(status(two), "scheduled");
    ASSERT_TRUE(coach.state().undoOffer);
    // Results are written by the server, so the test waits until all three are stored.
    ASSERT_TRUE(settle([&] { return results().size() == 3; }));
    const auto reported = results();
    EXPECT_EQ(reported[0], "set_length 1 -");
    EXPECT_EQ(reported[1], "set_aside 1 -");
    EXPECT_EQ(reported[2].rfind("reschedule 0 ", 0), 0u) << reported[2];
    coach.undo();
    ASSERT_TRUE(settle([&] { return !coach.state().busy; }));
    // Undo reports a single "Undone." line and puts both rows back as they were.
    EXPECT_EQ(coach.state().results, (std::vector<CoachResultLine>{{"Undone.", CoachResultLine::Kind::done}}));
    EXPECT_EQ(minutes(one), 30);
    EXPECT_EQ(status(two), "scheduled");

    // A weighty act among others waits for a yes.
    say("mark 1 then length 2 20");
    ASSERT_TRUE(coach.state().pendingAct);
    EXPECT_EQ(status(one), "scheduled");
    coach.confirmAct();
    ASSERT_TRUE(settle([&] { return !coach.state().busy && minutes(two) == 20; }));
    EXPECT_NE(status(one), "scheduled");
    // A turn that needed a yes leaves no undo offer.
    EXPECT_FALSE(coach.state().undoOffer);

    // One deletion goes one by one: asked, then carried out.
    say("delete 1");
    ASSERT_TRUE(coach.state().pendingAct);
    coach.confirmAct();
    ASSERT_TRUE(settle([&] { return rows("/rest/v1/commitments?select=id&id=eq." + two).empty(); }));
    ASSERT_TRUE(settle([&] { return results().back() == "delete_commitment 1 -"; }));
}

TEST_F(LiveCoachTest, ASummonedCardPausesTheSessionForACallAndItsLengthChangeIsUndone)
{
    launch();
    const std::string one = seed(json{{"title", "One"}, {"plannedMinutes", 30}, {"createdAt", 1}});
    const std::string two = seed(json{{"title", "Two"}, {"plannedMinutes", 30}, {"createdAt", 2}});
    // The session is started by the backend as from the phone; refresh makes the reader pick it up
    // before the coach acts.
    const std::string sessionId = DevServerClient::json(client.brain(user, "start_session", json{{"commitmentId", one}, {"device", "phone"}}))["sessionId"];
    delegate->sessionReader().refresh();
    ASSERT_TRUE(settle([&] { return delegate->sessionReader().view().active.has_value(); }));

    delegate->panelModel().actions.summonCoach();
    ASSERT_TRUE(delegate->coachPanel().isOpen());
    // A pause and a length change in one turn: the session row turns paused and Two's length
    // becomes 45.
    say("pause for a call then length 2 45");

    ASSERT_TRUE(settle([&] { return rows("/rest/v1/sessions?select=state&id=eq." + sessionId).at(0)["state"] == "paused"; }))
        << rows("/rest/v1/sessions?select=state&id=eq." + sessionId).dump();
    // Read again so the program's own view shows the paused state, not only the server row.
    delegate->sessionReader().refresh();
    EXPECT_TRUE(settle([&] {
        const auto& live = delegate->sessionReader().view().active;
        return live && live->state == "paused";
    })) << "the program reads it paused";
    EXPECT_EQ(minutes(two), 45);
    ASSERT_TRUE(settle([&] { return results().size() == 2; }));
    EXPECT_EQ(results(), (std::vector<std::string>{"pause 1 -", "set_length 1 -"}));

    auto& coach = delegate->assistant();
    ASSERT_TRUE(coach.state().undoOffer);
    coach.undo();
    ASSERT_TRUE(settle([&] { return !coach.state().busy; }));
    EXPECT_EQ(minutes(two), 30);
    // Undo brings Two's length back to 30, but the session stays paused.
    EXPECT_EQ(rows("/rest/v1/sessions?select=state&id=eq." + sessionId).at(0)["state"], "paused") << "a pause is not undone";
}

} // namespace

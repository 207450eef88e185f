/*
 * Runs the panel model and its real loaders against a local dev backend, turning the real event
 * loop with spinUntil until the model settles. SetUp hands the loaders to the model once, so every
 * model reload goes over the wire. Tests seed data through the backend client as a signed-in user,
 * start the reloads, and wait for the loading flags to drop before checking what the panel holds.
 * One test checks that the seeded user's commitment, insights, ledger and recap reach the panel
 * while a fresh second user sees none after a reset. The other checks that a policy switch the
 * server refuses leaves the shown list as it was.
 */
#include "../devserver/SignedInBackend.h"
#include "FakeBrowserCatalog.h"
#include "FakeUserDefaults.h"
#include "SpinEventLoop.h"
#include "WireTime.h"
#include "panel/PanelLoaders.h"
#include "panel/PanelModel.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The panel model with its loaders on the real event loop, against a local
// backend where one user has a finished session with activity and a second
// user has nothing.
class PanelDevServerTest : public ::testing::Test, protected SignedInBackend {
protected:
    FakeBrowserCatalog browsers;
    FakeUserDefaults defaults;
    // Built on the clock and queue inherited from SignedInBackend, so work the model posts runs on
    // the same loop that spinUntil turns.
    PanelModel model{clock, queue, defaults};
    // The loaders share the model's queue and clock and use the backend's calls, supa and gate
    // objects, with fake browsers, so only the network side is real.
    std::shared_ptr<PanelLoaders> loaders = std::make_shared<PanelLoaders>(*calls, *supa, *gate, browsers, queue, clock);
    std::string sessionId;

    // Hands the loaders to the model so its reload calls reach the backend; the refused-switch
    // test later swaps two of these hooks for wrappers around the same loaders.
    void SetUp() override { loaders->fill(model); }

    // Calls a backend action as the given user and records a failure, naming the action and body,
    // on any status but 200. EXPECT rather than ASSERT means the parsed body is still returned, so
    // callers can index into it.
    Json ok(const DevServerClient::User& who, const std::string& action, const Json& extra)
    {
        const auto response = client.brain(who, action, extra);
        EXPECT_EQ(response.status, 200) << action << ": " << response.body;
        return DevServerClient::json(response);
    }

    // A commitment, a session on it that ran 20 minutes and ended, and the
    // Mac's activity during it.
    void seedFinishedSession(const DevServerClient::User& who)
    {
        // The outcome statement is what the ledger entry is later expected to show as its title,
        // in place of the commitment's title.
        const std::string commitmentId = client.seedCommitment(who, Json{{"title", "Essay"}, {"outcomeStatement", "Finish the essay"}, {"expectedApps", Json::array({"Code"})}})["id"];
        // The session id is kept in the fixture so the end event and the activity rows below can
        // point at it.
        sessionId = ok(who, "start_session", Json{{"commitmentId", commitmentId}, {"device", "mac"}})["sessionId"];
        const std::int64_t start = WireTime::ms(std::chrono::system_clock::now());
        // Session end in wire milliseconds: 20 × 60'000 = 1'200'000 ms after the start.
        const std::int64_t end = start + 20 * 60'000;
        // Ends the session with one end_session event at sequence 1, whose id is built from the
        // session id. The event and its payload both carry the end time.
        ok(who, "apply_events",
            Json{{"sessionId", sessionId}, {"events", Json::array({Json{{"id", "end-" + sessionId}, {"seq", 1}, {"device", "mac"}, {"at", end},
                                                          {"event", {{"type", "end_session"}, {"at", end}}}}})}});
        Json rows = Json::array();
        // Three back-to-back five-minute rows. Row i runs from start + i × 300'000 to start + (i +
        // 1) × 300'000, so row 2 ends at start + 900'000, inside the 20-minute session.
        for (int i = 0; i < 3; ++i) {
            rows.push_back(Json{{"ext_id", "mac-" + std::to_string(i)}, {"device", "mac"}, {"started_at", WireTime::iso(start + i * 300'000)},
                {"ended_at", WireTime::iso(start + (i + 1) * 300'000)}, {"app_bundle", "com.microsoft.VSCode"}, {"app_name", "Code"},
                {"window_title", "essay.md"}, {"session_id", sessionId}});
        }
        // ASSERT inside a void helper only leaves the helper; the calling test goes on, but the
        // failure is still recorded.
        ASSERT_EQ(client.post(who, "/rest/v1/activity_events", rows).status, 201);
    }

    // Starts every reload the panel shows, then waits until commitments, insights and ledger are
    // no longer loading and the weekly report has a fetch time.
    void loadAll()
    {
        model.reloadCommitments();
        model.reloadInsights();
        model.reloadLedger();
        // Passing true forces both report loads even when a report is still fresh.
        model.reloadWeekly(true);
        model.reloadMonthly(true);
        spinUntil([&] { return !model.loadingCommitments() && !model.loadingInsights() && !model.loadingLedger() && model.weeklyFetchedAt(); });
        // The first wait only needs a fetch time. This second, bounded wait holds out for the
        // weekly report value itself.
        spinUntil([&] { return model.weekly().has_value(); }, 3000);
    }
};

TEST_F(PanelDevServerTest, TheSeededUsersLoadersFillThePanelAndTheOtherSeesNone)
{
    // Seeds as the user that signIn returns, so every row belongs to that account.
    seedFinishedSession(signIn("seeded@example.com"));
    loadAll();
    EXPECT_EQ(model.commitments().size(), 1u);
    ASSERT_TRUE(model.insights());
    EXPECT_EQ(model.insights()->sessionsRun, 1);
    ASSERT_TRUE(model.weekly());
    ASSERT_TRUE(model.ledger());
    ASSERT_EQ(model.ledger()->days.size(), 1u);
    // at(0) throws instead of reading past the end if the day holds no entries.
    const auto entry = model.ledger()->days[0].entries.at(0);
    EXPECT_EQ(entry.title, "Finish the essay") << "named by the outcome statement";
    ASSERT_TRUE(entry.endMs) << "the record keeps the session's end";

    // Revealing a recap first stores a placeholder under the entry id. The wait ends once the
    // loaded answer replaces it.
    model.revealLedgerRecap(entry);
    spinUntil([&] { return model.ledgerRecaps().at(entry.id) != PanelModel::kRecapPlaceholder; });
    EXPECT_NE(model.ledgerRecaps().at(entry.id), PanelModel::kNoRecap) << "a finished session with activity gets its line";

    // Clears the first account from the model before the second signs in, so the empty results
    // below come from the new user's loads and not from leftovers.
    model.reset();
    signIn("other@example.com");
    loadAll();
    EXPECT_TRUE(model.commitments().empty());
    ASSERT_TRUE(model.insights());
    EXPECT_EQ(model.insights()->sessionsRun, 0);
    ASSERT_TRUE(model.ledger());
    EXPECT_TRUE(model.ledger()->days.empty());
}

TEST_F(PanelDevServerTest, ARefusedSwitchKeepsTheLastList)
{
    signIn("policies@example.com");
    bool learned = false;
    // Wraps the loaders' learn call to record that it answered, so the test can wait on the real
    // round trip before copying the list.
    model.loadLearnData = [this, &learned](auto done) {
        loaders->loadLearn([&learned, done](auto answer) {
            learned = true;
            done(answer);
        });
    };
    model.reloadLearn();
    spinUntil([&] { return learned; });
    // A copy of the list as loaded, to compare with the list after the refused switch.
    const auto before = model.policies();
    bool answered = false;
    model.setPolicyEnabled = [this, &answered](const std::string& id, bool on, auto done) {
        loaders->setPolicyEnabled(id, on, [&answered, done](auto policies) {
            answered = true;
            done(policies);
        });
    };
    // An id that belongs to no policy of this user, so the server refuses the switch.
    model.togglePolicy("someone-elses", false);
    spinUntil([&] { return answered; });
    // A bounded spin whose condition never holds. It lets work posted after the answer run before
    // the list is compared.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(model.policies(), before) << "a 404 is a failure: the list stays";
}

} // namespace

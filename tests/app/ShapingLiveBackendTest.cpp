/*
 * Drives the app end to end against a local development server. Each test signs in a fresh user
 * through the server client and saves that session so the launched delegate starts signed in. It
 * then works the dashboard's shaping composer or day dump and checks what the backend stored,
 * through REST rows and the server's SQLite file. Every asynchronous step is awaited with settle,
 * which pumps the queue until a condition holds or a time limit passes. shapeAndAdd repeats the
 * composer's closing order: add, record, reset.
 */
#include "DelegateRig.h"
#include "DevServerClient.h"
#include "DevServerHarness.h"
#include "InterceptingTransport.h"
#include "SpinEventLoop.h"
#include "StoredRows.h"
#include "app/PanelWindow.h"
#include "app/ZelkorRoot.h"
#include "panel/ZelkorDashboard.h"

using nlohmann::json;

namespace {

// The Today composer's shaping conversation and the day dump of the main
// window's dashboard, on the delegate's own slots against the local
// backend; each road signs in a fresh user.
class ShapingLiveBackendTest : public DelegateRig {
protected:
    void SetUp() override
    {
        // The queue's wall time starts at the real time, since the saved session below gets an
        // expiry one hour past nowSeconds().
        queue.setWallTime(std::chrono::system_clock::now());
        user = client.signIn("shaping@example.com");
        SessionStore store("auth-session", storeFolder(), keychain, queue.clock());
        // The session must be stored before makeOn and launch so the delegate finds a signed-in
        // user when it starts; the ASSERT stops the test if saving fails.
        ASSERT_TRUE(store.saveSession(AuthSession{user.accessToken, user.refreshToken, nowSeconds() + 3600, user.id, user.email}));
        makeOn(transport, liveStreams, BackendConfig{server.url(), server.publishableKey()});
        launch();
        // Onboarding is switched off before the window shows, so the check below can expect the
        // dashboard itself.
        delegate->panelModel().setOnboardingActive(false);
        delegate->showWindow();
        ASSERT_TRUE(settle([&] { return dashboard() != nullptr; })) << "the dashboard shows once signed in";
    }
    void TearDown() override
    {
        // The delegate goes first, then the queue is drained, so work it posts while shutting down
        // runs while the server and transports still exist.
        delegate.reset();
        queue.runUntilIdle();
    }

    // Returns null while there is no window, so settle predicates can poll it before the window
    // appears.
    ZelkorDashboard* dashboard() { return delegate->window() ? delegate->window()->root().dashboard() : nullptr; }
    PanelActions& actions() { return delegate->panelModel().actions; }
    bool settle(const std::function<bool()>& done, int limitMs = 10000) { return settleWith(queue, done, limitMs); }
    json rows(const std::string& pathAndQuery) { return DevServerClient::json(client.get(user, pathAndQuery)); }
    std::vector<std::string> shapingRecords()
    {
        // Each row is the outcome and the JSON list of commitment ids joined by a space, oldest
        // first, for example "added" followed by the two ids the add returned.
        return storedRows(server.dataDir() / "zelkor-devserver.sqlite3",
            "SELECT json_extract(payload, '$.outcome') || ' ' || json_extract(payload, '$.commitmentIds') FROM shaping_records ORDER BY created_at");
    }

    // Shapes the words in the dashboard's composer and adds what comes back,
    // the way the composer ends a conversation: the add, then the record,
    // then a reset.
    std::vector<std::string> shapeAndAdd(const std::string& words)
    {
        auto& shape = dashboard()->shape();
        shape.setText(words);
        shape.send(actions());
        // EXPECT rather than ASSERT is used because the helper returns a value; a failure is
        // reported and the helper carries on.
        EXPECT_TRUE(settle([&] { return !shape.shaping(); }, 5000)) << "a reply within 5 s";
        EXPECT_EQ(shape.proposals().size(), 2u);
        // The source is labelled "fallback" when the reply came from the fallback shaper and
        // "coach" otherwise; the tests read this back as the commitment's shapedBy field.
        const ShapingProvenance provenance{shape.sourceText(), shape.shapedByFallback() ? "fallback" : "coach", shape.precedentUsed()};
        std::optional<std::vector<std::string>> added;
        actions().addShaped(shape.proposals(), "", std::nullopt, provenance, [&](std::optional<std::string> error, std::vector<std::string> ids) {
            EXPECT_FALSE(error) << *error;
            added = std::move(ids);
        });
        EXPECT_TRUE(settle([&] { return added.has_value(); }));
        // If the add never answered, the record is sealed with an empty id list instead of failing
        // on an empty optional.
        actions().recordShaping(shape.sealedRecord(ShapingRecord::Outcome::added, added.value_or(std::vector<std::string>{}), std::nullopt, ""));
        // Reset and an empty record leave the composer clear, which the first test checks through
        // an empty proposal list.
        shape.reset(false);
        shape.setRecord({});
        return added.value_or(std::vector<std::string>{});
    }

    DevServerHarness server;
    DevServerClient client{server};
    InterceptingTransport transport;
    LiveHttpTransport liveStreams;
    DevServerClient::User user;
};

TEST_F(ShapingLiveBackendTest, TheComposerShapesTwoProposalsAndAddsThemInOrder)
{
    const auto ids = shapeAndAdd("tidy the garage and call the bank");
    ASSERT_EQ(ids.size(), 2u);
    std::map<std::string, json> stored;
    // Commitments are keyed by id so each returned id can be matched to its stored title, proving
    // the proposals were added in the order of the words.
    for (const auto& row : rows("/rest/v1/commitments?select=id,data")) stored[row["id"]] = row["data"];
    EXPECT_EQ(stored[ids[0]].value("title", ""), "tidy the garage");
    EXPECT_EQ(stored[ids[1]].value("title", ""), "call the bank");
    EXPECT_EQ(stored[ids[0]].value("shapedBy", ""), "coach");

    std::vector<std::string> records;
    // Shaping records are written asynchronously, so the table is polled; the assignment inside
    // the predicate keeps the last read for the comparison below.
    ASSERT_TRUE(settle([&] { return !(records = shapingRecords()).empty(); }));
    EXPECT_EQ(records, (std::vector<std::string>{"added " + json(ids).dump()}));
    EXPECT_TRUE(dashboard()->shape().proposals().empty());
}

TEST_F(ShapingLiveBackendTest, WithTheAiSwitchOffTheProvenanceSaysFallback)
{
    // Switching AI off through the brain endpoint should make the shaping come from the fallback,
    // which the stored shapedBy then shows.
    ASSERT_EQ(client.brain(user, "set_prefs", json{{"aiEnabled", false}}).status, 200);
    const auto ids = shapeAndAdd("tidy the garage and call the bank");
    ASSERT_EQ(ids.size(), 2u);
    const auto row = rows("/rest/v1/commitments?select=data&id=eq." + ids[0]);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0]["data"].value("shapedBy", ""), "fallback");
}

TEST_F(ShapingLiveBackendTest, TheDayDumpNarrowsTicksShapesAndCommits)
{
    auto& dump = dashboard()->dayDump();
    dump.setText("Write the report\nFix the login bug\nPlan the offsite\nReply to Sam\nBook the dentist\nWater the plants");
    dump.narrow(actions());
    ASSERT_TRUE(settle([&] { return !dump.busy(); }));
    ASSERT_FALSE(dump.error()) << *dump.error();
    ASSERT_EQ(dump.items().size(), 6u);
    EXPECT_EQ(dump.stage(), DayDumpModel::Stage::picking);

    // Keep exactly the second and the fourth.
    const auto written = dump.items();
    // Everything narrow picked is unpicked first, so only the two toggles below decide the
    // selection, whatever narrow chose by default.
    for (const auto& item : written)
        if (item.picked) dump.toggle(item.id);
    const auto second = dump.items()[1].id;
    const auto fourth = dump.items()[3].id;
    // The fourth is toggled before the second, yet the first proposal is expected from the second
    // item, so proposals must not follow the toggle order.
    dump.toggle(fourth);
    dump.toggle(second);
    EXPECT_EQ(dump.pickedCount(), 2);
    dump.shapeChosen(actions());
    ASSERT_TRUE(settle([&] { return !dump.busy(); }));
    ASSERT_EQ(dump.stage(), DayDumpModel::Stage::proposing) << dump.error().value_or("");
    ASSERT_EQ(dump.proposals().size(), 2u);
    EXPECT_EQ(dump.source(dump.proposals()[0].id), "Fix the login bug");

    bool done = false;
    dump.commit(actions(), [&] { done = true; });
    ASSERT_TRUE(settle([&] { return done; }));
    EXPECT_EQ(dump.justAdded(), 2);
    // After a commit the model returns to picking and reports two items just added.
    EXPECT_EQ(dump.stage(), DayDumpModel::Stage::picking);

    // The backend's items carry the new ids at the right items.
    const auto stored = rows("/rest/v1/day_dumps?select=record");
    ASSERT_EQ(stored.size(), 1u);
    const auto& items = stored[0]["record"]["items"];
    std::map<std::string, std::string> byItem;
    for (const auto& item : items)
        if (item.contains("commitmentId")) byItem[item["id"]] = item["commitmentId"];
    ASSERT_EQ(byItem.size(), 2u) << items.dump();
    std::map<std::string, json> commitments;
    for (const auto& row : rows("/rest/v1/commitments?select=id,data")) commitments[row["id"]] = row["data"];
    EXPECT_EQ(commitments[byItem[second]].value("title", ""), "Fix the login bug");
    EXPECT_EQ(commitments[byItem[fourth]].value("title", ""), "Reply to Sam");

    // The next refresh shows them committed.
    DayDumpModel fresh;
    fresh.refresh(actions());
    ASSERT_TRUE(settle([&] { return !fresh.items().empty(); }));
    EXPECT_EQ(fresh.committed().size(), 2u);
    dump.refresh(actions());
    ASSERT_TRUE(settle([&] { return dump.committed().size() == 2; }));
}

} // namespace

/*
 * Runs the pick-up flow's server actions on the real event loop against a local backend that
 * SignedInBackend signs in. Each step rebuilds the flow so it reads the stored ledger anew, seeds
 * an armed ask, arms it and spins until the reply arrives. The hook wrapper records the state each
 * registration reply carries, so tests read what the server decided. A separate test writes a Mac
 * open and reads it back as a minute of the day.
 */
#include "SignedInBackend.h"
#include "FakeCalendarSource.h"
#include "FakeLocaleFormats.h"
#include "FakeNotificationCenter.h"
#include "FakeUserDefaults.h"
#include "SpinEventLoop.h"
#include "commitments/Notifier.h"
#include "commitments/PickupFlow.h"
#include "platform/ISO.h"
#include "platform/LocalTime.h"
#include "sensing/CalendarReader.h"
#include "store/FeatureFlags.h"

#include <date/tz.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using State = PickupLedger::Entry::State;

namespace {

// Uses the machine's zone when the tz database knows its identifier, and falls back to UTC when
// locate_zone throws.
ZoneDay::Zone zone()
{
    try {
        return date::locate_zone(LocalTime::zoneIdentifier());
    } catch (const std::exception&) {
        return date::locate_zone("UTC");
    }
}

// The pick-up flow's server actions on the real event loop against a local
// backend of its own, signed in as `user`.
class PickupRoadTest : public ::testing::Test, protected SignedInBackend {
protected:
    FakeNotificationCenter center;
    std::shared_ptr<Notifier> notifier = std::make_shared<Notifier>(queue, center);
    FakeCalendarSource calendarSource;
    CalendarReader calendar{calendarSource, queue, zone};
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    FakeLocaleFormats locale;
    std::shared_ptr<PickupFlow> pickups;
    std::string commitmentId;
    std::vector<std::string> replies; // the state of each registration reply
    int answered = 0;                 // replies of any action

    // A flow that reads pickups.json afresh.
    void fresh()
    {
        // The flow shares the store, notifier and calendar with the fixture, so a rebuilt flow
        // sees what earlier steps wrote.
        pickups = std::make_shared<PickupFlow>(store, *notifier, calendar, flags, locale, clock, zone);
        pickups->hooks.userId = [this] { return gate->userId(); };
        // Forwards each action to the backend client. For pickup_register it logs the reply's
        // state, or "none" when the reply is missing or has no state. It counts every reply and
        // then hands it to the flow.
        pickups->hooks.brain = [this](const std::string& action, const nlohmann::json& extra, std::function<void(std::optional<nlohmann::json>)> reply) {
            calls->callBrainJSON(action, extra, [this, action, reply](std::optional<nlohmann::json> json) {
                if (action == "pickup_register") replies.push_back(json && json->contains("state") ? (*json)["state"].get<std::string>() : "none");
                ++answered;
                reply(json);
            });
        };
    }
    void waitForReplies(int count)
    {
        // Spins the event loop until enough replies have come. The assert fails the test if the
        // count was not reached when spinning stopped.
        spinUntil([&] { return answered >= count; });
        ASSERT_GE(answered, count);
    }

    void SetUp() override
    {
        signIn("pickup@example.com");
        fresh();
        // Each test starts from a fresh sign-in and one seeded commitment, and every ask uses that
        // commitment's id.
        commitmentId = client.seedCommitment(user, Json::object())["id"].get<std::string>();
        ASSERT_FALSE(commitmentId.empty());
    }

    // An armed ask in the ledger, registered, the reply waited for.
    void registerAsk()
    {
        // The flow is rebuilt to read the stored ledger, and the armed entry is written. The flow
        // is then rebuilt again so arming starts from the stored entry.
        fresh();
        const auto ledger = pickups->pickupLedger();
        ASSERT_TRUE(ledger);
        auto armed = *ledger;
        const WallTime now = std::chrono::floor<std::chrono::minutes>(clock.now()); // fire times are whole minutes
        armed.asks[commitmentId] = PickupLedger::Entry{.commitmentId = commitmentId, .state = State::armed, .stoppedAt = now, .fireAt = now + 1h, .title = "Report"};
        store.setPickupLedger(user.id, armed);
        fresh();
        pickups->armPickup(armed.asks[commitmentId], true, zone());
        // The target is one reply beyond the count when the call is made.
        waitForReplies(answered + 1);
    }
    // Today's key as the flow's ledger holds it, used when the test calls the server directly.
    std::string dayKey() { return pickups->pickupLedger()->dayKey; }
};

} // namespace

TEST_F(PickupRoadTest, RegisterWithdrawAnswerAndThePhonesAnswer)
{
    // The first registration comes back armed and stores a registered fire time.
    registerAsk();
    EXPECT_EQ(replies.back(), "armed");
    EXPECT_TRUE(pickups->pickupLedger()->asks.at(commitmentId).registeredFireAt);

    // Withdrawn, then registered again: armed once more.
    pickups->withdrawPickup(commitmentId);
    waitForReplies(answered + 1);
    registerAsk();
    EXPECT_EQ(replies.back(), "armed");

    // Another account's answer about the same commitment and day is its own.
    const auto other = client.signIn("other@example.com");
    // The other account may answer the same commitment and day, but its registration is refused
    // with 404. The owner's next registration still comes back armed.
    EXPECT_EQ(client.brain(other, "pickup_answer", {{"commitmentId", commitmentId}, {"dayKey", dayKey()}, {"answer", "start"}}).status, 200);
    EXPECT_EQ(client.brain(other, "pickup_register",
                  {{"commitmentId", commitmentId}, {"dayKey", dayKey()}, {"fireAt", ISO::fmt(clock.now())}, {"phone", Json{{"title", "x"}, {"body", ""}}},
                      {"remind", Json{{"title", "x"}, {"body", ""}}}})
                  .status,
        404);
    registerAsk();
    EXPECT_EQ(replies.back(), "armed");

    // The phone answers "Not today": the next registration closes the ask here.
    const auto phone = client.send("POST", "/admin/v1/pickup_answer",
        Json{{"user_id", user.id}, {"commitment_id", commitmentId}, {"day_key", dayKey()}, {"answer", "not_today"}}.dump(), "",
        {{"x-admin-key", server.adminKey()}});
    ASSERT_EQ(phone.status, 200) << phone.body;
    registerAsk();
    EXPECT_EQ(replies.back(), "declined");
    EXPECT_EQ(pickups->pickupLedger()->asks.at(commitmentId).state, State::declined);

    // An answer here stands against a later registration too.
    pickups->answerPickup(commitmentId, true);
    waitForReplies(answered + 1);
    registerAsk();
    EXPECT_EQ(replies.back(), "answered");
}

TEST_F(PickupRoadTest, TheFirstOpenIsReadBackAsItsMinuteOfTheDay)
{
    std::optional<bool> sent;
    // The minute is read before the open is recorded, so it may be one off when a minute boundary
    // passes; the check allows a difference of one.
    const int minute = LocalTime::minutesFromMidnight(clock.now());
    supa->recordMacOpened(user.id, LocalTime::dayKey(clock.now()), user.accessToken, [&](bool ok) { sent = ok; });
    spinUntil([&] { return sent.has_value(); });
    ASSERT_TRUE(sent.value_or(false));
    std::optional<std::vector<std::int64_t>> opens;
    // Opens are fetched from an hour back, so the one just written falls inside the range.
    supa->fetchMacOpens(ISO::fmtPlain(clock.now() - 1h), user.accessToken, [&](std::vector<std::int64_t> read) { opens = std::move(read); });
    spinUntil([&] { return opens.has_value(); });
    ASSERT_EQ(opens->size(), 1u);
    EXPECT_LE(std::abs((*opens)[0] - minute), 1);
}

/*
 * Checks the settings facts list that AppFacts::all builds from a State. It covers how many rows
 * the list has, which rows depend on flags, and the words that some values show. It also checks
 * alwaysValue's summary of the always-allowed apps and the JSON payload form of the list.
 */
#include "coach/AppFacts.h"

#include <gtest/gtest.h>

namespace {

// Throws when the id is missing, so the test reports the missing fact instead of reading a bad
// reference.
const AppFact& fact(const std::vector<AppFact>& facts, const std::string& id)
{
    for (const auto& f : facts) {
        if (f.id == id) return f;
    }
    throw std::runtime_error("no fact " + id);
}

// A default state gives thirty rows. With both flags set, two more rows follow at the end,
// open_at_login and then iphone_app.
TEST(AppFactsTest, ConditionalRows)
{
    AppFacts::State state;
    state.appStoreLive = false;
    EXPECT_EQ(AppFacts::all(state).size(), 30u);
    state.appStoreLive = true;
    state.openAtLogin = true;
    const auto facts = AppFacts::all(state);
    ASSERT_EQ(facts.size(), 32u);
    EXPECT_EQ(facts[30].id, "open_at_login");
    EXPECT_EQ(facts[31].id, "iphone_app");
}

TEST(AppFactsTest, Values)
{
    AppFacts::State state;
    state.notificationsPreference = true;
    state.gesture = SummonGesture::rightCommand;
    state.trackingPaused = true;
    auto facts = AppFacts::all(state);
    EXPECT_EQ(fact(facts, "notifications").value, "On, blocked by macOS");
    EXPECT_EQ(fact(facts, "summon_shortcut").place, "Settings \u25B8 General \u25B8 Double-tap right Command");
    EXPECT_EQ(fact(facts, "summon_shortcut").value, "Off");
    EXPECT_EQ(fact(facts, "summon_gesture").value, "Double-tap right Command");
    EXPECT_EQ(fact(facts, "tracking").value, "Paused");
    EXPECT_NE(fact(facts, "ladder").what.find("30 seconds, again at 60, full screen at 90"), std::string::npos);

    state.notificationsPreference = false;
    state.notificationsGranted = true;
    state.trackingPaused = false;
    facts = AppFacts::all(state);
    EXPECT_EQ(fact(facts, "notifications").value, "Off");
    EXPECT_EQ(fact(facts, "tracking").value, "On");
}

// An empty list gives no value. Three names are joined with a comma and a blank. The five entries,
// which include a blank and a differently cased duplicate, are summed up as "5 apps". In the
// default state the always_allowed payload entry has no value key.
TEST(AppFactsTest, AlwaysAllowedAndPayload)
{
    EXPECT_EQ(AppFacts::alwaysValue({}), std::nullopt);
    EXPECT_EQ(AppFacts::alwaysValue({"Code", "Figma", "Notes"}), "Code, Figma, Notes");
    EXPECT_EQ(AppFacts::alwaysValue({"Visual Studio Code", "Figma Desktop", " ", "figma desktop", "Terminal Emulator"}), "5 apps");

    AppFacts::State state;
    const auto payload = AppFacts::payload(state);
    const auto& always = payload.at(14);
    EXPECT_EQ(always["id"], "always_allowed");
    EXPECT_FALSE(always.contains("value"));
    const auto& quit = payload.at(2);
    EXPECT_EQ(quit.size(), 4u);
    EXPECT_TRUE(quit.contains("words"));
}

} // namespace

/*
 * Tests AssistantWorkingFacts::of and isEmpty. The of call folds a session view, an optional focus
 * JSON, an optional session end time, the current time, a time formatter and an optional day dump
 * into one facts value. isEmpty decides whether any of those facts is worth showing. The timeOfDay
 * stub formats times as minutes from kNow, so expected clearUntil strings are exact offsets.
 */
#include "coach/AssistantWorkingFacts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Fixed reference "now", so every time in these tests is an exact offset from it; its value
// matters only as a base.
const WallTime kNow = WallTime(std::chrono::seconds(1'800'000'000));

// Stub formatter that renders a time as whole minutes after kNow, so kNow + 30min becomes "T+30".
std::string timeOfDay(WallTime at) { return "T+" + std::to_string(std::chrono::duration_cast<std::chrono::minutes>(at - kNow).count()); }

// Builds a dump item with a fixed id and text; only picked and the optional commitment link vary,
// since the dump counts are checked against those two fields.
DayDumpItem item(bool picked, std::optional<std::string> commitment = std::nullopt)
{
    DayDumpItem i;
    i.id = "i";
    i.text = "t";
    i.picked = picked;
    i.commitmentId = std::move(commitment);
    return i;
}

TEST(AssistantWorkingFactsTest, WhatIsInFront)
{
    struct Case {
        json focus;
        std::optional<std::string> expected;
    };
    // The label joins the present fields with ", ", putting site before doc. A non-string app
    // value yields no label at all.
    const Case cases[] = {
        {{{"app", "Firefox"}, {"site", "github.com"}}, "Firefox, github.com"},
        {{{"doc", "notes.md"}}, "notes.md"},
        {{{"site", "github.com"}, {"doc", "PR 12"}}, "github.com, PR 12"},
        {{{"app", 4}}, std::nullopt},
    };
    // The focus JSON is streamed into the failure message so a failing case shows its input.
    for (const auto& c : cases) EXPECT_EQ(AssistantWorkingFacts::of({}, &c.focus, std::nullopt, kNow, timeOfDay, std::nullopt).focus, c.expected) << c.focus;
    const json focus{{"pageTitle", "Inbox"}, {"minutes", 12}};
    const auto facts = AssistantWorkingFacts::of({}, &focus, std::nullopt, kNow, timeOfDay, std::nullopt);
    EXPECT_EQ(facts.pageTitle, "Inbox");
    EXPECT_EQ(facts.focusMinutes, 12);
    // A null focus with an empty view and no dump must equal the default-constructed facts, field
    // for field.
    EXPECT_EQ(AssistantWorkingFacts::of({}, nullptr, std::nullopt, kNow, timeOfDay, std::nullopt), AssistantWorkingFacts{});
}

TEST(AssistantWorkingFactsTest, SessionBoundaryAndDump)
{
    SessionView view;
    view.upcoming.resize(2);
    // With no active session, openCount counts the upcoming entries, here two.
    EXPECT_EQ(AssistantWorkingFacts::of(view, nullptr, std::nullopt, kNow, timeOfDay, std::nullopt).openCount, 2);
    view.active = SessionView::Active{};
    view.active->outcome = "Ship the fix";
    // A session end 30 minutes after kNow reads "T+30". A running session also zeroes openCount
    // and takes its outcome as liveTitle.
    const auto running = AssistantWorkingFacts::of(view, nullptr, kNow + 30min, kNow, timeOfDay, std::nullopt);
    EXPECT_EQ(running.openCount, 0) << "while a session runs";
    EXPECT_EQ(running.liveTitle, "Ship the fix");
    EXPECT_EQ(running.clearUntil, "T+30");
    // An end time already in the past leaves clearUntil unset.
    EXPECT_FALSE(AssistantWorkingFacts::of(view, nullptr, kNow - 1min, kNow, timeOfDay, std::nullopt).clearUntil);

    DayDumpTurn dump;
    // Five items, three of them picked. The expected dumpChosen of 2 matches the picked items that
    // have no commitment, so the picked item linked to c1 is not counted. dumpTotal counts all
    // five.
    dump.items = {item(true, "c1"), item(false, "c2"), item(true), item(true), item(false)};
    const auto facts = AssistantWorkingFacts::of({}, nullptr, std::nullopt, kNow, timeOfDay, dump);
    EXPECT_EQ(facts.dumpTotal, 5);
    EXPECT_EQ(facts.dumpChosen, 2);
}

} // namespace

namespace {

TEST(AssistantWorkingFactsTest, EmptyOnlyWithoutAFactWorthShowing)
{
    struct Case {
        const char* name;
        AssistantWorkingFacts facts;
        bool empty;
    };
    // isEmpty ignores focusMinutes and dumpChosen and treats empty liveTitle, pageTitle and focus
    // as absent. A present clearUntil counts even when it is empty.
    const std::vector<Case> cases{
        {"neutral", {}, true},
        {"only minutes and chosen", {.focusMinutes = 12, .dumpChosen = 2}, true},
        {"blank title and focus", {.liveTitle = "", .pageTitle = "", .focus = ""}, true},
        {"empty clear-until counts", {.clearUntil = ""}, false},
        {"live title", {.liveTitle = "Draft"}, false},
        {"open count", {.openCount = 1}, false},
        {"page title", {.pageTitle = "Docs"}, false},
        {"focus", {.focus = "Editor"}, false},
        {"dump", {.dumpTotal = 3}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.facts.isEmpty(), c.empty) << c.name;
    // Equality still tells an unset focus from an empty one, although isEmpty treats them alike.
    EXPECT_NE((AssistantWorkingFacts{.focus = std::nullopt}), (AssistantWorkingFacts{.focus = ""}));
}

} // namespace

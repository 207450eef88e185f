/*
 * Checks that DriftOffer::make turns a set of catch facts into fixed copy, choices and an optional
 * confirm step. It also checks that DriftBeat picks which choices to show from its talking,
 * confirming and answered flags. The facts helper pads the text fields with spaces, so every row
 * also checks that the offer trims them. Tables of named rows keep one expectation per case, and
 * SCOPED_TRACE names the row that fails.
 */
#include "interventions/DriftBeat.h"
#include "interventions/DriftOffer.h"

#include <gtest/gtest.h>

namespace {

using Kind = DriftChoice::Kind;
using Ladder::CatchClass;
using Scope = DriftOffer::PageScope;

// Level defaults to 0, which gives a non-firm offer; label, intent and handle carry surrounding
// whitespace that make is expected to strip.
DriftOffer::Facts facts(CatchClass kind, int level = 0)
{
    DriftOffer::Facts f;
    f.level = level;
    f.label = "  YouTube \n";
    f.intent = " Publish the pricing page ";
    f.kind = kind;
    f.handle = " pricing ";
    return f;
}

std::vector<Kind> kinds(const std::vector<DriftChoice>& choices)
{
    std::vector<Kind> out;
    for (const auto& c : choices) out.push_back(c.kind);
    return out;
}

// These choices recur unchanged across many expectations: back comes first, talk comes last in a
// fresh offer, and break appears only inside the confirm step.
const DriftChoice kBack{Kind::back, "Back to work"};
const DriftChoice kTalk{Kind::talk, "Talk about it"};
const DriftChoice kBreak{Kind::breakTime, "Yes, 15 minutes"};

} // namespace

TEST(DriftOfferTest, CopyTable)
{
    struct Row {
        const char* name;
        DriftOffer::Facts facts;
        std::string title;
        std::string body;
        DriftChoice keep;
    };
    // Each variant below changes only the facts that select one copy rule and leaves the rest as
    // the helper built them.
    auto allowed = facts(CatchClass::floor);
    allowed.allowedBefore = true;
    auto allowedUnsure = facts(CatchClass::inferred);
    allowedUnsure.allowedBefore = true;
    auto dualHome = facts(CatchClass::dual);
    dualHome.dualPage = DualUse::Page::home;
    auto dualItem = facts(CatchClass::dual);
    dualItem.dualPage = DualUse::Page::item;
    dualItem.dualSite = std::string(DualUse::forumSite());
    dualItem.page = Scope::page;
    dualItem.isSite = true;
    auto stillSure = facts(CatchClass::rule, 1);
    stillSure.minutes = 2;
    auto stillUnsureNoMinutes = facts(CatchClass::inferred, 1);
    stillUnsureNoMinutes.minutes = 1;
    auto stillDual = facts(CatchClass::dual, 2);
    stillDual.isSite = true;
    stillDual.minutes = 7;
    stillDual.dualPage = DualUse::Page::home;
    auto blankSure = facts(CatchClass::doorway);
    blankSure.label = "   ";
    auto blankUnsure = facts(CatchClass::inferred);
    blankUnsure.label = "   ";
    auto levelZeroMinutes = facts(CatchClass::floor);
    levelZeroMinutes.minutes = 9;
    // A dual catch with no page scope but an earlier allow keeps the dual body, yet takes the
    // like-last-time keep choice.
    auto allowedOutranksDualWithoutScope = facts(CatchClass::dual);
    allowedOutranksDualWithoutScope.allowedBefore = true;

    const DriftChoice keepSure{Kind::need, "Keep it open"};
    const DriftChoice keepUnsure{Kind::need, "Keep it open for this session"};
    const DriftChoice keepAgain{Kind::need, "Keep it open, like last time"};
    // The keep choice follows sureness and history. Sure catches say Keep it open, unsure ones add
    // for this session, and an earlier allow says like last time. A dual item page with a scope
    // swaps in a for-work choice. Minutes show only when the level is above 0 and more than one
    // minute has passed.
    const Row rows[] = {
        {"sure names the label", facts(CatchClass::floor), "YouTube", "Not part of this work.", keepSure},
        {"minutes never show at level 0", levelZeroMinutes, "YouTube", "Not part of this work.", keepSure},
        {"allowed before outranks sureness", allowed, "YouTube",
         "YouTube again. You\u2019ve said before this is part of it.", keepAgain},
        {"unsure asks", facts(CatchClass::inferred), "Is YouTube part of this?", "It doesn\u2019t look like this work.",
         keepUnsure},
        {"unsure allowed before", allowedUnsure, "Is YouTube part of this?",
         "YouTube again. You\u2019ve said before this is part of it.", keepAgain},
        {"dual home hints at search", dualHome, "Is YouTube part of this?",
         "Search for what you need. If it\u2019s for this, Zelkor will see.", keepUnsure},
        {"dual item with a scope", dualItem, "Is this thread part of this?", "It might be the work.",
         {Kind::forWork, "Yes, it\u2019s for this"}},
        {"dual without a scope keeps", allowedOutranksDualWithoutScope, "Is YouTube part of this?",
         "It might be the work.", keepAgain},
        {"repeat sure with minutes", stillSure, "Still in YouTube", "Close it and get back. 2 minutes in.", keepSure},
        {"repeat with one minute has no line", stillUnsureNoMinutes, "Still in YouTube",
         "Close it, or say it\u2019s for the work.", keepUnsure},
        {"repeat dual takes the still row", stillDual, "Still on YouTube",
         "Close it, or say it\u2019s for the work. 7 minutes in.", keepUnsure},
        {"blank label, sure: empty title", blankSure, "", "Not part of this work.", keepSure},
        {"blank label, unsure: catalogue title", blankUnsure, "Is this part of the work?",
         "It doesn\u2019t look like this work.", keepUnsure},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto offer = DriftOffer::make(row.facts);
        EXPECT_EQ(offer.title, row.title);
        EXPECT_EQ(offer.body, row.body);
        // Whatever the row, the choices stay back, then the row's keep choice, then talk.
        EXPECT_EQ(offer.choices, (std::vector<DriftChoice>{kBack, row.keep, kTalk}));
        // Any level above 0 makes the offer firm.
        EXPECT_EQ(offer.firm, row.facts.level > 0);
        EXPECT_EQ(offer.intent, "Publish the pricing page");
        EXPECT_EQ(offer.handle, "pricing");
        EXPECT_EQ(offer.kind, row.facts.kind);
        // Only certain classes carry a confirm step; below, floor, rule and doorway have one,
        // while inferred and dual do not.
        EXPECT_EQ(offer.confirm.has_value(), Ladder::isCertain(row.facts.kind));
    }
}

TEST(DriftOfferTest, ConfirmStepByClassAndScope)
{
    struct Row {
        const char* name;
        CatchClass kind;
        bool isSite;
        std::optional<Scope> page;
        std::vector<DriftChoice> choices;
        std::optional<Scope> offerPage;
    };
    // This choice is offered only when the catch is on a site and the page has a scope.
    const DriftChoice site{Kind::forWorkSite, "All of YouTube is for the work"};
    // The floor class offers no for-work answer at all. The other classes label that answer by
    // page scope, and an application catch drops its scope, so the offer's page is empty too.
    const Row rows[] = {
        {"floor: back and break only", CatchClass::floor, true, Scope::video, {kBack, kBreak}, Scope::video},
        {"site video", CatchClass::rule, true, Scope::video,
         {kBack, kBreak, {Kind::forWork, "This video is for the work"}, site}, Scope::video},
        {"site page", CatchClass::doorway, true, Scope::page,
         {kBack, kBreak, {Kind::forWork, "This page is for the work"}, site}, Scope::page},
        {"site without scope", CatchClass::rule, true, std::nullopt,
         {kBack, kBreak, {Kind::forWork, "It\u2019s for the work"}}, std::nullopt},
        {"application ignores a scope", CatchClass::rule, false, Scope::video,
         {kBack, kBreak, {Kind::forWork, "It\u2019s for the work"}}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto f = facts(row.kind);
        f.isSite = row.isSite;
        f.page = row.page;
        const auto offer = DriftOffer::make(f);
        ASSERT_TRUE(offer.confirm);
        EXPECT_EQ(offer.confirm->title, "Is that what\u2019s happening right now?");
        EXPECT_EQ(offer.confirm->body, "YouTube, instead of the work.");
        EXPECT_EQ(offer.confirm->choices, row.choices);
        EXPECT_EQ(offer.page, row.offerPage);
    }
    // Unsure classes skip the confirm step entirely.
    EXPECT_FALSE(DriftOffer::make(facts(CatchClass::inferred)).confirm);
    EXPECT_FALSE(DriftOffer::make(facts(CatchClass::dual)).confirm);
}

TEST(DriftOfferTest, TalkedLeavesOutTalkAndEqualFactsGiveEqualOffers)
{
    auto f = facts(CatchClass::rule, 1);
    f.talked = true;
    // Once talked, the offer leaves out talk, and make is deterministic: the same facts give
    // offers that compare equal.
    EXPECT_EQ(kinds(DriftOffer::make(f).choices), (std::vector{Kind::back, Kind::need}));
    EXPECT_EQ(DriftOffer::make(f), DriftOffer::make(f));
}

TEST(DriftBeatTest, Choices)
{
    const auto sure = DriftOffer::make(facts(CatchClass::rule));
    const auto unsure = DriftOffer::make(facts(CatchClass::inferred));
    struct Row {
        const char* name;
        DriftBeat beat;
        std::vector<Kind> choices;
    };
    // Rows are built positionally as offer, talking, confirming, answered and answered kind.
    // Confirming shows the confirm step's choices, and with no step it falls back to the offer's
    // own.
    const Row rows[] = {
        {"fresh", {sure}, {Kind::back, Kind::need, Kind::talk}},
        {"talking drops talk", {sure, true}, {Kind::back, Kind::need}},
        {"confirming shows the step", {sure, false, true}, {Kind::back, Kind::breakTime, Kind::forWork}},
        {"confirming without a step shows the offer", {unsure, false, true}, {Kind::back, Kind::need, Kind::talk}},
        {"answered shows nothing, even confirming", {sure, false, true, true, Kind::need}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kinds(row.beat.choices()), row.choices);
    }
}

TEST(DriftBeatTest, BeatsDifferingOnlyInAlwaysAreUnequal)
{
    // The two beats start equal, so the inequality after setting always shows that equality
    // compares that field too.
    DriftBeat a{DriftOffer::make(facts(CatchClass::rule)), false, false, true, Kind::need};
    DriftBeat b = a;
    EXPECT_EQ(a, b);
    b.always = AlwaysAllow::Offer{"youtube", "YouTube", ""};
    EXPECT_NE(a, b);
}

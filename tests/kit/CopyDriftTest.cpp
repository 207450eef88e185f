/*
 * Pins the exact wording the Copy functions give for drift cards, acknowledgements, the block
 * screen, away spans and session outcomes, by comparing each call with a literal string. Each test
 * is a flat table of expectations with no shared state. The cases cover the edges the wording must
 * handle: blank or whitespace-only names, missing optional inputs, negative and non-finite
 * seconds, and outcome codes Copy does not know.
 */
#include "kit/Copy.h"

#include <gtest/gtest.h>

#include <limits>

// Names are trimmed before use. A name that trims to nothing switches to wording with no name in
// it rather than leaving a gap: a space-and-newline name gets the generic ask title, a blank site
// name reads as the whole site, and a blank commitment gives no line at all.
TEST(CopyDriftTest, CardTitlesAndBodiesTrimTheName)
{
    EXPECT_EQ(Copy::driftAskTitle(" \n "), "Is this part of the work?");
    EXPECT_EQ(Copy::driftAskTitle("  Slack\n"), "Is Slack part of this?");
    // The flag picks the preposition: false gives in and true gives on. True with an empty name
    // has its own nameless title.
    EXPECT_EQ(Copy::driftStillTitle("Figma", false), "Still in Figma");
    EXPECT_EQ(Copy::driftStillTitle(" news.site ", true), "Still on news.site");
    EXPECT_EQ(Copy::driftStillTitle("", true), "Still off it");
    EXPECT_EQ(Copy::driftAllowedBeforeBody("Slack"), "Slack again. You\u2019ve said before this is part of it.");
    EXPECT_EQ(Copy::driftAllowedBeforeBody(""), "You\u2019ve said before this is part of it.");
    EXPECT_EQ(Copy::driftChoiceForWorkSite("Docs"), "All of Docs is for the work");
    EXPECT_EQ(Copy::driftChoiceForWorkSite(" "), "The whole site is for the work");
    EXPECT_EQ(Copy::driftConfirmBody("Slack"), "Slack, instead of the work.");
    EXPECT_EQ(Copy::driftConfirmBody(""), "Instead of the work.");
    EXPECT_EQ(Copy::driftCommitment(" Brief "), std::optional<std::string>("On: Brief"));
    EXPECT_EQ(Copy::driftCommitment("  "), std::nullopt);
}

// The page kind picks the noun when it has one. An item page becomes thread, post or video by
// site, and with no site it still reads as video. A search page becomes search. Every other kind
// falls back to the trimmed display name, and no kind with an empty name gives the generic title.
TEST(CopyDriftTest, DualUseTitlesByPageKind)
{
    using DualUse::Page;
    const std::string forum(DualUse::forumSite()), social(DualUse::socialSite());
    const std::string video(DualUse::sites().front().host);
    EXPECT_EQ(Copy::driftDualTitle(forum, Page::item, "Forum"), "Is this thread part of this?");
    EXPECT_EQ(Copy::driftDualTitle(social, Page::item, "Social"), "Is this post part of this?");
    EXPECT_EQ(Copy::driftDualTitle(video, Page::item, "Video"), "Is this video part of this?");
    EXPECT_EQ(Copy::driftDualTitle(std::nullopt, Page::item, "Video"), "Is this video part of this?");
    EXPECT_EQ(Copy::driftDualTitle(forum, Page::search, "Forum"), "Is this search part of this?");
    for (auto page : {Page::feed, Page::home, Page::listing, Page::other}) {
        EXPECT_EQ(Copy::driftDualTitle(forum, page, " Forum "), "Is Forum part of this?");
    }
    EXPECT_EQ(Copy::driftDualTitle(forum, std::nullopt, ""), "Is this part of the work?");
}

TEST(CopyDriftTest, Acknowledgements)
{
    EXPECT_EQ(Copy::driftNeedAck("Slack"), "Slack stays open for this session.");
    EXPECT_EQ(Copy::driftNeedAck(""), "Kept open for this session.");
    // The flag chooses video wording over page wording. The name, when present, goes into the
    // second sentence only.
    EXPECT_EQ(Copy::driftPageAck("", true), "This video stays open for this session. Other videos are still caught.");
    EXPECT_EQ(Copy::driftPageAck("Tube", true), "This video stays open for this session. Other Tube videos are still caught.");
    EXPECT_EQ(Copy::driftPageAck("", false), "This page stays open for this session. The rest of the site is still caught.");
    EXPECT_EQ(Copy::driftPageAck("Forum", false), "This page stays open for this session. The rest of Forum is still caught.");
    EXPECT_EQ(Copy::driftBreakAck(""), "Kept open for 15 minutes.");
    EXPECT_EQ(Copy::driftBreakAck("Slack"), "Slack stays open for 15 minutes.");
}

TEST(CopyDriftTest, BlockAndLadder)
{
    EXPECT_EQ(Copy::blockHold(5), "Hold 5s to open for 10 minutes");
    // Seconds are rounded, not cut, so 2.5 shows as 3. NaN shows as 0 rather than failing.
    EXPECT_EQ(Copy::blockHold(2.5), "Hold 3s to open for 10 minutes");
    EXPECT_EQ(Copy::blockHold(0), "Hold 0s to open for 10 minutes");
    EXPECT_EQ(Copy::blockHold(std::numeric_limits<double>::quiet_NaN()), "Hold 0s to open for 10 minutes");
    EXPECT_EQ(Copy::overrideButton(), "Open it for 10 minutes");
    EXPECT_EQ(Copy::ladderRowLine(), "A warning at 30 seconds, again at 60, and the screen at 90; a site Zelkor knows "
                                     "is a distraction gets a card within 3 seconds.");
}

TEST(CopyDriftTest, AwaySpansRoundAndMinutesCut)
{
    // awaySpan rounds to the nearest minute, half up: 89 s is 1.48 minutes and reads a minute, 90
    // s is 1.5 and reads 2 minutes, and 3570 s is 59.5 and rounds to 60, an hour. Past an hour it
    // rounds hours too, so 5400 s, 1.5 h, reads 2 hours. Negative spans are not clamped.
    const std::pair<double, const char*> spans[] = {
        {89, "a minute"}, {90, "2 minutes"}, {29, "0 minutes"}, {3600, "an hour"},
        {5400, "2 hours"}, {3540, "59 minutes"}, {3570, "an hour"}, {-120, "-2 minutes"},
    };
    for (auto [seconds, text] : spans) EXPECT_EQ(Copy::awaySpan(seconds), text) << seconds;
    // fmtMinutes cuts to whole minutes instead of rounding, so 119 s is 1 minute and 59 s is 0.
    // Negative and infinite inputs read 0 minutes. Hours with leftover minutes switch to the short
    // form, so 3660 s gives 1h 1m.
    const std::pair<double, const char*> minutes[] = {
        {119, "1 minute"}, {3600, "1 hour"}, {3660, "1h 1m"}, {7200, "2 hours"}, {-30, "0 minutes"},
        {59, "0 minutes"}, {-61, "0 minutes"}, {std::numeric_limits<double>::infinity(), "0 minutes"},
    };
    for (auto [seconds, text] : minutes) EXPECT_EQ(Copy::fmtMinutes(seconds), text) << seconds;
    // The away title embeds awaySpan's wording, so 600 s reads 10 minutes and 60 s reads a minute.
    EXPECT_EQ(Copy::awayReturnTitle(Away::Cause::slept, 600), "Your Mac slept 10 minutes ago, so I stopped the clock.");
    EXPECT_EQ(Copy::awayReturnTitle(Away::Cause::locked, 3600), "Your screen locked an hour ago, so I stopped the clock.");
    EXPECT_EQ(Copy::awayReturnTitle(Away::Cause::idle, 60), "Nothing touched this Mac for a minute, so I stopped the clock.");
}

TEST(CopyDriftTest, Outcomes)
{
    // Each row is code, label and recap, and progressed shares meaningful_progress's text. Codes
    // match only exactly. An unknown code, even Completed with a capital, gets a label that
    // capitalises each word's first letter and lowers the rest. It keeps doubled spaces and gets
    // an empty recap.
    const char* codes[][3] = {
        {"completed", "Done", "Done. You finished it."},
        {"meaningful_progress", "Real progress", "Real progress. You moved it."},
        {"progressed", "Real progress", "Real progress. You moved it."},
        {"small_progress", "A little", "A little progress. Still counts."},
        {"blocked", "Blocked", "Logged as blocked. Good to know what\u2019s in the way."},
        {"stopped", "Had to stop", "Stopped for a real reason. Zelkor leaves it out of your patterns."},
        {"abandoned", "Let it go", "Let go. Clean call, on to the next."},
        {"rescheduled", "Park it", "Parked for later. Noted."},
        {"missed", "Missed", "Marked missed. Tomorrow\u2019s a fresh start."},
        {"Completed", "Completed", ""},
        {"partly done", "Partly Done", ""},
        {"pARTLY  dONE", "Partly  Done", ""},
    };
    for (const auto& row : codes) {
        EXPECT_EQ(Copy::outcomeLabel(row[0]), row[1]) << row[0];
        EXPECT_EQ(Copy::outcomeRecap(row[0]), row[2]) << row[0];
    }
    EXPECT_EQ(Copy::plannedVsActual(25, 31), "Planned 25 min. Took 31.");
    // overtimeNote takes minutes. 125 is 2 hours and 5 over, so it reads 2h 5m, and 60 keeps the
    // zero as 1h 0m.
    EXPECT_EQ(Copy::overtimeNote(0), "0m past your plan. Still protected, and it ends when you end it.");
    EXPECT_EQ(Copy::overtimeNote(60), "1h 0m past your plan. Still protected, and it ends when you end it.");
    EXPECT_EQ(Copy::overtimeNote(125), "2h 5m past your plan. Still protected, and it ends when you end it.");
    EXPECT_EQ(Copy::extendChoices, (std::array<int, 3>{15, 30, 45}));
}

/*
 * Checks Copy's text for the day dump, workspace readiness and restore, insights, work-type words,
 * summon gestures and the menu. Each count-driven builder makes its own choice among a spelled-out
 * word, a numeral and a singular or plural form, so the rows pin each choice at 0, 1 and larger
 * values.
 */
#include "kit/Copy.h"

#include <gtest/gtest.h>

TEST(CopyDayDumpTest, DayDumpLines)
{
    // The slot count is spelled out only when it is 1; 0 stays a numeral and takes the plural, and
    // the results count is always a numeral.
    EXPECT_EQ(Copy::dumpCapPartial(1, 3), "Today has one slot left and this is 3 results. Drop one, or capture the rest with the day.");
    EXPECT_EQ(Copy::dumpCapPartial(0, 2), "Today has 0 slots left and this is 2 results. Drop one, or capture the rest with the day.");
    // The five counts read in order as combined, taken off, added, ticked and unticked; combining
    // 2 with 1 added gets its own wording, and a count of 1 is spelled "one" except in "Combined 1
    // into one".
    EXPECT_EQ(Copy::dayDumpEditDone({2, 0, 1, 0, 0}), "Combined those two. Added the new one.");
    EXPECT_EQ(Copy::dayDumpEditDone({1, 0, 0, 0, 0}), "Combined 1 into one.");
    EXPECT_EQ(Copy::dayDumpEditDone({3, 1, 2, 1, 4}),
              "Combined 3 into one. Took one off the list. Added 2 more. Ticked one. Unticked 4.");
    EXPECT_EQ(Copy::dayDumpEditDone({0, 2, 0, 3, 1}), "Took 2 off the list. Ticked 3. Unticked one.");
    // All five counts at zero give the line asking for words from the row.
    EXPECT_EQ(Copy::dayDumpEditDone({}), "I could not tell which ones you meant. Say a few words from the row.");
    EXPECT_EQ(Copy::dayDumpAdded(1), "One is on today. Protected.");
    EXPECT_EQ(Copy::dayDumpAdded(3), "3 are on today. Protected.");
    // Counts of 0 or above 3 both read as three, so only 1 and 2 change the wording.
    EXPECT_EQ(Copy::dayDumpPickHint(1), "This is my one. Change it if I am wrong.");
    EXPECT_EQ(Copy::dayDumpPickHint(2), "These are my two. Change them if I am wrong.");
    EXPECT_EQ(Copy::dayDumpPickHint(0), "These are my three. Change them if I am wrong.");
    EXPECT_EQ(Copy::dayDumpPickHint(4), "These are my three. Change them if I am wrong.");
    // Only a count of 1 says "Uncheck it"; 5 is held at three, the same as the pick hint.
    EXPECT_EQ(Copy::dayDumpSwap(1), "That is one. Uncheck it to swap another in.");
    EXPECT_EQ(Copy::dayDumpSwap(2), "That is two. Uncheck one to swap another in.");
    EXPECT_EQ(Copy::dayDumpSwap(5), "That is three. Uncheck one to swap another in.");
}

TEST(CopyDayDumpTest, WorkspaceReadiness)
{
    using R = WorkspaceReadiness;
    using I = WorkspaceArtifactIntent;
    // One row gives a readiness, an artifact intent, three flags and the expected label, or none.
    struct Row {
        R readiness;
        I intent;
        bool destination, inBrowser, fromWork;
        std::optional<std::string> label;
    };
    const Row rows[] = {
        {R::removed, I::none, false, false, true, "taken off this work"},
        {R::removed, I::none, false, false, false, "not this session"},
        {R::browser, I::newDocument, false, true, false, "opens a new one"},
        {R::browser, I::newDocument, true, true, false, "opens in your browser"},
        {R::ready, I::none, false, true, false, "opens in your browser"},
        {R::ready, I::none, false, false, false, std::nullopt},
        {R::browser, I::none, false, false, false, "opens in your browser"},
        {R::needsChoice, I::none, false, false, true, "needs a choice"},
        {R::unavailable, I::none, false, false, false, "not on this Mac"},
        {R::needsDestination, I::existingNamed, false, false, false, "opens, but not to the right place"},
    };
    for (const auto& r : rows) {
        // The failure is tagged with the readiness as an integer, since the enum has no printer.
        EXPECT_EQ(Copy::workspaceReadyLabel(r.readiness, r.intent, r.destination, r.inBrowser, r.fromWork), r.label)
            << static_cast<int>(r.readiness);
    }
    EXPECT_EQ(Copy::workspaceFixItems(1), "Fix 1 workspace item");
    EXPECT_EQ(Copy::workspaceFixItems(2), "Fix 2 workspace items");
    // Counts of 1 drop the number for kept tabs and for closing, spell it "One" for left windows,
    // and keep the numeral for shown apps.
    EXPECT_EQ(Copy::workspaceRestoreKeptTabs(1), "Zelkor's window stayed open because it has tabs you added.");
    EXPECT_EQ(Copy::workspaceRestoreKeptTabs(2), "2 of Zelkor's windows stayed open because they have tabs you added.");
    EXPECT_EQ(Copy::workspaceRestoreLeft(1), "One window was left open. Zelkor could not confirm it was the one it made.");
    EXPECT_EQ(Copy::workspaceRestoreLeft(3), "3 windows were left open. Zelkor could not confirm they were the ones it made.");
    EXPECT_EQ(Copy::workspaceRestoreShow(1), "Show the 1 app Zelkor hid");
    EXPECT_EQ(Copy::workspaceRestoreShow(4), "Show the 4 apps Zelkor hid");
    EXPECT_EQ(Copy::workspaceRestoreClose(1), "Close the window Zelkor opened, unless you added tabs");
    EXPECT_EQ(Copy::workspaceRestoreClose(2), "Close the 2 windows Zelkor opened, unless you added tabs");
    // With both counts zero there is no summary; otherwise each non-zero part is included and the
    // two are joined by a middle dot.
    EXPECT_EQ(Copy::sessionDetailsSummary(0, 0), std::nullopt);
    EXPECT_EQ(Copy::sessionDetailsSummary(3, 1), std::optional<std::string>("3 places in the workspace \u00B7 1 app hidden"));
    EXPECT_EQ(Copy::sessionDetailsSummary(1, 0), std::optional<std::string>("1 place in the workspace"));
    EXPECT_EQ(Copy::sessionDetailsSummary(0, 2), std::optional<std::string>("2 apps hidden"));
}

TEST(CopyDayDumpTest, InsightsCloseOutAndMenus)
{
    // The plural follows the total, and 0 takes the plural.
    EXPECT_EQ(Copy::insightsMovedOf(1, 1), "1 of 1 session");
    EXPECT_EQ(Copy::insightsMovedOf(2, 5), "2 of 5 sessions");
    EXPECT_EQ(Copy::learnSupport(1), "Based on 1 session");
    EXPECT_EQ(Copy::learnSupport(0), "Based on 0 sessions");
    EXPECT_EQ(Copy::sessionPlannedHelp(1), "Planned: 1 minute");
    EXPECT_EQ(Copy::sessionPlannedHelp(45), "Planned: 45 minutes");

    // Known codes map to words; unknown codes, or a known code in other case such as "Code", pass
    // through unchanged.
    const std::pair<const char*, const char*> words[] = {
        {"writing", "writing"}, {"code", "coding"}, {"design", "design"}, {"admin", "admin"},
        {"research", "research"}, {"communication", "email and calls"}, {"Code", "Code"}, {"cooking", "cooking"}};
    for (auto [code, word] : words) EXPECT_EQ(Copy::workTypeWord(code), word);
    // Zero minutes leaves out the duration clause; the observed question uses the mapped work-type
    // word, so "code" reads "coding".
    EXPECT_EQ(Copy::workAllowAskJudged("Figma", "design", 0), "Figma was read as part of this work. Should it count as design work?");
    EXPECT_EQ(Copy::workAllowAskJudged("Figma", "design", 12),
              "Figma was read as part of this work for 12 min. Should it count as design work?");
    EXPECT_EQ(Copy::workAllowAskObserved("Terminal", "code", 5), "This ran in Terminal for 5 min. Should that count as coding work?");

    EXPECT_EQ(Copy::summonRevealLine(SummonGesture::leftOption),
              "Double-tap left Option in any app and Zelkor opens, listening. Say the work and it shapes it.");
    EXPECT_EQ(Copy::hotkeyTaken({"Alfred", "Raycast"}, SummonGesture::rightCommand),
              "Alfred and Raycast already uses double-tap right command. Both will fire.");
    // Only the first 19 characters are compared, which fixes how the gesture is named at the start
    // of the line.
    EXPECT_EQ(Copy::summonRevealLine(SummonGesture::control).substr(0, 19), "Double-tap Control ");
    // The state is added only when it is exactly "paused"; "Paused" is left out, so the match is
    // case-sensitive.
    EXPECT_EQ(Copy::menuSoFar("12:04", "paused"), "12:04 so far, paused");
    EXPECT_EQ(Copy::menuSoFar("12:04", "Paused"), "12:04 so far");
}

/*
 * Tests the pure helpers behind the close-out screen. They cover arrow-key moves over the outcome
 * list, eyebrow and chip wording, short status lines, and which reading or insight line wins for a
 * given CloseOutModel state. They also cover the frame's width and scroll height at each text
 * scale.
 */
#include "start_closeout/CloseOutFrame.h"
#include "start_closeout/CloseOutModel.h"
#include "start_closeout/CloseOutOutcomes.h"
#include "start_closeout/CloseOutPickNav.h"
#include "start_closeout/CloseOutWords.h"
#include "store/FeatureFlags.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"

#include <gtest/gtest.h>

using Kind = CloseOutWords::ReadingLine::Kind;

TEST(CloseOutWordsTest, KeyMovesStopAtBothEnds)
{
    // pickKeys starts at completed and ends at abandoned, with blocked directly after
    // small_progress.
    const auto keys = CloseOutOutcomes::pickKeys();
    struct Case {
        const char* name;
        std::optional<std::string> from;
        int step;
        std::optional<std::string> to;
    };
    for (const Case& c : {
             // A move stops at either end rather than wrapping. A code not in the list jumps to
             // the first or last entry, depending on the direction. An empty list gives nullopt.
             Case{"first Down from nothing", std::nullopt, +1, "completed"},
             Case{"first Up from nothing", std::nullopt, -1, "abandoned"},
             Case{"Up on Done stays", "completed", -1, "completed"},
             Case{"Down on Let it go stays", "abandoned", +1, "abandoned"},
             Case{"Down from A little passes the caption", "small_progress", +1, "blocked"},
             Case{"Up from Blocked", "blocked", -1, "small_progress"},
             Case{"a code from elsewhere goes to the first", "progressed", +1, "completed"},
             Case{"a code from elsewhere goes to the last", "progressed", -1, "abandoned"},
         }) {
        EXPECT_EQ(CloseOutPickNav::move(c.from, c.step, keys), c.to) << c.name;
    }
    EXPECT_EQ(CloseOutPickNav::move(std::string("completed"), 1, {}), std::nullopt);
}

TEST(CloseOutWordsTest, EyebrowAndChip)
{
    struct Case {
        std::optional<std::string> outcome;
        CloseOutWords::Ink eyebrow;
        bool chipRepeats;
    };
    for (const Case& c : {
             // Only completed and meaningful_progress earn the live eyebrow. The chip repeats the
             // recap for the three progress outcomes, but not for blocked, abandoned or no
             // outcome.
             Case{"completed", {"Commitment kept", Palette::Color::live}, true},
             Case{"meaningful_progress", {"Minimum kept", Palette::Color::live}, true},
             Case{"small_progress", {"Session closed", Palette::Color::onSessionInk2}, true},
             Case{"blocked", {"Session closed", Palette::Color::onSessionInk2}, false},
             Case{"abandoned", {"Session closed", Palette::Color::onSessionInk2}, false},
             Case{std::nullopt, {"Session closed", Palette::Color::onSessionInk2}, false},
         }) {
        // Supplies a readable case name for failure messages when there is no outcome.
        const std::string name = c.outcome.value_or("(none)");
        EXPECT_EQ(CloseOutWords::eyebrow(c.outcome), c.eyebrow) << name;
        EXPECT_EQ(CloseOutWords::chipRepeatsRecap(c.outcome), c.chipRepeats) << name;
    }
}

TEST(CloseOutWordsTest, SmallLines)
{
    EXPECT_EQ(CloseOutWords::pickTitle(true), "Did you reach the finish line?");
    EXPECT_EQ(CloseOutWords::pickTitle(false), "How did it go?");
    EXPECT_EQ(CloseOutWords::sessionLine("Draft", ""), "“Draft”");
    EXPECT_EQ(CloseOutWords::sessionLine("Draft", "2 of 3"), "“Draft” (2 of 3)");
    EXPECT_EQ(CloseOutWords::keyHint(std::nullopt), "Arrow keys to choose, Return to record.");
    EXPECT_EQ(CloseOutWords::keyHint(std::string("small_progress")), "Arrow keys to choose. Return records “A little”.");
    // The wording switches between arguments 4 and 5.
    EXPECT_EQ(CloseOutWords::noReadLine(4), "Too short for Zelkor to read. Your call.");
    EXPECT_EQ(CloseOutWords::noReadLine(5), "Zelkor has nothing to read this one from. Your call.");
    // A planned line needs positive planned minutes and a nonzero time taken; otherwise nullopt.
    EXPECT_EQ(CloseOutWords::plannedLine(std::nullopt, 30), std::nullopt);
    EXPECT_EQ(CloseOutWords::plannedLine(0, 30), std::nullopt);
    EXPECT_EQ(CloseOutWords::plannedLine(-5, 30), std::nullopt);
    EXPECT_EQ(CloseOutWords::plannedLine(25, 0), std::nullopt);
    EXPECT_EQ(CloseOutWords::plannedLine(25, 30), "Planned 25 min. Took 30.");
    EXPECT_EQ(CloseOutWords::allowConfirmation("judged"), "Noted. It counts as that kind of work, and stays open during it.");
    EXPECT_EQ(CloseOutWords::allowConfirmation("override"), "Noted. It stays open for that kind of work.");
    // Scores of 75 and above take the live colour, 45 to 74 take onSessionInk, and 44 and below
    // take onSessionInk2.
    for (auto [score, color] : {std::pair{75, Palette::Color::live}, {74, Palette::Color::onSessionInk}, {45, Palette::Color::onSessionInk},
             {44, Palette::Color::onSessionInk2}}) {
        EXPECT_EQ(CloseOutWords::momentumColor(score), color) << score;
    }
    EXPECT_EQ(CloseOutWords::momentumAccessibleLabel(62), "Momentum 62 out of 100");
}

TEST(CloseOutWordsTest, ReadingAndInsightLines)
{
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    auto model = std::make_shared<CloseOutModel>(queue, queue.clock(), flags);
    // The lambda reads the model on each call, so the test can change fields between checks.
    const auto reading = [&] { return CloseOutWords::readingLine(*model); };

    model->observationLoading = true;
    model->observation = "Seen";
    EXPECT_EQ(reading().kind, Kind::loading) << "the spinner wins even with an observation";
    model->observationLoading = false;
    EXPECT_EQ(reading(), (CloseOutWords::ReadingLine{Kind::observation, "Seen"}));

    model->observation.reset();
    // The too-short reason shows only when there is no read. Other reasons show even beside a
    // read. Nothing shows while the recap loads or once a momentum score exists.
    model->momentumNoneReason = CloseOutModel::kTooShort;
    EXPECT_EQ(reading().kind, Kind::reason) << "too short without a read";
    model->read = SessionRead{"small_progress", SessionRead::Confidence::low, {}};
    EXPECT_EQ(reading().kind, Kind::none) << "too short hidden beside a read";
    model->momentumNoneReason = CloseOutModel::kExpectationMissed;
    EXPECT_EQ(reading().kind, Kind::reason) << "another reason shows with a read";
    model->recapLoading = true;
    EXPECT_EQ(reading().kind, Kind::none) << "nothing while the read loads";
    model->recapLoading = false;
    model->momentum = MomentumRead{60, {}};
    EXPECT_EQ(reading().kind, Kind::none) << "no reason beside a score";

    model->momentum.reset();
    model->observation = "Seen";
    // The insight line repeats no observation. It shows learnedLine when one is set, and nothing
    // when both are absent.
    EXPECT_EQ(CloseOutWords::insightLine(*model), std::nullopt) << "the observation is not repeated";
    model->learnedLine = "You finish more before noon.";
    EXPECT_EQ(CloseOutWords::insightLine(*model), "You finish more before noon.");
    model->learnedLine.reset();
    model->observation.reset();
    EXPECT_EQ(CloseOutWords::insightLine(*model), std::nullopt);
}

TEST(CloseOutWordsTest, FrameWidthAndHeightCap)
{
    struct Case {
        double factor;
        std::optional<int> visible;
        int width;
        int cap;
    };
    for (const Case& c : {
             // Width is 520 scaled by the factor: 598 at 1.15 and 676 at 1.3. At factor 1.0 the
             // cap stays 540 whether or not the visible height is known. At larger factors the cap
             // subtracts 120 times the factor (138, 156). A smaller visible height lowers it, so
             // 800 gives 740 before the subtraction.
             Case{1.0, 1000, 520, 540},
             Case{1.15, 1000, 598, 759 - 138},
             Case{1.3, 1000, 676, 858 - 156},
             Case{1.3, 800, 676, 740 - 156},
             Case{1.0, std::nullopt, 520, 540},
             Case{1.3, std::nullopt, 676, 840 - 156},
         }) {
        EXPECT_EQ(CloseOutFrame::width(c.factor), c.width) << c.factor;
        EXPECT_EQ(CloseOutFrame::scrollCap(c.factor, c.visible), c.cap) << c.factor << " " << c.visible.value_or(-1);
    }
}

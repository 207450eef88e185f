/*
 * Exercises the permissions window and the small onboarding widgets as real Qt widgets. Time comes
 * from TestMainQueue, and text size from the scale on KitTestRoot. The window tests check that
 * presenting starts the model's once-a-second tick and hiding stops it, and that only the latest
 * completion callback runs. Buttons are found by accessible name, so those names are part of what
 * is checked. Each widget test pins timing, sizes or text against fixed numbers, with worked
 * values in the assertions.
 */
#include "kit/Copy.h"
#include "onboarding/screens/CarryStrip.h"
#include "onboarding/screens/ChoiceCard.h"
#include "onboarding/screens/PermissionRow.h"
#include "onboarding/screens/PermissionsModel.h"
#include "onboarding/screens/ShapingStopwatch.h"
#include "onboarding/screens/ThinkingLine.h"
#include "onboarding/views/PermissionsWindow.h"

#include "KitTestRoot.h"
#include "TestMainQueue.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The window over a model whose checks count how often they ran.
struct PermissionsWindowRig {
    // Declaration order matters here: appearance reads desktop, the model reads queue and this,
    // and the window reads the model, scale and appearance.
    TestMainQueue queue;
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    int checks = 0;
    bool notifs = false;
    // probeBrowser runs on every tick, so checks serves as the tick counter.
    PermissionsModel model{queue, {.axTrusted = [] { return true; }, .probeBrowser = [this] { ++checks; },
                                      .notificationsAuthorized = [this] { return notifs; }}};
    PermissionsWindow window{model, scale, appearance, {}};

    // Searches the current window's children for a visible button with this accessible name;
    // returns nullptr if none, so call it only after present().
    QAbstractButton* button(const QString& name) const
    {
        for (auto* b : window.window()->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && b->accessibleName() == name) return b;
        }
        return nullptr;
    }
};

// Presenting again reuses the same window and keeps a single tick chain. Closing runs only the
// second callback. While the window is hidden, the count stays flat.
TEST(PermissionsWindowTest, PresentingTwiceKeepsOneWindowOneTickAndTheSecondCallback)
{
    PermissionsWindowRig rig;
    std::vector<std::string> done;
    rig.window.present([&] { done.push_back("first"); });
    QWidget* first = rig.window.window();
    rig.window.present([&] { done.push_back("second"); });
    EXPECT_EQ(rig.window.window(), first);
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_EQ(first->windowTitle(), "Permissions");
    const int before = rig.checks;
    rig.queue.advanceBy(1s);
    EXPECT_EQ(rig.checks, before + 1); // one tick, not two
    first->close(); // the close button
    EXPECT_EQ(done, (std::vector<std::string>{"second"}));
    EXPECT_FALSE(rig.window.isVisible());
    rig.queue.advanceBy(5s);
    EXPECT_EQ(rig.checks, before + 1); // nothing while hidden
}

TEST(PermissionsWindowTest, DoneClosesLikeTheCloseButtonAndTheWindowComesBack)
{
    PermissionsWindowRig rig;
    int done = 0;
    rig.window.present([&] { ++done; });
    // Delivers anything posted during present() before the button lookup runs.
    QCoreApplication::sendPostedEvents();
    auto* doneButton = rig.button("Done");
    ASSERT_NE(doneButton, nullptr);
    doneButton->click();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(rig.window.isVisible());
    EXPECT_FALSE(rig.model.ticking());
    // Presenting after Done shows the window again and restarts the model's ticking.
    rig.window.present([&] { done += 10; });
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_TRUE(rig.model.ticking());
    // Notifications come on while the window shows: within a tick the row turns on.
    rig.notifs = true;
    rig.queue.advanceBy(1s);
    // The refreshed row is read only after posted events are delivered.
    QCoreApplication::sendPostedEvents();
    bool notificationsOn = false;
    for (auto* row : rig.window.window()->findChildren<PermissionRow*>()) {
        if (row->isVisible() && row->row().title == "Notifications") notificationsOn = row->row().on;
    }
    EXPECT_TRUE(notificationsOn);
    // requested matches the exact argument "--permissions"; "--permissions=1" and "-permissions"
    // do not match. A true second argument is enough on its own.
    EXPECT_TRUE(PermissionsWindow::requested({"--permissions"}, false));
    EXPECT_FALSE(PermissionsWindow::requested({"--permissions=1", "-permissions"}, false));
    EXPECT_TRUE(PermissionsWindow::requested({}, true));
}

// Only the off row taps, twice, for a count of 2. The on row and the limited row ignore clicks.
// The settings button exists only on the stuck off row that has an open callback.
TEST(PermissionRowTest, OnlyAnActionableRowTapsAndTheStuckLineOpensItsPane)
{
    KitTestRoot window;
    int taps = 0, opened = 0;
    auto* off = window.add(new PermissionRow({.icon = "bell", .title = "Notifications", .blurb = "b", .stuck = true}, [&] { ++taps; }, [&] { ++opened; }));
    auto* on = window.add(new PermissionRow({.icon = "bell", .title = "Notifications", .blurb = "b", .on = true, .stuck = true}, [&] { ++taps; }, [&] { ++opened; }));
    auto* limited = window.add(new PermissionRow({.icon = "globe", .title = "Browser awareness", .blurb = "b", .stateLabel = "Limited"}, [&] { ++taps; }, {}));
    off->card()->click();
    off->card()->click();
    on->card()->click();
    limited->card()->click();
    EXPECT_EQ(taps, 2);
    ASSERT_NE(off->settingsButton(), nullptr);
    EXPECT_EQ(on->settingsButton(), nullptr);
    off->settingsButton()->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(limited->card()->accessibleName(), "Browser awareness. Limited . b");
    // Stuck with nothing that would open: the line shows without a button.
    auto* nowhere = window.add(new PermissionRow({.icon = "bell", .title = "Notifications", .blurb = "b", .stuck = true}, [] {}, {}));
    EXPECT_EQ(nowhere->settingsButton(), nullptr);
}

// Below 3 s the counter shows a single space, then whole seconds with an "s".
TEST(ShapingStopwatchTest, CounterShowsWholeSecondsFromThree)
{
    struct Row {
        int elapsed;
        const char* shown;
    };
    for (const auto& row : {Row{0, " "}, Row{2, " "}, Row{3, "3s"}, Row{125, "125s"}}) {
        EXPECT_EQ(ShapingStopwatch::counterText(row.elapsed), QString::fromLatin1(row.shown)) << row.elapsed;
    }
}

// Phrases turn every 1.9 s, so six phrases make an 11.4 s cycle: "six" still at 11.39 s and "one"
// at 11.41 s. Hiding stops turning, clears the pending work and freezes the phrase. Showing again
// restarts one chain, so the next turn lands 1.9 s after the last show.
TEST(ShapingStopwatchTest, SixPhrasesTurnOnlyWhileShownAndComeBackAt11_4s)
{
    TestMainQueue queue;
    KitTestRoot window;
    const QStringList phrases{"one", "two", "three", "four", "five", "six"};
    // Built with elapsed 0, the six phrases and a 1.9 s turn, matching the timings asserted below.
    auto* watch = window.add(new ShapingStopwatch(0, phrases, 1.9, queue));
    EXPECT_EQ(watch->phrase(), "one");
    EXPECT_EQ(watch->objectName(), "firstrun.wait.stopwatch");
    EXPECT_EQ(watch->accessibleName(), QString::fromUtf8("Cutting it down\u2026"));
    queue.advanceBy(1.89s);
    EXPECT_EQ(watch->phrase(), "one");
    queue.advanceBy(0.02s);
    EXPECT_EQ(watch->phrase(), "two");
    queue.advanceBy(9.48s);
    EXPECT_EQ(watch->phrase(), "six"); // 11.39 s
    queue.advanceBy(0.02s);
    EXPECT_EQ(watch->phrase(), "one"); // 11.41 s
    watch->hide();
    EXPECT_FALSE(watch->turning());
    EXPECT_EQ(queue.pendingCount(), 0u);
    queue.advanceBy(10s);
    EXPECT_EQ(watch->phrase(), "one");
    watch->show();
    watch->hide();
    watch->show(); // no second chain beside the first
    queue.advanceBy(1.91s);
    EXPECT_EQ(watch->phrase(), "two");
    watch->setElapsed(125);
    EXPECT_EQ(watch->counter(), "125s");
}

// Counter and phrase point sizes grow with the text factor. With a single phrase, nothing is
// scheduled.
TEST(ShapingStopwatchTest, SizesFollowTheTextSize)
{
    TestMainQueue queue;
    struct Row {
        double factor;
        int counter;
        int phrase;
    };
    for (const auto& row : {Row{1.15, 39, 15}, Row{1.3, 44, 17}}) {
        KitTestRoot window;
        window.scale.setFactor(row.factor);
        auto* watch = window.add(new ShapingStopwatch(4, {"one"}, 1.9, queue));
        EXPECT_EQ(watch->counterPoints(), row.counter) << row.factor;
        EXPECT_EQ(watch->phrasePoints(), row.phrase) << row.factor;
        EXPECT_FALSE(watch->turning()); // one phrase: nothing scheduled
    }
}

// With two or more phrases the line turns while shown; hiding stops it. The accessible name stays
// the same whatever phrase shows.
TEST(ThinkingLineTest, TurnsOnlyWhileShownAndSpeaksAsOne)
{
    KitTestRoot window;
    auto* line = window.add(new ThinkingLine({"a", "b"}, 2.4));
    EXPECT_TRUE(line->turning());
    EXPECT_EQ(line->accessibleName(), QString::fromUtf8("Cutting it down\u2026"));
    line->hide();
    EXPECT_FALSE(line->turning());
    auto* single = window.add(new ThinkingLine({"only"}, 2.4));
    EXPECT_FALSE(single->turning());
}

// At width 300 the card stays 96 high even though the title takes three or more lines: the detail
// is held to two lines. The height is also 96 at factor 1.3. Clicking calls back without
// selecting; setSelected is what checks the card. A hover enter raises it.
TEST(ChoiceCardTest, KeepsItsHeightReadsTitleAndDetailAndReportsTheSelection)
{
    KitTestRoot window;
    int asked = 0;
    auto* card = window.add(new ChoiceCard({"A title long enough that it wraps onto a second line and then onto a third line as well",
                                               "A detail that also runs on for long enough to need more than the two lines it is allowed to take",
                                               "calendar"},
                                false, [&] { ++asked; }),
        300);
    EXPECT_EQ(card->height(), 96);
    EXPECT_GE(card->titleLines(), 3);
    EXPECT_EQ(card->detailLines(), 2);
    EXPECT_TRUE(card->accessibleName().startsWith("A title long enough"));
    EXPECT_TRUE(card->accessibleName().contains(", A detail"));
    card->click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(card->selected()); // the caller decides
    card->setSelected(true);
    EXPECT_TRUE(card->isChecked());
    KitTestRoot largest;
    largest.scale.setFactor(1.3);
    EXPECT_EQ(largest.add(new ChoiceCard({"Title", "Detail", "calendar"}, true, [] {}))->height(), 96);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(card, &enter);
    EXPECT_TRUE(card->raised());
}

// quoted() trims before quoting, so blanks give empty curly quotes, while the accessible name
// keeps the line untrimmed. A long line is cut to one line ending in an ellipsis, no taller than
// the blank strip. Max width is 884 at factor 1.3.
TEST(CarryStripTest, QuotesTheTrimmedLineAndReadsTheLineAsGiven)
{
    KitTestRoot window;
    auto* blank = window.add(new CarryStrip("   "));
    EXPECT_EQ(CarryStrip::quoted("   "), QString::fromUtf8("\u201C\u201D"));
    EXPECT_EQ(blank->accessibleName(), "What you said:    ");
    auto* longLine = window.add(new CarryStrip(QString(" Finish the quarterly report ").repeated(20)));
    EXPECT_TRUE(longLine->shownLine().endsWith(QChar(0x2026)));
    EXPECT_EQ(longLine->height(), blank->height()); // one line, never taller
    KitTestRoot largest;
    largest.scale.setFactor(1.3);
    EXPECT_EQ(largest.add(new CarryStrip("x"))->maxWidth(), 884);
}

} // namespace

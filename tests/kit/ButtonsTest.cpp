/*
 * Tests the kit's buttons, chips and badges inside a KitTestRoot window. Each test adds widgets
 * with window.add, drives them with QTest mouse events or the hover helper, and reads colours back
 * through accessors. Those colours are compared with KitStyle::color for a light or dark look at a
 * given opacity. Changing window.scale's factor rebuilds the root's content, and window.desktop's
 * reduce-motion switch decides whether presses animate.
 */
#include "kit/FilterChip.h"
#include "kit/KitStyle.h"
#include "kit/MoveDoneButton.h"
#include "kit/PillButton.h"
#include "kit/PressablePill.h"
#include "kit/SessionCard.h"
#include "kit/StatusBadge.h"
#include "kit/WitnessChip.h"
#include "session/OutcomeChip.h"
#include "session/SessionUI.h"

#include "KitTestRoot.h"

#include <QTest>
#include <gtest/gtest.h>

using Palette::Color;
using Style = PillButton::Style;

namespace {

// Expected colours come from KitStyle itself, so the assertions compare exact QColor values, alpha
// included, for the named token and opacity.
QColor light(Color c, double opacity = 1.0)
{
    return KitStyle::color(c, Palette::Look{false, false}, opacity);
}

QColor dark(Color c, double opacity = 1.0)
{
    return KitStyle::color(c, Palette::Look{true, false}, opacity);
}

// Sends the enter event straight to the widget, so hover state is set without a real pointer; the
// point (2, 2) lies inside it.
void hover(QWidget* widget)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &enter);
}

} // namespace

class ButtonsTest : public ::testing::Test {
protected:
    KitTestRoot window;
};

TEST_F(ButtonsTest, PillsAndChipsFollowTheTextSize)
{
    // Pill and chip heights at text sizes 1.0, 1.15 and 1.3: each step adds 4 pixels.
    const std::pair<double, std::pair<int, int>> rows[] = {{1.0, {28, 26}}, {1.15, {32, 30}}, {1.3, {36, 34}}};
    for (const auto& [factor, heights] : rows) {
        window.scale.setFactor(factor); // rebuilds the root's content
        auto* pill = window.add(new PillButton("Start", Style::primary, [] {}));
        auto* chip = window.add(new FilterChip("All", false, [] {}));
        EXPECT_EQ(pill->height(), heights.first) << factor;
        EXPECT_EQ(chip->height(), heights.second) << factor;
    }
    // Three setFactor calls gave exactly three rebuilds.
    EXPECT_EQ(window.builds, 3);
}

TEST_F(ButtonsTest, PillFillsTheOfferedWidthAndRunsItsActionOnce)
{
    int clicks = 0;
    // The second argument to add offers a width of 400, and the pill fills all of it.
    auto* pill = window.add(new PillButton("Keep going", Style::secondary, [&] { ++clicks; }), 400);
    EXPECT_EQ(pill->width(), 400);
    EXPECT_EQ(pill->text(), "Keep going");
    EXPECT_EQ(pill->accessibleName(), "Keep going");
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    pill->setEnabled(false);
    // A disabled pill ignores the click, so the count stays at 1.
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTest, PillColoursByStyleStateAndPlate)
{
    auto* ghost = window.add(new PillButton("Not now", Style::ghost, [] {}));
    EXPECT_EQ(ghost->bg().alpha(), 0); // no fill at rest
    EXPECT_EQ(ghost->stroke(), light(Color::line)); // but its outline
    EXPECT_EQ(ghost->fg(), light(Color::text3));
    hover(ghost);
    EXPECT_EQ(ghost->fg(), light(Color::text2));
    EXPECT_EQ(ghost->bg(), light(Color::card2, 0.7));
    // Disabled while the pointer is still over it: the text fades to 0.38 and the hover fill
    // disappears.
    ghost->setEnabled(false); // disabled under the pointer: never hot
    EXPECT_EQ(ghost->fg(), light(Color::text3, 0.38));
    EXPECT_EQ(ghost->bg().alpha(), 0);

    auto* primary = window.add(new PillButton("Start", Style::primary, [] {}));
    EXPECT_EQ(primary->bg(), light(Color::accent));
    EXPECT_EQ(primary->stroke().alpha(), 0);
    // A disabled primary keeps its colours but fades them: text to 0.55 and fill to 0.3.
    primary->setEnabled(false);
    EXPECT_EQ(primary->fg(), light(Color::onAccent, 0.55));
    EXPECT_EQ(primary->bg(), light(Color::accent, 0.3));

    auto* danger = window.add(new PillButton("Delete", Style::danger, [] {}));
    EXPECT_EQ(danger->bg(), light(Color::dangerInk, 0.09));
    hover(danger);
    EXPECT_EQ(danger->bg(), light(Color::dangerInk, 0.16));

    // Widgets inside a SessionCard's body count as on the plate. There the secondary style takes
    // the dark look's plate tokens, while the live style keeps its own light colours.
    auto* plate = window.add(new SessionCard);
    auto* secondary = new PillButton("I'm stuck", Style::secondary, [] {});
    auto* live = new PillButton("Resume", Style::live, [] {});
    plate->body()->addWidget(secondary);
    plate->body()->addWidget(live);
    EXPECT_TRUE(KitStyle::onSessionPlate(secondary));
    EXPECT_FALSE(KitStyle::onSessionPlate(primary));
    EXPECT_EQ(secondary->bg(), dark(Color::onSessionInk, 0.10));
    EXPECT_EQ(secondary->stroke(), dark(Color::onSessionHair));
    EXPECT_EQ(secondary->fg(), dark(Color::text)); // the plate's dark values, whatever the window's look
    hover(secondary);
    EXPECT_EQ(secondary->bg(), dark(Color::onSessionInk, 0.16));
    EXPECT_EQ(live->bg(), light(Color::live)); // the live and primary looks ignore the plate
    EXPECT_EQ(live->fg(), light(Color::liveInk));
}

TEST_F(ButtonsTest, PressDimsAndShrinksUnlessMotionIsReduced)
{
    auto* pill = window.add(new PillButton("Start", Style::primary, [] {}));
    auto* look = pill->findChild<PressablePill*>();
    ASSERT_NE(look, nullptr);
    window.desktop.setReduceMotion(true);
    QTest::mousePress(pill, Qt::LeftButton);
    // With reduced motion, the press dims at once and never shrinks.
    EXPECT_DOUBLE_EQ(look->opacity(), 0.86); // at once
    EXPECT_DOUBLE_EQ(look->scale(), 1.0);
    QTest::mouseRelease(pill, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(look->opacity(), 1.0);

    window.desktop.setReduceMotion(false);
    QTest::mousePress(pill, Qt::LeftButton);
    // Without reduced motion, opacity is still easing right after the press. qWaitFor processes
    // events for up to 2000 ms until the scale reaches 0.97.
    EXPECT_GT(look->opacity(), 0.86); // easing, not jumping
    EXPECT_TRUE(QTest::qWaitFor([&] { return look->scale() == 0.97; }, 2000));
    EXPECT_DOUBLE_EQ(look->opacity(), 0.86);
    QTest::mouseRelease(pill, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return look->scale() == 1.0; }, 2000));
}

TEST_F(ButtonsTest, FilterChipLeavesTheSelectionToItsCaller)
{
    int clicks = 0;
    auto* chip = window.add(new FilterChip("Today", false, [&] { ++clicks; }));
    EXPECT_EQ(chip->stroke(), light(Color::hair));
    EXPECT_EQ(chip->fg(), light(Color::text2));
    // The click runs the action but leaves the chip unselected and unchecked; only setSelected
    // changes that.
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(chip->selected()); // the caller re-marks it
    EXPECT_FALSE(chip->isChecked());

    chip->setSelected(true);
    EXPECT_TRUE(chip->isChecked()); // read by assistive technology as checked
    EXPECT_EQ(chip->stroke().alpha(), 0);
    EXPECT_EQ(chip->bg(), light(Color::accent));
    chip->setEnabled(false);
    EXPECT_EQ(chip->fg(), light(Color::onAccent, 0.38));
    EXPECT_EQ(chip->bg(), light(Color::accent, 0.3));

    auto* plain = window.add(new FilterChip("Week", false, [] {}));
    hover(plain);
    EXPECT_EQ(plain->bg(), light(Color::card2));
    // A click at the corner lands outside the capsule's rounded end, so the action does not run
    // and clicks stays at 1.
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(0, 0)); // outside the capsule's round end
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonsTest, OutcomeChipsAndBadgesShowTheirWords)
{
    const std::tuple<const char*, const char*, Color> outcomes[] = {
        {"completed", "Done", Color::accentInk},   {"progressed", "Real progress", Color::accentInk},
        {"stopped", "Had to stop", Color::text2},   {"missed", "Missed", Color::overInk},
        {"rescheduled", "Park it", Color::text3},   {"partly done", "Partly Done", Color::text3},
    };
    // Each outcome code maps to its own label and ink; "partly done" is shown as "Partly Done".
    for (const auto& [code, label, color] : outcomes) {
        auto* chip = window.add(new OutcomeChip(code));
        EXPECT_EQ(chip->label(), label);
        EXPECT_EQ(chip->ink(), light(color)) << code;
        EXPECT_GT(chip->width(), 12);
    }
    auto* badge = window.add(new StatusBadge("PAUSED", Color::overInk));
    EXPECT_EQ(badge->label(), "PAUSED");
    EXPECT_EQ(badge->accessibleName(), "PAUSED");
    EXPECT_GE(badge->height(), 7 + 8);
}

// The chip shows only for the exact mode "contract" with the switch on; "Contract" with a capital
// letter stays hidden. Hidden chips report a 0 by 0 size hint, so they take no room in a layout.
TEST_F(ButtonsTest, WitnessChipOnlyForContractsWithTheSwitchOn)
{
    auto* shown = window.add(new WitnessChip("contract", true));
    EXPECT_TRUE(shown->shown());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_GT(shown->sizeHint().width(), 40);
    for (auto [mode, on] : {std::pair{"contract", false}, std::pair{"guard", true}, std::pair{"Contract", true}}) {
        auto* hidden = window.add(new WitnessChip(mode, on));
        EXPECT_FALSE(hidden->isVisible()) << mode;
        EXPECT_EQ(hidden->sizeHint(), QSize(0, 0));
    }
}

TEST_F(ButtonsTest, MoveDoneFollowsTheTextSizeAndStaysAtLeast24High)
{
    // The label's point size grows with the factor, 12, 14 and then 16, while the button stays at
    // least 24 pixels high.
    const std::pair<double, int> rows[] = {{1.0, 12}, {1.15, 14}, {1.3, 16}};
    for (const auto& [factor, points] : rows) {
        window.scale.setFactor(factor);
        auto* done = window.add(new MoveDoneButton([] {}));
        EXPECT_EQ(done->points(), points) << factor;
        EXPECT_GE(done->height(), 24) << factor;
        EXPECT_EQ(done->text(), "Done");
        EXPECT_EQ(done->toolTip(), "Mark this step finished");
    }
}

TEST_F(ButtonsTest, MoveDoneLightsOnHoverAndIsDisabledWithTheEllipsisWhileBusy)
{
    int taps = 0;
    auto* done = window.add(new MoveDoneButton([&] { ++taps; }));
    EXPECT_STREQ(done->glyph(), "checkmark");
    EXPECT_EQ(done->glyphColor(), light(Color::text3));
    EXPECT_EQ(done->wordColor(), light(Color::text2));
    EXPECT_EQ(done->fill().alpha(), 0);
    EXPECT_EQ(done->stroke(), light(Color::onSessionHair, 0.7));

    hover(done);
    EXPECT_TRUE(done->lit());
    EXPECT_EQ(done->glyphColor(), light(Color::accentInk));
    EXPECT_EQ(done->wordColor(), light(Color::text));
    EXPECT_EQ(done->fill(), light(Color::onSessionInk, 0.1));
    EXPECT_EQ(done->stroke(), light(Color::onSessionHair));
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    // While busy, the button shows the ellipsis, is disabled, and is not lit even under the
    // pointer, so the click is ignored. setBusy(false) enables it again.
    done->setBusy(true);
    EXPECT_STREQ(done->glyph(), "ellipsis");
    EXPECT_FALSE(done->isEnabled());
    EXPECT_FALSE(done->lit());
    EXPECT_EQ(done->glyphColor(), light(Color::text3));
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    done->setBusy(false);
    EXPECT_TRUE(done->isEnabled());
}

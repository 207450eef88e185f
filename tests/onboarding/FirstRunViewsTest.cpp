/*
 * Exercises the first-run view widgets, each added to a KitTestRoot whose text-size factor and
 * reduce-motion setting a test can change before checking geometry. EmptyPaneScene is checked for
 * when its art shows and how wide it gets, IconTile and FieldGlossary for sizes that grow with the
 * text factor, and ComposerGlow for its time-driven sweep and the ring it keeps around a field.
 * MarginNotes is checked twice: once through its pure placement rule, and once through the eased
 * moves that a TestMainQueue steps through. Expected sizes are in points at factor 1.0 unless a
 * row sets another factor.
 */
#include "kit/IconTile.h"
#include "onboarding/screens/ComposerGlow.h"
#include "onboarding/screens/EmptyPaneScene.h"
#include "onboarding/screens/FieldGlossary.h"
#include "onboarding/screens/FirstRunSceneView.h"
#include "onboarding/screens/MarginNotes.h"

#include "KitTestRoot.h"
#include "TestMainQueue.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <optional>

// The suite carries one picture of its own, blank-page-b-olive-light, so
// the scene's size can be seen; every other scene is missing, as in the
// program.

TEST(EmptyPaneSceneTest, ShowsTheArtOnlyWhileThePaneIsEmptyAndWide)
{
    KitTestRoot window;
    auto* scene = window.add(new EmptyPaneScene(FirstRunArt::Scene::blankPageB), 600);
    struct Row {
        const char* name;
        int holding;
        bool narrowed;
        bool shown;
    };
    // Only the last row shows the art, where the pane holds nothing and is not narrowed; any
    // holding count above zero or a narrowed pane hides it, alone or together.
    const Row rows[] = {{"holding three", 3, false, false}, {"narrowed", 0, true, false}, {"both", 2, true, false}, {"empty", 0, false, true}};
    for (const auto& row : rows) {
        scene->setHolding(row.holding);
        scene->setNarrowed(row.narrowed);
        // Each row settles before checking, so the visibility reflects this row's holding and
        // narrowing rather than the row before.
        window.settle();
        EXPECT_EQ(scene->isVisible(), row.shown) << row.name;
    }
    // Shown: 12 points below what precedes it, leading, at most 200 wide.
    EXPECT_EQ(scene->sceneView()->geometry(), QRect(0, 12, 200, 100));


    // The 200-point cap grows with the text factor: 200 × 1.3 = 260.
    KitTestRoot largest;
    largest.scale.setFactor(1.3);
    auto* large = largest.add(new EmptyPaneScene(FirstRunArt::Scene::blankPageB), 600);
    EXPECT_EQ(large->sceneView()->width(), 260);
}

TEST(EmptyPaneSceneTest, AMissingPictureTakesNoRoom)
{
    KitTestRoot window;
    // captureC has no picture in the suite, so the scene still wants art but stays hidden, and the
    // content's height hint stays 0.
    auto* scene = window.add(new EmptyPaneScene(FirstRunArt::Scene::captureC), 600);
    EXPECT_TRUE(scene->wantsArt());
    EXPECT_FALSE(scene->isVisible());
    EXPECT_EQ(window.root.content()->sizeHint().height(), 0);
}

TEST(IconTileTest, SideAndSymbolFollowTheTextSize)
{
    struct Row {
        double factor;
        int side;
        int glyph;
    };
    // Side and glyph grow with the factor and come out as whole points: 30 × 1.15 = 34.5 gives 35,
    // 30 × 1.3 gives 39, and the 13-point glyph gives 14.95 → 15 and 16.9 → 17.
    for (const auto& row : {Row{1.0, 30, 13}, Row{1.15, 35, 15}, Row{1.3, 39, 17}}) {
        KitTestRoot window;
        window.scale.setFactor(row.factor);
        auto* tile = window.add(new IconTile("checkmark", 30, Type::Step::body));
        EXPECT_EQ(tile->size(), QSize(row.side, row.side)) << row.factor;
        EXPECT_EQ(tile->glyphPoints(), row.glyph) << row.factor;
    }
}

TEST(ComposerGlowTest, TheSweepIsAFunctionOfElapsedTime)
{
    struct Row {
        double seconds;
        double sweep;
        double opacity;
    };
    // frameAt depends only on elapsed seconds, so no clock or widget is needed: the sweep runs
    // from 0 to 1 over 1.1 s at full opacity, then opacity falls to 0 by 1.4 s and stays there.
    const Row rows[] = {{0, 0, 1}, {0.55, 0.5, 1}, {1.1, 1, 1}, {1.4, 1, 0}, {3, 1, 0}};
    for (const auto& row : rows) {
        const auto frame = ComposerGlow::frameAt(row.seconds);
        EXPECT_NEAR(frame.sweep, row.sweep, 1e-9) << row.seconds;
        EXPECT_NEAR(frame.opacity, row.opacity, 1e-9) << row.seconds;
    }
    // Eased both ways, and fading out after the run.
    EXPECT_LT(ComposerGlow::frameAt(0.275).sweep, 0.25);
    EXPECT_GT(ComposerGlow::frameAt(0.825).sweep, 0.75);
    // 1.25 s is halfway through the fade that runs from 1.1 s to 1.4 s.
    const double fading = ComposerGlow::frameAt(1.25).opacity;
    EXPECT_GT(fading, 0);
    EXPECT_LT(fading, 0.5); // an ease-out is past halfway at half the time
    // The arc is 18 % long, shorter while its head is in the first 18 %.
    EXPECT_EQ(ComposerGlow::arcStart(0.1), 0);
    // arcStart(0.5) = 0.5 − 0.18 = 0.32, while at 0.1 the head is still inside the first 18 %, so
    // the start stays at 0.
    EXPECT_NEAR(ComposerGlow::arcStart(0.5), 0.32, 1e-12);
}

TEST(ComposerGlowTest, OnRingsTheFieldAndEachTurnOnRunsOneArc)
{
    KitTestRoot window;
    auto* holder = window.add(new QWidget, 480);
    holder->setFixedHeight(80);
    auto* field = new QLineEdit(holder);
    field->setGeometry(20, 20, 300, 32);
    field->show();
    auto* glow = new ComposerGlow(field);
    window.settle();

    EXPECT_FALSE(glow->isVisible()) << "nothing while off";
    glow->setOn(true);
    EXPECT_TRUE(glow->isVisible());
    // The ring sits 10 points outside the field on each side, and mouse events pass through it to
    // the field.
    EXPECT_EQ(glow->geometry(), field->geometry().adjusted(-10, -10, 10, 10));
    EXPECT_TRUE(glow->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(glow->sweeping());
    // A fresh turn-on starts at sweep 0 and full opacity, before any time has passed.
    EXPECT_EQ(glow->frame(), (ComposerGlow::Frame{0, 1}));

    glow->setOn(false); // mid-sweep: ring and arc go together
    EXPECT_FALSE(glow->isVisible());
    EXPECT_FALSE(glow->sweeping());
    glow->setOn(true);
    EXPECT_TRUE(glow->sweeping()) << "on again restarts the arc";
    EXPECT_EQ(glow->frame(), (ComposerGlow::Frame{0, 1}));

    field->move(40, 24); // follows the field
    EXPECT_EQ(glow->geometry(), field->geometry().adjusted(-10, -10, 10, 10));
    // Hiding the field hides the ring; turning the glow off and on while hidden, then showing the
    // field, starts a new sweep rather than resuming the old one.
    field->hide();
    EXPECT_FALSE(glow->isVisible());
    glow->setOn(false);
    glow->setOn(true);
    field->show(); // shown anew while on: a fresh run
    EXPECT_TRUE(glow->isVisible());
    EXPECT_TRUE(glow->sweeping());
}

TEST(ComposerGlowTest, ReduceMotionKeepsTheSteadyRingAlone)
{
    KitTestRoot window;
    window.desktop.setReduceMotion(true);
    auto* holder = window.add(new QWidget, 480);
    holder->setFixedHeight(80);
    auto* field = new QLineEdit(holder);
    field->setGeometry(20, 20, 300, 32);
    field->show();
    auto* glow = new ComposerGlow(field);
    glow->setOn(true);
    EXPECT_TRUE(glow->isVisible());
    EXPECT_FALSE(glow->sweeping());
    // Under reduce motion the ring still shows, but no sweep runs and the arc's opacity is 0, so
    // only the steady ring is drawn.
    EXPECT_EQ(glow->frame().opacity, 0);
}

TEST(FieldGlossaryTest, LabelColumnFollowsTheTextSizeAndNoRowsLeavesTheHint)
{
    KitTestRoot window;
    auto* glossary = window.add(new FieldGlossary({{"Done when", "Your finish line."}, {"At least", "The floor."}}, "Click any line."), 480);
    const auto labels = glossary->findChildren<QLabel*>();
    // Two rows give five labels: a label and a text for each row, plus the hint.
    ASSERT_EQ(labels.size(), 5);
    // The label column is 88 wide at factor 1.0, and the first text starts at 100, 12 points past
    // it; rows stack, so the first label ends above the third label's top.
    EXPECT_EQ(labels[0]->width(), 88);
    EXPECT_EQ(labels[1]->geometry().left(), 100) << "12 points after the label column";
    EXPECT_LT(labels[0]->geometry().bottom(), labels[2]->geometry().top());

    KitTestRoot largest;
    largest.scale.setFactor(1.3);
    // At factor 1.3 the column widens with the text: 88 × 1.3 = 114.4, shown as 114.
    EXPECT_EQ(largest.add(new FieldGlossary({{"Done when", "Your finish line."}}, "Hint."), 480)->findChildren<QLabel*>()[0]->width(), 114);

    KitTestRoot other;
    // With no rows, only the hint label is created.
    auto* empty = other.add(new FieldGlossary({}, "Click any line."), 480);
    const auto only = empty->findChildren<QLabel*>();
    ASSERT_EQ(only.size(), 1);
    EXPECT_EQ(only[0]->text(), "Click any line.");
}

TEST(MarginNotesTest, NotesArePushedDownNeverUp)
{
    using Targets = std::vector<std::optional<double>>;
    struct Row {
        const char* name;
        Targets targets;
        std::vector<double> heights;
        std::vector<double> offsets;
        double height;
    };
    // NaN is passed as a target to show that it is treated like an absent one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With a gap of 6, the first note sits at its target 10; the second wants 12 but must start at
    // 10 + 30 + 6 = 46; the third wants 80, already below 46 + 20 + 6 = 72, so it keeps 80, and
    // the height is 80 + 16 = 96. A negative, absent or NaN target falls back to the running
    // floor: 0 for the first note, otherwise the previous bottom plus the gap, e.g. 0 + 20 + 6 =
    // 26.
    const Row rows[] = {
        {"the worked example", {10, 12, 80}, {30, 20, 16}, {10, 46, 80}, 96},
        {"a negative first target sits at the top", {-5, 40}, {20, 10}, {0, 40}, 50},
        {"a missing first target, and one not a number", {std::nullopt, nan}, {20, 10}, {0, 26}, 36},
        {"rows 4 apart: the second waits 6 below the first", {0, 4}, {18, 18}, {0, 24}, 42},
        {"fewer targets than notes", {30}, {10, 10}, {30, 46}, 56},
        {"no targets at all", {}, {10}, {0}, 10},
        {"no notes", {10}, {}, {}, 0},
    };
    for (const auto& row : rows) {
        // offsets is pure: from the targets, heights and gap it returns each note's top and the
        // column's total height, which is the last top plus the last height.
        const auto placed = MarginNotes::offsets(row.targets, row.heights, 6);
        EXPECT_EQ(placed.offsets, row.offsets) << row.name;
        EXPECT_EQ(placed.height, row.height) << row.name;
    }
}

TEST(MarginNotesTest, NewTargetsEaseTheNotesThereOrJumpUnderReduceMotion)
{
    // Each pass gets its own queue and window, so nothing from the motion pass leaks into the
    // reduce-motion pass.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "motion");
        TestMainQueue queue;
        KitTestRoot window;
        window.desktop.setReduceMotion(reduced);
        auto* notes = new MarginNotes(6, queue);
        auto* first = new QLabel("Your finish line.");
        auto* second = new QLabel("The floor.");
        first->setFixedHeight(20);
        second->setFixedHeight(20);
        // Notes set before the widget is added are placed at their targets with no animation once
        // shown.
        notes->setNotes(std::vector<QWidget*>{first, second}, {10.0, 60.0});
        window.add(notes, 280);
        EXPECT_EQ(first->y(), 10) << "placed at once when first shown";
        EXPECT_EQ(second->y(), 60);

        notes->setTargets({40.0, 100.0});
        if (!reduced) {
            // With motion, a move starts from where the note stood; after 0.05 s both notes lie
            // strictly between their old and new tops.
            EXPECT_EQ(first->y(), 10) << "a move starts where the note stood";
            queue.advanceBy(Seconds(0.05));
            EXPECT_GT(first->y(), 10);
            EXPECT_LT(first->y(), 40);
            EXPECT_GT(second->y(), 60);
            EXPECT_LT(second->y(), 100);
        }
        // Advancing by the whole move plus one frame lands every note at its target in both modes,
        // and leaves nothing queued on the main queue.
        queue.advanceBy(MarginNotes::kMove + Tween::kFrame);
        EXPECT_EQ(first->y(), 40);
        EXPECT_EQ(second->y(), 100);
        EXPECT_EQ(queue.pendingCount(), 0u) << "nothing runs once the notes are there";
    }
}

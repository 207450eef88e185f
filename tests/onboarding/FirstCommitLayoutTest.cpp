/*
 * Tests FirstCommitLayout, which sets a proposal card beside per-row notes or stacks it with a
 * glossary, and reveals the notes stage by stage on a TestMainQueue clock. The pure arrange
 * function is checked against a table of widths, text factors, and row and card counts. CommitRig
 * then builds a real layout in a KitTestRoot and steps the queue to check the stage, highlight,
 * note and hint timing, and how notes line up with marked rows. Further cases cover waiting for
 * active, reduce motion, deletion mid-reveal and the stacked form.
 */
#include "kit/FieldRowFrames.h"
#include "onboarding/screens/FirstCommitLayout.h"

#include "KitTestRoot.h"
#include "TestMainQueue.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Arrangement = FirstCommitLayout::Arrangement;

namespace {

// These labels must match the marks set on the card's lines, because notes and highlights are
// matched to rows by label.
const std::vector<FirstCommitLayout::Row> kThreeRows{
    {"Done when", "Your finish line."}, {"At least", "The floor."}, {"First move", "The move you make without thinking."}};

// A card of a title and three field rows, 30 points tall each and 8 apart;
// `unmarked` leaves one row without its mark.
QWidget* commitTestCard(const QString& unmarked = {})
{
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    // The 10-point top margin puts the title at 10–40; each row then starts 38 further down (30
    // tall plus 8 spacing). So "Done when" sits at y 48, x 12, and is 680 − 24 = 656 wide in the
    // capped card.
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto* title = new QLabel("Ship the pricing page");
    title->setFixedHeight(30);
    column->addWidget(title);
    for (const auto& row : kThreeRows) {
        auto* line = new QLabel(row.label);
        line->setFixedHeight(30);
        // A skipped mark leaves that row without a frame in rowFrames.
        if (row.label != unmarked) FieldRowFrames::mark(line, row.label);
        column->addWidget(line);
    }
    return card;
}

// The layout is held by QPointer so it reads null once the widget is deleted.
struct CommitRig {
    TestMainQueue queue;
    KitTestRoot window;
    QPointer<FirstCommitLayout> layout;

    // The default card is built fresh for each rig.
    CommitRig(int width, bool active, std::vector<FirstCommitLayout::Row> rows = kThreeRows, QWidget* card = commitTestCard(),
              int cards = 1)
    {
        auto* actions = new QLabel("Add");
        layout = new FirstCommitLayout({std::move(rows), "Click any line to change it. The rest stays.", cards}, card, actions, queue);
        layout->setActive(active);
        window.add(layout.data(), width);
        settle();
    }

    // Three rounds of event processing and root settling let work posted in one round run in the
    // next.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            window.settle();
        }
    }

    QWidget* probe(const QString& name) const { return layout->findChild<QWidget*>(name); }
    // The tests treat an enabled note or hint as revealed, separate from whether it is visible.
    bool noteShown(const QString& label) const { return probe("firstrun.commit.note." + label)->isEnabled(); }
    bool hintShown() const { return probe("firstrun.commit.hint")->isEnabled(); }
};

} // namespace

// Cases shown: two columns when width − gap − notes reaches 560 × factor. At 1.0, 872 − 32 − 280 =
// 560 gives two columns and 871 stacks. At 1.15 the threshold is 1003, with 1003 − 37 − 322 = 644
// = 560 × 1.15. The card is capped at 680 at 1.0. The gap, notes width and last field scale with
// the factor (32 → 37, 280 → 322, 720 → 828). Any card count other than one, or zero rows, stacks.
TEST(FirstCommitLayoutTest, ArrangementByRowsCardsWidthAndTextSize)
{
    struct Row {
        const char* name;
        std::size_t rows;
        int cards;
        double width;
        double factor;
        Arrangement expected;
    };
    const Row rows[] = {
        {"872 at 1.0: two columns", 3, 1, 872, 1.0, {true, 32, 560, 280, 720}},
        {"871 at 1.0: stacked", 3, 1, 871, 1.0, {false, 32, 559, 280, 720}},
        {"1200: the card is capped", 3, 1, 1200, 1.0, {true, 32, 680, 280, 720}},
        {"1003 at 1.15", 3, 1, 1003, 1.15, {true, 37, 644, 322, 828}},
        {"1002 at 1.15", 3, 1, 1002, 1.15, {false, 37, 643, 322, 828}},
        {"1134 at 1.3", 3, 1, 1134, 1.3, {true, 42, 728, 364, 936}},
        {"1133 at 1.3", 3, 1, 1133, 1.3, {false, 42, 727, 364, 936}},
        {"two cards stack", 3, 2, 1400, 1.0, {false, 32, 680, 280, 720}},
        {"no cards stack", 3, 0, 1400, 1.0, {false, 32, 680, 280, 720}},
        {"no rows stack", 0, 1, 1400, 1.0, {false, 32, 680, 280, 720}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FirstCommitLayout::arrange(row.rows, row.cards, row.width, row.factor), row.expected) << row.name;
}

// Stage 1 starts at 0.4 s and each later stage follows 0.45 s after. The highlight stays on the
// last row through stage 4 and clears at 2.2 s, after which nothing is left queued.
TEST(FirstCommitLayoutTest, NotesComeInOneByOneWhileTheHighlightWalksDown)
{
    CommitRig rig(1000, true);
    ASSERT_TRUE(rig.layout->twoColumns());
    EXPECT_TRUE(rig.layout->started());
    struct Step {
        Seconds to;
        int stage;
        std::optional<QString> lit;
    };
    const Step steps[] = {
        {0.39s, 0, std::nullopt}, {0.4s, 1, "Done when"}, {0.85s, 2, "At least"}, {1.3s, 3, "First move"},
        {1.75s, 4, "First move"}, {2.19s, 4, "First move"}, {2.2s, 4, std::nullopt},
    };
    // Each step lands a microsecond past its time, clear of rounding in the sums.
    Seconds at{0};
    for (const auto& step : steps) {
        rig.queue.advanceBy(step.to + 1us - at);
        at = step.to + 1us;
        EXPECT_EQ(rig.layout->stage(), step.stage) << at.count();
        EXPECT_EQ(rig.layout->lit(), step.lit) << at.count();
        // Note n appears with stage n: the first row at stage 1, the third at stage 3, and the
        // hint at stage 4.
        EXPECT_EQ(rig.noteShown("Done when"), step.stage >= 1) << at.count();
        EXPECT_EQ(rig.noteShown("First move"), step.stage >= 3) << at.count();
        EXPECT_EQ(rig.hintShown(), step.stage >= 4) << at.count();
    }
    EXPECT_EQ(rig.queue.pendingCount(), 0u);
}

TEST(FirstCommitLayoutTest, NotesAndHighlightsLineUpWithTheirRows)
{
    CommitRig rig(1000, true);
    const auto frames = rig.layout->rowFrames();
    ASSERT_EQ(frames.size(), 3u);
    // Rows at 10 + 38 × n inside the card.
    EXPECT_EQ(frames.at("Done when"), QRectF(12, 48, 656, 30));
    auto* card = rig.probe("firstrun.commit.card");
    for (const auto& row : kThreeRows) {
        const QRectF frame = frames.at(row.label);
        auto* note = rig.probe("firstrun.commit.note." + row.label);
        // Each note sits 2 points below its row's top, in the layout's coordinates.
        EXPECT_EQ(note->mapTo(rig.layout, QPoint(0, 0)).y(), frame.top() + 2) << qPrintable(row.label);
        EXPECT_EQ(note->accessibleName(), row.label + ". " + row.meaning);
        auto* highlight = rig.probe("firstrun.commit.row." + row.label);
        EXPECT_EQ(QRectF(QPointF(highlight->mapTo(card, QPoint(0, 0))), QSizeF(highlight->size())), frame) << qPrintable(row.label);
        // The highlight lets mouse events through to the row underneath it.
        EXPECT_TRUE(highlight->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // The card column capped at 680, then the notes, centred: (1000 - 992) / 2 = 4.
    EXPECT_EQ(card->geometry(), QRect(4, 0, 680, card->height()));
    // The notes column starts after the card plus the 32-point gap, at 4 + 680 + 32 = 716, and is
    // 280 wide.
    EXPECT_EQ(rig.probe("firstrun.commit.note.Done when")->parentWidget()->geometry(), QRect(4 + 680 + 32, 0, 280, rig.probe("firstrun.commit.note.Done when")->parentWidget()->height()));
}

// An unmarked row has no frame and hides its note and highlight. The schedule still counts it: at
// 0.85 s "At least" is lit, and 0.45 s later the third note shows.
TEST(FirstCommitLayoutTest, AnUnmarkedRowGetsNoNoteButKeepsItsStage)
{
    CommitRig rig(1000, true, kThreeRows, commitTestCard("At least"));
    EXPECT_FALSE(rig.layout->rowFrames().count("At least"));
    EXPECT_FALSE(rig.probe("firstrun.commit.note.At least")->isVisible());
    EXPECT_FALSE(rig.probe("firstrun.commit.row.At least")->isVisible());
    rig.queue.advanceBy(0.85s + 1us);
    EXPECT_EQ(rig.layout->stage(), 2);
    EXPECT_EQ(rig.layout->lit(), "At least") << "the timing still counts the row";
    rig.queue.advanceBy(0.45s);
    EXPECT_TRUE(rig.noteShown("First move"));
}

// Nothing runs while the layout is inactive, and the timing counts from setActive(true): 0.39 s
// later it is still stage 0, and at 0.4 s it is stage 1.
TEST(FirstCommitLayoutTest, TheRevealWaitsForActiveAndRunsOnce)
{
    CommitRig rig(1000, false);
    rig.queue.advanceBy(5s);
    EXPECT_FALSE(rig.layout->started());
    EXPECT_EQ(rig.layout->stage(), 0);
    rig.layout->setActive(true);
    rig.queue.advanceBy(0.39s);
    EXPECT_EQ(rig.layout->stage(), 0);
    rig.queue.advanceBy(0.01s + 1us);
    EXPECT_EQ(rig.layout->stage(), 1);
    // Switching active off and on again mid-reveal neither restarts the stages nor queues a second
    // run.
    rig.layout->setActive(false);
    rig.layout->setActive(true);
    rig.queue.advanceBy(5s);
    EXPECT_EQ(rig.layout->stage(), 4);
    EXPECT_EQ(rig.queue.pendingCount(), 0u) << "switching active off and on does not restart";
}

// Reduce motion is set before the layout is shown. The layout then goes straight to stage 4,
// queues nothing and lights no row. A null actions widget is accepted.
TEST(FirstCommitLayoutTest, ReduceMotionShowsEverythingAtOnceAndLightsNothing)
{
    TestMainQueue queue;
    KitTestRoot window;
    window.desktop.setReduceMotion(true);
    auto* layout = new FirstCommitLayout({kThreeRows, "Hint.", 1}, commitTestCard(), nullptr, queue);
    layout->setActive(true);
    window.add(layout, 1000);
    EXPECT_EQ(layout->stage(), 4);
    EXPECT_EQ(queue.pendingCount(), 0u);
    EXPECT_FALSE(layout->lit());
    EXPECT_TRUE(layout->findChild<QWidget*>("firstrun.commit.hint")->isEnabled());
}

TEST(FirstCommitLayoutTest, ALayoutGoneMidRevealLeavesNothingToRun)
{
    CommitRig rig(1000, true);
    rig.queue.advanceBy(0.5s);
    EXPECT_EQ(rig.layout->stage(), 1);
    // Deleting the layout mid-reveal removes its pending steps from the queue.
    delete rig.layout.data();
    EXPECT_EQ(rig.queue.pendingCount(), 0u);
    rig.queue.advanceBy(5s); // under the sanitizers a step touching the freed view would stop here
}

// Stacked and inactive, the glossary is visible but disabled. The hint and row highlights are
// hidden.
TEST(FirstCommitLayoutTest, StackedShowsTheGlossaryWhileActiveAndNoNotes)
{
    CommitRig rig(871, false);
    EXPECT_FALSE(rig.layout->twoColumns());
    auto* glossary = rig.probe("firstrun.commit.glossary");
    ASSERT_TRUE(glossary);
    EXPECT_TRUE(glossary->isVisible());
    EXPECT_FALSE(glossary->isEnabled());
    EXPECT_FALSE(rig.probe("firstrun.commit.hint")->isVisible());
    EXPECT_FALSE(rig.probe("firstrun.commit.row.Done when")->isVisible());
    rig.layout->setActive(true);
    EXPECT_TRUE(glossary->isEnabled()) << "before any stage";
    EXPECT_EQ(rig.layout->stage(), 0);
    // Card, glossary and actions in one column.
    auto* card = rig.probe("firstrun.commit.card");
    // QRect::bottom() is top + height − 1, so adding 1 gives the card's lower edge; the glossary
    // starts 14 below it.
    EXPECT_EQ(glossary->geometry().top(), card->geometry().bottom() + 1 + 14);

    // Two cards stack even at 1400, and the stacked card is at most 720 wide.
    CommitRig two(1400, true, kThreeRows, commitTestCard(), 2);
    EXPECT_FALSE(two.layout->twoColumns());
    EXPECT_LE(two.probe("firstrun.commit.card")->width(), 720);
}

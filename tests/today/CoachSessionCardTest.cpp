/*
 * Widget tests for the coach session slot over the fixture's published model, on the queue's
 * virtual time. The fixture records session-control and finish actions instead of performing them.
 * show() publishes a session, builds the slot once, processes events and flushes the card, so each
 * check sees settled widgets.
 */
#include "TodayFixture.h"
#include "kit/PillButton.h"
#include "today/CoachSessionCard.h"
#include "today/StuckPill.h"
#include "shaping/views/FixedDigitsLine.h"

#include "FakeDisplayOptions.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"

#include <QApplication>
#include <QPlainTextEdit>

namespace {

// Matches exact text and skips hidden pills, so a pill hidden in the current state is not found
// and the result is null.
PillButton* coachCardPill(const QWidget* root, const QString& title)
{
    for (auto* pill : root->findChildren<PillButton*>())
        if (pill->text() == title && !pill->isHidden()) return pill;
    return nullptr;
}

// The slot over a panel model on virtual time; clicks recorded.
class CoachSessionCardTest : public TodayFixture {
protected:
    std::vector<SessionControl> controls;
    int finishes = 0;
    std::unique_ptr<CoachSessionSlot> slot;

    void SetUp() override
    {
        TodayFixture::SetUp();
        model.actions.sessionControl = [this](SessionControl c) { controls.push_back(c); };
        model.actions.finishSession = [this] { ++finishes; };
    }
    void show(std::optional<SessionView::Active> active)
    {
        status.session.active = std::move(active);
        publish();
        // The slot is built only on the first call and then follows the model; its clock reads the
        // queue's virtual now, and its second input always answers false.
        if (!slot) slot = std::make_unique<CoachSessionSlot>(model, CoachSessionCard::Inputs{[this] { return queue.now(); }, [] { return false; }});
        QApplication::processEvents();
        // Flushes only when a card exists, since there is none without an active session.
        if (slot->card()) slot->card()->flush();
    }
    static SessionView::Active session(std::string state, std::string id = "s1")
    {
        auto a = live("c1", std::move(id));
        a.state = std::move(state);
        a.actualStart = at(9, 50);
        return a;
    }
};

TEST_F(CoachSessionCardTest, EmptyWithoutASessionAndTheControlsGoToTheActionTable)
{
    show(std::nullopt);
    EXPECT_EQ(slot->card(), nullptr);
    EXPECT_FALSE(slot->isVisibleTo(nullptr));

    show(session("active"));
    ASSERT_NE(slot->card(), nullptr);
    coachCardPill(slot.get(), "Pause")->click();
    coachCardPill(slot.get(), QString::fromUtf8("I\u2019m stuck"))->click();
    coachCardPill(slot.get(), QString::fromUtf8("Finish\u2026"))->click();
    // Finish reaches finishSession rather than sessionControl, so only Pause and stuck are listed
    // while finishes counts one.
    EXPECT_EQ(controls, (std::vector<SessionControl>{SessionControl::pause, SessionControl::stuck}));
    EXPECT_EQ(finishes, 1);
}

TEST_F(CoachSessionCardTest, TheStuckCardDrivesTheSharedFlowAndANewSessionEmptiesIt)
{
    show(session("stuck"));
    auto pills = slot->findChildren<StuckPill*>();
    // The stuck card shows eight reason pills; the second reads Too big and maps to
    // StuckReason::tooLarge.
    ASSERT_EQ(pills.size(), 8);
    EXPECT_EQ(pills[1]->text(), "Too big");
    pills[1]->click();
    slot->card()->flush();
    EXPECT_EQ(model.stuck->state().reason, StuckReason::tooLarge);
    pills = slot->findChildren<StuckPill*>();
    EXPECT_TRUE(pills[1]->on());
    EXPECT_NE(coachCardPill(slot.get(), "Find my next move"), nullptr);

    auto* note = slot->findChild<QPlainTextEdit*>("coachStuckNote");
    ASSERT_NE(note, nullptr);
    note->setPlainText("need the numbers");
    // Typing in the note writes straight into the shared stuck model, with no flush needed.
    EXPECT_EQ(model.stuck->state().note, "need the numbers");

    show(session("stuck")); // the same session redrawn: nothing reset
    EXPECT_EQ(model.stuck->state().note, "need the numbers");
    // A different session id empties both the note and the reason.
    show(session("stuck", "s2"));
    EXPECT_EQ(model.stuck->state().note, "");
    EXPECT_EQ(model.stuck->state().reason, std::nullopt);
}

TEST_F(CoachSessionCardTest, TheClockDigitsSitInEqualCells)
{
    show(session("active"));
    auto* clock = slot->findChild<FixedDigitsLine*>("coachSessionClock");
    ASSERT_NE(clock, nullptr);
    EXPECT_FALSE(clock->text().isEmpty());
    clock->setText("11:11");
    const int ones = clock->sizeHint().width();
    clock->setText("00:08");
    // Equal size hints for 11:11 and 00:08 show that the width does not depend on which digits are
    // shown.
    EXPECT_EQ(clock->sizeHint().width(), ones);
}

// At the largest text size the stuck card's two buttons need not fit side
// by side in the card: the ask goes under the action, both titles whole.
TEST_F(CoachSessionCardTest, TheStuckButtonsWrapInsteadOfCuttingTheirTitles)
{
    // Each factor builds its own appearance, scale and slot under a TextSized root, so the larger
    // text applies from construction.
    for (const double factor : {1.0, 1.3}) {
        FakeDisplayOptions desktop;
        Appearance appearance(desktop);
        TextScale scale;
        scale.setFactor(factor);
        status.session.active = session("stuck");
        publish();
        CoachSessionSlot* built = nullptr;
        TextSized root(scale, appearance, [&] {
            built = new CoachSessionSlot(model, CoachSessionCard::Inputs{[this] { return queue.now(); }, [] { return false; }});
            return built;
        });
        // Picking a reason brings up the resume action and the ask pill whose layout is checked.
        model.stuck->pick(StuckReason::tooLarge, *status.session.active);
        built->card()->flush();
        const int width = 300;
        root.resize(width, 700);
        root.show();
        QApplication::processEvents();
        auto* action = coachCardPill(&root, QString::fromUtf8("I\u2019ve got it, resume"));
        auto* ask = coachCardPill(&root, "Find my next move");
        ASSERT_TRUE(action && ask) << factor;
        for (auto* pill : {action, ask}) {
            // Each pill gets at least its hinted width and ends inside the 300-pixel root, so no
            // title is cut.
            EXPECT_GE(pill->width(), pill->sizeHint().width()) << factor << " " << pill->text().toStdString();
            EXPECT_LE(pill->mapTo(&root, QPoint(pill->width(), 0)).x(), width) << factor << " " << pill->text().toStdString();
        }
        // The pills share a row exactly when both, plus an 8-pixel gap, fit in their parent's
        // width; otherwise the ask sits lower.
        const bool beside = action->width() + 8 + ask->width() <= action->parentWidget()->width();
        EXPECT_EQ(ask->y() == action->y(), beside) << factor;
    }
}

TEST_F(CoachSessionCardTest, TheDetailsFoldStaysOpenAcrossRedrawsButNotForANewCard)
{
    show(session("active"));
    // Details opened then redrawn as paused stay open; clearing the card and showing s3 builds a
    // new card with details closed.
    slot->card()->toggleDetails();
    slot->card()->flush();
    show(session("paused"));
    EXPECT_TRUE(slot->card()->showingMore());
    show(std::nullopt);
    show(session("active", "s3"));
    EXPECT_FALSE(slot->card()->showingMore());
}

} // namespace

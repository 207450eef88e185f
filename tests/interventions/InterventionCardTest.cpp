/*
 * Tests the intervention card against a fake model and, in the last test, against the real
 * assistant model driven by a test queue. The fixture builds each card at a chosen width inside a
 * test window and records every size the card reports through its callback. Model changes are
 * posted, so tests call changed() and then flush posted events before they inspect the card.
 * Children are found by walking the card's widget tree and matching button or label text. Presses
 * are checked through the call strings that the fake model records.
 */
#include "interventions/InterventionCard.h"

#include "coach/AssistantModel.h"
#include "kit/KitLabel.h"
#include "kit/PillButton.h"

#include "FakeInterventionCardModel.h"
#include "KitTestRoot.h"
#include "TestMainQueue.h"

#include <QGraphicsOpacityEffect>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Returns the first pill button under the card whose text equals the title, or null when none
// does, so tests can ASSERT_TRUE on it before clicking.
PillButton* button(QWidget* card, const QString& title)
{
    for (auto* b : card->findChildren<PillButton*>()) {
        if (b->text() == title) return b;
    }
    return nullptr;
}

// Collects the text of every kit label under the card, in findChildren order, for contains()
// checks.
QStringList texts(QWidget* card)
{
    QStringList out;
    for (auto* label : card->findChildren<KitLabel*>()) out << label->text();
    return out;
}

} // namespace

// Each test gets a fresh window, fake model and size log, so call logs and size reports start
// empty.
class InterventionCardTest : public ::testing::Test {
protected:
    // The size callback appends each report, so sizes.back() is always the latest one. The 480
    // passed to the window is separate from the card's own width.
    InterventionCard* make(double width = 360)
    {
        auto* card = new InterventionCard(model, width, [this](QSize size) { sizes.push_back(size); });
        window.add(card, 480);
        return card;
    }

    // Model changes are drawn at the next turn of the event loop.
    static void turn() { QCoreApplication::sendPostedEvents(); }

    KitTestRoot window;
    FakeInterventionCardModel model;
    std::vector<QSize> sizes;
};

TEST_F(InterventionCardTest, DrawsTheSectionAndSendsPressesToTheModel)
{
    auto* card = make();
    EXPECT_TRUE(card->findChildren<PillButton*>().isEmpty()); // the header row alone
    DriftOffer::Facts facts;
    facts.label = "Slack";
    facts.intent = "Pricing";
    model.driftValue = DriftBeat{DriftOffer::make(facts)};
    model.changed();
    model.changed(); // a burst builds once
    // Nothing is drawn until the posted rebuild runs here, which is why the text and button checks
    // come after it.
    turn();
    EXPECT_TRUE(texts(card).contains("Is Slack part of this?"));
    ASSERT_TRUE(button(card, "Back to work"));
    EXPECT_EQ(button(card, "Back to work")->toolTip(), "Return does the same.");
    auto* talk = button(card, "Talk about it");
    ASSERT_TRUE(talk);
    QTest::mouseClick(talk, Qt::LeftButton);
    // The press is forwarded as exactly one model call whose string carries the choice number 2,
    // and nothing else is logged.
    EXPECT_EQ(model.calls, (std::vector<std::string>{"driftChoose 2"}));

    // Busy goes through the same changed-then-flush path as content; after the rebuild a click
    // must leave the log at one call.
    model.busyValue = true;
    model.changed();
    turn();
    QTest::mouseClick(button(card, "Back to work"), Qt::LeftButton);
    EXPECT_EQ(model.calls.size(), 1u); // disabled while busy, still shown
    EXPECT_TRUE(button(card, "Back to work")->isVisibleTo(card));
}

// Two clicks before any redraw must reach the model as one confirmation. The log then holds that
// confirmation followed by one confirm call carrying the reply text, and the reply shows once
// posted events are flushed.
TEST_F(InterventionCardTest, StillThereTwiceQuicklyConfirmsOnce)
{
    model.stillThereValue = true;
    model.typed = "Still there?";
    auto* card = make();
    auto* yes = button(card, "Yes, keep going");
    ASSERT_TRUE(yes);
    // The accessible name is the typed prompt and the button title joined by a space.
    EXPECT_EQ(yes->accessibleName(), "Still there? Yes, keep going");
    QTest::mouseClick(yes, Qt::LeftButton);
    QTest::mouseClick(yes, Qt::LeftButton); // before the card has redrawn
    turn();
    EXPECT_EQ(model.calls, (std::vector<std::string>{"stillThereConfirmed", "confirm The clock keeps running."}));
    EXPECT_TRUE(texts(card).contains("The clock keeps running."));
}

// Names from outside that look like markup must stay literal: every label uses the plain-text
// format, and the prompt matches character for character, tags included.
TEST_F(InterventionCardTest, OutsideTextShowsAsTyped)
{
    model.workspaceValue = {{"<b>x</b><img src=a.png>", "<i>Pricing</i>"}};
    model.typed = "Is <b>x</b><img src=a.png> part of the work?";
    auto* card = make();
    bool found = false;
    for (auto* label : card->findChildren<KitLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        found = found || label->text() == "Is <b>x</b><img src=a.png> part of the work?";
    }
    EXPECT_TRUE(found);
    // The intent line is prefixed with "On: " and its tags are kept verbatim too.
    EXPECT_TRUE(texts(card).contains("On: <i>Pricing</i>"));
}

// Size reports follow a width change immediately, with no event-loop turn. With reduced motion,
// hiding sets the opacity effect straight to 0.
TEST_F(InterventionCardTest, ReportsItsSizeAndFades)
{
    auto* card = make(360);
    ASSERT_FALSE(sizes.empty());
    // The reported width is the card width plus 36, both at build and after setCardWidth: 360
    // gives 396, and 480 gives 516.
    EXPECT_EQ(sizes.back().width(), 360 + 36);
    card->setCardWidth(480);
    EXPECT_EQ(sizes.back().width(), 480 + 36);

    window.desktop.setReduceMotion(true);
    card->setShown(false);
    EXPECT_EQ(static_cast<QGraphicsOpacityEffect*>(card->graphicsEffect())->opacity(), 0.0);
}

// Runs the card over the real assistant model. The driftChoice action records the answer, the card
// shows the acknowledgement, and onDismiss fires only once the queue's clock passes the timeout.
TEST(InterventionCardOverTheCoachTest, ACaughtDriftIsAnsweredAndTheCardGoes)
{
    TestMainQueue queue;
    KitTestRoot window;
    window.desktop.setReduceMotion(true);
    std::vector<DriftChoice::Kind> answers;
    AssistantActions actions;
    actions.driftChoice = [&](DriftChoice::Kind kind) { answers.push_back(kind); };
    AssistantModel coach{queue, queue.clock(), window.desktop, actions};
    int closed = 0;
    coach.onDismiss = [&] { ++closed; };
    auto* card = new InterventionCard(coach, 360, [](QSize) {});
    window.add(card, 480);

    DriftOffer::Facts facts;
    facts.label = "Slack";
    facts.intent = "Pricing";
    coach.announceDrift(DriftOffer::make(facts), "Slack", "");
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(texts(card).contains("Is Slack part of this?"));
    ASSERT_TRUE(button(card, "Back to work"));
    QTest::mouseClick(button(card, "Back to work"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(answers, (std::vector<DriftChoice::Kind>{DriftChoice::Kind::back}));
    EXPECT_TRUE(texts(card).contains("Back to it."));
    // Dismissal is timed on the test queue's clock: it must not have fired at 4900 ms, and it must
    // have fired once by 5100 ms.
    queue.advanceBy(std::chrono::milliseconds(4900));
    EXPECT_EQ(closed, 0);
    queue.advanceBy(std::chrono::milliseconds(200));
    EXPECT_EQ(closed, 1);
}

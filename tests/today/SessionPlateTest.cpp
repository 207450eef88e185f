/*
 * Widget tests of SessionPlate inside a TextSized root, over the fixture's panel model on virtual
 * time. Each test arranges the status snapshot and calls show to publish and build the plate. It
 * then clicks buttons, publishes new snapshots or advances the test queue, and checks the plate's
 * visible state against the requests the fake actions recorded. Completions are parked, so a test
 * chooses when and how a request answers; this is how double presses, held cards and late answers
 * are exercised.
 */
#include "FakeDisplayOptions.h"
#include "TodayFixture.h"
#include "kit/Appearance.h"
#include "kit/DisclosureRow.h"
#include "kit/KitLabel.h"
#include "kit/MoveDoneButton.h"
#include "kit/PillButton.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "today/SessionClockRow.h"
#include "today/SessionPlate.h"
#include "today/StuckCardView.h"

#include <QApplication>
#include <QPlainTextEdit>

using namespace std::chrono_literals;

namespace {

// Returns the first visible pill with exactly this title, skipping hidden ones, so nullptr means
// no visible pill has it.
PillButton* platePill(const QWidget* root, const QString& title)
{
    for (auto* pill : root->findChildren<PillButton*>())
        if (pill->text() == title && !pill->isHidden()) return pill;
    return nullptr;
}

} // namespace

// The plate over a panel model on virtual time, inside a window root.
class SessionPlateTest : public TodayFixture {
protected:
    FakeDisplayOptions desktop;
    // appearance is built from desktop, so these two members must stay in this order.
    Appearance appearance{desktop};
    TextScale scale;
    // Set by the factory lambda in show; null until show runs.
    SessionPlate* plate = nullptr;
    std::unique_ptr<TextSized> root;
    int completeRequests = 0;
    std::vector<int> extends;
    std::vector<FirstSession::Hint> claims;
    // Parked completeMove completions in call order, answered by the test when it chooses.
    std::vector<std::function<void(std::optional<std::string>)>> completions;

    void SetUp() override
    {
        TodayFixture::SetUp();
        // Moves virtual time from the fixture's 10:00 to 9:10, ten minutes into the running
        // session.
        queue.setWallTime(at(9, 10));
        status.session.active = running();
        auto& a = model.actions;
        a.completeMove = [this](const std::optional<std::string>&, const std::string&, std::function<void(std::optional<std::string>)> done) {
            ++completeRequests;
            completions.push_back(std::move(done));
        };
        a.extendSession = [this](int minutes) { extends.push_back(minutes); };
        // claimHint records the hint and reports it claimed.
        a.claimHint = [this](FirstSession::Hint hint) {
            claims.push_back(hint);
            return true;
        };
    }
    // The widget tree goes in TearDown, while the model and queue it uses still exist.
    void TearDown() override { root.reset(); }

    // Started at 9:00 with a 45-minute plan and a first action, so at SetUp's 9:10 the clock reads
    // 35:00 left.
    static SessionView::Active running(std::string state = "active")
    {
        auto a = live("c1");
        a.state = std::move(state);
        a.outcome = "Ship the draft";
        a.actualStart = at(9, 0);
        a.plannedStart = at(9, 0);
        a.plannedEnd = at(9, 45);
        a.firstAction = "Open the file";
        return a;
    }
    void show()
    {
        // Publishes first so the plate is built over the current snapshot, then sizes and shows
        // the root and drains pending events once.
        publish();
        root = std::make_unique<TextSized>(scale, appearance, [this] {
            plate = new SessionPlate(SessionPlate::Deps{model, queue.clock(), queue, [] { return false; }});
            return plate;
        });
        root->resize(640, 700);
        root->show();
        QApplication::processEvents();
    }
    void frontWindow(bool front)
    {
        // Visible and key are set to true, so only front decides whether the window counts as in
        // front.
        model.setWindowVisible(true);
        model.setWindowKey(true);
        model.setAppActive(front);
    }
};

TEST_F(SessionPlateTest, TheClockTicksEverySecondOnlyWhileTheSessionRuns)
{
    show();
    auto* row = plate->clockRow();
    EXPECT_EQ(row->readingText(), "35:00");
    EXPECT_TRUE(row->ticking());
    // Each one-second advance redraws the reading: 35:00, then 34:59, then 34:57 after two more
    // seconds.
    queue.advanceBy(1s);
    EXPECT_EQ(row->readingText(), "34:59");
    queue.advanceBy(2s);
    EXPECT_EQ(row->readingText(), "34:57");

    // Paused by state: drawn once, in text3 with "paused", and still.
    auto paused = running("paused");
    paused.pauses = {{at(9, 10, 3), std::nullopt, std::nullopt}};
    status.session.active = paused;
    publish();
    EXPECT_FALSE(row->ticking());
    // The reading captured at this publish must not move after five more seconds, both while
    // paused by state and with only the open span.
    const auto held = row->readingText();
    EXPECT_EQ(row->shown().word, "paused");
    queue.advanceBy(5s);
    EXPECT_EQ(row->readingText(), held);

    // An open pause span alone: still, with the clock's own word.
    paused.state = "active";
    status.session.active = paused;
    publish();
    EXPECT_FALSE(row->ticking());
    EXPECT_EQ(row->shown().word, "left");
    queue.advanceBy(5s);
    EXPECT_EQ(row->readingText(), held);
}

TEST_F(SessionPlateTest, ADoublePressOnDoneSendsOneRequest)
{
    show();
    auto* done = plate->findChild<MoveDoneButton*>("sessionStepDone");
    ASSERT_TRUE(done);
    // Two clicks before anything answers give a single request.
    done->click();
    done->click();
    EXPECT_EQ(completeRequests, 1);
    // The button is looked up again after deferred deletes run, and it must be busy and ignore a
    // third click.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* busy = plate->findChild<MoveDoneButton*>("sessionStepDone");
    ASSERT_TRUE(busy);
    EXPECT_TRUE(busy->busy());
    busy->click();
    EXPECT_EQ(completeRequests, 1);
    // An error answer ends the completing state and shows its message as the move notice.
    completions.front()(std::string("Couldn't save that step. Press Done again."));
    queue.runUntilIdle();
    EXPECT_FALSE(model.completingMove());
    EXPECT_EQ(model.moveNotice(), "Couldn't save that step. Press Done again.");
}

TEST_F(SessionPlateTest, ADoubleClickOnAnExtensionExtendsOnceUntilTheSnapshotAnswers)
{
    status.overtime = true;
    // Overtime with the plan ending at 9:05, before 9:10, so the card with the extension pills
    // shows.
    status.session.active->plannedEnd = at(9, 5);
    show();
    auto* plus15 = platePill(plate, "+15 min");
    ASSERT_TRUE(plus15);
    // The second click is swallowed: one extension of 15 is sent, the card is held, and its other
    // pills stay disabled until a snapshot answers.
    plus15->click();
    plus15->click();
    EXPECT_EQ(extends, std::vector<int>{15});
    EXPECT_TRUE(plate->cardHeld());
    EXPECT_FALSE(platePill(plate, "+30 min")->isEnabled());

    // The extension's re-read: the plan ends later and overtime is gone.
    status.overtime = false;
    status.session.active->plannedEnd = at(9, 20);
    publish();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(plate->cardHeld());
    EXPECT_EQ(plate->shown().card, SessionPlateLook::Card::none);

    // A click nothing answers (a refused extension) frees the pills in time.
    status.overtime = true;
    publish();
    platePill(plate, "+45 min")->click();
    EXPECT_FALSE(platePill(plate, "+15 min")->isEnabled());
    // With no answer, after kCardHoldLimit the hold lapses and the pills are enabled again; the 45
    // click is still recorded.
    queue.advanceBy(SessionPlate::kCardHoldLimit);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(platePill(plate, "+15 min")->isEnabled());
    EXPECT_EQ(extends, (std::vector<int>{15, 45}));
}

TEST_F(SessionPlateTest, ANewSessionResetsTheStuckFlowAndDropsItsLateAnswerButKeepsTheDetailsOpen)
{
    std::optional<RecoveryStreamSink> sink;
    std::function<void(RecoveryProposal)> answer;
    model.actions.stuckMove = [&](StuckReason, const std::optional<std::string>&, std::optional<RecoveryStreamSink> s, std::function<void(RecoveryProposal)> done) {
        sink = std::move(s);
        answer = std::move(done);
    };
    status.session.active = running("stuck");
    show();
    ASSERT_TRUE(plate->stuckCard());
    // Pick and ask put the flow into thinking while the fake parks the stream sink and the answer.
    model.stuck->pick(StuckReason::tooLarge, *status.session.active);
    platePill(plate, "Find my next move")->click();
    EXPECT_TRUE(model.stuck->state().thinking);
    plate->toggleDetails();
    ASSERT_TRUE(plate->showingDetails());

    auto next = running("stuck");
    next.sessionId = "s2";
    // A new session id in the snapshot resets the flow. The old session's streamed move and answer
    // then leave it empty, and the opened details stay open.
    status.session.active = next;
    publish();
    EXPECT_EQ(model.stuck->state(), StuckFlow::State{});
    sink->move("An old move");
    answer(RecoveryProposal::fallback(StuckReason::tooLarge));
    EXPECT_EQ(model.stuck->state(), StuckFlow::State{});
    EXPECT_TRUE(plate->showingDetails());
    EXPECT_EQ(plate->stuckCard()->shown().coach, SessionPlateLook::StuckCard::Coach::none);
}

TEST_F(SessionPlateTest, TheStuckHintIsClaimedOnlyAfterTwoSecondsInFront)
{
    status.guidedFirstSession = true;
    status.guided.guidedSince = at(8, 0);
    status.guided.hintsSeen = {FirstSession::Hint::tidyUp};
    frontWindow(true);
    show();
    // In front, the hint opens at once. Leaving at 1.5 s closes it and claims nothing, even after
    // 3 s more in the back.
    EXPECT_TRUE(plate->hintOpen());
    queue.advanceBy(1.5s);
    frontWindow(false); // another application comes to the front
    EXPECT_FALSE(plate->hintOpen());
    queue.advanceBy(3s);
    EXPECT_TRUE(claims.empty());

    frontWindow(true);
    EXPECT_TRUE(plate->hintOpen());
    // Back in front, a full 2 s claims the stuck hint, and it is claimed only once.
    queue.advanceBy(2s);
    EXPECT_EQ(claims, std::vector<FirstSession::Hint>{FirstSession::Hint::stuck});
    EXPECT_TRUE(plate->hintOpen()); // open until "Got it" or the window leaves
    queue.advanceBy(5s);
    EXPECT_EQ(claims.size(), 1u);
}

TEST_F(SessionPlateTest, OutsideTextShowsAsPlainTextAndTheContextLineOpensTheCommitment)
{
    // Markup in the outcome, expected apps and definition of done; with details open, every label
    // must use plain text, and the outcome keeps the raw characters.
    status.session.active->outcome = "<b>Ship</b> <a href='x'>it</a>";
    status.session.active->expectedApps = {"<i>Code</i>"};
    status.session.active->definitionOfDone = "<h1>Sent</h1>";
    show();
    plate->toggleDetails();
    for (auto* label : plate->findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    auto* outcome = plate->findChild<KitLabel*>("sessionOutcome");
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->text(), "<b>Ship</b> <a href='x'>it</a>");

    auto* context = plate->findChild<QAbstractButton*>("sessionContextLine");
    ASSERT_TRUE(context);
    const auto nonce = model.editRequestNonce();
    // One click bumps the edit request nonce by one, sets the request to the commitment id and
    // switches to the history section.
    context->click();
    EXPECT_EQ(model.editRequestId(), "c1");
    EXPECT_EQ(model.editRequestNonce(), nonce + 1);
    EXPECT_EQ(model.section(), PanelModel::Section::history);
}

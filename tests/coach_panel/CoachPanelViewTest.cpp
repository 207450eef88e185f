/*
 * Drives the coach panel's Qt widgets directly: the hosting view's size reports, the waveform
 * numbers, the listening panel, the composer, the mic button, the proposal card and the bar's
 * motion. Posted events are run by viewTurn. Bar time comes from a TestMainQueue handed in through
 * BarView::Parts, so animation frames advance only when the test moves virtual time.
 */
#include "coach_panel/AssistantComposer.h"
#include "coach_panel/BarView.h"
#include "coach_panel/CardHostingView.h"
#include "coach_panel/ListeningPanel.h"
#include "coach_panel/SummonMicButton.h"
#include "coach_panel/Waveform.h"
#include "shaping/ProposalCard.h"

#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs what the event loop has queued, once.
void viewTurn() { QCoreApplication::sendPostedEvents(); QCoreApplication::processEvents(); }

// Two layout requests in one turn give a single report with the new 160 height. The second
// viewTurn lets a report deferred to the next turn run before counting.
TEST(CoachPanelViewTest, TheHostingViewReportsOncePerTurnBeyondHalfAPoint)
{
    auto* content = new QWidget;
    content->setMinimumSize(200, 100);
    CardHostingView host(content);
    host.resize(200, 100);
    // Settles the first layout before the listener is attached, so it does not count.
    viewTurn();
    std::vector<QSize> reports;
    host.onFittingChange = [&](QSize s) { reports.push_back(s); };
    content->setMinimumSize(200, 160);
    content->updateGeometry();
    QCoreApplication::postEvent(&host, new QEvent(QEvent::LayoutRequest));
    QCoreApplication::postEvent(&host, new QEvent(QEvent::LayoutRequest));
    viewTurn();
    viewTurn();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.front().height(), 160);
    // Matching sizes report nothing.
    host.resize(host.sizeHint());
    reports.clear();
    QCoreApplication::postEvent(&host, new QEvent(QEvent::LayoutRequest));
    viewTurn();
    viewTurn();
    EXPECT_TRUE(reports.empty());
}

TEST(CoachPanelViewTest, AHostingViewWithoutListenerSchedulesNothing)
{
    // With no onFittingChange set, a layout request leaves no report pending.
    CardHostingView host(new QWidget);
    QCoreApplication::postEvent(&host, new QEvent(QEvent::LayoutRequest));
    viewTurn();
    EXPECT_FALSE(host.pending());
}

TEST(CoachPanelViewTest, WaveformProfileAndBars)
{
    const auto& p = Waveform::profile();
    // The profile has 27 entries. Both ends sit at 0.18 and it peaks near index 12.
    for (const int end : {0, 1, 25, 26}) EXPECT_DOUBLE_EQ(p[static_cast<std::size_t>(end)], 0.18) << end;
    EXPECT_NEAR(p[12], 0.994, 0.001);
    EXPECT_NEAR(p[13], 0.800, 0.001);
    // The expectations fit 4 + 30 × profile × level: 4 at level 0, 4 + 0.18 × 30 = 9.4 at an edge,
    // about 33.8 at the centre.
    EXPECT_DOUBLE_EQ(Waveform::barHeight(12, 0, false), 4);
    EXPECT_NEAR(Waveform::barHeight(12, 1, false), 33.8, 0.05);
    EXPECT_NEAR(Waveform::barHeight(0, 1, false), 9.4, 0.001);
    EXPECT_DOUBLE_EQ(Waveform::barHeight(12, 1, true), Waveform::barHeight(12, 0.1, true)); // steady under reduce motion
    EXPECT_DOUBLE_EQ(Waveform::barOpacity(0), 0.35);
}

// With its second argument true the panel has no waveform. It shows kBlindLine instead, and the
// stop capsule found by its object name calls the callback.
TEST(CoachPanelViewTest, BlindListeningShowsTheRecordingLine)
{
    int stopped = 0;
    ListeningPanel panel(0.5, true, [&] { ++stopped; });
    EXPECT_EQ(panel.findChild<Waveform*>(), nullptr);
    bool line = false;
    for (auto* label : panel.findChildren<QLabel*>()) line |= label->text() == ListeningPanel::kBlindLine;
    EXPECT_TRUE(line);
    auto* capsule = panel.findChild<QAbstractButton*>("stopCapsule");
    ASSERT_NE(capsule, nullptr);
    capsule->click();
    EXPECT_EQ(stopped, 1);
}

// Each keystroke reports the whole text, giving "h" then "hi". Return sends rather than inserting
// a line break. Text set by setState is not reported as an edit. Send shows only once the state
// has words.
TEST(CoachPanelViewTest, ComposerSendsOnReturnAndShowsSendOnlyWithWords)
{
    std::vector<std::string> edits;
    int sent = 0;
    AssistantComposer composer({.edited = [&](const std::string& t) { edits.push_back(t); }, .send = [&] { ++sent; }, .toggleMic = {}});
    composer.show();
    composer.setState(AssistantComposerState::of({.placeholder = "What's the work?"}), "", 0);
    EXPECT_TRUE(composer.sendButton()->isHidden());
    EXPECT_EQ(composer.field()->placeholderText(), "What's the work?");
    QTest::keyClicks(composer.field(), "hi");
    EXPECT_EQ(edits.back(), "hi");
    EXPECT_TRUE(sent == 0);
    QTest::keyClick(composer.field(), Qt::Key_Return);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(composer.field()->toPlainText(), "hi"); // Return is no line break
    composer.setState(AssistantComposerState::of({.input = "hi", .placeholder = "What's the work?"}), "hi", 0);
    EXPECT_FALSE(composer.sendButton()->isHidden());
    composer.setState(AssistantComposerState::of({.thinking = true, .sent = "hi", .placeholder = "x"}), "", 0);
    EXPECT_TRUE(composer.field()->isHidden());
    EXPECT_EQ(edits.size(), 2u); // the model's own text is no edit
}

TEST(CoachPanelViewTest, MicHelpFollowsListening)
{
    // Built listening, the button offers stop help. After setListening(false) its accessible name
    // offers talk help.
    SummonMicButton mic(true, [] {});
    EXPECT_EQ(mic.toolTip(), SummonMicButton::kStopHelp);
    mic.setListening(false);
    EXPECT_EQ(mic.accessibleName(), SummonMicButton::kTalkHelp);
}

// A collapsed card shows changed fields but folds the least step away, and the drop button reaches
// onDrop. startsExpanded shows the folded lines.
TEST(CoachPanelViewTest, ProposalCardSendsEditsAndDropsThroughItsCallbacks)
{
    ShapedProposal p(nlohmann::json{{"title", "Draft"}, {"outcomeStatement", "Draft"}, {"definitionOfDone", "Sent"}, {"minimumProgress", "Outline"}});
    p.id = "a";
    int dropped = 0;
    ProposalCard::Fields f;
    f.proposal = p;
    f.onDrop = [&] { ++dropped; };
    f.changed = {"definitionOfDone", "plannedMinutes"};
    ProposalCard card(f);
    ASSERT_NE(card.line(ProposalCard::Field::definitionOfDone), nullptr);
    EXPECT_EQ(card.line(ProposalCard::Field::minimumProgress), nullptr); // folded away
    EXPECT_FALSE(card.defaultsOpen());
    card.findChild<QAbstractButton*>("dropProposal")->click();
    EXPECT_EQ(dropped, 1);
    // Read-only and open: no first move line without one.
    f.startsExpanded = true;
    ProposalCard open(f);
    EXPECT_NE(open.line(ProposalCard::Field::minimumProgress), nullptr);
    EXPECT_EQ(open.line(ProposalCard::Field::firstAction), nullptr);
}

// The card folds into the pill and unfolds on frames of the main queue,
// which stop once it settles; under reduce motion it only fades and the
// listening line stands still.
TEST(CoachPanelViewTest, TheBarFoldsOnTheQueuesFramesAndTheListeningLineBreathes)
{
    // Each pass runs once with full motion and once reduced. The bar is built inside TextSized so
    // it picks up appearance and text scale.
    for (const bool reduce : {false, true}) {
        TestMainQueue queue;
        FakeDisplayOptions desktop;
        desktop.setReduceMotion(reduce);
        Appearance appearance(desktop);
        TextScale scale;
        BarView* bar = nullptr;
        TextSized root(scale, appearance, [&] {
            BarView::Parts parts;
            parts.queue = &queue;
            parts.clock = &queue.clock();
            parts.pillWidth = 185;
            bar = new BarView({}, parts, 620, {});
            return bar;
        });
        BarLayout listening;
        listening.listeningLine = true;
        bar->setLayout(listening);
        bar->flush();
        // false as the second argument jumps straight to hidden, so opacity is already 0 without
        // advancing the queue.
        bar->setShown(false, false);
        EXPECT_EQ(bar->motion().opacity, 0) << reduce;

        bar->setShown(true);
        queue.advanceBy(Seconds{0.1});
        if (reduce) {
            EXPECT_EQ(bar->motion().unfolded, 1);
            EXPECT_GT(bar->motion().opacity, 0);
        } else {
            EXPECT_GT(bar->motion().unfolded, 0.2);
            EXPECT_LT(bar->motion().unfolded, 1);
            EXPECT_EQ(bar->motion().opacity, 0) << "the content waits for the surface";
        }
        queue.advanceBy(Seconds{1});
        // After 1.1 s both motion modes reach the same settled frame.
        EXPECT_EQ(bar->motion(), (BarMotion::Frame{1, 1, 0, true})) << reduce;

        queue.advanceBy(Seconds{1.4}); // 2.5 s into the breath
        ASSERT_TRUE(bar->listeningLine());
        // 2.5 s is 0.1 s past a full breath, just above its 0.3 low, so under 0.4. Under reduce
        // motion the line holds at 1.
        EXPECT_TRUE(reduce ? *bar->listeningLine() == 1.0 : *bar->listeningLine() < 0.4) << *bar->listeningLine();

        bar->setLayout(BarLayout{}); // the line goes; the card stands still
        bar->flush();
        EXPECT_FALSE(bar->listeningLine());
        bar->setShown(false);
        queue.advanceBy(Seconds{2});
        EXPECT_EQ(bar->motion().opacity, 0) << reduce;
        // Reduced hiding only fades, so the card stays unfolded.
        EXPECT_EQ(bar->motion().unfolded, reduce ? 1.0 : 0.0);
        EXPECT_EQ(queue.pendingCount(), 0u) << "no frames once settled";
    }
}

// Only the first uncertainty about done is noted, and only in the progressive layout. The card
// shows the proposalUncertainty label exactly when uncertaintyNote returns text.
TEST(CoachPanelViewTest, ProposalCardNotesOnlyTheFirstDoubtAboutDoneInTheProgressiveLayout)
{
    using U = ShapedUncertainty;
    struct Case {
        const char* name;
        std::vector<U> uncertainties;
        bool progressive;
        std::optional<std::string> note;
    };
    const std::vector<Case> cases = {
        {"none", {}, true, std::nullopt},
        {"another field only", {{"title", "Unsure of the name"}}, true, std::nullopt},
        {"two for done: the first", {{"title", "x"}, {"done", "Sent to whom?"}, {"done", "Later"}}, true, "Sent to whom?"},
        {"flat: never", {{"done", "Sent to whom?"}}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProposalCard::uncertaintyNote(c.uncertainties, c.progressive), c.note) << c.name;
        ProposalCard::Fields f;
        f.proposal = ShapedProposal(nlohmann::json{{"title", "Draft"}, {"definitionOfDone", "Sent"}});
        f.uncertainties = c.uncertainties;
        f.progressive = c.progressive;
        ProposalCard card(f);
        const auto* shown = card.findChild<QLabel*>("proposalUncertainty");
        ASSERT_EQ(shown != nullptr, c.note.has_value()) << c.name;
        if (shown) {
            EXPECT_EQ(shown->text().toStdString(), *c.note) << c.name;
        }
    }
}

} // namespace

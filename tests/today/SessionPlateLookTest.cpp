/*
 * Table-driven checks of the pure SessionPlateLook functions. These functions turn a
 * SessionView::Active plus a few flags into plain values for the session plate: the step line,
 * pills, finish and control kinds, the card, the details summary and footer, the witness line, the
 * stuck card, committed minutes, the stuck hint and the clock. Most tests build their session
 * through plateActive, which has a 45-minute plan from 9:00. Each row then varies one field, and
 * the row's key is streamed into each expectation so a failure names the case. Only the stuck-card
 * test drives a StuckFlow, through callbacks it captures.
 */
#include "kit/Copy.h"
#include "today/SessionPlateLook.h"

#include <date/date.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using SessionPlateLook::Card;
using SessionPlateLook::Controls;

namespace {

// Builds a WallTime on one fixed UTC day at the given clock time, so all times in these tests
// share a date and differ only by h, m and s; the day and arithmetic match TodayFixture::at.
WallTime plateAt(int h, int m, int s = 0)
{
    using namespace std::chrono;
    return time_point_cast<WallTime::duration>(date::sys_days{date::year{2026} / 3 / 4} + hours(h) + minutes(m) + seconds(s));
}

// A running session in mode "guard" whose plan runs 9:00 to 9:45 and which actually started at
// 9:00; only state varies, so at 9:45 the clock stands exactly on the plan end.
SessionView::Active plateActive(std::string state = "active")
{
    SessionView::Active a;
    a.sessionId = "s1";
    a.commitmentId = "c1";
    a.outcome = "Ship the draft";
    a.mode = "guard";
    a.state = std::move(state);
    a.actualStart = plateAt(9, 0);
    a.plannedStart = plateAt(9, 0);
    a.plannedEnd = plateAt(9, 45);
    return a;
}

// Wraps a session into Inputs with every other field default-constructed: no live workspace, no
// addable label and no drifts set.
SessionPlateLook::Inputs plateInputs(std::string state)
{
    SessionPlateLook::Inputs in;
    in.active = plateActive(std::move(state));
    return in;
}

// Reduces the pills to their titles in order so a row compares them with a plain string vector;
// pill style is checked apart, after the table.
std::vector<std::string> pillTitles(const SessionPlateLook::Plate& p)
{
    std::vector<std::string> titles;
    for (const auto& pill : p.pills) titles.push_back(pill.title);
    return titles;
}

} // namespace

TEST(SessionPlateLookTest, EachStateHasItsStepLinePillsFinishControlsAndCard)
{
    struct Row {
        const char* state;
        bool stepLine;
        std::vector<std::string> pills;
        bool finish;
        Controls controls;
        Card card;
    };
    // One row per known state plus two unknown strings. Any state outside the known set falls to
    // the same result: the step line on, and no pills, no finish, no controls and no card.
    const std::vector<Row> rows{
        {"active", true, {"Pause", "I\u2019m stuck"}, true, Controls::pills, Card::none},
        {"possible_drift", true, {"I\u2019m stuck"}, true, Controls::pills, Card::none},
        {"drift_confirmed", true, {"Pause"}, true, Controls::pills, Card::none},
        {"stuck", false, {}, true, Controls::pills, Card::stuck},
        {"recovering", false, {}, true, Controls::pills, Card::recovering},
        {"paused", true, {"Resume"}, true, Controls::pills, Card::none},
        {"interrupted", true, {"Resume"}, false, Controls::pills, Card::none},
        {"completing", true, {}, true, Controls::pills, Card::none},
        {"preparing", true, {}, false, Controls::phoneLine, Card::none},
        {"ready", true, {}, false, Controls::phoneLine, Card::none},
        {"starting", true, {}, false, Controls::phoneLine, Card::none},
        {"Active", true, {}, false, Controls::none, Card::none}, // compared whole and exact
        {"something_new", true, {}, false, Controls::none, Card::none},
    };
    for (const auto& row : rows) {
        const auto p = SessionPlateLook::plate(plateInputs(row.state));
        EXPECT_EQ(p.stepLine, row.stepLine) << row.state;
        EXPECT_EQ(pillTitles(p), row.pills) << row.state;
        EXPECT_EQ(p.finish, row.finish) << row.state;
        EXPECT_EQ(p.controls, row.controls) << row.state;
        EXPECT_EQ(p.card, row.card) << row.state;
        // The outcome passes through unchanged in every state, so it needs no column.
        EXPECT_EQ(p.outcome, "Ship the draft");
    }
    // Pause in a running session is drawn secondary, while Resume in a paused one is primary; only
    // the first pill's style is checked.
    const auto active = SessionPlateLook::plate(plateInputs("active"));
    EXPECT_EQ(active.pills[0].style, SessionPlateLook::PillStyle::secondary);
    EXPECT_EQ(SessionPlateLook::plate(plateInputs("paused")).pills[0].style, SessionPlateLook::PillStyle::primary);
}

TEST(SessionPlateLookTest, TheStallCheckWinsOverTheOverrunWhichShowsOnlyWhileRunningOrPaused)
{
    struct Row {
        const char* state;
        bool stall;
        bool overtime;
        Card card;
    };
    // card picks by precedence. Stuck and recovering keep their own card whatever the flags say.
    // In active, possible_drift, drift_confirmed and paused, stall beats overtime's misestimated
    // card. In completing, interrupted and the three pre-start states, neither flag gives a card.
    // For example, active with both flags gives stall, while active with only overtime gives
    // misestimated.
    const std::vector<Row> rows{
        {"active", true, true, Card::stall},
        {"active", false, true, Card::misestimated},
        {"possible_drift", false, true, Card::misestimated},
        {"drift_confirmed", false, true, Card::misestimated},
        {"paused", false, true, Card::misestimated},
        {"paused", true, false, Card::stall},
        {"stuck", true, true, Card::stuck},
        {"recovering", true, true, Card::recovering},
        {"completing", false, true, Card::none},
        {"interrupted", false, true, Card::none},
        {"preparing", false, true, Card::none},
        {"ready", false, true, Card::none},
        {"starting", false, true, Card::none},
        {"active", false, false, Card::none},
    };
    // All three inputs are streamed so a failure names the exact combination, since several rows
    // share a state.
    for (const auto& row : rows) EXPECT_EQ(SessionPlateLook::card(row.state, row.stall, row.overtime), row.card) << row.state << row.stall << row.overtime;
}

TEST(SessionPlateLookTest, TheQuestionNeedsBothTheLiveWorkspaceAndSomethingAddable)
{
    // The addable label alone gives no question; once a live workspace is present, even an empty
    // one, the plate asks about the label by name.
    auto in = plateInputs("active");
    in.addableLabel = "Spotify";
    EXPECT_FALSE(SessionPlateLook::plate(in).question);
    in.workspaceLive = PanelModel::WorkspaceLive{};
    EXPECT_EQ(SessionPlateLook::plate(in).question, "Is Spotify part of the work?");
}

TEST(SessionPlateLookTest, DetailsCountTheWorkspaceAndTintTheFooterByDrifts)
{
    auto in = plateInputs("active");
    // Without a live workspace every expected entry counts, repeats too.
    in.active.expectedApps = {"Code", "code"};
    in.active.expectedSites = {"github.com"};
    auto p = SessionPlateLook::plate(in);
    // 3 is two apps plus one site, so entries that differ only by case are counted separately
    // here.
    EXPECT_EQ(SessionPlateLook::workspaceCount(in.active, in.workspaceLive), 3);
    EXPECT_EQ(p.summary, Copy::sessionDetailsSummary(3, 0));
    // With zero drifts the footer has its own wording and the shield takes the muted text4 ink.
    EXPECT_EQ(p.footer, "Nothing caught yet");
    EXPECT_EQ(p.shield, Palette::Color::text4);

    // With a live workspace, the count is read from it rather than from the expected apps and
    // sites; these lists also come to 3.
    PanelModel::WorkspaceLive live;
    live.planned = {"Code", "Notes"};
    live.addedThisSession = {"CODE", "Figma"};
    live.hidden = {"Spotify"};
    in.workspaceLive = live;
    in.drifts = 1;
    p = SessionPlateLook::plate(in);
    EXPECT_EQ(SessionPlateLook::workspaceCount(in.active, in.workspaceLive), 3);
    // The summary takes the drift count as its second argument, so it changes along with the
    // footer.
    EXPECT_EQ(p.summary, Copy::sessionDetailsSummary(3, 1));
    EXPECT_EQ(p.footer, "1 drift caught");
    // Any drift switches the shield to accentInk and the footer to a counted phrase, singular at 1
    // and plural at 4.
    EXPECT_EQ(p.shield, Palette::Color::accentInk);
    EXPECT_TRUE(p.details.inspector);
    in.drifts = 4;
    EXPECT_EQ(SessionPlateLook::plate(in).footer, "4 drifts caught");

    // Nothing at all: no summary, no context line, no inspector.
    const auto bare = SessionPlateLook::plate(plateInputs("active"));
    EXPECT_FALSE(bare.summary);
    EXPECT_FALSE(bare.details.contextLine);
    EXPECT_FALSE(bare.details.inspector);
}

TEST(SessionPlateLookTest, TheContextLineOpensTheCommitmentOnlyWithAnId)
{
    // An expected app is enough for a context line; clearing commitmentId keeps the line but makes
    // contextEditable false.
    auto in = plateInputs("active");
    in.active.expectedApps = {"Code"};
    auto p = SessionPlateLook::plate(in);
    ASSERT_TRUE(p.details.contextLine);
    EXPECT_TRUE(p.details.contextEditable);
    in.active.commitmentId.clear();
    p = SessionPlateLook::plate(in);
    EXPECT_TRUE(p.details.contextLine);
    EXPECT_FALSE(p.details.contextEditable);
}

TEST(SessionPlateLookTest, TheWitnessLineNeedsTheFeatureAContractAndAName)
{
    struct Row {
        bool on;
        const char* mode;
        std::optional<std::string> witness;
        bool shown;
    };
    // The line needs all three at once: witnessOn, mode "contract" and a non-empty name, so an
    // empty string counts as absent just like nullopt. When shown, it is the name followed by a
    // fixed sentence.
    const std::vector<Row> rows{
        {true, "contract", "Ana", true},
        {false, "contract", "Ana", false},
        {true, "guard", "Ana", false},
        {true, "contract", "", false},
        {true, "contract", std::nullopt, false},
    };
    for (const auto& row : rows) {
        auto in = plateInputs("active");
        in.witnessOn = row.on;
        in.active.mode = row.mode;
        in.active.witness = row.witness;
        const auto line = SessionPlateLook::plate(in).details.witnessLine;
        EXPECT_EQ(line.has_value(), row.shown) << row.mode;
        if (line) {
            EXPECT_EQ(*line, "Ana finds out how this goes.");
        }
    }
}

TEST(SessionPlateLookTest, TheStepLineStandsOnTheStepOrOffersTheNext)
{
    using Kind = SessionPlateLook::StepLine::Kind;
    // done and pending differ only in id, text and state, so each row isolates what the moves'
    // states change; pending copies done's timestamp.
    Move done;
    done.id = "m1";
    done.text = "Outline";
    done.state = Move::State::done;
    done.at = plateAt(8, 0);
    Move pending = done;
    pending.id = "m2";
    pending.text = "Write the intro";
    pending.state = Move::State::pending;
    struct Row {
        const char* name;
        std::vector<Move> moves;
        std::optional<std::string> rightNow;
        std::optional<std::string> firstAction;
        bool busy;
        Kind kind;
        std::optional<std::string> label;
        std::string text;
        bool nextStep;
    };
    // With no moves, rightNow and firstAction each stand under their own label. A pending move is
    // labelled First move when no move before it is done, and Right now after one is. With every
    // move done, the line turns empty, names the last finished text and offers a next step. When
    // busy, it instead shows the working message with no offer.
    const std::vector<Row> rows{
        {"nothing", {}, std::nullopt, std::nullopt, false, Kind::none, std::nullopt, "", false},
        {"first action", {}, std::nullopt, "Open the file", false, Kind::standing, "First move", "Open the file", false},
        {"right now", {}, "Read the brief", std::nullopt, false, Kind::standing, "Right now", "Read the brief", false},
        {"the first step", {pending}, std::nullopt, std::nullopt, false, Kind::standing, "First move", "Write the intro", false},
        {"a later step", {done, pending}, std::nullopt, std::nullopt, false, Kind::standing, "Right now", "Write the intro", false},
        {"all done", {done}, std::nullopt, std::nullopt, false, Kind::empty, std::nullopt, "Last finished: Outline", true},
        {"all done, asking", {done}, std::nullopt, std::nullopt, true, Kind::empty, std::nullopt, "Working out the next move\u2026", false},
    };
    for (const auto& row : rows) {
        auto a = plateActive();
        a.moves = row.moves;
        a.rightNow = row.rightNow;
        a.firstAction = row.firstAction;
        // The third argument is nullopt in every row, so only the moves, the two texts and busy
        // are exercised.
        const auto line = SessionPlateLook::stepLine(a, row.busy, std::nullopt);
        EXPECT_EQ(line.kind, row.kind) << row.name;
        EXPECT_EQ(line.label, row.label) << row.name;
        EXPECT_EQ(line.text, row.text) << row.name;
        EXPECT_EQ(line.nextStep, row.nextStep) << row.name;
    }
}

TEST(SessionPlateLookTest, TheStuckCardFollowsTheFlow)
{
    using Coach = SessionPlateLook::StuckCard::Coach;
    const auto a = plateActive("stuck");
    StuckMoves moves;
    std::function<void(RecoveryProposal)> answer;
    std::optional<RecoveryStreamSink> sink;
    // The fake parks the stream sink and the final answer, so the test can deliver the streamed
    // move and the proposal one step at a time.
    moves.stuckMove = [&](StuckReason, const std::optional<std::string>&, std::optional<RecoveryStreamSink> s, std::function<void(RecoveryProposal)> done) {
        sink = std::move(s);
        answer = std::move(done);
    };
    StuckMoves::ErrorCompletion taken;
    // takeMove parks its completion, so the flow stays in its taking phase until the test calls
    // taken.
    moves.takeMove = [&](std::optional<StuckReason>, const std::optional<std::string>&, bool, StuckMoves::ErrorCompletion done) { taken = std::move(done); };

    auto flow = std::make_shared<StuckFlow>();
    // Another session's flow: nothing selected, no box, the plain resume.
    auto earlier = a;
    earlier.sessionId = "earlier";
    flow->pick(StuckReason::tooLarge, earlier);
    auto c = SessionPlateLook::stuckCard(*flow, a);
    // The eight reason chips are listed even when the flow belongs to another session.
    EXPECT_EQ(c.chips.size(), 8u);
    EXPECT_TRUE(std::none_of(c.chips.begin(), c.chips.end(), [](const auto& chip) { return chip.selected; }));
    EXPECT_EQ(c.coach, Coach::none);
    EXPECT_FALSE(c.ask);
    EXPECT_EQ(c.action, "I\u2019ve got it, resume");

    // A pick for this session selects its chip, index 3 for avoiding, and offers the ask button.
    flow->pick(StuckReason::avoiding, a);
    c = SessionPlateLook::stuckCard(*flow, a);
    EXPECT_TRUE(c.chips[3].selected);
    EXPECT_EQ(c.chips[3].label, "Avoiding it");
    EXPECT_EQ(c.ask, "Find my next move");

    // While the ask is out, chips, note, ask and action are all disabled and the coach shows
    // thinking.
    flow->ask(std::nullopt, a, moves);
    c = SessionPlateLook::stuckCard(*flow, a);
    EXPECT_EQ(c.coach, Coach::thinking);
    EXPECT_FALSE(c.chipsEnabled);
    EXPECT_FALSE(c.noteEnabled);
    EXPECT_FALSE(c.askEnabled);
    EXPECT_FALSE(c.actionEnabled);

    // The first streamed move shows the coach's move and re-enables the chips, but ask and action
    // stay off until the final answer arrives.
    sink->move("Set a timer");
    c = SessionPlateLook::stuckCard(*flow, a);
    EXPECT_EQ(c.coach, Coach::move);
    EXPECT_TRUE(c.chipsEnabled);
    EXPECT_FALSE(c.askEnabled);
    EXPECT_FALSE(c.actionEnabled);

    // A fallback proposal marks the card offline and gives the action its own label, here pausing
    // for a depleted reason, now enabled.
    answer(RecoveryProposal::fallback(StuckReason::depleted));
    c = SessionPlateLook::stuckCard(*flow, a);
    EXPECT_EQ(c.coach, Coach::move);
    EXPECT_TRUE(c.offline);
    EXPECT_EQ(c.action, "Pause the session");
    EXPECT_TRUE(c.actionEnabled);

    // Taking disables the chips and the action until the completion returns; an error string then
    // shows on the card and enables the action again.
    flow->take(a, moves);
    c = SessionPlateLook::stuckCard(*flow, a);
    EXPECT_FALSE(c.chipsEnabled);
    EXPECT_FALSE(c.actionEnabled);
    taken(std::string("Couldn't resume."));
    c = SessionPlateLook::stuckCard(*flow, a);
    EXPECT_EQ(c.error, "Couldn't resume.");
    EXPECT_TRUE(c.actionEnabled);
    // recoveringCard reads the same flow state and carries the take error along with a true flag.
    EXPECT_EQ(SessionPlateLook::recoveringCard(flow->state()), (SessionPlateLook::RecoveringCard{"Couldn't resume.", true}));
}

TEST(SessionPlateLookTest, CommittedMinutesRoundTheSpanHalfAwayFromZero)
{
    // The planned span is rounded to whole minutes with half going up: 44 min 30 s gives 45, and
    // 44 min 29 s gives 44. A zero span or a missing end gives no value.
    auto a = plateActive();
    a.plannedStart = plateAt(9, 0, 0);
    a.plannedEnd = plateAt(9, 44, 30);
    EXPECT_EQ(SessionPlateLook::committedMinutes(a), 45);
    a.plannedEnd = plateAt(9, 44, 29);
    EXPECT_EQ(SessionPlateLook::committedMinutes(a), 44);
    a.plannedEnd = plateAt(9, 0, 0);
    EXPECT_FALSE(SessionPlateLook::committedMinutes(a));
    a.plannedEnd.reset();
    EXPECT_FALSE(SessionPlateLook::committedMinutes(a));
}

TEST(SessionPlateLookTest, TheStuckHintIsDueOnlyInAGuidedFirstSessionAfterTidyUp)
{
    // The hint is due only with a guided first session that has guidedSince set, tidyUp seen and
    // stuck not yet seen, a live session, and the today section; each copy below removes one
    // condition and expects false.
    MacStatus s;
    s.guidedFirstSession = true;
    s.guided.guidedSince = plateAt(8, 0);
    s.guided.hintsSeen = {FirstSession::Hint::tidyUp};
    s.session.active = plateActive();
    EXPECT_TRUE(SessionPlateLook::stuckHintDue(s, PanelModel::Section::today));
    EXPECT_FALSE(SessionPlateLook::stuckHintDue(s, PanelModel::Section::history));
    auto seen = s;
    seen.guided.hintsSeen.insert(FirstSession::Hint::stuck);
    EXPECT_FALSE(SessionPlateLook::stuckHintDue(seen, PanelModel::Section::today));
    auto early = s;
    early.guided.hintsSeen.clear();
    EXPECT_FALSE(SessionPlateLook::stuckHintDue(early, PanelModel::Section::today));
    auto noLive = s;
    noLive.session.active.reset();
    EXPECT_FALSE(SessionPlateLook::stuckHintDue(noLive, PanelModel::Section::today));
    auto notGuided = s;
    notGuided.guided.guidedSince.reset();
    EXPECT_FALSE(SessionPlateLook::stuckHintDue(notGuided, PanelModel::Section::today));
}

TEST(SessionPlateLookTest, TheClockReadsTheTimeLeftThenTheOverrun)
{
    struct Row {
        const char* name;
        WallTime now;
        std::string reading;
        std::string word;
        Palette::Color ink;
        std::optional<std::string> notePrefix;
    };
    // The note's fixed ending; a note appears only from a full minute over, led by minutes or by
    // hours and minutes.
    const std::string tail = " past your plan. Still protected, and it ends when you end it.";
    // Time left reads m:ss in live ink; past the end, it reads +m:ss or +h:mm:ss in overInk with
    // the word over. For example, 11:00 against a 9:45 end is 75 minutes over, so it reads
    // +1:15:00 with a 1h 15m note, while 30 s over gets no note.
    const std::vector<Row> rows{
        {"at the plan end", plateAt(9, 45), "0:00", "left", Palette::Color::live, std::nullopt},
        {"30 s over", plateAt(9, 45, 30), "+0:30", "over", Palette::Color::overInk, std::nullopt},
        {"a minute over", plateAt(9, 46), "+1:00", "over", Palette::Color::overInk, "1m" + tail},
        {"75 minutes over", plateAt(11, 0), "+1:15:00", "over", Palette::Color::overInk, "1h 15m" + tail},
        {"a second in", plateAt(9, 0, 1), "44:59", "left", Palette::Color::live, std::nullopt},
    };
    for (const auto& row : rows) {
        const auto c = SessionPlateLook::clock(plateActive(), row.now);
        EXPECT_EQ(c.reading, row.reading) << row.name;
        EXPECT_EQ(c.word, row.word) << row.name;
        EXPECT_EQ(c.ink, row.ink) << row.name;
        EXPECT_EQ(c.note, row.notePrefix) << row.name;
    }
    auto hour = plateActive();
    hour.plannedEnd = plateAt(10, 0);
    // A full hour left shows the hour field, 1:00:00, but one second less drops it, 59:59.
    EXPECT_EQ(SessionPlateLook::clock(hour, plateAt(9, 0)).reading, "1:00:00");
    EXPECT_EQ(SessionPlateLook::clock(hour, plateAt(9, 0, 1)).reading, "59:59");

    // Paused: the reading in text3 with the word "paused"; an open pause
    // span alone keeps the clock's own word, and neither ticks.
    auto paused = plateActive("paused");
    paused.pauses = {{plateAt(9, 10), std::nullopt, std::nullopt}};
    const auto still = SessionPlateLook::clock(paused, plateAt(9, 20));
    EXPECT_EQ(still.word, "paused");
    EXPECT_EQ(still.ink, Palette::Color::text3);
    EXPECT_FALSE(SessionPlateLook::clockTicks(paused));
    auto spanOnly = paused;
    spanOnly.state = "active";
    EXPECT_EQ(SessionPlateLook::clock(spanOnly, plateAt(9, 20)).word, "left");
    EXPECT_FALSE(SessionPlateLook::clockTicks(spanOnly));
    // The same session with no pause span ticks.
    EXPECT_TRUE(SessionPlateLook::clockTicks(plateActive()));

    // Without a start: an en dash, "so far".
    auto unstarted = plateActive("preparing");
    unstarted.actualStart.reset();
    const auto dash = SessionPlateLook::clock(unstarted, plateAt(9, 5));
    EXPECT_EQ(dash.reading, "\u2013");
    EXPECT_EQ(dash.word, "so far");
}

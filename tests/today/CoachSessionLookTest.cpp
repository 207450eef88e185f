/*
 * Checks the pure presentation rules of the coach session look: the controls for each state, the
 * clock strip's reading, word and ink, the detail lines, the stuck card over a shared StuckFlow,
 * and when a change of session id counts. Helpers build a session planned from 9:00 to 9:45 on one
 * fixed day and flatten controls to labels in quick, finish, phone-line order.
 */
#include "today/CoachSessionLook.h"

#include <date/date.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

WallTime coachLookAt(int h, int m, int s = 0)
{
    using namespace std::chrono;
    // All times fall on one fixed calendar day, so each row reads the same whatever the real date.
    return time_point_cast<WallTime::duration>(date::sys_days{date::year{2026} / 3 / 4} + hours(h) + minutes(m) + seconds(s));
}

// Both starts are at 9:00 with a 45-minute plan, so a now of 9:10 leaves 35 minutes.
SessionView::Active coachLookActive(std::string state = "active")
{
    SessionView::Active a;
    a.sessionId = "s1";
    a.commitmentId = "c1";
    a.state = std::move(state);
    a.actualStart = coachLookAt(9, 0);
    a.plannedStart = coachLookAt(9, 0);
    a.plannedEnd = coachLookAt(9, 45);
    return a;
}

std::vector<std::string> coachLookLabels(const CoachSessionLook::Controls& c)
{
    std::vector<std::string> out;
    for (const auto& q : c.quick) out.push_back(q.label);
    // Finish and phone line are flags rather than quick entries, so their fixed texts are appended
    // after the quick labels.
    if (c.finish) out.push_back(CoachSessionLook::kFinish);
    if (c.phoneLine) out.push_back(CoachSessionLook::kPhoneLine);
    return out;
}

} // namespace

TEST(CoachSessionLookTest, ControlsByState)
{
    const std::string finish = CoachSessionLook::kFinish, phone = CoachSessionLook::kPhoneLine;
    // Each row pairs a state with its labels in display order; ended shows none, and preparing,
    // ready and starting show only the phone line.
    const std::vector<std::pair<const char*, std::vector<std::string>>> rows{
        {"active", {"Pause", "I\u2019m stuck", finish}},
        {"possible_drift", {"I\u2019m stuck", finish}},
        {"drift_confirmed", {"Pause", finish}},
        {"paused", {"Resume", finish}},
        {"interrupted", {"Resume"}},
        {"completing", {finish}},
        {"preparing", {phone}},
        {"ready", {phone}},
        {"starting", {phone}},
        {"ended", {}},
    };
    for (const auto& [state, labels] : rows) EXPECT_EQ(coachLookLabels(CoachSessionLook::controls(state)), labels) << state;
    // Resume in the paused state is drawn as the primary pill.
    EXPECT_EQ(CoachSessionLook::controls("paused").quick[0].style, SessionPlateLook::PillStyle::primary);
    EXPECT_TRUE(CoachSessionLook::showsStuck("stuck"));
    EXPECT_TRUE(CoachSessionLook::showsStuck("recovering"));
    EXPECT_FALSE(CoachSessionLook::showsStuck("active"));
}

TEST(CoachSessionLookTest, TheClocksReadingWordAndInk)
{
    struct Row {
        const char* name;
        std::string state;
        bool overridden;
        bool started;
        std::optional<WallTime> end;
        WallTime now;
        std::string reading;
        std::optional<std::string> word;
        Palette::Color ink;
    };
    // Traced rows: an end of 9:45 at 9:10 reads 35:00 left; at 9:48:05 it reads +3:05 over in the
    // over ink; with no planned end it counts up from 9:00 to 10:00 so far; with no actual start
    // it reads a dash with no word. Overridden and completing keep the reading but use the text2
    // ink.
    const Row rows[] = {
        {"enforcing, time left", "active", false, true, coachLookAt(9, 45), coachLookAt(9, 10), "35:00", "left", Palette::Color::accentInk},
        {"overridden", "active", true, true, coachLookAt(9, 45), coachLookAt(9, 10), "35:00", "left", Palette::Color::text2},
        {"completing", "completing", false, true, coachLookAt(9, 45), coachLookAt(9, 10), "35:00", "left", Palette::Color::text2},
        {"over time", "active", false, true, coachLookAt(9, 45), coachLookAt(9, 48, 5), "+3:05", "over", Palette::Color::overInk},
        {"no committed length", "active", false, true, std::nullopt, coachLookAt(9, 10), "10:00", "so far", Palette::Color::accentInk},
        {"not started", "active", false, false, coachLookAt(9, 45), coachLookAt(9, 10), "\u2013", std::nullopt, Palette::Color::accentInk},
    };
    for (const auto& r : rows) {
        auto a = coachLookActive(r.state);
        a.overridden = r.overridden;
        if (!r.started) a.actualStart.reset();
        a.plannedEnd = r.end;
        const auto s = CoachSessionLook::strip(a, r.now);
        EXPECT_EQ(s.reading, r.reading) << r.name;
        EXPECT_EQ(s.word, r.word) << r.name;
        EXPECT_EQ(s.readingInk, r.ink) << r.name;
        // Every row ticks, the not-started one included.
        EXPECT_TRUE(s.ticks) << r.name;
    }
}

TEST(CoachSessionLookTest, DetailsShowTheWitnessOnlyWhenSwitchedOnAndNamed)
{
    auto a = coachLookActive();
    a.definitionOfDone = "The draft is sent";
    // Spaces around the witness name are trimmed, and a name of spaces alone counts as none.
    a.witness = "  Sam ";
    EXPECT_EQ(CoachSessionLook::details(a, true, std::nullopt).witnessLine, "Sam finds out how this goes.");
    // The second argument switches the witness line on or off; doneWhen comes from
    // definitionOfDone either way.
    EXPECT_EQ(CoachSessionLook::details(a, false, std::nullopt).witnessLine, std::nullopt);
    a.witness = "   ";
    EXPECT_EQ(CoachSessionLook::details(a, true, std::nullopt).witnessLine, std::nullopt);
    EXPECT_EQ(CoachSessionLook::details(a, true, std::nullopt).doneWhen, "The draft is sent");
}

TEST(CoachSessionLookTest, TheStuckCardOverTheFlowForThisSessionOrAnother)
{
    const auto mine = coachLookActive("stuck");
    auto other = mine;
    other.sessionId = "s2";
    auto flow = std::make_shared<StuckFlow>();
    std::function<void(RecoveryProposal)> reply;
    std::optional<RecoveryStreamSink> stream;
    StuckMoves moves;
    // The fake stuck move keeps the stream sink and the completion callback, so the test can
    // stream text and then reply at chosen points.
    moves.stuckMove = [&](StuckReason, const std::optional<std::string>&, std::optional<RecoveryStreamSink> sink, auto done) {
        stream = std::move(sink);
        reply = std::move(done);
    };

    // Only a note: the ask reads "Ask with this"; asking lights "Something else".
    flow->setNote("the API docs are missing");
    auto look = CoachSessionLook::stuck(*flow, mine);
    EXPECT_EQ(look.ask, "Ask with this");
    EXPECT_EQ(look.action, "I\u2019ve got it, resume");
    // Asking with no reason lights the last pill, Something else, and disables the pills, note and
    // ask while the coach is thinking.
    flow->ask(std::nullopt, mine, moves);
    look = CoachSessionLook::stuck(*flow, mine);
    EXPECT_EQ(look.coach, CoachSessionLook::Stuck::Coach::thinking);
    EXPECT_FALSE(look.pillsEnabled);
    EXPECT_FALSE(look.noteEnabled);
    EXPECT_FALSE(look.askEnabled);
    EXPECT_TRUE(look.pills.back().on);
    EXPECT_EQ(look.pills.back().label, "Something else");

    // Streaming: the text shows as the move; the note opens, the pills and the main button wait.
    stream->move("Write the first line");
    look = CoachSessionLook::stuck(*flow, mine);
    EXPECT_EQ(look.coach, CoachSessionLook::Stuck::Coach::move);
    EXPECT_TRUE(look.noteEnabled);
    EXPECT_FALSE(look.pillsEnabled);
    EXPECT_FALSE(look.actionEnabled);

    // A fallback pause move from the rules.
    reply(RecoveryProposal{"Take five minutes away", std::nullopt, RecoveryKind::pause, false});
    look = CoachSessionLook::stuck(*flow, mine);
    // This reply reads as offline, its pause kind turns the action into Pause the session, and the
    // pills open again.
    EXPECT_TRUE(look.offline);
    EXPECT_EQ(look.action, "Pause the session");
    EXPECT_TRUE(look.pillsEnabled);

    // The same flow seen from another session: no lit pill, no move.
    const auto elsewhere = CoachSessionLook::stuck(*flow, other);
    EXPECT_EQ(elsewhere.coach, CoachSessionLook::Stuck::Coach::none);
    for (const auto& pill : elsewhere.pills) EXPECT_FALSE(pill.on);
    EXPECT_EQ(elsewhere.action, "I\u2019ve got it, resume");
    EXPECT_EQ(elsewhere.ask, "Ask with this") << "the note still has text";

    // Choosing another reason drops the move.
    flow->pick(StuckReason::tooLarge, mine);
    look = CoachSessionLook::stuck(*flow, mine);
    EXPECT_EQ(look.coach, CoachSessionLook::Stuck::Coach::none);
    // Too big is the second pill, index 1, and it is lit for the reason just picked.
    EXPECT_TRUE(look.pills[1].on);
    EXPECT_EQ(look.pills[1].label, "Too big");
}

TEST(CoachSessionLookTest, OnlyANewSessionIdOnScreenEmptiesTheFlow)
{
    // Only a change from one known id to another counts; no previous id, or the same id again,
    // does not.
    EXPECT_FALSE(CoachSessionLook::sessionChanged(std::nullopt, "s1")) << "a card coming on screen";
    EXPECT_FALSE(CoachSessionLook::sessionChanged(std::string("s1"), "s1"));
    EXPECT_TRUE(CoachSessionLook::sessionChanged(std::string("s1"), "s2"));
}

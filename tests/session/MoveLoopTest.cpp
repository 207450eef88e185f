/*
 * Tests cover MoveLoop's pure functions on step lists. They decode stored rows into Move values
 * and write them back to wire form, choose the standing step, and build new lists by inserting,
 * appending, marking done or seeding. Each builder returns the list unchanged when there is
 * nothing to do. Text is compared after trimming, ignoring case and extra inner spaces, and times
 * are wall-clock milliseconds.
 */
#include "records/MoveLoop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace std::chrono;

TEST(MoveLoopTest, ParseKeepsNamedStepsWithText)
{
    // Rows with an empty or missing id, or with blank text, are dropped, and the remaining text is
    // trimmed.
    const auto rows = json::parse(R"([
        {"id":"m1","text":"  Outline \n","state":"done","at":1500.9},
        {"id":"m2","text":"Draft"},
        {"id":"","text":"no id"},
        {"text":"no id either"},
        {"id":"m3","text":"   "},
        {"id":"m4","text":"Edit","state":"DONE"}])")
                          .get<std::vector<MoveLoop::Row>>();
    const auto moves = MoveLoop::parse(rows);
    ASSERT_EQ(moves.size(), 3u);
    // The fractional millisecond survives parsing but not the wire form, which writes 1500.
    EXPECT_EQ(moves[0], (Move{"m1", "Outline", Move::State::done, WallTime(duration_cast<system_clock::duration>(duration<double, std::milli>(1500.9)))}));
    EXPECT_EQ(moves[1].at, WallTime{}); // no time: 1970
    EXPECT_EQ(moves[1].state, Move::State::pending);
    // The state matches "done" only in that exact case.
    EXPECT_EQ(moves[2].state, Move::State::pending); // only "done" is done
    EXPECT_TRUE(MoveLoop::parse(std::nullopt).empty());

    EXPECT_EQ(MoveLoop::wire(moves)[0], json({{"id", "m1"}, {"text", "Outline"}, {"state", "done"}, {"at", 1500}}));
}

TEST(MoveLoopTest, AStepOfTheWrongTypeFailsTheDecode)
{
    // A field of the wrong type throws during decoding instead of dropping just that step.
    EXPECT_THROW(json::parse(R"([{"id":"m1","at":"5"}])").get<std::vector<MoveLoop::Row>>(), json::exception);
    EXPECT_THROW(json::parse(R"([{"id":1}])").get<std::vector<MoveLoop::Row>>(), json::exception);
}

TEST(MoveLoopTest, NewIdsAreBase36TimeAndRandomTail)
{
    // 36 × 36 = 1296 milliseconds.
    const WallTime at = WallTime(milliseconds(36 * 36)); // "100" in base 36
    for (int i = 0; i < 50; ++i) {
        const std::string id = MoveLoop::newId(at);
        ASSERT_EQ(id.rfind("mv_100", 0), 0u) << id;
        const std::string tail = id.substr(6);
        // The tail is one or two base-36 digits; a two-digit tail never starts with 0.
        ASSERT_TRUE(tail.size() == 1 || tail.size() == 2) << id;
        EXPECT_TRUE(tail.size() == 1 || tail[0] != '0') << id;
        EXPECT_EQ(tail.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos) << id;
    }
}

namespace {

const WallTime kT0 = WallTime(seconds(1'767'258'000));
const WallTime kNow = kT0 + hours{1};

Move pending(const std::string& id, const std::string& text, WallTime at = kT0) { return Move{id, text, Move::State::pending, at}; }
Move finished(const std::string& id, const std::string& text, WallTime at = kT0) { return Move{id, text, Move::State::done, at}; }

std::vector<std::string> ids(const std::vector<Move>& moves)
{
    std::vector<std::string> out;
    for (const auto& move : moves) out.push_back(move.id);
    return out;
}

} // namespace

TEST(MoveLoopTest, TheWireFormRoundTrips)
{
    const auto rows = json::parse(R"([
        {"id":"a","text":" One ","state":"done","at":1767258000123.9},
        {"id":" ","text":"Two","state":"pending","at":1767258000000},
        {"id":"c","text":"Three","state":"Done"}])")
                          .get<std::vector<MoveLoop::Row>>();
    // Id " " is kept because only empty ids are dropped, and a missing time is written as 0.
    EXPECT_EQ(MoveLoop::wire(MoveLoop::parse(rows)), json::parse(R"([
        {"id":"a","text":"One","state":"done","at":1767258000123},
        {"id":" ","text":"Two","state":"pending","at":1767258000000},
        {"id":"c","text":"Three","state":"pending","at":0}])"));
    EXPECT_TRUE(MoveLoop::parse(std::vector<MoveLoop::Row>{}).empty());
    // A time no clock can hold reads as missing.
    EXPECT_EQ(MoveLoop::parse(std::vector<MoveLoop::Row>{{"a", "x", std::nullopt, 1e300}})[0].at, WallTime{});
}

TEST(MoveLoopTest, TheStandingStep)
{
    using S = MoveLoop::Standing;
    const auto a = pending("a", "Outline");
    const auto b = pending("b", "Draft");
    struct Case {
        const char* name;
        std::vector<Move> moves;
        std::optional<std::string> rightNow;
        std::optional<std::string> firstAction;
        std::optional<S> standing;
    };
    // The third field of Standing is true after a finished step, or whenever a suggestion is
    // given, even a blank one. When every step is finished there is no standing step, even with a
    // suggestion. With no steps, a non-blank suggestion wins, trimmed; otherwise the trimmed first
    // action is used, with the flag false.
    for (const Case& c : {
             Case{"after a finished step", {finished("a", "Outline"), b}, std::nullopt, std::nullopt, S{"Draft", b, true}},
             Case{"the first step", {a}, std::nullopt, "Outline", S{"Outline", a, false}},
             Case{"a suggestion, even blank, makes it a recovery", {a}, " ", std::nullopt, S{"Outline", a, true}},
             Case{"moved ahead of the first", {b, a}, std::nullopt, std::nullopt, S{"Draft", b, false}},
             Case{"all finished", {finished("a", "Outline")}, "Rest", "Outline", std::nullopt},
             Case{"no steps: the suggestion", {}, "  Rest a bit ", "Outline", S{"Rest a bit", std::nullopt, true}},
             Case{"no steps: the first action", {}, "  ", " Outline ", S{"Outline", std::nullopt, false}},
             Case{"nothing at all", {}, std::nullopt, " ", std::nullopt},
         }) {
        EXPECT_EQ(MoveLoop::standing(c.moves, c.rightNow, c.firstAction), c.standing) << c.name;
    }
}

TEST(MoveLoopTest, InsertingMakesTheTextTheStepStoodOn)
{
    const std::vector<Move> list = {finished("d", "Done one"), pending("p1", "First"), pending("p2", "Second"), pending("p3", "Third  step")};

    // A pending match moves to just after the finished steps and keeps its own id, text and time.
    const auto moved = MoveLoop::inserting("  third STEP ", list, kNow);
    EXPECT_EQ(ids(moved), (std::vector<std::string>{"d", "p3", "p1", "p2"}));
    EXPECT_EQ(moved[1], list[3]); // same id, text and time

    EXPECT_EQ(MoveLoop::inserting("done ONE", list, kNow), list); // never revived
    EXPECT_EQ(MoveLoop::inserting(" \n", list, kNow), list);

    // New text goes before the first pending step, with the given time and a new id.
    const auto added = MoveLoop::inserting(" New ", list, kNow);
    EXPECT_EQ(added.size(), 5u);
    EXPECT_EQ(added[1].text, "New");
    EXPECT_EQ(added[1].at, kNow);
    EXPECT_TRUE(added[1].id.starts_with("mv_"));

    const auto intoEmpty = MoveLoop::inserting("Start", {}, kNow);
    ASSERT_EQ(intoEmpty.size(), 1u);
    EXPECT_EQ(intoEmpty[0].state, Move::State::pending);
    // When nothing is pending, new text goes at the end.
    EXPECT_EQ(ids(MoveLoop::inserting("Last", {finished("d", "x")}, kNow)).front(), "d"); // nothing pending: at the end
}

TEST(MoveLoopTest, AppendingAndMarkingDone)
{
    const std::vector<Move> list = {finished("d", "Done one", kT0), pending("p", "Next")};
    // Appending skips text that matches any step, finished or not, and skips blank text.
    EXPECT_EQ(MoveLoop::appending("DONE one", list, kNow), list);
    EXPECT_EQ(MoveLoop::appending("  ", list, kNow), list);
    const auto appended = MoveLoop::appending(" Later ", list, kNow);
    EXPECT_EQ(appended.back().text, "Later");
    EXPECT_EQ(appended.size(), 3u);

    const auto marked = MoveLoop::markDone("p", list, kNow);
    EXPECT_EQ(marked[1], finished("p", "Next", kNow));
    // Marking an already finished step keeps its earlier time; an unknown id changes nothing.
    EXPECT_EQ(MoveLoop::markDone("d", list, kNow), list); // keeps its earlier time
    EXPECT_EQ(MoveLoop::markDone("zz", list, kNow), list);
    EXPECT_EQ(MoveLoop::done(marked), (std::vector<std::string>{"Done one", "Next"}));
    EXPECT_EQ(MoveLoop::current(marked), std::nullopt);
    // current is the first pending step.
    EXPECT_EQ(MoveLoop::current(list), list[1]);
}

TEST(MoveLoopTest, TheLineWhenNoStepIsLeft)
{
    const WallTime start = kT0 + minutes{30};
    struct Case {
        const char* name;
        std::vector<Move> moves;
        std::optional<WallTime> sessionStart;
        const char* line;
    };
    // The line names the latest step finished strictly before the session start, taking the first
    // in the list when times are equal. With no start, or with no step finished before it, the
    // line is the generic one.
    for (const Case& c : {
             Case{"no session start", {finished("a", "A")}, std::nullopt, "That is every step so far."},
             Case{"finished before the start", {finished("a", "A", kT0), finished("b", "B", kT0)}, start, "Last finished: A"},
             Case{"the latest names the line", {finished("a", "A", kT0), finished("b", "B", kT0 + minutes{1})}, start, "Last finished: B"},
             Case{"finished at the start", {finished("a", "A", start)}, start, "That is every step so far."},
             Case{"nothing finished", {pending("a", "A")}, start, "That is every step so far."},
         }) {
        EXPECT_EQ(MoveLoop::emptyLine(c.moves, c.sessionStart), c.line) << c.name;
    }
}

TEST(MoveLoopTest, SeedingOnlyFillsAnEmptyList)
{
    const std::vector<Move> list = {pending("a", "Other")};
    // Seeding leaves a non-empty list as it is, and adds nothing for blank text.
    EXPECT_EQ(MoveLoop::seeded(list, "First", kNow), list);
    EXPECT_TRUE(MoveLoop::seeded({}, "  ", kNow).empty());
    const auto seeded = MoveLoop::seeded({}, " First ", kNow);
    ASSERT_EQ(seeded.size(), 1u);
    EXPECT_EQ(seeded[0].text, "First");
}

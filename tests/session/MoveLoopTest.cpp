#include "session/MoveLoop.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using namespace std::chrono;

TEST(MoveLoopTest, ParseKeepsNamedStepsWithText)
{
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
    EXPECT_EQ(moves[0], (Move{"m1", "Outline", Move::State::done, WallTime(duration_cast<system_clock::duration>(duration<double, std::milli>(1500.9)))}));
    EXPECT_EQ(moves[1].at, WallTime{}); // no time: 1970
    EXPECT_EQ(moves[1].state, Move::State::pending);
    EXPECT_EQ(moves[2].state, Move::State::pending); // only "done" is done
    EXPECT_TRUE(MoveLoop::parse(std::nullopt).empty());

    EXPECT_EQ(MoveLoop::wire(moves)[0], json({{"id", "m1"}, {"text", "Outline"}, {"state", "done"}, {"at", 1500}}));
}

TEST(MoveLoopTest, AStepOfTheWrongTypeFailsTheDecode)
{
    EXPECT_THROW(json::parse(R"([{"id":"m1","at":"5"}])").get<std::vector<MoveLoop::Row>>(), json::exception);
    EXPECT_THROW(json::parse(R"([{"id":1}])").get<std::vector<MoveLoop::Row>>(), json::exception);
}

TEST(MoveLoopTest, NewIdsAreBase36TimeAndRandomTail)
{
    const WallTime at = WallTime(milliseconds(36 * 36)); // "100" in base 36
    for (int i = 0; i < 50; ++i) {
        const std::string id = MoveLoop::newId(at);
        ASSERT_EQ(id.rfind("mv_100", 0), 0u) << id;
        const std::string tail = id.substr(6);
        ASSERT_TRUE(tail.size() == 1 || tail.size() == 2) << id;
        EXPECT_TRUE(tail.size() == 1 || tail[0] != '0') << id;
        EXPECT_EQ(tail.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos) << id;
    }
}

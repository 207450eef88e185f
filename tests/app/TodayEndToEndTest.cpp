/*
 * Drives the Today pane of the launched program over the accessibility bus. Each test seeds
 * commitments through the backend client, launches the program, finds widgets by role, name or
 * description, and triggers their actions. It then checks both the widgets and the backend's
 * session rows. The fixture's SetUp adds the accessibility switch to the program's environment,
 * and rowTitles collects the titles of the buttons that share one description. Awaited changes are
 * polled with within, and each test ends by terminating the program and expecting exit status
 * zero.
 */
#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "WireTime.h"

#include <algorithm>

using namespace ProgramRig;

namespace {

// The Today pane of the running program, read and driven over the
// accessibility bus against the local backend.
class TodayEndToEndTest : public SignedInHome {
protected:
    // Adds the accessibility switch before the signed-in home's own setup runs; Qt publishes the
    // program's widgets on the Linux accessibility bus only with it set, and every forProcess and
    // find below reads them there.
    void SetUp() override
    {
        extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        SignedInHome::SetUp();
    }
    // The titles of the rows described as `kind`, in the order shown.
    static std::vector<std::string> rowTitles(const AtspiDriver& window, const std::string& kind)
    {
        std::vector<std::string> titles;
        // Each row is a push button whose accessible description names its kind and whose name is
        // its title; with no such rows the result is empty, which the tests read as nothing
        // listed.
        for (const auto& row : window.all(AtspiDriver::byRoleAndDescription("push button", kind))) titles.push_back(row.name);
        return titles;
    }
};

} // namespace

TEST_F(TodayEndToEndTest, StartOnTheSecondCommitmentOfTheDayListStartsItsSession)
{
    std::map<std::string, std::string> ids;
    // Each title doubles as the outcome statement, and the returned id is kept by title so the
    // session row can later be matched to the row that was started.
    for (const std::string title : {"Draft the intro", "Fix the build", "Reply to Ana"})
        ids[title] = client.seedCommitment(user, Json{{"title", title}, {"outcomeStatement", title}})["id"];

    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    std::vector<std::string> listed;
    // Polls until exactly two day-list rows show; with one more as next up, all three seeded
    // commitments are placed, and listed keeps the last read for use below.
    ASSERT_TRUE(within(kEventLimit, [&] { return (listed = rowTitles(*window, "day list row")).size() == 2; })) << program->log();
    const auto next = rowTitles(*window, "next up row");
    ASSERT_EQ(next.size(), 1u);
    // The first day-list row is the second commitment of the day, after the one next up.
    const std::string second = listed.front();

    const auto row = window->find([&](const AtspiDriver::Widget& w) { return w.description == "day list row" && w.name == second; }, 5);
    ASSERT_TRUE(row);
    const auto actions = AtspiDriver::actionNames(*row);
    EXPECT_NE(std::find(actions.begin(), actions.end(), "Start"), actions.end());
    ASSERT_TRUE(AtspiDriver::act(*row, "Start"));
    // Start opens the session start sheet; its start goes on as the sheet offers.
    const auto sheetStart = window->find([](const AtspiDriver::Widget& w) {
        // Either start button is accepted, so the test passes whichever way the sheet offers to
        // begin.
        return w.role == "push button" && (w.name == "Focus and start" || w.name == "Start as is");
    }, kEventLimit);
    ASSERT_TRUE(sheetStart) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*sheetStart));

    Json live;
    EXPECT_TRUE(within(kEventLimit, [&] {
        // Reads the backend's sessions through its REST path, keeping only the commitment and
        // state columns; the loop ends once exactly one session exists.
        live = rows("/rest/v1/sessions?select=commitment_id,state");
        return live.size() == 1;
    })) << live.dump() << program->log();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]["commitment_id"], ids[second]);
    EXPECT_EQ(live[0]["state"], "active");

    // The session owns the now zone. The session reader lists upcoming
    // commitments only while no session is live, so nothing is listed
    // later today either.
    EXPECT_TRUE(within(kEventLimit, [&] { return rowTitles(*window, "next up row").empty(); })) << program->log();
    EXPECT_TRUE(rowTitles(*window, "day list row").empty());
    EXPECT_TRUE(window->find(AtspiDriver::byRoleAndName("label", "Stay with it."), kEventLimit)) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(TodayEndToEndTest, ThePlateRunsTheSessionItsClockPauseResumeAndTheOverrunsExtension)
{
    const std::string title = "Draft the plate road";
    client.seedCommitment(user, Json{{"title", title}, {"outcomeStatement", title}, {"plannedMinutes", 45}});
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    const auto next = window->find([&](const AtspiDriver::Widget& w) { return w.description == "next up row" && w.name == title; }, kEventLimit);
    ASSERT_TRUE(next) << program->log();
    ASSERT_TRUE(AtspiDriver::act(*next, "Start"));
    const auto sheetStart = window->find([](const AtspiDriver::Widget& w) {
        return w.role == "push button" && (w.name == "Focus and start" || w.name == "Start as is");
    }, kEventLimit);
    ASSERT_TRUE(sheetStart) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*sheetStart));

    // The plate: the outcome, and a clock that moves.
    ASSERT_TRUE(window->find(AtspiDriver::byRoleAndName("label", title), kEventLimit)) << program->log();
    const auto clockReading = [&] {
        // Looks for the clock by description with a short limit; an absent clock reads as an empty
        // string, which the next check treats as a failure.
        const auto clock = window->find([](const AtspiDriver::Widget& w) { return w.description == "session clock"; }, 10);
        return clock ? clock->name : std::string();
    };
    const std::string first = clockReading();
    ASSERT_FALSE(first.empty()) << program->log();
    pause(2.0);
    EXPECT_NE(clockReading(), first) << "the clock moves while the session runs";
    const Json started = rows("/rest/v1/sessions?select=id,state,planned_end");
    ASSERT_EQ(started.size(), 1u);
    const std::string sessionId = started[0]["id"];

    const auto press = [&](const std::string& name) {
        const auto pill = window->find(AtspiDriver::byRoleAndName("push button", name), kEventLimit);
        return pill && AtspiDriver::press(*pill);
    };
    // Fetches this session's state, planned end and the pauses array taken from its data column;
    // at(0) throws if no row matches.
    const auto session = [&] { return rows("/rest/v1/sessions?select=state,planned_end,pauses:data->pauses&id=eq." + sessionId).at(0); };

    // Pause: paused on the server with an open span, and the clock holds still.
    ASSERT_TRUE(press("Pause")) << program->log();
    EXPECT_TRUE(within(kEventLimit, [&] {
        const Json s = session();
        return s["state"] == "paused" && s["pauses"].is_array() && !s["pauses"].empty() && !s["pauses"].back().contains("resumedAt");
    })) << session().dump() << program->log();
    ASSERT_TRUE(window->find(AtspiDriver::byRoleAndName("push button", "Resume"), kEventLimit)) << program->log();
    const std::string held = clockReading();
    pause(2.0);
    EXPECT_EQ(clockReading(), held) << "the clock holds still while paused";

    // Resume.
    ASSERT_TRUE(press("Resume")) << program->log();
    EXPECT_TRUE(within(kEventLimit, [&] { return session()["state"] == "active"; })) << session().dump() << program->log();

    // Past the plan: an end one second after the planned start, long gone,
    // brings the overrun's card; one "+15 min" moves the end once.
    const Json planned = rows("/rest/v1/sessions?select=planned_start&id=eq." + sessionId).at(0);
    ASSERT_TRUE(planned["planned_start"].is_string()) << planned.dump();
    // Planned start in epoch milliseconds plus 1000, an end one second after the start and long
    // past by now: a start of 1,000,000 ms gives an end of 1,001,000.
    const std::int64_t pastEnd = WireTime::parseIso(planned["planned_start"].get<std::string>()).value_or(0) + 1000;
    // Sets the planned end directly through the admin path, authorised by the server's admin key,
    // so the overrun arrives without waiting out the plan.
    const auto set = client.send("POST", "/admin/v1/session_state", Json{{"user_id", user.id}, {"session_id", sessionId}, {"planned_end", pastEnd}}.dump(), "",
        {{"x-admin-key", server.adminKey()}});
    ASSERT_EQ(set.status, 200) << set.body;
    ASSERT_TRUE(window->find(AtspiDriver::byRoleAndName("label", "Bigger than planned?"), kEventLimit)) << program->log();
    ASSERT_TRUE(press("+15 min")) << program->log();
    const auto endMs = [&] {
        const Json end = session()["planned_end"];
        return end.is_string() ? WireTime::parseIso(end.get<std::string>()).value_or(0) : std::int64_t{0};
    };
    ASSERT_TRUE(within(kEventLimit, [&] { return endMs() > pastEnd; })) << session().dump() << program->log();
    // Waits before measuring so that a second, unwanted extension would have time to land and push
    // added past the upper bound.
    pause(2.0);
    // Whole minutes added, by integer division: an end 16 min 20 s after pastEnd gives 980000 /
    // 60000 = 16, while two presses would give at least 30.
    const auto added = (endMs() - pastEnd) / 60'000;
    EXPECT_GE(added, 15) << "the fifteen asked and the minute begun over";
    EXPECT_LE(added, 17) << "extended once";
    // Each probe waits only half a second, so the loop keeps polling until the card is gone.
    EXPECT_TRUE(within(kEventLimit, [&] { return !window->find(AtspiDriver::byRoleAndName("label", "Bigger than planned?"), 0.5); })) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

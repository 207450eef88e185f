// The flip clock in the running program, with a live session the phone
// started: the pill shows, its minute drops on time, the tray's placement
// hides and brings it back, and a click on it toggles the coach card.
#include "ProgramRig.h"
#include "TestStatusNotifierWatcher.h"

#include <QDBusConnection>

#include <sstream>

using namespace ProgramRig;

namespace {

class FlipClockEndToEndTest : public SignedInHome {
protected:
    int count(const std::string& text) const
    {
        const std::string log = program->log();
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
        return n;
    }

    // The top-centre of the primary screen, where the pill hangs.
    static std::pair<int, int> pillCentre()
    {
        std::istringstream geometry(output("xdotool getdisplaygeometry"));
        int width = 0, height = 0;
        geometry >> width >> height;
        return {width / 2, 10};
    }

    std::unique_ptr<Program> program;
};

} // namespace

TEST_F(FlipClockEndToEndTest, ThePillShowsDropsItsMinuteFollowsTheTrayAndOpensTheCoach)
{
    TestStatusNotifierWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.claimed()) << "another tray watcher owns the name";
    program = launch();
    ASSERT_TRUE(within(kEventLimit, [&] { return !watcher.items().isEmpty(); })) << "the item never registered\n" << program->log();
    const TrayItem item{watcher.items().first().toStdString()};

    const std::string commitment = client.seedCommitment(user, Json{{"outcomeStatement", "Ship the report"}})["id"];
    client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}, {"preparation", {{"plannedMinutes", 2}}}});
    ASSERT_TRUE(within(kEventLimit, [&] { return program->logged("[flip] 0:02 left (shown)"); })) << program->log();
    const int shownChanges = count("[flip] ");

    // Two minutes planned: the shown minute drops to one a minute in, once.
    EXPECT_TRUE(within(75, [&] { return program->logged("[flip] 0:01 left"); })) << program->log();
    EXPECT_EQ(count("[flip] ") - shownChanges, 1) << program->log();

    EXPECT_TRUE(item.clickUntil("\"Off\"", [&] { return program->logged("[flip] hidden"); }, kEventLimit)) << item.menu() << program->log();
    EXPECT_TRUE(item.clickUntil("\"Notch\"", [&] { return count("(shown)") == 2; }, kEventLimit)) << item.menu() << program->log();

    const auto [x, y] = pillCentre();
    EXPECT_TRUE(within(kEventLimit, [&] {
        output("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        return within(3, [&] { return program->logged("[flip] coach opened from the clock"); });
    })) << program->log();
    // The real card: its window shows under the clock, and the next click puts it away.
    const auto card = [&] { return output("xdotool search --onlyvisible --name '^Coach$' 2>/dev/null | head -1"); };
    EXPECT_TRUE(within(kEventLimit, [&] { return !card().empty(); })) << program->log();
    output("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    EXPECT_TRUE(within(kEventLimit, [&] { return program->logged("[flip] coach closed from the clock") && card().empty(); })) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

#include "AtspiDriver.h"
#include "ProgramRig.h"

using namespace ProgramRig;

namespace {

// Signed in with a session started on the phone; the card is summoned with
// the gesture.
class CoachPanelEndToEndTest : public SignedInHome {
protected:
    std::string cardWindow() { return output("xdotool search --onlyvisible --name '^Coach$' 2>/dev/null | head -1"); }
    std::string activeName() { return output("xdotool getactivewindow getwindowname 2>/dev/null"); }

    std::string startOnThePhone(Program& program)
    {
        const std::string commitment = client.seedCommitment(user, Json{{"outcome", "Ship the report"}})["id"];
        const auto started = DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}}));
        const std::string sessionId = started["sessionId"];
        EXPECT_TRUE(within(kEventLimit, [&] { return program.logged("[status] live session " + sessionId); })) << program.log();
        return sessionId;
    }

    bool summon(Program& program)
    {
        pause(1); // the key reader has started
        if (!run({"xdotool", "key", "ctrl", "ctrl"})) return false;
        return within(kEventLimit, [&] { return !cardWindow().empty(); }) && program.logged("[zelkor] summoned");
    }
};

} // namespace

TEST_F(CoachPanelEndToEndTest, TwoControlTapsSummonTheCardAndAPauseForACallPausesTheSession)
{
    extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    auto program = launch();
    const auto sessionId = startOnThePhone(*program);
    ASSERT_TRUE(summon(*program)) << program->log();
    EXPECT_EQ(count(program->log(), "[zelkor] summoned"), 1) << program->log();
    // The card has the keyboard: typing lands in its composer.
    ASSERT_TRUE(within(kEventLimit, [&] { return activeName() == "Coach"; })) << activeName();
    ASSERT_TRUE(run({"xdotool", "type", "--delay", "30", "pause for a call"}));
    ASSERT_TRUE(run({"xdotool", "key", "Return"}));
    EXPECT_TRUE(within(30, [&] {
        const auto rows = DevServerClient::json(client.get(user, "/rest/v1/sessions?select=state&id=eq." + sessionId));
        return rows.size() == 1 && rows[0]["state"] == "paused";
    })) << client.get(user, "/rest/v1/sessions?select=state&id=eq." + sessionId).body << program->log();

    auto app = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(app) << "the program is not on the accessibility bus";
    EXPECT_TRUE(app->find(AtspiDriver::byRoleAndName("push button", "Undo"), 30)) << program->log();
    EXPECT_TRUE(app->find([](const AtspiDriver::Widget& w) { return w.role == "label" && w.name.find("aused") != std::string::npos; }, 10))
        << "the reply and the result line show";

    // Escape closes the card.
    ASSERT_TRUE(run({"xdotool", "key", "Escape"}));
    EXPECT_TRUE(within(kEventLimit, [&] { return cardWindow().empty(); })) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(CoachPanelEndToEndTest, EscapeInTheMainWindowLeavesTheCardUp)
{
    auto program = launch();
    std::string main;
    ASSERT_TRUE(within(kEventLimit, [&] {
        main = output("xdotool search --onlyvisible --pid " + std::to_string(program->pid()) + " --name '^Today$' 2>/dev/null | head -1");
        return !main.empty();
    })) << program->log();
    ASSERT_TRUE(summon(*program)) << program->log();
    ASSERT_TRUE(run({"xdotool", "windowactivate", "--sync", main, "key", "Escape"}));
    pause(1);
    EXPECT_FALSE(cardWindow().empty()) << "the main window's Escape is its own";
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

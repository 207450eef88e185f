#include "AtspiDriver.h"
#include "ProgramRig.h"

using namespace ProgramRig;

namespace {

// Signed in with a session started on the phone; the coach's card is
// summoned with the gesture and driven over the accessibility bus.
class CoachSessionCardEndToEndTest : public SignedInHome {
protected:
    std::string cardWindow()
    {
        // The anchored name matches only a window called exactly Coach; trimming the trailing
        // newline leaves an empty string when none is visible.
        auto out = output("xdotool search --onlyvisible --name '^Coach$' 2>/dev/null | head -1");
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }
};

} // namespace

TEST_F(CoachSessionCardEndToEndTest, StuckTooBigAndAskShowTheBackendsMoveOnTheCard)
{
    extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    auto program = launch();
    const std::string commitment = client.seedCommitment(user, Json{{"outcome", "Ship the report"}})["id"];
    const auto started = DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}}));
    const std::string sessionId = started["sessionId"];
    // The card is summoned only after the program has logged the phone's session as live.
    ASSERT_TRUE(within(kEventLimit, [&] { return program->logged("[status] live session " + sessionId); })) << program->log();
    pause(1); // the key reader has started
    // Two Control taps form the summon gesture.
    ASSERT_TRUE(run({"xdotool", "key", "ctrl", "ctrl"}));
    ASSERT_TRUE(within(kEventLimit, [&] { return !cardWindow().empty(); })) << program->log();

    auto app = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(app) << "the program is not on the accessibility bus";
    // The button's name uses a typographic apostrophe (U+2019), so a plain apostrophe would not
    // match it.
    const auto stuck = app->find(AtspiDriver::byRoleAndName("push button", "I\u2019m stuck"), 20);
    ASSERT_TRUE(stuck) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*stuck));
    // The stuck state must reach the session row in the backend within 30 seconds.
    EXPECT_TRUE(within(30, [&] {
        const auto rows = DevServerClient::json(client.get(user, "/rest/v1/sessions?select=state&id=eq." + sessionId));
        return rows.size() == 1 && rows[0]["state"] == "stuck";
    })) << program->log();

    const auto tooBig = app->find(AtspiDriver::byRoleAndName("push button", "Too big"), 20);
    ASSERT_TRUE(tooBig) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*tooBig));
    // "Too big" is pressed before asking, and the reply checked below is the one for a piece of
    // work that is too big.
    const auto ask = app->find(AtspiDriver::byRoleAndName("push button", "Find my next move"), 20);
    ASSERT_TRUE(ask) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*ask));
    // The local backend's rule for a piece of work that is too big.
    EXPECT_TRUE(app->find([](const AtspiDriver::Widget& w) { return w.name.rfind("Cut off the smallest piece", 0) == 0; }, 30)) << program->log();
    EXPECT_TRUE(app->find(AtspiDriver::byRoleAndName("push button", "Start on this"), 10)) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "WireTime.h"

using namespace ProgramRig;

namespace {

// The program's main window read and driven over the accessibility bus.
class PanelEndToEndTest : public SignedInHome {
protected:
    void SetUp() override
    {
        extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        SignedInHome::SetUp();
    }

    std::string startOnThePhone()
    {
        const std::string commitment = client.seedCommitment(user, Json{{"outcomeStatement", "Ship the report"}})["id"];
        return DevServerClient::json(client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "phone"}}))["sessionId"];
    }
    void endOnThePhone(const std::string& sessionId)
    {
        const std::int64_t now = WireTime::ms(std::chrono::system_clock::now());
        const auto response = client.brain(user, "apply_events",
            Json{{"sessionId", sessionId}, {"events", Json::array({Json{{"id", "end-" + sessionId}, {"seq", 1}, {"device", "phone"}, {"at", now},
                                                          {"event", {{"type", "end_session"}, {"at", now}}}}})}});
        ASSERT_EQ(response.status, 200) << response.body;
    }
    // The current text of the status label described as `role`.
    static std::string statusWords(const AtspiDriver& window, const std::string& role)
    {
        const auto label = window.find(AtspiDriver::byRoleAndDescription("label", role), 2);
        return label ? AtspiDriver::read(*label) : std::string("(no " + role + " label)");
    }
};

} // namespace

TEST_F(PanelEndToEndTest, ViewHistoryLoadsTheSeededRecord)
{
    endOnThePhone(startOnThePhone());
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    // Qt names a menu bar's titles as menu items; some bridges as menus.
    const auto view = window->find([](const AtspiDriver::Widget& w) { return (w.role == "menu item" || w.role == "menu") && w.name == "View"; }, kEventLimit);
    ASSERT_TRUE(view) << program->log();
    AtspiDriver::press(*view);
    const auto history = window->find(AtspiDriver::byRoleAndName("menu item", "History"), 5);
    ASSERT_TRUE(history);
    ASSERT_TRUE(AtspiDriver::press(*history));
    EXPECT_TRUE(within(11, [&] { return program->logged("[panel] record loaded: 1 entries"); })) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(PanelEndToEndTest, TheStatusWordsFollowASessionThePhoneStartsAndEnds)
{
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    std::string headline;
    EXPECT_TRUE(within(kEventLimit, [&] { return (headline = statusWords(*window, "headline")) == "No active session"; })) << headline;
    const std::string idleDetail = statusWords(*window, "detail");
    EXPECT_EQ(idleDetail, "Ready. Counting today\u2019s app time.");

    const std::string sessionId = startOnThePhone();
    EXPECT_TRUE(within(kEventLimit, [&] { return (headline = statusWords(*window, "headline")) != "No active session"; })) << headline << program->log();
    EXPECT_NE(statusWords(*window, "detail"), idleDetail);

    endOnThePhone(sessionId);
    EXPECT_TRUE(within(kEventLimit, [&] { return (headline = statusWords(*window, "headline")) == "No active session"; })) << headline << program->log();
    EXPECT_EQ(statusWords(*window, "detail"), idleDetail);
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

#include "AtspiDriver.h"
#include "ProgramRig.h"

#include <algorithm>

using namespace ProgramRig;

namespace {

// A new user signs up through the program's own window, driven over the
// accessibility bus as a screen reader would.
class OnboardingEndToEndTest : public SignedOutHome {
protected:
    void SetUp() override
    {
        extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        SignedOutHome::SetUp();
    }

    static AtspiDriver::Widget need(const AtspiDriver& window, const AtspiDriver::Match& match, const std::string& what, const Program& program)
    {
        auto found = window.find(match, kEventLimit);
        EXPECT_TRUE(found) << "no " << what << "\n" << program.log();
        if (!found) throw std::runtime_error("no " + what);
        return *found;
    }
    static AtspiDriver::Match button(std::string name) { return AtspiDriver::byRoleAndName("push button", std::move(name)); }
    static AtspiDriver::Match field(std::string name) { return AtspiDriver::byRoleAndName("text", std::move(name)); }
    // Each step builds its page afresh: the old one goes at the next turn.
    static void step() { pause(0.5); }
};

} // namespace

TEST_F(OnboardingEndToEndTest, ANewAddressSignsUpAndLandsOnTheDashboard)
{
    const std::string email = "new-e2e@example.com";
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";

    ASSERT_TRUE(AtspiDriver::type(need(*window, field("What do you want to get done?"), "first line", *program), "Ship the pricing draft"));
    ASSERT_TRUE(AtspiDriver::press(need(*window, button("Shape it"), "door", *program)));
    // The questions are still one stand-in each.
    for (int question = 0; question < 3; ++question) {
        step();
        ASSERT_TRUE(AtspiDriver::press(need(*window, button("Continue"), "stand-in", *program)));
    }
    step();
    ASSERT_TRUE(AtspiDriver::type(need(*window, field("What should I call you?"), "name field", *program), "Ada"));
    ASSERT_TRUE(AtspiDriver::press(need(*window, button("Next"), "Next", *program)));
    step();
    ASSERT_TRUE(AtspiDriver::type(need(*window, field("Where should I send your sign-in code?"), "e-mail field", *program), email));
    ASSERT_TRUE(AtspiDriver::press(need(*window, button("Next"), "Next", *program)));
    std::optional<std::string> code;
    ASSERT_TRUE(within(kEventLimit, [&] { return (code = server.latestCode(email)).has_value(); })) << program->log();
    step();
    ASSERT_TRUE(AtspiDriver::type(need(*window, field("Code"), "code field", *program), *code));
    ASSERT_TRUE(AtspiDriver::press(need(*window, button("Next"), "Next", *program)));
    // A new account: its name is set and the work beat (a stand-in) follows.
    step();
    ASSERT_TRUE(AtspiDriver::press(need(*window, button("Continue"), "work stand-in", *program)));
    // The Today pane's title is there only once the dashboard shows.
    EXPECT_TRUE(window->find(AtspiDriver::byRoleAndDescription("label", "today title"), kEventLimit)) << "no dashboard\n" << program->log();

    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
    EXPECT_FALSE(program->logged(*code)) << "the code stays out of the log";

    // What the backend holds, read as the account the program signed in.
    const auto saved = store.loadSessionState().session;
    ASSERT_TRUE(saved);
    const DevServerClient::User user{saved->userId, email, saved->accessToken, saved->refreshToken};
    const auto profiles = DevServerClient::json(client.get(user, "/rest/v1/profiles?select=display_name"));
    ASSERT_EQ(profiles.size(), 1u) << profiles.dump();
    EXPECT_EQ(profiles[0]["display_name"], "Ada");
    EXPECT_EQ(DevServerClient::json(client.get(user, "/rest/v1/events?select=name&name=eq.mac_signup_complete")).size(), 1u);
    const auto setup = store.accountSetup(saved->userId);
    EXPECT_EQ(setup.onboardingFinished, true);
    EXPECT_EQ(setup.onboardingConfirmed, true) << "the backend took the finish";

    // Signed in now: the next launch opens on the dashboard.
    auto again = launch("again.log");
    auto relaunched = AtspiDriver::forProcess(again->pid(), kEventLimit);
    ASSERT_TRUE(relaunched);
    EXPECT_TRUE(relaunched->find(AtspiDriver::byRoleAndDescription("label", "today title"), kEventLimit)) << again->log();
    EXPECT_FALSE(relaunched->find(field("What do you want to get done?"), 1));
    EXPECT_EQ(again->terminate(kExitLimit), 0) << again->log();
}

TEST_F(OnboardingEndToEndTest, APhoneCodeSignsAKnownAccountIn)
{
    const auto known = client.signIn("phone-e2e@example.com");
    ASSERT_EQ(client.brain(known, "complete_onboarding", Json::object()).status, 200);
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";

    ASSERT_TRUE(AtspiDriver::press(need(*window, button("Sign in"), "sign-in link", *program)));
    step();
    ASSERT_TRUE(AtspiDriver::press(need(*window, button("Signed up with Apple? Use a code from your phone"), "phone link", *program)));
    // Made as the phone makes it; typed as a person would, in lower case with its hyphen.
    std::string code = DevServerClient::json(client.function(known, "device-link", Json{{"action", "create"}}))["code"];
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    step();
    ASSERT_TRUE(AtspiDriver::type(need(*window, field("On your phone, open Zelkor, then Settings, then Connect your Mac."), "pairing field", *program),
        code.substr(0, 3) + "-" + code.substr(3)));
    ASSERT_TRUE(AtspiDriver::press(need(*window, button("Next"), "Next", *program)));
    EXPECT_TRUE(window->find(AtspiDriver::byRoleAndDescription("label", "today title"), kEventLimit)) << "no dashboard\n" << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(OnboardingEndToEndTest, AFirstRunStillInProgressReopensTheFlowOnItsFirstScreen)
{
    const auto known = client.signIn("midway-e2e@example.com");
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    ASSERT_TRUE(store.saveSession(AuthSession{known.accessToken, known.refreshToken, now + 3600, known.id, known.email}));
    store.setFirstRunInProgress(known.id, true);
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    // The flow exists only while it is shown, so its first field says where the window is.
    EXPECT_TRUE(window->find(field("What do you want to get done?"), kEventLimit)) << program->log();
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

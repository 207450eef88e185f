/*
 * Drives the Insights pane of the running program over the accessibility bus against the local
 * backend, after seeding three days of finished sessions and drift events. It reads the tiles, the
 * top drift source and the takeaway sentence, presses Apply on the suggested change, and checks
 * through the backend's get_insights action that exactly one enabled policy was stored and that no
 * new suggestion is offered when the pane is shown again.
 */
#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "WireTime.h"

using namespace ProgramRig;

namespace {

// Seconds allowed for each Insights read or poll, used in place of the shared event limit in this
// file.
constexpr double kInsightsLimit = 11;

// The Insights pane of the running program, read and driven over the
// accessibility bus against the local backend.
class InsightsEndToEndTest : public SignedInHome {
protected:
    void SetUp() override
    {
        extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        SignedInHome::SetUp();
    }

    static bool showSection(const AtspiDriver& window, const std::string& name)
    {
        // Same as in the History tests: View may be a "menu item" or a "menu", and the section
        // item gets 5 seconds once it is opened.
        const auto view = window.find([](const AtspiDriver::Widget& w) { return (w.role == "menu item" || w.role == "menu") && w.name == "View"; }, kEventLimit);
        if (!view) return false;
        AtspiDriver::press(*view);
        const auto item = window.find(AtspiDriver::byRoleAndName("menu item", name), 5);
        return item && AtspiDriver::press(*item);
    }
    static bool shows(const AtspiDriver& window, const std::string& text, double seconds = kInsightsLimit)
    {
        return window.find(AtspiDriver::byRoleAndName("label", text), seconds).has_value();
    }

    // Six finished sessions, two a day on three days, and four drifts: Slack
    // three times in the same hour of three sessions, the news once.
    void seedWeeks()
    {
        // Every seeded session and drift belongs to one commitment and one user.
        const std::string commitment = client.seedCommitment(user, Json{{"title", "Essay"}, {"outcomeStatement", "Finish the essay"}})["id"];
        const std::int64_t now = WireTime::ms(std::chrono::system_clock::now());
        constexpr std::int64_t hour = 3'600'000;
        Json sessions = Json::array();
        Json drifts = Json::array();
        for (int day = 1; day <= 3; ++day) {
            // Each day's base is 3 hours before the same clock time 1, 2 or 3 days back, e.g. day
            // 1 is now minus 27 hours.
            const std::int64_t base = now - day * 24 * hour - 3 * hour;
            for (int second = 0; second < 2; ++second) {
                // Sessions start at base and base + 40 min and each runs 30 min, so the day's two
                // sessions do not overlap.
                const std::int64_t start = base + second * 40 * 60'000;
                const std::int64_t end = start + 30 * 60'000;
                sessions.push_back(Json{{"commitment_id", commitment}, {"state", "completed"}, {"mode", "guard"}, {"owner_device", "mac"},
                    {"data", Json{{"actualStart", std::to_string(start)}, {"actualEnd", std::to_string(end)}, {"outcome", "completed"}}}});
            }
            // Each Slack drift runs from base + 5 to base + 9 min, 240 s inside that day's first
            // session.
            drifts.push_back(Json{{"app_name", "Slack"}, {"detail", "Slack"}, {"device", "mac"}, {"started_at", WireTime::iso(base + 5 * 60'000)},
                {"ended_at", WireTime::iso(base + 9 * 60'000)}, {"duration_seconds", 240}, {"resolution", "returned"}});
        }
        // now − 26 h is day 1's base + 60 min, inside that day's second session (base + 40 to base
        // + 70 min); with three 240 s Slack drifts that makes 4 drifts and 720 + 120 = 840 s, the
        // "14m" read below.
        drifts.push_back(Json{{"app_name", "Firefox"}, {"detail", "News"}, {"device", "mac"}, {"started_at", WireTime::iso(now - 24 * hour - 2 * hour)},
            {"ended_at", WireTime::iso(now - 24 * hour - 2 * hour + 120'000)}, {"duration_seconds", 120}, {"resolution", "returned"}});
        client.seed(user, "sessions", sessions);
        client.seed(user, "drift_events", drifts);
    }
    Json policies()
    {
        const auto reply = client.brain(user, "get_insights", Json::object());
        // A reply without policies reads as an empty array, so the size checks see zero and do not
        // throw.
        return DevServerClient::json(reply).value("policies", Json::array());
    }
};

} // namespace

TEST_F(InsightsEndToEndTest, TheSeededUserReadsTheirWeeksAndAppliesTheChangeToTry)
{
    seedWeeks();
    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    ASSERT_TRUE(showSection(*window, "Insights")) << program->log();
    ASSERT_TRUE(shows(*window, "How your sessions go.")) << program->log();

    // The tiles, the drift sheet's top source and the takeaway.
    EXPECT_TRUE(shows(*window, "6")) << "the sessions run" << program->log();
    EXPECT_TRUE(shows(*window, "Sessions", 1));
    EXPECT_TRUE(shows(*window, "4 drifts \u00B7 14m")) << program->log();
    EXPECT_TRUE(shows(*window, "Slack")) << program->log();
    EXPECT_TRUE(shows(*window, "6 of 6 sessions moved the work (100%). Slack pulled you off most, 3 times.")) << program->log();

    // The change to try: Apply sends one answer and the sheet leaves.
    ASSERT_TRUE(shows(*window, "One change to try")) << program->log();
    const auto apply = window->find(AtspiDriver::byRoleAndName("push button", "Apply"), kInsightsLimit);
    ASSERT_TRUE(apply) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*apply));
    // Each probe waits 0.5 s, so the poll ends soon after the card goes away.
    EXPECT_TRUE(within(kInsightsLimit, [&] { return !shows(*window, "One change to try", 0.5); })) << program->log();
    Json held;
    // Polls the backend until the one applied change is stored; held keeps the last reply for the
    // failure message.
    EXPECT_TRUE(within(kInsightsLimit, [&] { return (held = policies()).size() == 1; })) << held.dump();
    EXPECT_EQ(held.at(0).value("enabled", false), true);

    // Leaving and coming back: the applied change is not offered again.
    ASSERT_TRUE(showSection(*window, "Today")) << program->log();
    ASSERT_TRUE(showSection(*window, "Insights")) << program->log();
    ASSERT_TRUE(shows(*window, "How your sessions go.")) << program->log();
    // Given 3 seconds, the card must not come back after the section is left and shown again.
    EXPECT_FALSE(shows(*window, "One change to try", 3)) << "no next suggestion";
    EXPECT_EQ(policies().size(), 1u);
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

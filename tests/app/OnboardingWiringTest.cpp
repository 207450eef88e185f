/*
 * Checks that onboarding actions on the panel model reach the backend as the delegate wires them:
 * first-run events, the signup milestone, brain calls, account setup flags and the cue sound. Each
 * test acts through actions() and drains the queue so queued requests go out. It then reads the
 * recorded HTTP traffic or the store. relaunch() brings up a fresh delegate to show what survives
 * a restart.
 */
#include "DelegateRig.h"
#include "TimeZoneGuard.h"
#include "panel/PanelModel.h"

namespace {

class OnboardingWiringTest : public DelegateRig {
protected:
    // The events sent so far with `name`, their properties in order.
    std::vector<nlohmann::json> sentEvents(const std::string& name) const
    {
        std::vector<nlohmann::json> found;
        for (const auto& request : http.requests()) {
            // Only POSTs to the events table count. Each body is a JSON array of event rows, and a
            // row's props are kept when its name matches.
            if (request.url.find("/rest/v1/events") == std::string::npos || request.method != "POST") continue;
            for (const auto& row : nlohmann::json::parse(request.body))
                if (row.value("name", "") == name) found.push_back(row["props"]);
        }
        return found;
    }

    std::size_t brainCalls(const std::string& action) const
    {
        return std::count_if(http.requests().begin(), http.requests().end(), [&](const HttpRequest& r) {
            // A plain text match on the quoted action name anywhere in a brain request body.
            return r.url.find("/functions/v1/brain") != std::string::npos && r.body.find("\"" + action + "\"") != std::string::npos;
        });
    }

    void relaunch()
    {
        // The old delegate is told it is ending before it is destroyed, so the new launch reads
        // back whatever it persisted.
        delegate->applicationWillTerminate();
        delegate.reset();
        launch();
    }

    OnboardingActions& actions() { return delegate->panelModel().onboarding; }
};

} // namespace

TEST_F(OnboardingWiringTest, EachBeatIsReportedOncePerAccountEver)
{
    // A POSIX zone five and a half hours west of UTC, which the event reports as a tz of -330
    // minutes.
    TimeZoneGuard zone("<-0530>5:30");
    launch();
    actions().beatEntered("claim"); // signed out: neither sent nor claimed
    queue.runUntilIdle();
    EXPECT_TRUE(sentEvents("first_run").empty());

    savedSession("user-1");
    relaunch();
    actions().beatEntered("claim");
    actions().beatEntered("signup");
    actions().beatEntered("claim");
    queue.runUntilIdle();
    // The repeated claim before this relaunch was dropped. After it, the same account's claim is
    // still not sent, so the record of sent beats outlives the delegate.
    relaunch();
    actions().beatEntered("claim");
    queue.runUntilIdle();
    auto events = sentEvents("first_run");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["beat"], "claim");
    EXPECT_EQ(events[0]["tz"], -330);
    EXPECT_EQ(events[1]["beat"], "signup");

    savedSession("user-2");
    relaunch();
    actions().beatEntered("claim");
    queue.runUntilIdle();
    EXPECT_EQ(sentEvents("first_run").size(), 3u) << "another account reports it again";
}

TEST_F(OnboardingWiringTest, TwoCompletionsSendTheMilestoneOnceAndTheActionTwice)
{
    savedSession();
    launch();
    actions().completeOnboarding();
    actions().completeOnboarding();
    queue.runUntilIdle();
    EXPECT_EQ(sentEvents("mac_signup_complete").size(), 1u);
    // The milestone is deduplicated, but every completion still calls the brain's
    // complete_onboarding action.
    EXPECT_EQ(brainCalls("complete_onboarding"), 2u);
}

TEST_F(OnboardingWiringTest, SettlingEndsTheFirstRunAndConfirms)
{
    savedSession();
    launch();
    delegate->store().setFirstRunInProgress("user-1", true);
    actions().firstRunSettled();
    const auto setup = delegate->store().accountSetup("user-1");
    EXPECT_EQ(setup.onboardingFinished, true);
    EXPECT_EQ(setup.onboardingConfirmed, true);
    EXPECT_NE(setup.firstRunInProgress, true);
    relaunch();
    EXPECT_FALSE(delegate->panelModel().onboardingActive()) << "a settled account opens on the dashboard";
}

TEST_F(OnboardingWiringTest, TheStingPlaysOncePerMachineUntilTheFirstRunRestarts)
{
    savedSession("user-1");
    launch();
    std::vector<std::string> cues;
    // The cue hook lives on the delegate, so it must be set again after each relaunch.
    auto listen = [&] { delegate->onboardingWiring().playCue = [&](const std::string& cue) { cues.push_back(cue); }; };
    listen();
    actions().finished();
    actions().finished();
    savedSession("user-2");
    // A second account on the same machine gets no sting. Only restartFirstRun below lets it play
    // again.
    relaunch();
    listen();
    actions().finished();
    EXPECT_EQ(cues, std::vector<std::string>{"sting-firstrun"});
    delegate->panelModel().settings.restartFirstRun();
    actions().finished();
    EXPECT_EQ(cues.size(), 2u);
}

TEST_F(OnboardingWiringTest, RestartingTheFirstRunReplaysTheRevealsNotTheFlow)
{
    struct Case {
        const char* name;
        bool trusted;
        std::optional<bool> hotkey;
        bool rhythm;
        bool summonPending;
    };
    for (const Case& c : {
             Case{"trusted, hotkey unset", true, std::nullopt, true, true},
             Case{"not trusted", false, true, false, false},
             Case{"trusted, hotkey on", true, true, false, true},
             Case{"trusted, hotkey off", true, false, false, false},
         }) {
        trust.trusted = c.trusted;
        // One delegate is launched on the first case and reused, so hotkey settings from earlier
        // cases carry over. Each case sets its own trust, rhythm and onboarding state.
        if (!delegate) {
            savedSession();
            launch();
        }
        if (c.hotkey) delegate->store().setHotkeyEnabled(*c.hotkey);
        auto& panel = delegate->panelModel();
        panel.setLearnedRhythm(c.rhythm ? std::optional<std::string>("mornings") : std::nullopt);
        panel.setOnboardingActive(false);
        panel.settings.restartFirstRun();
        // The summon reveal is pending only when trusted and the hotkey is unset or on. The rhythm
        // reveal follows whether a rhythm was learned.
        EXPECT_EQ(panel.summonRevealPending(), c.summonPending) << c.name;
        EXPECT_EQ(panel.rhythmRevealPending(), c.rhythm) << c.name;
        EXPECT_FALSE(panel.onboardingActive()) << c.name;
    }
}

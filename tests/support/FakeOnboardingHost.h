/*
 * Plays the main window's side of the onboarding flow for tests. The constructor fills the action
 * table with lambdas that log each call to `calls`. Those that need an answer park their
 * completion in one of three FIFO queues. The test then answers each queue's oldest entry when it
 * chooses, and the host's state flags are plain fields it sets directly.
 */
#pragma once

#include "onboarding/flow/OnboardingActions.h"
#include "onboarding/flow/OnboardingFlowHost.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// The main window's side of the onboarding flow, recording every action
// called in `calls` ("requestCode a@b.c", "beatEntered signup", ...) and
// keeping the completions, so a test answers each when it chooses. Codes
// are recorded as given: the flow is what is under test.
class FakeOnboardingHost final : public OnboardingFlowHost {
public:
    // The lambdas capture this, so every action the flow invokes through the table logs into, and
    // queues on, this object.
    FakeOnboardingHost()
    {
        table.requestCode = [this](const std::string& email, OnboardingActions::ErrorCompletion done) {
            calls.push_back("requestCode " + email);
            // requestCode, verifyCode and redeemPairing share one queue. So after requestCode then
            // verifyCode, the first answerError answers the request and the second answers the
            // verification.
            pendingError.push_back(std::move(done));
        };
        table.verifyCode = [this](const std::string& email, const std::string& code, OnboardingActions::ErrorCompletion done) {
            calls.push_back("verifyCode " + email + " " + code);
            pendingError.push_back(std::move(done));
        };
        table.redeemPairing = [this](const std::string& code, OnboardingActions::ErrorCompletion done) {
            calls.push_back("redeemPairing " + code);
            pendingError.push_back(std::move(done));
        };
        table.resolveAccount = [this](std::function<void(std::optional<std::string>)> done) {
            calls.push_back("resolveAccount");
            pendingState.push_back(std::move(done));
        };
        // These actions need no answer and are only logged.
        table.completeOnboarding = [this] { calls.push_back("completeOnboarding"); };
        table.firstRunSettled = [this] { calls.push_back("firstRunSettled"); };
        table.beatEntered = [this](const std::string& beat) { calls.push_back("beatEntered " + beat); };
        table.setDisplayName = [this](const std::string& name) { calls.push_back("setDisplayName " + name); };
        // The three strings are joined with "|" so a test can match all of them in one line.
        table.saveDiagnostics = [this](const std::string& s, const std::string& b, const std::string& k) {
            calls.push_back("saveDiagnostics " + s + "|" + b + "|" + k);
        };
        table.profileReady = [this](std::function<void()> done) {
            calls.push_back("profileReady");
            pendingReady.push_back(std::move(done));
        };
        table.finished = [this] { calls.push_back("finished"); };
    }

    bool signedIn() const override { return signedIn_; }
    bool axTrusted() const override { return axTrusted_; }
    bool calendarAuthorized() const override { return calendar_; }
    bool onboardingActive() const override { return active; }
    void setOnboardingActive(bool on) override
    {
        active = on;
        // Logged as well as stored, unlike setSignInRequested, which only stores its flag.
        calls.push_back(on ? "onboardingActive on" : "onboardingActive off");
    }
    bool signInRequested() const override { return signInRequested_; }
    void setSignInRequested(bool on) override { signInRequested_ = on; }
    void setComposerSeed(std::string seed) override { composerSeed = std::move(seed); }
    OnboardingActions& actions() override { return table; }
    double textScale() const override { return scale; }
    BrowserGrant browserGrant() const override
    {
        // Counted on every read; the counter is mutable because the getter is const.
        ++grantReads;
        return grant;
    }

    // Answers the oldest waiting completion of its kind.
    void answerError(std::optional<std::string> error = std::nullopt)
    {
        // The queue must hold a waiting completion. The completion is taken out before it runs, so
        // if it starts another action, that new completion waits in the queue and is not answered
        // by this call.
        auto done = std::move(pendingError.front());
        pendingError.erase(pendingError.begin());
        done(std::move(error));
    }
    void answerState(std::optional<std::string> state)
    {
        // Same order as answerError: the oldest resolveAccount completion is removed first and
        // then given the state.
        auto done = std::move(pendingState.front());
        pendingState.erase(pendingState.begin());
        done(std::move(state));
    }
    void answerReady()
    {
        // The oldest profileReady completion is removed first and then run.
        auto done = std::move(pendingReady.front());
        pendingReady.erase(pendingReady.begin());
        done();
    }

    OnboardingActions table;
    std::vector<std::string> calls;
    std::vector<OnboardingActions::ErrorCompletion> pendingError;
    std::vector<std::function<void(std::optional<std::string>)>> pendingState;
    std::vector<std::function<void()>> pendingReady;
    bool signedIn_ = false;
    bool axTrusted_ = false;
    bool calendar_ = false;
    bool active = false;
    bool signInRequested_ = false;
    // Stays empty until the flow sets a seed, so a test can tell "never set" from an empty seed.
    std::optional<std::string> composerSeed;
    double scale = 1.0;
    BrowserGrant grant;
    mutable int grantReads = 0;
};

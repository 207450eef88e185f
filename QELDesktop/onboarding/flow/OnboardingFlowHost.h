#pragma once

#include "records/BrowserGrant.h"

#include <string>

struct OnboardingActions;

// What the onboarding flow reads and writes of the main window's model:
// the snapshot's sign-in and permission facts, the two flags that keep the
// flow on screen or open the sign-in, the composer's seed and the table of
// onboarding actions. Main thread.
class OnboardingFlowHost {
public:
    virtual ~OnboardingFlowHost() = default;

    virtual bool signedIn() const = 0;
    virtual bool axTrusted() const = 0;
    virtual bool calendarAuthorized() const = 0;
    virtual bool onboardingActive() const = 0;
    virtual void setOnboardingActive(bool on) = 0;
    virtual bool signInRequested() const = 0;
    virtual void setSignInRequested(bool on) = 0;
    virtual void setComposerSeed(std::string seed) = 0;
    virtual OnboardingActions& actions() = 0;
    // The text-size factor: 1.0, 1.15 or 1.3.
    virtual double textScale() const = 0;
    // The browser probe's last answer; never probes.
    virtual BrowserGrant browserGrant() const = 0;
};

#pragma once

#include "onboarding/flow/OnboardingFlowHost.h"

class PanelModel;
class TextScale;

// The onboarding flow's host over the main window's model: the snapshot's
// facts, the two flags, the composer's seed and the onboarding actions,
// with the text size and the browser probe's cached answer. Main thread.
class PanelOnboardingHost final : public OnboardingFlowHost {
public:
    PanelOnboardingHost(PanelModel& panel, const TextScale& scale, const BrowserGrantCache& grant);

    bool signedIn() const override;
    bool axTrusted() const override;
    bool calendarAuthorized() const override;
    bool onboardingActive() const override;
    void setOnboardingActive(bool on) override;
    bool signInRequested() const override;
    void setSignInRequested(bool on) override;
    void setComposerSeed(std::string seed) override;
    OnboardingActions& actions() override;
    double textScale() const override;
    BrowserGrant browserGrant() const override;

private:
    PanelModel& panel_;
    const TextScale& scale_;
    const BrowserGrantCache& grant_;
};

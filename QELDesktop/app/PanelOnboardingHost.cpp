/*
 * Adapts the main window's model to the onboarding flow's host interface by forwarding each call,
 * with no state of its own. Sign-in, accessibility trust and calendar access are read from the
 * model's status snapshot on every call, and the two flags and the composer seed are written
 * straight back to the model. It holds references only, so the model, text scale and grant cache
 * must outlive it.
 */
#include "app/PanelOnboardingHost.h"

#include "kit/TextScale.h"
#include "panel/PanelModel.h"

PanelOnboardingHost::PanelOnboardingHost(PanelModel& panel, const TextScale& scale, const BrowserGrantCache& grant)
    : panel_(panel), scale_(scale), grant_(grant)
{
}

bool PanelOnboardingHost::signedIn() const { return panel_.status().signedIn; }
bool PanelOnboardingHost::axTrusted() const { return panel_.status().axTrusted; }
bool PanelOnboardingHost::calendarAuthorized() const { return panel_.status().calendarAuthorized; }
bool PanelOnboardingHost::onboardingActive() const { return panel_.onboardingActive(); }
void PanelOnboardingHost::setOnboardingActive(bool on) { panel_.setOnboardingActive(on); }
bool PanelOnboardingHost::signInRequested() const { return panel_.signInRequested(); }
void PanelOnboardingHost::setSignInRequested(bool on) { panel_.setSignInRequested(on); }
void PanelOnboardingHost::setComposerSeed(std::string seed) { panel_.setComposerSeed(std::move(seed)); }
// Hands out the model's own onboarding actions, so the flow's calls act on the model directly.
OnboardingActions& PanelOnboardingHost::actions() { return panel_.onboarding; }
double PanelOnboardingHost::textScale() const { return scale_.factor(); }
BrowserGrant PanelOnboardingHost::browserGrant() const { return grant_.grant(); }

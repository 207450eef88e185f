#include "app/wiring/OnboardingWiring.h"

#include "account/UploadFlush.h"
#include "app/Funnel.h"
#include "app/wiring/PermissionsWiring.h"
#include "panel/PanelModel.h"
#include "platform/AccessibilityTrust.h"
#include "platform/LocalTime.h"
#include "store/SessionStore.h"

OnboardingWiring::OnboardingWiring(Needs needs) : needs_(std::move(needs)) {}

OnboardingWiring::~OnboardingWiring() = default;

void OnboardingWiring::launchPermissions(AppSeams& seams, SensingWiring& sensing, CommitmentsWiring& commitments, KitWiring& kit)
{
    if (permissions) return;
    permissions = std::make_unique<PermissionsWiring>(
        PermissionsWiring::Needs{seams, sensing, commitments, kit, browserGrant, needs_.enableWindowTitles});
    permissions->launch();
}

void OnboardingWiring::beatEntered(const std::string& beat)
{
    // Claimed before the token is asked for: a beat whose event cannot be
    // sent is lost rather than sent twice.
    const auto tz = Funnel::tzOffsetMinutes(LocalTime::offsetSeconds(needs_.clock.now()));
    needs_.flush.reportMilestone("first_run", Funnel::props(beat, tz), true, "first_run:" + beat);
}

void OnboardingWiring::finished()
{
    if (needs_.store.claimSting(SessionStore::StingKind::firstRun)) playCue(kFirstRunSting);
}

void OnboardingWiring::restartFirstRun()
{
    needs_.store.resetFirstRunFlags();
    needs_.panel.setSummonRevealPending(needs_.trust.isTrusted() && needs_.store.hotkeyEnabled());
    needs_.panel.setRhythmRevealPending(needs_.panel.learnedRhythm().has_value());
}

void OnboardingWiring::enableDetection()
{
    if (needs_.enableWindowTitles) needs_.enableWindowTitles();
    needs_.panel.refresh();
}

OnboardingFlow::Links OnboardingWiring::flowLinks(std::function<void(const std::string& url)> openURL)
{
    // The cue goes through the hook as it is when played, not as it was here.
    return {.cue = [this](const std::string& cue) { playCue(cue); }, .openURL = std::move(openURL), .termsURL = ZELKOR_TERMS_URL,
        .privacyURL = ZELKOR_PRIVACY_URL};
}

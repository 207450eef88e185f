#pragma once

#include "records/BrowserGrant.h"
#include "onboarding/views/OnboardingFlow.h"

#include <functional>
#include <memory>
#include <string>

class AccessibilityTrust;
struct AppSeams;
class Clock;
class CommitmentsWiring;
class KitWiring;
class PermissionsWiring;
class SensingWiring;
class PanelModel;
class SessionStore;
class UploadFlush;

// The delegate's side of the onboarding: each beat reported once per
// account, the first-run sting once per machine, replaying the first-run
// reveals and turning on detection from the main window. It also keeps the
// browser probe's last answer, which the flow reads instead of probing.
// Main thread.
class OnboardingWiring {
public:
    struct Needs {
        const Clock& clock;
        SessionStore& store;
        UploadFlush& flush;
        AccessibilityTrust& trust;
        PanelModel& panel;
        // Asks for window-title access (the accessibility bus), with the
        // user's consent.
        std::function<void()> enableWindowTitles;
    };

    static constexpr const char* kFirstRunSting = "sting-firstrun";

    explicit OnboardingWiring(Needs needs);
    ~OnboardingWiring();
    OnboardingWiring(const OnboardingWiring&) = delete;
    OnboardingWiring& operator=(const OnboardingWiring&) = delete;

    // "first_run" with the beat and the zone's offset, at most once per
    // account and beat, ever; nothing while signed out.
    void beatEntered(const std::string& beat);
    // The first-run sting, the first time on this machine.
    void finished();
    // Replays the main window's first-run reveals; leaves the onboarding
    // flow alone.
    void restartFirstRun();
    void enableDetection();

    // The flow's sounds and its pages on the web (terms, privacy), opened
    // through `openURL`.
    OnboardingFlow::Links flowLinks(std::function<void(const std::string& url)> openURL);

    // Launch: the permission probes, and the Permissions window when asked
    // for; it is made here, once, and lives as long as this unit.
    void launchPermissions(AppSeams& seams, SensingWiring& sensing, CommitmentsWiring& commitments, KitWiring& kit);

    BrowserGrantCache browserGrant;
    // The probes and the Permissions window; none before launch.
    std::unique_ptr<PermissionsWiring> permissions;
    // The named sound cues; silent until the program has sounds.
    std::function<void(const std::string& cue)> playCue = [](const std::string&) {};

private:
    Needs needs_;
};

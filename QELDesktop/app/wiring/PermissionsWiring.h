#pragma once

#include "app/wiring/UnitGuard.h"
#include "onboarding/screens/PermissionsModel.h"
#include "onboarding/views/PermissionsWindow.h"
#include "platform/SystemSettingsPane.h"
#include "sensing/BrowserGrantProbe.h"

#include <functional>
#include <memory>
#include <optional>

struct AppSeams;
class BrowserGrantCache;
class CommitmentsWiring;
class KitWiring;
class SensingWiring;
class SerialQueue;

// The permission probes and the Permissions window: the browser grant read
// off the main thread (its last answer also fills the onboarding's cache),
// the browser fit read on a queue of its own, the ways to each setting and
// the one window, presented at launch when asked. Main thread; every late
// answer holds this unit weakly.
class PermissionsWiring {
public:
    struct Needs {
        AppSeams& seams;
        SensingWiring& sensing;
        CommitmentsWiring& commitments;
        KitWiring& kit;
        BrowserGrantCache& grantCache;
        // Asks for the accessibility bus, with the user's consent.
        std::function<void()> enableWindowTitles;
    };

    explicit PermissionsWiring(Needs needs);
    ~PermissionsWiring();
    PermissionsWiring(const PermissionsWiring&) = delete;
    PermissionsWiring& operator=(const PermissionsWiring&) = delete;

    // Launch: the first probes, then the window when asked for.
    void launch();
    // Starts a fit read unless one is on its way.
    void probeFit();

    BrowserGrantProbe grantProbe;
    SystemSettingsPane settingsPane;
    PermissionsModel model;
    PermissionsWindow window;

private:
    Needs needs_;
    std::unique_ptr<SerialQueue> fitReads_;
    std::optional<BrowserFit> fit_;
    bool readingFit_ = false;
    UnitGuard guard_; // last
};

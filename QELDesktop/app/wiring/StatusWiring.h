#pragma once

#include "app/StatusMenu.h"
#include "app/wiring/UnitGuard.h"
#include "platform/TimerHandle.h"
#include "records/SummonGesture.h"
#include "store/MacStatus.h"
#include "visuals/DMark.h"

#include <memory>
#include <optional>
#include <string>
#include <tuple>

struct AppSeams;
class AccountWiring;
class AppUpdater;
class BackendWiring;
class CoachWiring;
class CommitmentsWiring;
class DriftWiring;
class FeatureFlags;
class JudgementWiring;
class PanelModel;
class PanelWiring;
class SensingWiring;
class ServiceReach;
class SessionWiring;
class FlipWiring;
class SummonHotkey;
class UnavailableUpdateFramework;
class UpdateChecker;
class WorkspaceWiring;
struct ShellHooks;

// The status item and what it reads: the status snapshot every view and
// the coach read, the tray's mark, tool tip and menu with their tick, what
// the backend's answers say to the user, the updates and the summon
// gesture. Main thread; every hook holds this unit weakly, and its timers
// die with it.
class StatusWiring {
public:
    static constexpr Seconds kUpdateCheckAge{3600.0};

    struct Parts {
        BackendWiring& backend;
        AccountWiring& account;
        SensingWiring& sensing;
        SessionWiring& sessions;
        CommitmentsWiring& commitments;
        CoachWiring& coach;
        JudgementWiring& judgement;
        DriftWiring& drift;
        WorkspaceWiring& workspaces;
        PanelWiring& panel;
        FlipWiring& flip;
        PanelModel& panelModel;
        ShellHooks& shell;
    };

    StatusWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts);
    ~StatusWiring();
    StatusWiring(const StatusWiring&) = delete;
    StatusWiring& operator=(const StatusWiring&) = delete;

    // Launch, in order: the status item's hooks, what the backend's answers
    // say, the updates, the snapshot the views and the coach read, and the
    // summon gesture; the menu takes the main window's table once it is full.
    void wireStatusItem();
    void wireServiceReach();
    void wireUpdates();
    void wireSnapshots();
    void installSummonGesture();
    void takeActions();

    // Reads the preferences afresh and fills every field; the only file
    // read kept off the fast path is the upload queue, whose count the
    // store caches.
    MacStatus makeStatus();
    DMark::State iconState();
    // The tray item's spoken label for `state`, read now.
    std::string accessibilityLabel(DMark::State state);
    // Redraws the tray item from a fresh snapshot; the tick is re-armed
    // only for a new interval.
    void refreshStatusIcon();

    // Each is stored first, then applied.
    void setHotkey(bool on);
    void setSummonGesture(SummonGesture gesture);

    bool hotkeyEnabled() const { return hotkeyEnabled_; }
    SummonGesture hotkeyGesture() const { return hotkeyGesture_; }
    bool updaterRunning() const { return updaterRunning_; }
    // The interval of the bar tick, once armed.
    std::optional<Seconds> barTickInterval() const { return barTickInterval_; }

    StatusMenu statusMenu;
    const std::unique_ptr<UnavailableUpdateFramework> noUpdateFramework;
    const std::unique_ptr<AppUpdater> updater;
    const std::unique_ptr<UpdateChecker> updateChecker;
    const std::unique_ptr<SummonHotkey> hotkey; // none without a modifier key stream
    std::unique_ptr<ServiceReach> serviceReach; // made at launch

private:
    AppSeams& seams_;
    const FeatureFlags& flags_;
    Parts parts_;
    bool hotkeyEnabled_ = true;
    SummonGesture hotkeyGesture_ = SummonGesture::control;
    bool updaterRunning_ = false;
    std::optional<std::string> statusSessionId_; // the live session last written to the log
    std::optional<std::tuple<DMark::State, bool, bool>> shownIcon_; // state, dark, muted
    std::optional<Seconds> barTickInterval_;
    TimerHandle barTick_; // a member: dies with this unit, so its work may capture `this`
    UnitGuard guard_; // last: its callbacks stop first
};

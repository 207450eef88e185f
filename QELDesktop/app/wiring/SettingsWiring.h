#pragma once

#include "app/GestureCollision.h"
#include "app/wiring/UnitGuard.h"
#include "kit/LiveAvatarPicker.h"
#include "settings/views/SettingsPaneHooks.h"

#include <functional>

struct AppSeams;
class AccountWiring;
class BackendWiring;
class CoachWiring;
class CommitmentsWiring;
class PanelWiring;
class DriftWiring;
class KitWiring;
class OnboardingWiring;
class PanelModel;
class SensingWiring;
class Sfx;
class StatusWiring;
struct ShellHooks;

// The switches and the first run: each settings handler stores its value,
// applies it to the running services and refreshes the main window; the
// main window's switch slots, its settings table and the first run's
// table over the account. Main thread; every slot holds this unit weakly.
class SettingsWiring {
public:
    struct Parts {
        BackendWiring& backend;
        AccountWiring& account;
        SensingWiring& sensing;
        CoachWiring& coach;
        KitWiring& kit;
        OnboardingWiring& onboarding;
        DriftWiring& drift;
        StatusWiring& status;
        Sfx& sounds;
        PanelModel& panelModel;
        ShellHooks& shell;
        CommitmentsWiring& commitments;
        PanelWiring& panel;
    };

    SettingsWiring(AppSeams& seams, Parts parts);
    SettingsWiring(const SettingsWiring&) = delete;
    SettingsWiring& operator=(const SettingsWiring&) = delete;

    // Launch: the main window's switch slots, then the first run's table,
    // then the settings table.
    void fillPanelActions();
    void fillOnboardingActions();
    // Also hands the panel unit the settings section's panes.
    void fillSettingsActions();
    // What the settings panes reach beyond the panel model.
    SettingsPaneHooks paneHooks();

    // A write that fails is not reported: the running services still take
    // the value.
    void setBlocking(bool on);
    void setTrackScope(bool on);
    void setWorkspace(bool on);
    void setReadWindowText(bool on);
    void setSound(bool on);

    // Asks to switch on the accessibility bus (an alert, never a nested
    // loop) and switches it on only on the user's yes.
    void enableWindowTitles();

private:
    // The user's own setup record says finished at once; it is confirmed
    // only once the backend took the planning action.
    void completeOnboarding();
    // With the answer, on the main queue whether granted or not: the
    // calendar edge, the panel (from onboarding only), then the caller.
    void requestCalendar(bool refreshPanel, std::function<void(bool)> completion);
    void showCalendarSources(std::function<void(bool allowed)> done);
    void agreeToCalendar(bool refreshPanel, std::function<void(bool)> completion);

    AppSeams& seams_;
    Parts parts_;
    // No application known to claim a double tap of Option is built for
    // this desktop.
    GestureCollision gestures_{{}, {}};
    // The profile card's photo comes through the desktop's file dialog.
    LiveAvatarPicker avatarPicker_;
    UnitGuard guard_; // last: its callbacks stop first
};

#pragma once

#include "app/wiring/UnitGuard.h"

#include <memory>

struct AppSeams;
class CoachWiring;
class CommitmentsWiring;
class FeatureFlags;
class FlipWiring;
class FloatingAssistantPanel;
class KitWiring;
class LiveCoachPanelWindows;
class PanelModel;
class SessionWiring;

// The coach's floating card: its windows and its controller, which becomes
// the coach unit's panel, and the hooks of the session roads and the due
// reminders that ask after the card. Main thread; every hook holds this
// unit weakly. Going, it takes the card down first.
class CoachPanelWiring {
public:
    struct Parts {
        CoachWiring& coach;
        SessionWiring& sessions;
        CommitmentsWiring& commitments;
        KitWiring& kit;
        FlipWiring& flip;
        PanelModel& panelModel;
    };

    CoachPanelWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts);
    ~CoachPanelWiring();
    CoachPanelWiring(const CoachPanelWiring&) = delete;
    CoachPanelWiring& operator=(const CoachPanelWiring&) = delete;

    // Launch: the card's controller, then the roads' and reminders' hooks.
    void makePanel();
    void wire();

    FloatingAssistantPanel* panel() const { return panel_; }

private:
    AppSeams& seams_;
    const FeatureFlags& flags_;
    Parts parts_;
    std::unique_ptr<LiveCoachPanelWindows> windows_;
    FloatingAssistantPanel* panel_ = nullptr; // owned by the coach unit
    UnitGuard guard_; // last: its callbacks stop first
};

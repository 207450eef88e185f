#pragma once

#include "app/wiring/UnitGuard.h"
#include "platform/ScreenRect.h"
#include "platform/Signal.h"

#include <memory>
#include <optional>

struct AppSeams;
class CoachWiring;
class DriftWiring;
class FlipTextMeasure;
class FlipTimerController;
class FlipTimerPanels;
class InterventionsWiring;
class KitWiring;
class MenuBarAX;
class MenuBarRoom;
class SerialQueue;
class SessionWiring;

// The flip clock: the band's free room, the clock's windows and its
// controller, with the hooks that reach the units before it (the live
// session, the coach toggle, the block overlay and the drift monitor's two
// hooks). Main thread; every hook holds this unit weakly.
class FlipWiring {
public:
    FlipWiring(AppSeams& seams, KitWiring& kit, SessionWiring& sessions, CoachWiring& coach, InterventionsWiring& interventions,
        DriftWiring& drift);
    ~FlipWiring();
    FlipWiring(const FlipWiring&) = delete;
    FlipWiring& operator=(const FlipWiring&) = delete;

    // Launch, after the status item: the hooks, then the clock starts.
    void launch();
    // A click on the clock: opens the coach card with a fresh conversation,
    // or closes it unless the coach is asking something of its own.
    void toggleCoachFromTimer();
    // Whether the clock shows with its digits, so the tray need not count down.
    bool shelfShowsTime() const;

    // What the coach card hangs from while the clock shows: the screen the
    // clock is on and its width; neither otherwise.
    std::optional<ScreenRect> coachAnchorScreen() const;
    std::optional<double> coachAnchorShelfWidth() const;
    // The coach card's frame as it reports it; none once it closed.
    void coachCardFrame(std::optional<ScreenRect> frame);

    // In dependency order: destruction runs in reverse.
    std::unique_ptr<SerialQueue> sweeps; // the room's reads; none without the top bands
    std::unique_ptr<MenuBarAX> noBands;  // stands for the top bands when there are none to read
    std::unique_ptr<FlipTextMeasure> measure;
    std::unique_ptr<MenuBarRoom> room;
    std::unique_ptr<FlipTimerPanels> panels;
    std::unique_ptr<FlipTimerController> controller;

private:
    AppSeams& seams_;
    SessionWiring& sessions_;
    CoachWiring& coach_;
    InterventionsWiring& interventions_;
    DriftWiring& drift_;
    Subscription block_;
    UnitGuard guard_;
};

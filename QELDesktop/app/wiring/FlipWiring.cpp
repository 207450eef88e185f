/*
 * Builds the flip clock's chain in declared order. When the seams carry a menu bar reader, a
 * serial queue is made for its reads; otherwise a reader that reports nothing is used. Then come
 * the room finder over that reader, the text measure, the panels and the controller. Launch
 * connects the controller to the live session, the coach toggle, the block overlay and the drift
 * monitor, then starts it. The remaining methods pass the coach card's anchor and frame between
 * the controller and the coach.
 */
#include "app/wiring/FlipWiring.h"

#include "app/AppSeams.h"
#include "app/wiring/CoachWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/InterventionsWiring.h"
#include "app/wiring/KitWiring.h"
#include "app/wiring/SessionWiring.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"
#include "drift/DriftMonitor.h"
#include "flip_timer/FlipTimerController.h"
#include "flip_timer/LiveFlipTextMeasure.h"
#include "flip_timer/LiveFlipTimerPanels.h"
#include "flip_timer/MenuBarRoom.h"
#include "interventions/BlockOverlay.h"
#include "platform/LiveSerialQueue.h"
#include "platform/Log.h"
#include "platform/MenuBarAX.h"
#include "session/SessionReader.h"

namespace {

// No top bands to read: every read says nothing, so the clock never finds
// room and stays hidden.
class FlipNoBands final : public MenuBarAX {
public:
    bool trusted() const override { return false; }
    std::optional<std::int32_t> frontmost() const override { return std::nullopt; }
    std::vector<std::int32_t> apps() const override { return {}; }
    MenuBarRead menuBar(std::int32_t) override { return {}; }
    MenuBarRead extras(std::int32_t) override { return {}; }
};

} // namespace

// Exactly one of sweeps and noBands is made, chosen by whether the seams carry a menu bar reader;
// without sweeps, the room runs its reads on the files queue. Members are initialised in declared
// order, so each one exists before a later one dereferences it.
FlipWiring::FlipWiring(AppSeams& seams, KitWiring& kit, SessionWiring& sessions, CoachWiring& coach, InterventionsWiring& interventions,
    DriftWiring& drift)
    : sweeps(seams.menuBar ? std::make_unique<LiveSerialQueue>("zelkor.menubar-room") : nullptr),
      noBands(seams.menuBar ? nullptr : std::make_unique<FlipNoBands>()),
      measure(std::make_unique<LiveFlipTextMeasure>()),
      room(std::make_unique<MenuBarRoom>(seams.menuBar ? *seams.menuBar : *noBands, sweeps ? *sweeps : seams.files, seams.queue, seams.clock,
          seams.apps, seams.screens)),
      panels(std::make_unique<LiveFlipTimerPanels>(seams.clock, kit.textScale, *measure)),
      controller(std::make_unique<FlipTimerController>(FlipTimerController::Parts{seams.queue, seams.clock, seams.defaults, seams.screens, *room,
          seams.display, kit.textScale, seams.power, *measure, *panels})),
      seams_(seams),
      sessions_(sessions),
      coach_(coach),
      interventions_(interventions),
      drift_(drift)
{
}

FlipWiring::~FlipWiring() = default;

// The hooks are set before start so they are in place when the controller begins. block_ holds the
// overlay's visibility subscription for as long as this unit lives.
void FlipWiring::launch()
{
    auto& c = *controller;
    c.session = guard_([this]() -> std::optional<SessionView::Active> { return sessions_.sessionReader->view().active; });
    c.openCoach = guard_([this] { toggleCoachFromTimer(); });
    block_ = interventions_.block->onVisibilityChanged(guard_([this](bool visible) { controller->setBlockUp(visible); }));
    auto& monitor = *drift_.monitor;
    monitor.onBackOnTask = guard_([this] { controller->noteBackOnTask(); });
    monitor.flipTimerShowing = guard_([this] { return controller->isVisible(); });
    c.start();
}

void FlipWiring::toggleCoachFromTimer()
{
    auto& panel = *coach_.panel;
    auto& model = *coach_.assistant;
    if (panel.isOpen()) {
        if (model.isUninvitedAsk()) return; // the coach is asking: a click on the clock must not dismiss it
        Log::line("flip", "coach closed from the clock");
        model.dismiss();
        return;
    }
    Log::line("flip", "coach opened from the clock");
    panel.show();
    model.begin();
}

bool FlipWiring::shelfShowsTime() const
{
    return controller->shelfShowsTime();
}

// Empty whenever the controller has no panel; otherwise the screen the panel is on.
std::optional<ScreenRect> FlipWiring::coachAnchorScreen() const
{
    if (!controller->panel()) return std::nullopt;
    return controller->panelScreen();
}

std::optional<double> FlipWiring::coachAnchorShelfWidth() const
{
    const auto* panel = controller->panel();
    if (!panel) return std::nullopt;
    // Only the width of the panel's frame is passed on.
    return panel->frame().width;
}

void FlipWiring::coachCardFrame(std::optional<ScreenRect> frame)
{
    controller->setCoachCard(frame);
}

/*
 * Makes the plate factory, then the block overlay over it; the members' declared order ensures the
 * factory exists before the overlay is given it.
 */
#include "app/wiring/InterventionsWiring.h"

#include "app/AppSeams.h"
#include "app/wiring/KitWiring.h"
#include "interventions/BlockOverlay.h"
#include "interventions/LiveOverlayPanelFactory.h"

InterventionsWiring::InterventionsWiring(AppSeams& seams, KitWiring& kit)
    : overlayPlates(std::make_unique<LiveOverlayPanelFactory>(seams.queue, seams.clock, kit.textScale, kit.appearance)),
      block(std::make_unique<BlockOverlay>(seams.screens, *overlayPlates))
{
}

InterventionsWiring::~InterventionsWiring() = default;

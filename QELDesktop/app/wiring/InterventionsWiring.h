#pragma once

#include <memory>

struct AppSeams;
class BlockOverlay;
class KitWiring;
class LiveOverlayPanelFactory;

// The interventions' windows: the block over every screen and the factory
// of the plates it is drawn on. It puts nothing up until the drift monitor
// shows it. Main thread.
class InterventionsWiring {
public:
    InterventionsWiring(AppSeams& seams, KitWiring& kit);
    ~InterventionsWiring();
    InterventionsWiring(const InterventionsWiring&) = delete;
    InterventionsWiring& operator=(const InterventionsWiring&) = delete;

    // The block goes first, then the factory that made its plates.
    const std::unique_ptr<LiveOverlayPanelFactory> overlayPlates;
    const std::unique_ptr<BlockOverlay> block;
};

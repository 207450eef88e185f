#pragma once

#include "app/wiring/UnitGuard.h"
#include "records/SessionView.h"
#include "start_closeout/CloseOutRead.h"

#include <functional>
#include <memory>

struct AppSeams;
class CloseOutWindow;
class DriftWiring;
class FeatureFlags;
class KitWiring;
class PanelModel;
class PanelWiring;
class PutBackWiring;
class SessionWiring;

// The close-out of a finished session: its one window and model, the read
// it loads (drifts, recap, the program's verdict, momentum) and the session
// read it posts. At launch it takes the finish road's `showCloseOut`, so
// the Finish press shows the close-out where the road placed it. Main
// thread; every hook holds this unit weakly.
class CloseOutWiring {
public:
    struct Parts {
        SessionWiring& sessions;
        KitWiring& kit;
        DriftWiring& drift;
        PutBackWiring& putBack;
        PanelWiring& panel;
        PanelModel& panelModel;
    };

    CloseOutWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts);
    ~CloseOutWiring();
    CloseOutWiring(const CloseOutWiring&) = delete;
    CloseOutWiring& operator=(const CloseOutWiring&) = delete;

    // Launch: the finish road's hook.
    void wire();

    // The read of a session just finished; answers once, on the main queue.
    void loadCloseOutRead(const SessionView::Active& active, std::function<void(CloseOutRead)> deliver);

    const std::unique_ptr<CloseOutWindow> closeOut;

private:
    AppSeams& seams_;
    Parts parts_;
    UnitGuard guard_; // last: its callbacks stop first
};

/*
 * Owns the loop demo's window, built up front from the shared seams with the text scale and
 * appearance; launch shows it only on request, while showDemo always shows it.
 */
#include "app/wiring/DemoWiring.h"

#include "app/AppSeams.h"
#include "app/DemoWindow.h"
#include "demo/DemoLaunch.h"

DemoWiring::DemoWiring(AppSeams& seams, TextScale& textScale, Appearance& appearance)
    : seams_(seams)
    , window_(std::make_unique<DemoWindow>(LoopDemoView::Host{seams.queue, seams.clock, seams.display, textScale, appearance},
          seams.arguments.all(), seams.defaults))
{
}

DemoWiring::~DemoWiring() = default;

void DemoWiring::launch()
{
    // The window exists either way; only whether it is shown depends on the arguments and defaults
    // read here.
    if (DemoLaunch::openRequested(seams_.arguments.all(), seams_.defaults)) window_->show();
}

void DemoWiring::showDemo() { window_->show(); }

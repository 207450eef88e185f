/*
 * Builds the growth reader over the backend client, the main queue, the clock and the local zone.
 * At wiring it receives token and user providers and guarded hooks that publish records into the
 * panel model and the ambient flag into the account. start, stop and refresh pass straight to the
 * reader.
 */
#include "app/wiring/GrowthWiring.h"

#include "account/AccountService.h"
#include "account/TokenGate.h"
#include "app/AppSeams.h"
#include "app/wiring/AccountWiring.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/SensingWiring.h"
#include "coach_panel/Sfx.h"
#include "history/GrowthReader.h"
#include "panel/PanelModel.h"
#include "platform/Log.h"
#include "records/GrowthEngine.h"

GrowthWiring::GrowthWiring(AppSeams& seams, BackendWiring& backend)
    : reader(std::make_shared<GrowthReader>(*backend.supa, seams.queue, seams.clock, SensingWiring::localZone))
    , backend_(backend)
{
}

GrowthWiring::~GrowthWiring() = default;

void GrowthWiring::wire(Links links)
{
    auto& panel = links.panelModel;
    auto& sfx = links.sfx;
    auto& account = *links.account.account;
    reader->tokenProvider = backend_.tokenProvider();
    reader->userIdProvider = guard_([&gate = *backend_.gate] { return gate.userId(); });
    reader->onUpdate = guard_([&panel, &sfx](const Growth& growth) {
        // The cue only for points risen over a record already shown.
        if (panel.growth() && panel.growth()->points < growth.points) sfx.playGrowOnce();
        if (panel.growth() != growth) Log::line("growth", std::to_string(growth.points) + " points, " + growth.stageName);
        panel.setGrowth(growth);
    });
    reader->onAmbient = guard_([&account](bool on) { account.ambientFromGrowthReader(on); });
    // The seed is derived from the user id read once, at wiring.
    panel.setGrowthSeed(GrowthEngine::seedFrom(backend_.gate->userId()));
}

void GrowthWiring::start() { reader->start(); }

void GrowthWiring::stop() { reader->stop(); }

void GrowthWiring::refresh() { reader->refresh(); }

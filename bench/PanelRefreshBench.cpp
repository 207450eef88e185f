// The panel's heartbeat runs refresh() every second while the window shows
// and after nearly every action, so an unchanged refresh must cost little
// more than building the snapshot it compares: its figure is set against
// one call of the same snapshot hook.
#include "FakeUserDefaults.h"
#include "RatioReporter.h"
#include "TestMainQueue.h"
#include "panel/PanelModel.h"

#include <benchmark/benchmark.h>

namespace {

MacStatus panelBenchStatus()
{
    MacStatus status;
    status.signedIn = true;
    status.email = "ann@example.com";
    status.guardState = GuardState::guarding;
    status.blockLabel = "Ship the report";
    status.mutes.resize(3);
    SessionView::Active active;
    active.sessionId = "8d9c2f1e-5a7b-4c3d-9e8f-1a2b3c4d5e6f";
    active.commitmentId = "c-1";
    active.outcome = "Ship the quarterly report to the board";
    active.state = "active";
    active.expectedApps = {"Code", "Figma", "Slack"};
    active.expectedSites = {"docs.google.com", "github.com"};
    status.session.active = active;
    return status;
}

struct PanelBenchRig {
    TestMainQueue queue;
    FakeUserDefaults defaults;
    MacStatus status = panelBenchStatus();
    PanelModel model{queue.clock(), queue, defaults};
    PanelBenchRig()
    {
        model.snapshot = [this] { return status; };
        model.refresh(); // published once; every later refresh finds it unchanged
    }
};

void BM_PanelRefreshUnchanged(benchmark::State& state)
{
    PanelBenchRig rig;
    for (auto _ : state) rig.model.refresh();
}
BENCHMARK(BM_PanelRefreshUnchanged);

void BM_PanelSnapshotCall(benchmark::State& state)
{
    PanelBenchRig rig;
    for (auto _ : state) benchmark::DoNotOptimize(rig.model.snapshot());
}
BENCHMARK(BM_PanelSnapshotCall);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("an unchanged panel refresh", "BM_PanelRefreshUnchanged", "BM_PanelSnapshotCall");
    benchmark::Shutdown();
    return 0;
}

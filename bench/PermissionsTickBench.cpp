// The main thread's cost of one Permissions window tick while the browser's
// tab read never answers, set against one tick with no browser running,
// measured in the same run: a read on its way costs the tick nothing.
#include "RatioReporter.h"

#include "FakeBrowserTabReader.h"
#include "FakeRunningApps.h"
#include "TestMainQueue.h"
#include "onboarding/screens/PermissionsModel.h"
#include "sensing/BrowserGrantProbe.h"
#include "sensing/BrowserRoute.h"

#include <benchmark/benchmark.h>

namespace {

const BrowserTab kBenchBrowsers{[] { return BrowserTab::Handlers{}; }};

void permissionsTick(benchmark::State& state, bool chromeRuns)
{
    TestMainQueue queue;
    FakeRunningApps apps;
    if (chromeRuns) apps.add({.pid = 41, .bundleId = std::string("com.google.Chrome")});
    FakeBrowserTabReader reader;
    reader.holdProbes = true; // the read never answers
    ActiveTabReader tabs{kBenchBrowsers, apps, reader, [](std::int32_t, std::optional<WallTime>) { return false; }};
    BrowserGrantProbe probe{apps, tabs};
    PermissionsModel model{queue, {.axTrusted = [] { return true; }, .probeBrowser = [&] { probe.probe(); }, .browser = [&] { return probe.last(); },
                                      .notificationsAuthorized = [] { return true; }}};
    for (auto _ : state) model.refresh();
    if (chromeRuns && reader.heldProbes.size() != 1) state.SkipWithError("the read did not stay on its way");
}

void tickWhileTheReadHangs(benchmark::State& state) { permissionsTick(state, true); }
BENCHMARK(tickWhileTheReadHangs);

void tickWithNoBrowser(benchmark::State& state) { permissionsTick(state, false); }
BENCHMARK(tickWithNoBrowser);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("one tick with a hanging tab read per tick with no browser", "tickWhileTheReadHangs", "tickWithNoBrowser");
    benchmark::Shutdown();
    return 0;
}

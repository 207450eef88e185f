// The status snapshot is built every second while a session is live and
// on every menu opening; its cost is set against the one file read that
// each preference field implies: a read and decode of prefs.json. The
// status item's bar tick (snapshot, tray icon at 2x, tool tip, clock line)
// is set against handing the tray a fixed icon and tool tip.
#include "DelegateRig.h"
#include "app/LiveStatusItemHost.h"
#include "app/StatusIcon.h"
#include "session/SessionReader.h"
#include "visuals/DMarkImage.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {

// A delegate on fakes whose session reader shows a live session, with a
// realistic preferences file.
class StatusRig final : public DelegateRig {
public:
    StatusRig()
    {
        writeFile("prefs.json", R"({"notificationsEnabled":true,"blockEnabled":true,"soundEnabled":false,"theme":"dark","textSize":"larger",)"
                                R"("summonGesture":"option","displayNameByUser":{"user-1":"Ann"},"tzWrittenByUser":{"user-1":"Europe/Berlin|60"}})");
        savedSession();
        liveSession();
        make();
        delegate->account().loadSessionFromStore();
        delegate->sessionReader().tokenProvider = [](auto answer) { answer("token"); };
        delegate->sessionReader().refresh();
        queue.runUntilIdle();
    }
    void TestBody() override {}
    bool live() const { return delegate->sessionReader().view().active.has_value(); }
    AppDelegate& app() { return *delegate; }
};

StatusRig* rig = nullptr;

void BM_MakeStatusLiveSession(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(rig->app().makeStatus());
}
BENCHMARK(BM_MakeStatusLiveSession);

void BM_ReadPrefs(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(rig->app().store().readPrefs());
}
BENCHMARK(BM_ReadPrefs);

LiveStatusItemHost* tray = nullptr;

void BM_BarTick(benchmark::State& state)
{
    auto& app = rig->app();
    for (auto _ : state) {
        const auto now = std::chrono::system_clock::now();
        const auto status = app.makeStatus();
        const auto dmark = app.status().iconState();
        const auto view = app.status().statusMenu.itemView(dmark, status, now);
        tray->setIcon(DMark::trayIcon(dmark, false, view.muted, 44));
        tray->setToolTip(app.status().accessibilityLabel(dmark));
        benchmark::DoNotOptimize(StatusMenu::clockLine(*status.session.active, now));
    }
}
BENCHMARK(BM_BarTick);

void BM_FixedIconAndToolTip(benchmark::State& state)
{
    const QImage icon = DMark::trayIcon(DMark::State::active, false, false, 44);
    for (auto _ : state) {
        tray->setIcon(icon);
        tray->setToolTip("Zelkor: session active");
    }
}
BENCHMARK(BM_FixedIconAndToolTip);

// Keeps each benchmark's time per iteration, to print the ratio at the end.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) nanos[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> nanos;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    StatusRig status;
    if (!status.live()) {
        std::fprintf(stderr, "the rig shows no live session\n");
        return 1;
    }
    rig = &status;
    LiveStatusItemHost liveTray;
    tray = &liveTray;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto make = reporter.nanos.find("BM_MakeStatusLiveSession");
    const auto read = reporter.nanos.find("BM_ReadPrefs");
    if (make != reporter.nanos.end() && read != reporter.nanos.end() && read->second > 0)
        std::printf("makeStatus (live session) = %.2f x one read and decode of prefs.json\n", make->second / read->second);
    const auto tick = reporter.nanos.find("BM_BarTick");
    const auto fixed = reporter.nanos.find("BM_FixedIconAndToolTip");
    if (tick != reporter.nanos.end() && fixed != reporter.nanos.end() && fixed->second > 0)
        std::printf("one bar tick = %.2f x setting a fixed icon and tool tip\n", tick->second / fixed->second);
    benchmark::Shutdown();
    return 0;
}

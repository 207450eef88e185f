// The status snapshot is built every second while a session is live and
// on every menu opening; its cost is set against the one file read that
// each preference field implies: a read and decode of prefs.json.
#include "DelegateRig.h"
#include "session/SessionReader.h"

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
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto make = reporter.nanos.find("BM_MakeStatusLiveSession");
    const auto read = reporter.nanos.find("BM_ReadPrefs");
    if (make != reporter.nanos.end() && read != reporter.nanos.end() && read->second > 0)
        std::printf("makeStatus (live session) = %.2f x one read and decode of prefs.json\n", make->second / read->second);
    benchmark::Shutdown();
    return 0;
}

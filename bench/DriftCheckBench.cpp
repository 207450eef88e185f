// One pass of the drift monitor's guard check over a caught browser page,
// the read of restricted.json included, set against one call of the
// distraction judge on the same page, measured in the same run.
#include "DriftRig.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

namespace {

using namespace std::chrono_literals;

const PageTab kPage{"https://www.youtube.com/", "YouTube"};

void driftCheckOverCaughtPage(benchmark::State& state)
{
    TestMainQueue queue;
    DriftRig rig{queue};
    rig.context["allow_terms"] = {"release notes", "cmake presets"};
    rig.rig.store.restrict("c1", "site:news.example.org");
    rig.rig.store.restrict("c1", "org.example.Chat");
    rig.begin();
    rig.showPage(kPage.url, kPage.title);
    queue.advanceBy(1s);
    if (!rig.monitor->lastForeground() || !rig.monitor->lastForeground()->reason) {
        state.SkipWithError("the page was not caught");
        return;
    }
    for (auto _ : state) rig.monitor->check();
}
BENCHMARK(driftCheckOverCaughtPage);

void distractorJudge(benchmark::State& state)
{
    const BrowserTab browsers{[] { return BrowserTab::Handlers{}; }};
    const Distractor::Foreground fg{"com.google.Chrome", "Google Chrome", kPage, kPage.title, 103};
    const Distractor::SessionLists lists{{"site:news.example.org", "org.example.Chat"}, {}, {"release notes", "cmake presets"}, {}};
    const Distractor::PageMentions none = [](std::int32_t, const std::string&, const std::vector<std::string>&, const std::string&) { return false; };
    for (auto _ : state) benchmark::DoNotOptimize(Distractor::judge(browsers, none, fg, lists));
}
BENCHMARK(distractorJudge);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("one check pass per judge call", "driftCheckOverCaughtPage", "distractorJudge");
    benchmark::Shutdown();
    return 0;
}

/*
 * Writes 40 workspace recipes into a temporary folder through the recipe store, times a lookup
 * through that store against a plain JSON parse of the file the store wrote, and prints the ratio
 * at the end. One shared fixture builds the data on first use. The reporter keeps each run's
 * adjusted real time, and in Finalize it divides the store time by the parse time.
 */
#include "platform/AtomicFile.h"
#include "platform/LiveClock.h"
#include "platform/Uuid.h"
#include "workspace/launch/WorkspaceRecipeStore.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

// Reading a full recipes file (40 recipes of 24 resources) through the
// store, against a bare parse of the same bytes; the run ends with the
// ratio of the two, so the cost of strict record decoding stays in view.

namespace {

std::filesystem::path makeFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zelkor-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

struct Fixture {
    LiveClock clock;
    // Members are built in declaration order, so this folder exists before store, declared next,
    // is given it.
    std::filesystem::path folder = makeFolder();
    WorkspaceRecipeStore store{folder, clock};

    Fixture()
    {
        for (int r = 0; r < 40; ++r) {
            auto recipe = WorkspaceLaunchRecipe::empty("C" + std::to_string(r), clock.now());
            recipe.semanticFingerprint = "app:xcode|website:github.com";
            recipe.preferredMode = WorkspaceMode::focus;
            for (int i = 0; i < 24; ++i) {
                const bool site = i % 2;
                const std::string key = site ? "site" + std::to_string(i) + ".example.com" : "app " + std::to_string(i);
                WorkspaceLaunchResource resource{Uuid::random(),
                    {site ? WorkspaceSubject::Kind::website : WorkspaceSubject::Kind::app, key}, key, key, std::nullopt,
                    std::nullopt, WorkspaceResourceSource::userSelected, clock.now()};
                if (site) resource.launchURL = "https://" + key + "/path/to/page";
                else resource.bundleId = "com.example.app" + std::to_string(i);
                recipe.destinations[resource.id] = "https://" + key + "/start";
                recipe.resources.push_back(std::move(resource));
            }
            store.save(recipe);
        }
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_StoreDecode(benchmark::State& state)
{
    auto& f = fixture();
    // The lookup asks for "none"; the baseline benchmark parses the same workspace-recipes.json
    // that the store wrote.
    for (auto _ : state) benchmark::DoNotOptimize(f.store.recipe("none"));
}
BENCHMARK(BM_StoreDecode);

void BM_BareParse(benchmark::State& state)
{
    auto& f = fixture();
    const auto path = f.folder / "workspace-recipes.json";
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(*AtomicFile::read(path)));
}
BENCHMARK(BM_BareParse);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // operator[] yields 0 for a benchmark that did not run, for example one excluded by a
        // filter, and the check below then skips the ratio.
        const double store = times_["BM_StoreDecode"];
        const double bare = times_["BM_BareParse"];
        if (store > 0 && bare > 0) std::printf("store decode / bare parse: %.2f\n", store / bare);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

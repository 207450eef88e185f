/*
 * Times resolving 24 typed entries against a fixed catalogue of 400 apps, uses folding the
 * catalogue's 400 names as the baseline, and prints the ratio. The catalogue and the entries are
 * both function-local statics, built once and shared by both benchmarks.
 */
#include "RatioReporter.h"
#include "workspace/model/WorkspaceResolver.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

// Resolving 24 typed entries against a catalogue of 400 apps, against
// folding the 400 names once; the run ends with the ratio of the two, so
// the resolver's refolding of the catalogue for every pass stays in view.

namespace {

const WorkspaceResolver::Catalog& catalog()
{
    static const WorkspaceResolver::Catalog apps = [] {
        WorkspaceResolver::Catalog out;
        const char* stems[] = {"Studio", "Note", "Code", "Pixel", "Mail", "Chat", "Sheet", "Draw"};
        for (int i = 0; i < 400; ++i) {
            // Names cycle through eight stems, so i = 44 gives "Mail Tool 44" with the id
            // com.example.app44. The third field is true for every seventh app, which is 58 of the
            // 400.
            const std::string name = std::string(stems[i % 8]) + " Tool " + std::to_string(i);
            out.push_back({"com.example.app" + std::to_string(i), name, i % 7 == 0});
        }
        return out;
    }();
    return apps;
}

const std::vector<std::string>& entries()
{
    // A mix of catalogue-style names in various cases, partial words, web addresses, a local host
    // with a port, and words that match no stem.
    static const std::vector<std::string> words{"Studio Tool 3", "note", "vs code", "Figma for Mac", "github.com/org/repo",
        "Slack desktop app", "pix", "Mail Tool 44", "chat", "docs.google.com", "Sheet Tool 390", "draw tool", "Word",
        "localhost:3000", "Unknown Thing", "code tool 2 app", "teams", "Pixel Tool 11", "mail", "Notion", "xy",
        "Chat Tool 100 application", "example.org", "studio tool"};
    return words;
}

void BM_ResolveTypedEntries(benchmark::State& state)
{
    // Every resolved entry gets the same id "ID" and a zero WallTime, so neither varies between
    // passes.
    const auto ids = [] { return std::string("ID"); };
    for (auto _ : state) {
        for (const auto& entry : entries())
            benchmark::DoNotOptimize(WorkspaceResolver::typedResource(entry, catalog(), WallTime{}, ids));
    }
}
BENCHMARK(BM_ResolveTypedEntries);

void BM_FoldCatalogueOnce(benchmark::State& state)
{
    for (auto _ : state) {
        // One fold per catalogue name, 400 in each pass.
        for (const auto& app : catalog()) benchmark::DoNotOptimize(WorkspaceResolver::fold(app.name));
    }
}
BENCHMARK(BM_FoldCatalogueOnce);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("24 typed entries / folding 400 names once", "BM_ResolveTypedEntries", "BM_FoldCatalogueOnce");
    benchmark::Shutdown();
    return 0;
}

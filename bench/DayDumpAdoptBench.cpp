// Taking a fetched day dump into the model, against reading its bytes:
// adopt of a 60-item record while 20 of the user's ticks differ from the
// backend's (each kept, applied and clamped), as a ratio to
// DayDumpTurn::parseEnvelope of the same envelope.
#include "RatioReporter.h"
#include "shaping/DayDumpModel.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

constexpr int kDumpItems = 60;
constexpr int kOverrides = 20;

std::string dumpEnvelopeBytes()
{
    auto items = nlohmann::json::array();
    for (int i = 0; i < kDumpItems; ++i) {
        items.push_back({{"id", "item-" + std::to_string(i)}, {"text", "Something on my mind, number " + std::to_string(i)}, {"picked", i < kOverrides},
            {"why", "It keeps coming back"}, {"where", i % 7 == 0 ? "away" : "screen"}});
    }
    return nlohmann::json{{"record", {{"say", "Here is all of it."}, {"items", items}}}, {"slots", kOverrides}}.dump();
}

void BM_DayDumpAdopt(benchmark::State& state)
{
    const auto record = DayDumpTurn::parseEnvelope(dumpEnvelopeBytes());
    DayDumpModel model;
    model.adopt(record);
    for (int i = 0; i < kOverrides; ++i) model.toggle("item-" + std::to_string(i)); // the user unticks what the backend ticked
    if (model.overrides().size() != std::size_t(kOverrides)) state.SkipWithError("the overrides were not made");
    for (auto _ : state) {
        model.adopt(record);
        benchmark::DoNotOptimize(model.items().data());
    }
    if (model.overrides().size() != std::size_t(kOverrides)) state.SkipWithError("the overrides did not survive");
}
BENCHMARK(BM_DayDumpAdopt);

void BM_DayDumpParseEnvelope(benchmark::State& state)
{
    const auto bytes = dumpEnvelopeBytes();
    for (auto _ : state) {
        auto record = DayDumpTurn::parseEnvelope(bytes);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_DayDumpParseEnvelope);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("adopting a 60-item dump with 20 overrides", "BM_DayDumpAdopt", "BM_DayDumpParseEnvelope");
    benchmark::Shutdown();
    return 0;
}

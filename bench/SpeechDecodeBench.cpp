// Decoding ten seconds of speech on this machine, against loading the model
// in the same run and against the ten seconds themselves: live dictation
// keeps up only while the first ratio stays well under one.
#include "RatioReporter.h"
#include "platform/SphinxDecoder.h"
#include "platform/WavHeader.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The fixture repeated to ten seconds.
std::vector<std::int16_t> speechBenchTenSeconds()
{
    std::ifstream file(std::string(ZELKOR_SPEECH_FIXTURES) + "/one-to-five.wav", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string wav = bytes.str();
    std::size_t offset = 0;
    const auto header = WavHeader::parse(wav, &offset);
    std::vector<std::int16_t> one(header ? header->dataBytes / 2 : 0);
    if (header) std::memcpy(one.data(), wav.data() + offset, one.size() * 2);
    std::vector<std::int16_t> ten;
    while (!one.empty() && ten.size() < 160000) ten.insert(ten.end(), one.begin(), one.end());
    ten.resize(160000);
    return ten;
}

void BM_LoadModel(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(SphinxDecoder::load(SphinxDecoder::defaultModelFolder()));
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeTenSeconds(benchmark::State& state)
{
    const auto samples = speechBenchTenSeconds();
    auto decoder = SphinxDecoder::load(SphinxDecoder::defaultModelFolder());
    if (!decoder) return state.SkipWithError("no speech model");
    for (auto _ : state) benchmark::DoNotOptimize(decoder->decode(samples.data(), samples.size()));
}
BENCHMARK(BM_DecodeTenSeconds)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick: ten seconds of the wall clock.
void BM_TenSeconds(benchmark::State& state)
{
    for (auto _ : state) state.SetIterationTime(10.0);
}
BENCHMARK(BM_TenSeconds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("decoding 10 s against loading the model", "BM_DecodeTenSeconds/iterations:3", "BM_LoadModel/iterations:3");
    reporter.printRatio("decoding 10 s against 10 s of speech", "BM_DecodeTenSeconds/iterations:3", "BM_TenSeconds/iterations:1/manual_time");
    benchmark::Shutdown();
    return 0;
}

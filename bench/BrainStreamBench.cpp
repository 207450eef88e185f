// Reading a streamed planning reply: a 1 MB done frame arriving in 1 KB
// pieces, and 5,000 small frames, each measured against one plain search
// of the same bytes for the separator, the least any reader must do.
#include "RatioReporter.h"
#include "coach/BrainFrames.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Size of each piece handed to the reader. The 1 MB done frame is 1,000,029 bytes, so it arrives
// in 977 appends, and the last one is shorter.
constexpr std::size_t kChunk = 1024;

std::string bigDone()
{
    std::string say(1'000'000, 'x');
    return "data: {\"t\":\"done\",\"say\":\"" + say + "\"}\n\n";
}

std::string smallFrames()
{
    std::string out;
    for (int i = 0; i < 5000; ++i) out += "data: {\"t\":\"say\",\"v\":\"word " + std::to_string(i) + "\"}\n\n";
    return out;
}

// Makes a fresh BrainFrames on every iteration, so no bytes buffered in one run carry into the
// next. It adds up the sizes of what each append returns, and DoNotOptimize keeps that total so
// the reading cannot be optimised away.
void feedInChunks(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        BrainFrames frames;
        std::size_t events = 0;
        // substr stops at the end of the string, so the final piece holds only the bytes that are
        // left.
        for (std::size_t at = 0; at < bytes.size(); at += kChunk) events += frames.append(std::string_view(bytes).substr(at, kChunk)).size();
        benchmark::DoNotOptimize(events);
    }
}

// The floor for comparison: it only counts "\n\n" separators and parses nothing. Resuming the
// search at at + 2 skips the pair just found.
void onePass(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state) {
        std::size_t found = 0;
        for (auto at = bytes.find("\n\n"); at != std::string::npos; at = bytes.find("\n\n", at + 2)) ++found;
        benchmark::DoNotOptimize(found);
    }
}

// Both inputs are built once, before any benchmark runs, so building them is never timed.
const std::string kBig = bigDone();
const std::string kSmall = smallFrames();

void BM_BigDoneFrame(benchmark::State& state) { feedInChunks(state, kBig); }
void BM_BigDoneFind(benchmark::State& state) { onePass(state, kBig); }
void BM_SmallFrames(benchmark::State& state) { feedInChunks(state, kSmall); }
void BM_SmallFramesFind(benchmark::State& state) { onePass(state, kSmall); }

BENCHMARK(BM_BigDoneFrame);
BENCHMARK(BM_BigDoneFind);
BENCHMARK(BM_SmallFrames);
BENCHMARK(BM_SmallFramesFind);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios are printed after every benchmark has run, from the results the reporter
    // collected.
    reporter.printRatio("1 MB done frame in 1 KB pieces", "BM_BigDoneFrame", "BM_BigDoneFind");
    reporter.printRatio("5,000 small frames", "BM_SmallFrames", "BM_SmallFramesFind");
    benchmark::Shutdown();
    return 0;
}

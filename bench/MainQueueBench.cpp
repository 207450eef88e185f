#include "platform/LiveMainQueue.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

// Posting a batch of work items to the main queue and running the event
// loop until they have all been dispatched.
static void BM_PostAndDispatch(benchmark::State& state)
{
    LiveMainQueue queue;
    const auto batch = state.range(0);
    for (auto _ : state) {
        int64_t ran = 0;
        for (int64_t i = 0; i < batch; ++i) queue.post([&ran] { ++ran; });
        while (ran < batch) QCoreApplication::processEvents();
        benchmark::DoNotOptimize(ran);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostAndDispatch)->Arg(1)->Arg(100)->Arg(10000);

// Arming and cancelling a timer, as debounces do on every focus change.
static void BM_ArmAndCancelTimer(benchmark::State& state)
{
    LiveMainQueue queue;
    for (auto _ : state) {
        auto handle = queue.after(Seconds(0.2), [] {});
        benchmark::DoNotOptimize(handle);
    }
}
BENCHMARK(BM_ArmAndCancelTimer);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

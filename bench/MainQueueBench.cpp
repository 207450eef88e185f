// The main queue against Qt's own means of the same work, in the same run:
// posting a batch of work items and running the event loop until they have
// all been dispatched (against QMetaObject::invokeMethod, queued), and arming
// and cancelling a timer as debounces do on every focus change (against a
// QTimer started and stopped).
#include "RatioReporter.h"
#include "platform/LiveMainQueue.h"

#include <QCoreApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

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

static void BM_QtQueuedInvoke(benchmark::State& state)
{
    QObject target;
    const auto batch = state.range(0);
    for (auto _ : state) {
        int64_t ran = 0;
        for (int64_t i = 0; i < batch; ++i) QMetaObject::invokeMethod(&target, [&ran] { ++ran; }, Qt::QueuedConnection);
        while (ran < batch) QCoreApplication::processEvents();
        benchmark::DoNotOptimize(ran);
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_QtQueuedInvoke)->Arg(1)->Arg(100)->Arg(10000);

static void BM_ArmAndCancelTimer(benchmark::State& state)
{
    LiveMainQueue queue;
    for (auto _ : state) {
        auto handle = queue.after(Seconds(0.2), [] {});
        benchmark::DoNotOptimize(handle);
    }
}
BENCHMARK(BM_ArmAndCancelTimer);

static void BM_QtTimerStartAndStop(benchmark::State& state)
{
    for (auto _ : state) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] {});
        timer.start(200);
        timer.stop();
    }
}
BENCHMARK(BM_QtTimerStartAndStop);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* batch : {"1", "100", "10000"}) {
        reporter.printRatio(std::string("post and dispatch ") + batch + " against Qt's queued call", std::string("BM_PostAndDispatch/") + batch,
                            std::string("BM_QtQueuedInvoke/") + batch);
    }
    reporter.printRatio("arm and cancel a timer against a QTimer", "BM_ArmAndCancelTimer", "BM_QtTimerStartAndStop");
    benchmark::Shutdown();
    return 0;
}

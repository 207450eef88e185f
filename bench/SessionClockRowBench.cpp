// The plate's clock row ticks every second while a session runs: one tick
// (reading the clock, the text, its colour and the ring's share, and
// repainting that row alone) against the clock reading it is built on,
// `SessionUI::liveClock`, alone, in the same run.
#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "session/SessionUI.h"
#include "today/SessionClockRow.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

SessionView::Active clockBenchSession(WallTime now)
{
    SessionView::Active active;
    active.sessionId = "s1";
    active.state = "active";
    active.actualStart = now;
    active.plannedStart = now;
    active.plannedEnd = now + 45min;
    return active;
}

struct ClockRowBenchRig {
    TestMainQueue queue;
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    SessionClockRow* row = nullptr;
    TextSized root{scale, appearance, [this] {
                       row = new SessionClockRow(queue.clock(), queue);
                       return row;
                   }};

    ClockRowBenchRig()
    {
        row->setActive(clockBenchSession(queue.clock().now()));
        root.resize(520, 120);
        root.show();
        QApplication::processEvents();
    }
};

void BM_PlateClockTick(benchmark::State& state)
{
    ClockRowBenchRig rig;
    for (auto _ : state) {
        rig.queue.shiftWall(1s); // a new second: a new reading each time
        rig.row->tick();
        rig.row->repaint();
    }
}
BENCHMARK(BM_PlateClockTick);

void BM_LiveClockAlone(benchmark::State& state)
{
    TestMainQueue queue;
    const auto active = clockBenchSession(queue.clock().now());
    for (auto _ : state) {
        queue.shiftWall(1s);
        benchmark::DoNotOptimize(SessionUI::liveClock(active, queue.clock().now()));
    }
}
BENCHMARK(BM_LiveClockAlone);

} // namespace

int main(int argc, char** argv)
{
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        r.printRatio("one plate clock tick", "BM_PlateClockTick", "BM_LiveClockAlone");
    });
}

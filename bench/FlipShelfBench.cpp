// One frame of the flip clock's shelf while it moves (four cards turning
// and the shine running round its outline), painted at twice its size,
// against painting the same shelf still.
#include "ViewBenchMain.h"
#include "flip_timer/FlipClockPainter.h"
#include "flip_timer/LiveFlipTextMeasure.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

FlipClockPainter::Shelf flipBenchShelf(bool moving)
{
    FlipClockPainter::Shelf s;
    s.reading.over = true;
    s.reading.minutes = 60; // "+", "1", "0", "0"
    s.reading.caption = FlipReading::Caption::over;
    s.reading.light = FlipReading::Light::running; // the shine shows only while running
    s.band = 32;
    if (moving) {
        s.from = FlipClockPainter::Cards{"", "0", "5", "9"}; // all four cards turn
        s.flipMs = 500;
        s.shine = 0.5;
    }
    return s;
}

void flipBenchPaint(benchmark::State& state, bool moving)
{
    const LiveFlipTextMeasure measure;
    const auto shelf = flipBenchShelf(moving);
    QImage image(600, 80, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(2, 2);
        benchmark::DoNotOptimize(FlipClockPainter::paintShelf(painter, shelf, measure));
    }
}

void BM_FlipShelfMoving(benchmark::State& state) { flipBenchPaint(state, true); }
BENCHMARK(BM_FlipShelfMoving);

void BM_FlipShelfStill(benchmark::State& state) { flipBenchPaint(state, false); }
BENCHMARK(BM_FlipShelfStill);

} // namespace

int main(int argc, char** argv)
{
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        r.printRatio("one moving shelf frame at 2x", "BM_FlipShelfMoving", "BM_FlipShelfStill");
    });
}

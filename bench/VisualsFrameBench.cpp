// The two drawings that animate: one sway frame of a stage-7 growth tree
// and one frame of a 32-sprite ambient field, each rendered into an image at
// 2× against filling the same image plainly.
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "visuals/GrowthTreeView.h"
#include "visuals/LiveFieldView.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

constexpr QSize kTreeSize(220, 640);
constexpr QSize kFieldSize(1100, 700); // 32 sprites

QImage visualsCanvas(QSize size)
{
    // The image is twice the logical size in pixels with a device pixel ratio of 2. A 220×640 view
    // therefore paints into 440×1280 pixels, while the drawing code still works in 220×640.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    return image;
}

void BM_TreeSwayFrame(benchmark::State& state)
{
    TestMainQueue queue;
    GrowthTreeView tree(queue, queue, GrowthTreeView::Options{});
    tree.resize(kTreeSize);
    Growth g;
    g.stage = 7;
    g.progress = 0.7;
    g.vitality = 1;
    tree.setGrowth(g, 5180.142857142857);
    tree.setBreeze(true);
    QImage canvas = visualsCanvas(kTreeSize);
    double t = 0;
    for (auto _ : state) {
        // Each frame moves the held time on by 1/30 s, which is 30 frames per second. The canvas
        // is cleared each time so a frame does not paint over the previous one.
        tree.holdAt(t += 1.0 / 30);
        canvas.fill(Qt::transparent);
        tree.render(&canvas);
    }
}
BENCHMARK(BM_TreeSwayFrame);

void BM_FieldFrame(benchmark::State& state)
{
    TestMainQueue queue;
    LiveFieldView field(queue, queue, LiveBg::forState("active", false));
    field.resize(kFieldSize);
    field.show();
    QApplication::processEvents();
    // Runs the field 5 s forward before timing, so the timed frames start 5 s into its animation.
    queue.advanceBy(5s);
    QImage canvas = visualsCanvas(kFieldSize);
    for (auto _ : state) {
        queue.advanceBy(Seconds(1.0 / 30));
        canvas.fill(Qt::transparent);
        field.render(&canvas);
    }
}
BENCHMARK(BM_FieldFrame);

template <int W, int H>
void BM_PlainFill(benchmark::State& state)
{
    // A canvas the same size as the matching view. One transparent clear plus one translucent
    // rectangle (alpha 13 of 255) over the whole logical area is the floor each drawing is
    // measured against.
    QImage canvas = visualsCanvas(QSize(W, H));
    for (auto _ : state) {
        canvas.fill(Qt::transparent);
        // The painter ends at the close of each pass, so its setup and flush are counted too.
        QPainter p(&canvas);
        p.fillRect(QRect(0, 0, W, H), QColor(140, 143, 130, 13));
    }
}
BENCHMARK(BM_PlainFill<220, 640>);
BENCHMARK(BM_PlainFill<1100, 700>);

} // namespace

int main(int argc, char** argv)
{
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        // These names must match, spaces included, the names the BENCHMARK lines register for the
        // two instantiations.
        r.printRatio("one sway frame of a stage-7 tree at 2x", "BM_TreeSwayFrame", "BM_PlainFill<220, 640>");
        r.printRatio("one 32-sprite field frame at 2x", "BM_FieldFrame", "BM_PlainFill<1100, 700>");
    });
}

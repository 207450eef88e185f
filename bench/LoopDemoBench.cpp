// The loop demo redraws 20 times a second: one step (the script's phase,
// the driver's calls through the stage, the camera's spring and the
// stage drawn at 2×) against drawing the same stage unchanged, in the same
// run.
#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "demo/LoopDemoView.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

struct LoopDemoBenchRig {
    TestMainQueue queue;
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    LoopDemoView* demo = nullptr;
    TextSized root{scale, appearance, [this] {
                       demo = new LoopDemoView({queue, queue.clock(), desktop, scale, appearance},
                           {.fit = QSizeF(520, 320), .framing = LoopDemo::Framing::closeUp});
                       return demo;
                   }};
    QImage canvas{1040, 640, QImage::Format_ARGB32_Premultiplied};

    LoopDemoBenchRig()
    {
        canvas.setDevicePixelRatio(2);
        root.resize(520, 320);
        root.show();
        QApplication::processEvents();
    }
    void draw()
    {
        QPainter painter(&canvas);
        root.render(&painter);
    }
};

void BM_LoopDemoStep(benchmark::State& state)
{
    LoopDemoBenchRig rig;
    for (auto _ : state) {
        rig.queue.advanceBy(Seconds(0.05)); // one tick of the demo's clock
        QApplication::processEvents();
        rig.draw();
    }
}
BENCHMARK(BM_LoopDemoStep);

void BM_LoopDemoRepaintUnchanged(benchmark::State& state)
{
    LoopDemoBenchRig rig;
    for (auto _ : state) rig.draw();
}
BENCHMARK(BM_LoopDemoRepaintUnchanged);

} // namespace

int main(int argc, char** argv)
{
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        r.printRatio("one loop demo step", "BM_LoopDemoStep", "BM_LoopDemoRepaintUnchanged");
    });
}

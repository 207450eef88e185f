// One step of the coach's typewriter on the card: a new reply target, the
// bar described again, laid out and painted at 2x, against painting the
// same card unchanged, in the same run.
#include "FakeDisplayOptions.h"
#include "ViewBenchMain.h"
#include "coach/CoachBar.h"
#include "coach_panel/BarView.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// Built once per benchmark: the bar is shown, laid out and given a 2x canvas before timing starts.
struct CoachBarBenchRig {
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    AssistantModel::State state;
    CoachBar::Derived derived;
    // Set by the factory lambda when root builds its content, and used by step to hand the bar a
    // new layout.
    BarView* view = nullptr;
    std::unique_ptr<TextSized> root;
    QImage canvas;
    std::string reply = "Paused for your call. Say when you're back and I'll pick the session up where it was";
    // How many characters of reply the bar shows. It starts at 10.
    std::size_t shown = 10;

    CoachBarBenchRig()
    {
        derived.reply = reply.substr(0, shown);
        state.coachOptions = {"Resume now", "Give it 15 minutes"};
        root = std::make_unique<TextSized>(scale, appearance, [this] {
            view = new BarView({}, {}, 620, {});
            view->setLayout(CoachBar::describe(state, derived, false));
            view->flush();
            return view;
        });
        root->show();
        QApplication::processEvents();
        // The canvas is twice the widget's size with a device pixel ratio of 2, so render paints
        // at 2x.
        canvas = QImage(root->size() * 2, QImage::Format_ARGB32_Premultiplied);
        canvas.setDevicePixelRatio(2);
    }

    void paint()
    {
        QPainter painter(&canvas);
        root->render(&painter);
    }

    void step()
    {
        // Cycles from 1 to the reply's length. When shown reaches the full length N, N % N + 1
        // wraps it to 1, and from 10 it goes to 11.
        shown = shown % reply.size() + 1;
        derived.reply = reply.substr(0, shown);
        view->setLayout(CoachBar::describe(state, derived, false));
        view->flush();
        paint();
    }
};

void BM_CoachBarTypewriterStep(benchmark::State& state)
{
    CoachBarBenchRig rig;
    for (auto _ : state) rig.step();
}
BENCHMARK(BM_CoachBarTypewriterStep);

// Uses the same rig with nothing changed between paints, so the ratio isolates describe, setLayout
// and flush.
void BM_CoachBarRepaint(benchmark::State& state)
{
    CoachBarBenchRig rig;
    for (auto _ : state) rig.paint();
}
BENCHMARK(BM_CoachBarRepaint);

} // namespace

int main(int argc, char** argv)
{
    // viewBenchMain runs the benchmarks and then hands this callback the reporter to print the
    // ratio.
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        r.printRatio("one typewriter step on the coach's card", "BM_CoachBarTypewriterStep", "BM_CoachBarRepaint");
    });
}

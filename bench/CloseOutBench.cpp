// The Finish press shows the close-out: the model begins, the view is built
// in its window and its pick phase is painted. Set against showing and
// painting a dialog of six plain buttons, the smallest window that asks the
// same question.
#include "FakeDisplayOptions.h"
#include "FakeUserDefaults.h"
#include "RatioReporter.h"
#include "TestMainQueue.h"
#include "app/CloseOutWindow.h"
#include "app/FloatingCardHost.h"
#include "app/FloatingWindow.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "store/FeatureFlags.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

// Members are initialised in declaration order, and later ones take earlier ones: flags takes
// defaults, appearance takes display, and host takes scale, appearance and trace. Reordering them
// would hand a member an object not yet built.
struct CloseOutBenchRig {
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    FakeDisplayOptions display;
    TextScale scale;
    Appearance appearance{display};
    WorkspaceTrace trace{queue.clock(), std::nullopt};
    FloatingCardHost host{scale, appearance, trace};
    // Every dependency is null except now, which reads the test queue's clock.
    CloseOutWindow closeOut{std::make_shared<CloseOutModel>(queue, queue.clock(), flags), host, scale, appearance,
        {.mainWindow = nullptr, .applicationActive = nullptr, .playCue = nullptr, .visibleHeight = nullptr, .now = [this] { return queue.now(); }}};
    SessionView::Active session;

    // The session is filled in once, and its actualStart is the queue's time at construction.
    CloseOutBenchRig()
    {
        session.sessionId = "s1";
        session.outcome = "Ship the quarterly report to the board";
        session.definitionOfDone = "Sent to Ana";
        session.actualStart = queue.now();
    }
};

// Only present, the repaint and the event pass are timed. Dismissing runs with timing paused, so
// each iteration presents a close-out that is not already showing.
void BM_CloseOutFinishToPaintedPick(benchmark::State& state)
{
    CloseOutBenchRig rig;
    for (auto _ : state) {
        // The read callback it gets is dropped unanswered, and the Finish comes from the window.
        rig.closeOut.present(rig.session, "", std::nullopt, nullptr, [](std::function<void(CloseOutRead)>) {}, nullptr, nullptr, std::nullopt,
            FinishPlace::window(), [] {});
        QWidget* window = rig.closeOut.window();
        // repaint paints at once rather than scheduling an update, so the paint falls inside the
        // timed part.
        window->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        rig.closeOut.dismiss();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseOutFinishToPaintedPick)->Unit(benchmark::kMillisecond);

// The dialog, its layout and all six buttons are built inside the loop, so their construction is
// timed, as building the view is in present.
void BM_SixButtonDialogShown(benchmark::State& state)
{
    for (auto _ : state) {
        QDialog dialog;
        // The layout is parented to the dialog and the buttons are taken into it. All of them go
        // when the dialog leaves scope at the end of each iteration.
        auto* column = new QVBoxLayout(&dialog);
        for (const char* label : {"Done", "Real progress", "A little", "Blocked", "Had to stop", "Let it go"}) column->addWidget(new QPushButton(label));
        dialog.show();
        dialog.repaint();
        QApplication::processEvents();
        // Hiding is left out of the time, just as dismiss is above.
        state.PauseTiming();
        dialog.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SixButtonDialogShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The QApplication must exist before any widget is made, so it comes before the benchmarks are
    // initialised.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("a Finish press to the painted close-out", "BM_CloseOutFinishToPaintedPick", "BM_SixButtonDialogShown");
    benchmark::Shutdown();
    return 0;
}

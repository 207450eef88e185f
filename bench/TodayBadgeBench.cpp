// The Today badge redraws every second while a session runs: one tick
// (reading the clock, setting the text, repainting the row) against
// repainting the same row with its text unchanged, and the tick's own work
// without the paint against the same repaint.
#include "FakeDisplayOptions.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "panel/PanelModel.h"
#include "panel/SidebarView.h"

#include <QApplication>
#include <QListView>
#include <benchmark/benchmark.h>

using namespace std::chrono_literals;

namespace {

struct BadgeBenchRig {
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    MacStatus status;
    PanelModel model{queue.clock(), queue, defaults};
    SidebarView* sidebar = nullptr;
    TextSized root{scale, appearance, [this] {
                       sidebar = new SidebarView(model, defaults, queue, queue.clock(), 1.0);
                       return sidebar;
                   }};

    BadgeBenchRig()
    {
        model.snapshot = [this] { return status; };
        status.signedIn = true;
        SessionView::Active active;
        active.state = "active";
        active.actualStart = queue.clock().now();
        active.plannedStart = active.actualStart;
        active.plannedEnd = *active.actualStart + 25min;
        status.session.active = active;
        model.refresh();
        root.resize(215, 700);
        root.show();
        QApplication::processEvents();
    }

    void repaintToday()
    {
        auto* list = sidebar->sectionList();
        list->viewport()->repaint(list->visualRect(list->model()->index(0, 0)));
    }
};

void BM_TodayBadgeTick(benchmark::State& state)
{
    BadgeBenchRig rig;
    for (auto _ : state) {
        rig.queue.shiftWall(1s); // a new second: a new reading each time
        rig.sidebar->tickBadge();
        rig.repaintToday();
    }
}
BENCHMARK(BM_TodayBadgeTick);

void BM_TodayBadgeTickNoPaint(benchmark::State& state)
{
    BadgeBenchRig rig;
    for (auto _ : state) {
        rig.queue.shiftWall(1s);
        rig.sidebar->tickBadge();
    }
}
BENCHMARK(BM_TodayBadgeTickNoPaint);

void BM_TodayRowRepaint(benchmark::State& state)
{
    BadgeBenchRig rig;
    for (auto _ : state) rig.repaintToday();
}
BENCHMARK(BM_TodayRowRepaint);

} // namespace

int main(int argc, char** argv)
{
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        r.printRatio("one Today badge tick", "BM_TodayBadgeTick", "BM_TodayRowRepaint");
        r.printRatio("the tick without its paint", "BM_TodayBadgeTickNoPaint", "BM_TodayRowRepaint");
    });
}

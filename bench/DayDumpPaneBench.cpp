// One tick in the day dump pane's picking stage of 40 items (the model's
// toggle, the description and the redrawn card), as a ratio to setting the
// same 40 texts on bare labels.
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "panel/PanelModel.h"
#include "shaping/views/DayDumpPane.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPickingItems = 40;

// Forty items, of which the first two (i < 2) come ticked, with openSlots set to 3.
DayDumpTurn pickingRecord()
{
    DayDumpTurn turn;
    turn.openSlots = 3;
    for (int i = 0; i < kPickingItems; ++i) {
        DayDumpItem item;
        item.id = "item-" + std::to_string(i);
        item.text = "Something on my mind, number " + std::to_string(i);
        item.picked = i < 2;
        item.why = "It keeps coming back";
        turn.items.push_back(item);
    }
    return turn;
}

void BM_DayDumpPaneToggle(benchmark::State& state)
{
    TestMainQueue queue;
    FakeUserDefaults defaults;
    PanelModel model(queue.clock(), queue, defaults);
    DayDumpModel dump;
    dump.adopt(pickingRecord());
    // The pane is given the model, the dump and the queue's clock at a width of 720.
    DayDumpPane pane(DayDumpPane::Deps{model, dump, queue.clock(), [] { return false; }, {}, 720});
    pane.resize(720, 1600);
    pane.show();
    QApplication::processEvents();
    // Guards the comparison: if the pane is not in its picking stage with all 40 rows, the run is
    // reported as an error instead of timing something else.
    if (!pane.shown().picking || pane.shown().picking->rows.size() != std::size_t(kPickingItems)) state.SkipWithError("not picking 40 items");
    for (auto _ : state) {
        // Toggles the same item every round. processEvents lets the pane take the model's change
        // and redraw within the timed round.
        dump.toggle("item-5");
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DayDumpPaneToggle);

void BM_DayDumpBareLabels(benchmark::State& state)
{
    const auto record = pickingRecord();
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    std::vector<QLabel*> labels;
    // The comma runs both steps in order: create the label parented to the page, then add it to
    // the column.
    for (int i = 0; i < kPickingItems; ++i) labels.push_back(new QLabel(&page)), column->addWidget(labels.back());
    page.resize(720, 1600);
    page.show();
    QApplication::processEvents();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kPickingItems; ++i)
            labels[std::size_t(i)]->setText(QString::fromStdString(record.items[std::size_t(i)].text) + (round % 2 ? "" : " "));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_DayDumpBareLabels);

} // namespace

int main(int argc, char** argv)
{
    // The ratio reads as the cost of one pane tick over 40 bare label updates.
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        r.printRatio("one tick in a 40-item picking stage", "BM_DayDumpPaneToggle", "BM_DayDumpBareLabels");
    });
}

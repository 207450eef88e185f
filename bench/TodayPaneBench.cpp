// The Today pane drawn again after one changed snapshot (three commitments
// ahead, the next one's planned minutes changing each time) against setting
// the same texts on as many bare labels: what describing and rebuilding the
// changed sections costs beyond the texts themselves.
#include "FakeDisplayOptions.h"
#include "FakeLocaleFormats.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "today/TodayPaneView.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <date/tz.h>

namespace {

// Holds every fake the pane needs, plus a status that model.snapshot returns on each refresh; a
// benchmark feeds the pane a new snapshot by editing status and calling model.refresh.
struct TodayBenchRig {
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FakeLocaleFormats locale;
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    MacStatus status;
    PanelModel model{queue.clock(), queue, defaults};
    ShapeConversationModel shape{queue, queue.clock()};
    TodayPaneView* view = nullptr;
    std::unique_ptr<TextSized> root;
    std::int64_t minutes = 1;

    TodayBenchRig()
    {
        model.snapshot = [this] { return status; };
        status.signedIn = true;
        // Three upcoming entries, a, b and c, are added before the first refresh, so the pane's
        // first draw already shows them.
        for (const char* id : {"a", "b", "c"}) {
            SessionView::Upcoming entry;
            entry.commitmentId = id;
            entry.title = std::string("Commitment ") + id;
            entry.plannedAt = "14:30";
            entry.dod = "Sent";
            status.session.upcoming.push_back(entry);
        }
        model.refresh();
        // The root is built only after model.refresh, so the view that the factory creates and
        // stores in view starts from the three-entry snapshot.
        root = std::make_unique<TextSized>(scale, appearance, [this] {
            view = new TodayPaneView(TodayPane::Deps{model, shape, defaults, queue.clock(), queue, [] { return date::locate_zone("UTC"); }, locale});
            return view;
        });
        root->resize(760, 800);
        root->show();
        // Lets the first layout and paint happen here, outside the timed loop.
        QApplication::processEvents();
    }

    void changeSnapshot()
    {
        // Only the first entry changes, to a new value on each call (2, 3, 4, ...), so every
        // refresh carries a snapshot that differs from the one before.
        status.session.upcoming[0].plannedMinutes = ++minutes;
        model.refresh();
    }
};

void BM_TodayPaneChangedSnapshot(benchmark::State& state)
{
    TodayBenchRig rig;
    for (auto _ : state) {
        rig.changeSnapshot();
        // Lets the pane react to the refresh and repaint, so that work is counted in the timing.
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TodayPaneChangedSnapshot);

void BM_TodayBareLabels(benchmark::State& state)
{
    TodayBenchRig rig;
    const auto look = rig.view->shown();
    // The baseline takes its texts from what the pane itself shows, so both benchmarks draw the
    // same strings; "Sent" stands for the entry's dod.
    std::vector<std::string> texts{look.heading.title, look.nextUp->eyebrow, look.nextUp->entry.title, "Sent", look.nextUp->start.title, look.listEyebrow};
    for (const auto& row : look.list) texts.insert(texts.end(), {row.entry.title, row.start->title});
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    std::vector<QLabel*> labels;
    // One label per text plus one extra last label, which carries the changing minutes in place of
    // the pane's one changing value.
    for (std::size_t i = 0; i < texts.size() + 1; ++i) labels.push_back(new QLabel(&page)), column->addWidget(labels.back());
    page.resize(760, 800);
    page.show();
    QApplication::processEvents();
    std::int64_t minutes = 1;
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts.size(); ++i) labels[i]->setText(QString::fromStdString(texts[i]));
        // Sets "2 min", then "3 min", and so on, so one label changes on each pass while the
        // others get their unchanged texts again.
        labels.back()->setText(QString::number(++minutes) + " min");
        QApplication::processEvents();
    }
}
BENCHMARK(BM_TodayBareLabels);

} // namespace

int main(int argc, char** argv)
{
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        r.printRatio("one changed snapshot on the Today pane", "BM_TodayPaneChangedSnapshot", "BM_TodayBareLabels");
    });
}

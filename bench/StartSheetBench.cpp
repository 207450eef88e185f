// Opening the start sheet on 24 rows (seeding its state from the preflight,
// deriving what shows, building the view and laying it out once) against a
// dialog of 24 plain labels built and laid out the same way.
#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "start_closeout/StartSheet.h"
#include "workspace/views/WorkspaceRowIcon.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSheetRows = 24;

// Builds one preflight whose resources and states are pushed in step, so index i of each names the
// same row; with i % 4 == 0, rows 0, 4, 8, 12, 16 and 20 (6 of 24) come out unavailable.
WorkspacePreflight benchPreflight()
{
    WorkspacePreflight out;
    out.commitmentId = "c1";
    out.title = "Ship the pricing page";
    for (int i = 0; i < kSheetRows; ++i) {
        WorkspaceMemberState row;
        const std::string name = "App " + std::to_string(i);
        row.resource = {"R" + std::to_string(i), {WorkspaceSubject::Kind::app, "app " + std::to_string(i)}, name, name, "x.app" + std::to_string(i),
            std::nullopt, WorkspaceResourceSource::userSelected, WallTime{}};
        // Every fourth row needs a fix, so the rows and their remedies show.
        row.readiness = i % 4 == 0 ? WorkspaceReadiness::unavailable : WorkspaceReadiness::ready;
        out.resources.push_back(row.resource);
        out.states.push_back(row);
    }
    out.definitionOfDone = "The page is live";
    out.minimumProgress = "The table is drafted";
    out.plannedMinutes = 45;
    out.preparesSession = true;
    return out;
}

// Members are built in declaration order, so desktop exists before appearance takes it, and the
// preflight is built once here, outside either timed loop.
struct SheetBenchRig {
    TestMainQueue queue;
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    // The icon lookup finds nothing for any name.
    WorkspaceIcons icons{[](const std::string&) { return std::optional<std::string>(); }};
    WorkspacePreflight preflight = benchPreflight();

    template <typename Build>
    void open(Build build)
    {
        // The dialog lives on the stack and owns the layout and root by parenting, so each call
        // also times tearing the whole view down when it goes out of scope.
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* root = new TextSized(scale, appearance, build, &dialog);
        layout->addWidget(root);
        // Lays the view out once; keeping the size hint stops the work from being dropped as
        // unused.
        dialog.adjustSize();
        benchmark::DoNotOptimize(dialog.sizeHint());
    }
};

void BM_StartSheetOpen24(benchmark::State& state)
{
    SheetBenchRig rig;
    for (auto _ : state) {
        rig.open([&]() -> QWidget* {
            StartSheetHooks hooks;
            hooks.preflight = rig.preflight;
            // Each iteration seeds a fresh state with no offers, so no opening reuses the last
            // one's derived state.
            auto seeded = std::make_shared<StartSheetState>(rig.preflight, StartSheetState::Offers{}, "com.halvek.qel.desktop");
            return new StartSheet(std::move(seeded), std::move(hooks), {rig.icons, rig.queue.clock(), rig.queue, [] { return std::string("ID"); }});
        });
    }
}
BENCHMARK(BM_StartSheetOpen24);

void BM_PlainLabels24(benchmark::State& state)
{
    SheetBenchRig rig;
    for (auto _ : state) {
        rig.open([&]() -> QWidget* {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            // One label per resource, so the reference shows the same 24 rows as the sheet.
            for (const auto& row : rig.preflight.resources) column->addWidget(new QLabel(QString::fromStdString(row.displayName)));
            return page;
        });
    }
}
BENCHMARK(BM_PlainLabels24);

} // namespace

int main(int argc, char** argv)
{
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        // Neither benchmark takes arguments, so their reported names are the bare function names
        // looked up here.
        r.printRatio("opening the start sheet on 24 rows", "BM_StartSheetOpen24", "BM_PlainLabels24");
    });
}

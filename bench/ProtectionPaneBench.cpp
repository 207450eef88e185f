// The Protection pane drawn again after one changed snapshot (tracking
// paused and resumed in turn) against setting the same texts on as many
// bare labels: what describing and rebuilding the pane costs beyond the
// texts themselves.
#include "FakeDisplayOptions.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "panel/PanelModel.h"
#include "settings/views/ProtectionPane.h"
#include "settings/views/SettingsLook.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

// The snapshot hook captures this and returns the rig's current status. A status changed between
// refreshes is therefore what the next refresh sees.
struct ProtectionBenchRig {
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    MacStatus status;
    PanelModel model{queue.clock(), queue, defaults};
    std::unique_ptr<TextSized> root;

    ProtectionBenchRig()
    {
        model.snapshot = [this] { return status; };
        // The always-allow list answers at once with two rows, so the pane has them without
        // waiting on the queue.
        model.actions.alwaysList = [](auto done) { done(std::vector<AlwaysAllow::Row>{{"figma", false}, {"firefox", true}}); };
        status.signedIn = true;
        model.refresh();
        // The pane is built only after the first refresh, so it starts from a snapshot that has
        // already been published.
        root = std::make_unique<TextSized>(scale, appearance, [this] { return new ProtectionPane(model, SettingsPaneHooks{}); });
        root->resize(560, 1100);
        root->show();
        QApplication::processEvents();
    }

    // Flipping paused makes every refresh see a snapshot different from the one before. The pane
    // is described and rebuilt on each iteration.
    void changeSnapshot()
    {
        status.paused = !status.paused;
        model.refresh();
    }
};

void BM_ProtectionPaneChangedSnapshot(benchmark::State& state)
{
    ProtectionBenchRig rig;
    for (auto _ : state) {
        rig.changeSnapshot();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ProtectionPaneChangedSnapshot);

void BM_ProtectionBareLabels(benchmark::State& state)
{
    ProtectionBenchRig rig;
    // The texts are computed once from the initial, unpaused status with empty hooks. The
    // baseline's timed loop never describes the pane.
    const auto look = SettingsLook::protection(rig.status, {});
    std::vector<std::string> texts;
    // Texts are gathered in display order from the groups above and below. Optional footnote,
    // detail and value texts are included only where present.
    for (const auto* groups : {&look.above, &look.below}) {
        for (const auto& group : *groups) {
            texts.push_back(group.title);
            for (const auto& row : group.rows) {
                texts.push_back(row.title);
                if (row.footnote) texts.push_back(*row.footnote);
                if (row.detail) texts.push_back(*row.detail);
                if (row.value) texts.push_back(row.value->text);
                for (const auto& button : row.buttons) texts.push_back(button.title);
            }
        }
    }
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    std::vector<QLabel*> labels;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        labels.push_back(new QLabel(&page));
        labels.back()->setWordWrap(true);
        column->addWidget(labels.back());
    }
    page.resize(560, 1100);
    page.show();
    QApplication::processEvents();
    bool paused = false;
    for (auto _ : state) {
        paused = !paused;
        // A space is appended on every other iteration, so each label receives text different from
        // what it holds. This mirrors the snapshot flip in the pane benchmark.
        for (std::size_t i = 0; i < texts.size(); ++i) labels[i]->setText(QString::fromStdString(texts[i]) + (paused ? "" : " "));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ProtectionBareLabels);

} // namespace

int main(int argc, char** argv)
{
    // The lambda is handed the reporter, and it sets the pane's changed-snapshot timing against
    // the bare-label timing.
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        r.printRatio("one changed snapshot on the Protection pane", "BM_ProtectionPaneChangedSnapshot", "BM_ProtectionBareLabels");
    });
}

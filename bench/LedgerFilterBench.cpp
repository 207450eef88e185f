// One outcome-chip click on the record of 14 days of 8 entries (the
// filter, the recount and the rebuilt day cards) against setting the same
// texts on as many bare labels: what narrowing and redrawing the record
// costs beyond the texts themselves.
#include "FakeDisplayOptions.h"
#include "FakeLocaleFormats.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "ViewBenchMain.h"
#include "history/views/LedgerSection.h"
#include "kit/Appearance.h"
#include "kit/Copy.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "panel/LedgerSectionLook.h"
#include "panel/PanelModel.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

// Fourteen days of eight entries each. Outcomes cycle through the four-element array, so entries
// with e % 4 of 0 or 3 are "completed" and each day's doneCount ends at 4 of 8.
LedgerData ledgerBenchRecord()
{
    static const char* outcomes[] = {"completed", "meaningful_progress", "blocked", "completed"};
    LedgerData ledger;
    const WallTime start{std::chrono::sys_days{std::chrono::year{2026} / 3 / 18}};
    for (int d = 0; d < 14; ++d) {
        LedgerData::Day day;
        char key[16];
        // Keys count down one day of the month per day, so d = 13 gives day 05. The format never
        // crosses a month boundary because the count starts at 18 and covers only 14 days.
        std::snprintf(key, sizeof key, "2026-03-%02d", 18 - d);
        day.key = key;
        day.label = "Day " + std::to_string(d);
        for (int e = 0; e < 8; ++e) {
            LedgerData::Entry entry;
            entry.id = "s" + std::to_string(d) + "_" + std::to_string(e);
            entry.title = "Commitment number " + std::to_string(e);
            entry.kind = LedgerData::Entry::Session{outcomes[e % 4]};
            entry.commitmentId = "c" + std::to_string(e);
            // Entries sit 40 minutes apart from each day's start time, so entry e = 7 falls 280
            // minutes in.
            entry.at = start - std::chrono::hours(24 * d) + std::chrono::minutes(40 * e);
            day.entries.push_back(entry);
            ++day.sessionCount;
            if (e % 4 == 0 || e % 4 == 3) ++day.doneCount;
        }
        ledger.days.push_back(day);
    }
    return ledger;
}

// Members are constructed in declaration order. That order is needed because appearance is built
// from desktop, and model from queue and defaults.
struct LedgerBenchRig {
    TestMainQueue queue;
    FakeUserDefaults defaults;
    FakeLocaleFormats locale;
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    PanelModel model{queue.clock(), queue, defaults};
    LedgerSection* section = nullptr;
    std::unique_ptr<TextSized> root;

    // The loader hands the record over at once, and runUntilIdle drains whatever reloadLedger
    // posted to the queue. This way the model holds the record before the section that reads it is
    // built.
    LedgerBenchRig()
    {
        model.loadLedgerData = [](auto done) { done(ledgerBenchRecord()); };
        model.reloadLedger();
        queue.runUntilIdle();
        // The factory keeps only a raw pointer to the section it returns. That pointer is what the
        // benchmark uses to click the filter.
        root = std::make_unique<TextSized>(scale, appearance, [this] {
            section = new LedgerSection(model, locale, [](const std::string&) {});
            return section;
        });
        root->resize(720, 900);
        root->show();
        QApplication::processEvents();
    }
};

void BM_LedgerFilterChipClick(benchmark::State& state)
{
    LedgerBenchRig rig;
    bool done = false;
    // Toggling alternates the done and all filters, so every click really changes the filter.
    // processEvents lets the rebuilt day cards lay out and paint inside the timed step.
    for (auto _ : state) {
        done = !done;
        rig.section->setOutcomeFilter(done ? LedgerOutcomeFilter::done : LedgerOutcomeFilter::all);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LedgerFilterChipClick);

void BM_LedgerBareLabels(benchmark::State& state)
{
    LedgerBenchRig rig;
    FakeLocaleFormats locale;
    // textsFor gathers what the cards show for one filter: each day's heading and summary, then
    // title, time and outcome for every entry. With the all filter that is 14 × (2 + 8 × 3) = 364
    // texts.
    const auto textsFor = [&](LedgerOutcomeFilter filter) {
        std::vector<std::string> texts;
        for (const auto& day : LedgerSectionLook::days(rig.model.ledger(), filter, "")) {
            texts.push_back(Copy::historyDayHeading(day.label, day.key, locale));
            texts.push_back(Copy::historyDaySummary(day.doneCount, day.sessionCount));
            for (const auto& entry : day.entries) texts.insert(texts.end(), {entry.title, locale.timeOf(entry.at), *entry.outcome()});
        }
        return texts;
    };
    const auto all = textsFor(LedgerOutcomeFilter::all);
    const auto done = textsFor(LedgerOutcomeFilter::done);
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    std::vector<QLabel*> labels;
    // One label is made per all-filter text, the larger of the two sets.
    for (std::size_t i = 0; i < all.size(); ++i) labels.push_back(new QLabel(&page)), column->addWidget(labels.back());
    page.resize(720, 900);
    page.show();
    QApplication::processEvents();
    bool showDone = false;
    for (auto _ : state) {
        showDone = !showDone;
        const auto& texts = showDone ? done : all;
        // When the done set is shorter, the surplus labels are cleared, matching the cards that
        // vanish under the filter.
        for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setText(i < texts.size() ? QString::fromStdString(texts[i]) : QString());
        QApplication::processEvents();
    }
}
BENCHMARK(BM_LedgerBareLabels);

} // namespace

int main(int argc, char** argv)
{
    return viewBenchMain(argc, argv, [](const RatioReporter& r) {
        // The lambda is handed the reporter that collected the run's timings.
        r.printRatio("one outcome-chip click on 14 days of 8 entries", "BM_LedgerFilterChipClick", "BM_LedgerBareLabels");
    });
}

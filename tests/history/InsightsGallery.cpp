// The Insights pane for review, in every gallery look: collecting (no
// sessions yet), ready with every sheet and the reports, without drifts,
// and the reports' skeleton. The charts are drawn at their final values. A
// look that cannot be drawn fails.
#include "../kit/GalleryPicture.h"
#include "kit/DayMonthFormat.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "history/views/InsightsPane.h"
#include "panel/PanelModel.h"

#include <QApplication>

using namespace std::chrono_literals;

namespace {

struct InsightsGalleryRig {
    TestMainQueue queue;
    FakeUserDefaults defaults;
    std::shared_ptr<const DayMonthFormat> dayMonth = std::make_shared<const DayMonthFormat>("en_US", "UTC");
    PanelModel model{queue.clock(), queue, defaults};
};

InsightsData galleryInsights(bool drifts)
{
    InsightsData data;
    data.sessionsRun = 14;
    data.sessionsThisWeek = 4;
    data.completionRate = 0.64;
    data.outcomes = {{"done", "Done", 6}, {"progress", "Progress", 3}, {"letgo", "Let go", 3}, {"missed", "Missed", 2}};
    if (drifts) {
        data.driftCount = 11;
        data.driftMinutes = 47;
        data.driftSources = {{"Slack", 4, 18}, {"YouTube \u2014 a very long window title indeed", 3, 21}, {"Mail", 2, 6}, {"News", 1, 2},
            {"Calendar", 1, 0}, {"Sixth source", 1, 0}};
    }
    const WallTime monday = WallTime{} + std::chrono::days(20514);
    data.weeks = {{0, monday - std::chrono::days(21), 2, 1}, {1, monday - std::chrono::days(14), 5, 3}, {2, monday - std::chrono::days(7), 3, 2},
        {3, monday, 4, 3}};
    data.takeaway = "Most of your sessions moved the work; the afternoons pulled you off more than the mornings.";
    data.personalizationReady = true;
    return data;
}

bool drawInsights(const QString& folder, const GalleryLook& look, const char* name, std::optional<InsightsData> insights, bool reportsAnswer)
{
    InsightsGalleryRig rig;
    rig.model.loadInsightsData = [insights](auto done) { done(insights); };
    rig.model.loadWeeklyData = [reportsAnswer](auto done) {
        PanelWeekly weekly{"You kept most of what you set out to do, and the mornings held best."};
        weekly.stated = "Finish the quarterly report";
        weekly.split = "Mornings moved the work; afternoons drifted.";
        weekly.made = 3;
        weekly.kept = 2;
        weekly.focusLabel = "4h 20m";
        weekly.sessions = 5;
        weekly.moved = 4;
        if (reportsAnswer) done(weekly);
    };
    rig.model.loadMonthlyData = [reportsAnswer](auto done) {
        if (reportsAnswer)
            done(PanelMonthly{"March", {"Shipped the importer", "Wrote the launch notes"}, std::string("Two thirds of it in the mornings."),
                std::string("About 18 hours of focused work."), 7, 5});
    };
    rig.model.loadLearnData = [reportsAnswer](auto done) {
        if (reportsAnswer) done(PanelLearned{Learn::Recommendation{"r1", "Plan a short break just before three.", "medium", 4}, {}});
    };
    if (insights && insights->personalizationReady) rig.model.setLearnedRhythm(std::string("You focus best between nine and noon."));
    return galleryPicture(folder, look, QStringLiteral("insights-%1").arg(name), QSize(760, 0),
        [&] { return new InsightsPane({rig.model, rig.queue, rig.queue.clock(), rig.dayMonth}); },
        [&](QWidget*) {
            rig.queue.runUntilIdle();
            rig.queue.advanceBy(1s);
        });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const auto folder = galleryFolder(argc, argv);
    if (!folder) return 2;
    bool ok = true;
    for (const auto& look : kGalleryLooks) {
        InsightsData collecting;
        collecting.takeaway = "Finish a few sessions and patterns show up here.";
        ok = drawInsights(*folder, look, "collecting", collecting, false) && ok;
        ok = drawInsights(*folder, look, "ready", galleryInsights(true), true) && ok;
        auto calm = galleryInsights(false);
        calm.personalizationReady = false;
        ok = drawInsights(*folder, look, "no-drift", calm, true) && ok;
        ok = drawInsights(*folder, look, "skeleton", galleryInsights(true), false) && ok;
    }
    return ok ? 0 : 1;
}

/*
 * Checks the insight charts and the insights pane inside a TextSized root, on a virtual clock, so
 * growth and easing can be stepped to exact times. The fixture builds each view through a factory
 * handed to the root and hands back the view that the factory made. Chart tests step the queue
 * across each delay and duration and read back the lengths and axes drawn. InsightsPaneTest adds a
 * PanelModel whose loaders the tests replace to record the order of calls, hold replies or answer
 * at once.
 */
#include "FakeDisplayOptions.h"
#include "kit/DayMonthFormat.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "history/views/BarRows.h"
#include "history/views/DriftSourcesChart.h"
#include "history/views/InsightsPane.h"
#include "history/views/InsightsReports.h"
#include "history/views/OutcomesChart.h"
#include "history/views/RollingNumber.h"
#include "history/views/TrendChart.h"
#include "kit/Appearance.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "panel/PanelModel.h"

#include <QApplication>
#include <algorithm>
#include <QValueAxis>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A chart or pane inside a root of the kit, on virtual time.
class InsightViewsTest : public ::testing::Test {
protected:
    TestMainQueue queue; // first: outlives the charts' timers
    FakeDisplayOptions desktop;
    Appearance appearance{desktop};
    TextScale scale;
    std::shared_ptr<const DayMonthFormat> dayMonth = std::make_shared<const DayMonthFormat>("en_US", "UTC");

    // The view is set only when the root calls the factory. Callers use the result right away, so
    // the root must have called it by the time it is shown.
    template <typename View>
    View* shown(std::unique_ptr<TextSized>& root, std::function<View*()> make)
    {
        View* view = nullptr;
        root = std::make_unique<TextSized>(scale, appearance, [&] { return view = make(); });
        root->resize(640, 800);
        root->show();
        return view;
    }
};

// The four outcomes always come in the same order: done, progress, let go, missed.
std::vector<InsightsData::OutcomeCount> insightOutcomes(int done, int progress, int letgo, int missed)
{
    return {{"done", "Done", done}, {"progress", "Progress", progress}, {"letgo", "Let go", letgo}, {"missed", "Missed", missed}};
}

TEST_F(InsightViewsTest, BarsGrowInAfterTheirDelayAndLandAtTheirValues)
{
    std::unique_ptr<TextSized> root;
    auto* chart = shown<OutcomesChart>(root, [&] {
        auto* c = new OutcomesChart(queue, queue.clock());
        c->setOutcomes(insightOutcomes(4, 2, 1, 0));
        return c;
    });
    EXPECT_EQ(chart->bars()->barLengths(), (std::vector<double>{0, 0, 0, 0}));
    // The bars wait 0.18 s before they start. At 0.17 s all are still zero, at 0.47 s the first is
    // partway to 4, and at 0.73 s (0.18 + 0.55) they have landed.
    queue.advanceBy(0.17s);
    EXPECT_EQ(chart->bars()->barLengths(), (std::vector<double>{0, 0, 0, 0})) << "nothing before the delay";
    queue.advanceBy(0.3s);
    const auto midway = chart->bars()->barLengths();
    EXPECT_GT(midway[0], 0);
    EXPECT_LT(midway[0], 4);
    queue.advanceBy(0.26s); // 0.18 + 0.55 s
    EXPECT_EQ(chart->bars()->barLengths(), (std::vector<double>{4, 2, 1, 0}));
    EXPECT_TRUE(chart->grown());
    // The domain runs to the largest value, 4, and the height is four cells of 26 points each.
    EXPECT_EQ(chart->bars()->domainMax(), 4);
    EXPECT_EQ(chart->bars()->chartHeight(), 4 * 26);

    // A change eases over 0.45 s from what is drawn.
    chart->setOutcomes(insightOutcomes(8, 2, 1, 0));
    // The bar eases from the 4 already drawn toward 8. It is between the two at 0.2 s and exactly
    // 8 at 0.45 s.
    queue.advanceBy(0.2s);
    EXPECT_GT(chart->bars()->barLengths()[0], 4);
    EXPECT_LT(chart->bars()->barLengths()[0], 8);
    queue.advanceBy(0.25s);
    EXPECT_EQ(chart->bars()->barLengths()[0], 8);
}

TEST_F(InsightViewsTest, UnderReduceMotionTheChartsAreDrawnAtOnce)
{
    desktop.setReduceMotion(true);
    std::unique_ptr<TextSized> root;
    auto* chart = shown<TrendChart>(root, [&] {
        auto* c = new TrendChart(queue, queue.clock(), *dayMonth);
        c->setWeeks({{0, WallTime{} + std::chrono::days(20514), 3, 1}, {1, WallTime{} + std::chrono::days(20521), 5, 4}});
        return c;
    });
    EXPECT_TRUE(chart->grown());
    EXPECT_EQ(chart->drawnSessions(), (std::vector<double>{3, 5}));
    EXPECT_EQ(chart->drawnMoved(), (std::vector<double>{1, 4}));
    EXPECT_EQ(chart->pointCount(), 1) << "a point on this week";
    EXPECT_EQ(chart->weekCategories(), (QStringList{"Mar 2", "This week"}));
    // With a largest value of 5, the axis is expected to run to 6 in steps of 2.
    EXPECT_EQ(chart->valueAxis()->max(), 6);
    EXPECT_EQ(chart->valueAxis()->tickInterval(), 2);
    // With reduce motion on, a new set of weeks is drawn at once, and a single week is labelled
    // only "This week".
    chart->setWeeks({{0, WallTime{} + std::chrono::days(20521), 1, 1}});
    EXPECT_EQ(chart->drawnSessions(), (std::vector<double>{1})) << "changes land at once too";
    EXPECT_EQ(chart->weekCategories(), (QStringList{"This week"}));
}

TEST_F(InsightViewsTest, TheTrendGrowsFromTheBaselineAfterItsOwnDelay)
{
    std::unique_ptr<TextSized> root;
    auto* chart = shown<TrendChart>(root, [&] {
        auto* c = new TrendChart(queue, queue.clock(), *dayMonth);
        c->setWeeks({{0, WallTime{} + std::chrono::days(20521), 2, 2}});
        return c;
    });
    queue.advanceBy(0.11s);
    EXPECT_EQ(chart->drawnSessions(), (std::vector<double>{0}));
    // The trend has its own 0.12 s delay before it grows for 0.55 s. It is still at the baseline
    // at 0.11 s and reaches 2 at 0.67 s.
    queue.advanceBy(0.12s + 0.55s - 0.11s);
    EXPECT_EQ(chart->drawnSessions(), (std::vector<double>{2}));
}

TEST_F(InsightViewsTest, BarRowsShortenALongLabelInTheMiddleAndKeepItsCells)
{
    // At 1.3 the text is at its largest scale, which forces the 30-character label to be
    // shortened.
    scale.setFactor(1.3);
    std::unique_ptr<TextSized> root;
    const std::string longName = "A window title of thirty chars";
    ASSERT_EQ(longName.size(), 30u);
    auto* chart = shown<DriftSourcesChart>(root, [&] {
        auto* c = new DriftSourcesChart(queue, queue.clock());
        c->setSources({{longName, 3, 12}, {"Mail", 1, 0}});
        return c;
    });
    const QString label = chart->bars()->shownLabel(0);
    EXPECT_NE(label, QString::fromStdString(longName));
    // The label is cut in the middle with an ellipsis, and its first and last characters stay.
    EXPECT_TRUE(label.contains(QChar(0x2026)));
    EXPECT_TRUE(label.startsWith("A ")) << label.toStdString();
    EXPECT_TRUE(label.endsWith("s")) << label.toStdString();
    EXPECT_EQ(chart->bars()->chartHeight(), 2 * 26) << "cells stay 26 points at the largest text";

    // An empty list: no chart height, the domain 0 to 1.
    chart->setSources({});
    EXPECT_EQ(chart->bars()->chartHeight(), 0);
    EXPECT_EQ(chart->bars()->domainMax(), 1);
}

// ---------------------------------------------------------------- The pane

class InsightsPaneTest : public InsightViewsTest {
protected:
    FakeUserDefaults defaults;
    PanelModel model{queue.clock(), queue, defaults};
    std::vector<std::string> asked;
    std::unique_ptr<TextSized> root;

    InsightsPane* pane()
    {
        return shown<InsightsPane>(root, [&] { return new InsightsPane({model, queue, queue.clock(), dayMonth}); });
    }
    static QStringList visibleTexts(const QWidget* widget)
    {
        QApplication::processEvents(); // a child added to a shown widget shows on the next turn
        QStringList texts;
        for (auto* label : widget->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->isVisibleTo(widget)) texts << label->text();
        return texts;
    }
};

// Loads are asked in a fixed order when the pane is first shown. While the insights load is
// pending, a spinner stands in for the loading text.
TEST_F(InsightsPaneTest, EachShowingAsksInOrderAndTheBlockFollowsTheLoad)
{
    std::vector<std::function<void(std::optional<InsightsData>)>> insights;
    model.loadInsightsData = [&](auto done) {
        asked.push_back("insights");
        insights.push_back(done);
    };
    model.loadWeeklyData = [&](auto) { asked.push_back("weekly"); };
    model.loadMonthlyData = [&](auto) { asked.push_back("monthly"); };
    model.loadLearnData = [&](auto) { asked.push_back("learn"); };
    auto* view = pane();
    EXPECT_EQ(asked, (std::vector<std::string>{"insights", "weekly", "monthly", "learn"}));
    EXPECT_TRUE(visibleTexts(view).contains("How your sessions go."));
    EXPECT_FALSE(visibleTexts(view).contains("Loading\u2026")) << "the load is under way: the spinner";

    InsightsData data;
    data.sessionsRun = 6;
    data.sessionsThisWeek = 2;
    data.outcomes = insightOutcomes(2, 1, 4, 0);
    data.driftCount = 3;
    data.driftMinutes = 12;
    data.driftSources = {{"Slack", 2, 9}, {"<b>News</b>", 1, 3}};
    data.weeks = {{0, WallTime{} + std::chrono::days(20514), 2, 1}, {1, WallTime{} + std::chrono::days(20521), 4, 2}};
    data.takeaway = "Six sessions, three moved the work.";
    // Completes the held insights load, after which the figures, chart titles and takeaway should
    // all be visible.
    insights[0](data);
    queue.runUntilIdle();
    const auto texts = visibleTexts(view);
    for (const char* text : {"6", "2", "3", "Sessions", "This week", "Moved", "Last 4 weeks", "Outcomes", "What pulled you off", "3 drifts \u00B7 12m",
             "Last 30 days", "Six sessions, three moved the work.", "<b>News</b>"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << " in " << texts.join("|").toStdString();
    // Reports stay hidden because personalization was never marked ready in this data.
    EXPECT_FALSE(view->reports()->isVisibleTo(view)) << "not eligible: no reports";

    // Hiding and showing the root starts a second insights load, even though the first one has
    // already finished.
    root->hide();
    root->show();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "insights"), 2) << "a new load on each showing, one under way or not";
}

TEST_F(InsightsPaneTest, TheLargestTextGrowsTheFiguresAndTheTitle)
{
    scale.setFactor(1.3);
    InsightsData data;
    data.sessionsRun = 1;
    model.loadInsightsData = [&](auto done) { done(data); };
    auto* view = pane();
    queue.runUntilIdle();
    auto* figure = view->findChildren<RollingNumber*>().front();
    // 22 × 1.3 = 28.6, which rounds to 29 pixels.
    EXPECT_EQ(figure->figureFont().pixelSize(), 29) << "22 times 1.3, rounded";
    const auto labels = view->findChildren<KitLabel*>();
    const auto title = std::find_if(labels.begin(), labels.end(), [](auto* l) { return l->text() == "How your sessions go."; });
    ASSERT_NE(title, labels.end());
    EXPECT_EQ((*title)->font().pixelSize(), 34);
}

TEST_F(InsightsPaneTest, ApplySendsOneAnswerAndTheSheetLeaves)
{
    InsightsData data;
    data.sessionsRun = 6;
    data.personalizationReady = true;
    model.loadInsightsData = [&](auto done) { done(data); };
    // The recommendation's count of 3 appears as "Based on 3 sessions" once personalization is
    // ready.
    model.loadLearnData = [&](auto done) { done(PanelLearned{Learn::Recommendation{"r1", "Plan a break before three.", "low", 3}, {}}); };
    std::vector<std::string> answers;
    model.answerInsight = [&](const std::string& id, const std::string& response, auto) { answers.push_back(id + ":" + response); };
    auto* view = pane();
    queue.runUntilIdle();
    auto* apply = view->reports()->answer("Apply");
    ASSERT_TRUE(apply);
    EXPECT_EQ(apply->maximumWidth(), 150);
    EXPECT_EQ(view->reports()->answer("Not now")->maximumWidth(), 130);
    EXPECT_EQ(view->reports()->answer("Never")->maximumWidth(), 110);
    EXPECT_TRUE(visibleTexts(view).contains("Based on 3 sessions")) << visibleTexts(view).join("|").toStdString();
    apply->click();
    // Runs the deferred delete of the answered sheet, so its buttons are gone before the check
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(answers, (std::vector<std::string>{"r1:apply"}));
    // The stub never calls its completion, so the sheet goes away on the click and not on the
    // reply.
    EXPECT_EQ(view->reports()->answer("Apply"), nullptr) << "the sheet leaves before the reply";
}

} // namespace

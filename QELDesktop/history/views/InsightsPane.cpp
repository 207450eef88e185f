/*
 * Builds the Insights pane once and then redraws it from the model. The constructor lays out the
 * header, the loading text, the spinner, every sheet and the reports group in one column, and
 * subscribes `render` to the model's changes. `render` asks `InsightsPaneLook::describe` for a
 * look and does nothing when it equals the last look shown. Otherwise it toggles visibility and
 * feeds the existing charts and figures, so the widgets from `buildSheets` stay in place across
 * renders. Only the moved ring and the pattern card's rows are rebuilt, each when its own inputs
 * change.
 */
#include "history/views/InsightsPane.h"

#include "flip_timer/MovedRing.h"
#include "history/views/DriftSourcesChart.h"
#include "history/views/HistoryViewParts.h"
#include "history/views/InsightsReports.h"
#include "history/views/InsightsSheetParts.h"
#include "history/views/MovedLegend.h"
#include "history/views/OutcomesChart.h"
#include "history/views/RollingNumber.h"
#include "history/views/TrendChart.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "onboarding/screens/FirstRunSceneView.h"
#include "panel/PanelModel.h"

#include <QPainter>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

using HistoryViewParts::label;
using InsightsPaneLook::Block;

namespace {

// Empties a layout in place, recursing into nested layouts. Widgets are hidden at once, so they
// vanish before the deferred delete runs, and each layout item is deleted after its contents.
void clearInsightsColumn(QLayout* column)
{
    // takeAt(0) returns null once the layout is empty, which ends the loop.
    while (auto* item = column->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // Without this, the widgets of a nested row would stay as children of the pane, still
        // visible but outside any layout, once that row's layout item is deleted below.
        if (auto* inner = item->layout()) clearInsightsColumn(inner);
        delete item;
    }
}

// A 1-point divider in the line colour.
class InsightsDivider final : public QWidget {
public:
    explicit InsightsDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    // The colour is looked up from KitStyle on every paint, with this widget passed in.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), KitStyle::color(Palette::Color::line, this)); }
};

} // namespace

// Every widget is built here; later renders only show, hide or update them.
InsightsPane::InsightsPane(Deps deps, QWidget* parent)
    : QWidget(parent)
    , deps_(deps)
{
    setObjectName("insightsPane");
    // Sections are appended top to bottom in the order they appear: header, loading text, spinner,
    // sheets, reports.
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);

    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    auto* title = label("How your sessions go.", Type::Role::pageTitle, Palette::Color::text, this);
    title->setRole(Type::Role::pageTitle, std::nullopt, -0.3);
    header->addWidget(title);
    header->addWidget(label("What held, what pulled you away, and what that adds up to.", Type::Role::lead, Palette::Color::text3, this));
    column_->addLayout(header);

    loading_ = label("Loading\u2026", Type::Role::body, Palette::Color::text3, this);
    column_->addWidget(loading_);
    spinner_ = new QWidget(this);
    auto* spinnerRow = new QVBoxLayout(spinner_);
    spinnerRow->setContentsMargins(0, 16, 0, 16);
    auto* spinner = new QProgressBar(spinner_);
    spinner->setObjectName("insightsSpinner");
    // A 0..0 range puts QProgressBar into its indeterminate busy state, which is what makes it a
    // spinner.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(16, 16);
    spinnerRow->addWidget(spinner, 0, Qt::AlignHCenter);
    column_->addWidget(spinner_);

    // The sheets must exist before the first render, because render uses every one of them without
    // null checks.
    buildSheets();
    // An answer on a suggestion goes straight to the model's respond, with the insight id and the
    // response word.
    reports_ = new InsightsReports([this](const std::string& id, const std::string& response) { deps_.model.respond(id, response); }, this);
    column_->addWidget(reports_);
    // The trailing stretch keeps every section packed at the top when the pane is taller than its
    // content.
    column_->addStretch(1);

    // The subscription is kept in a member. The render call right after it makes the first frame
    // match the model before any change arrives.
    modelChanged_ = deps_.model.changed.subscribe([this] { render(); });
    render();
}

InsightsPane::~InsightsPane() = default;

// Each card from InsightsSheetParts::card hands back its inner column through `sheet`, and the
// same pointer is reused for each card in turn.
void InsightsPane::buildSheets()
{
    QVBoxLayout* sheet = nullptr;

    // The stat strip: the collecting note, or three tiles.
    collecting_ = InsightsSheetParts::card(this, sheet);
    collecting_->setObjectName("collectingNote");
    auto* note = new QHBoxLayout;
    note->setSpacing(16);
    note->addWidget(new FirstRunSceneView(FirstRunArt::Scene::collectingC, FirstRunArt::Tone::olive, 150, collecting_), 0, Qt::AlignVCenter);
    note->addWidget(label("No sessions yet. Finish one and the numbers start here.", Type::Role::lead, Palette::Color::text3, collecting_), 1,
        Qt::AlignVCenter);
    sheet->addLayout(note);
    column_->addWidget(collecting_);

    tiles_ = new QWidget(this);
    auto* tiles = new QHBoxLayout(tiles_);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(12);
    // This order fixes the tile indices that renderStrip uses: 0 sessions, 1 this week, 2 moved.
    const char* names[] = {"Sessions", "This week", "Moved"};
    for (int i = 0; i < 3; ++i) {
        QVBoxLayout* tileColumn = nullptr;
        auto* tile = InsightsSheetParts::card(tiles_, tileColumn);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* figures = new QVBoxLayout;
        figures->setSpacing(2);
        tileValues_[i] = new RollingNumber(22, Type::Weight::bold, Palette::Color::text, Qt::AlignLeft | Qt::AlignVCenter, tile);
        figures->addWidget(tileValues_[i]);
        figures->addWidget(label(names[i], Type::Role::label, Palette::Color::text3, tile, false));
        row->addLayout(figures);
        row->addStretch(1);
        // The third tile's row is kept so renderStrip can append and replace the moved ring after
        // the figures and the stretch.
        if (i == 2) movedTile_ = row;
        tileColumn->addLayout(row);
        tiles->addWidget(tile, 1);
    }
    column_->addWidget(tiles_);

    // The pattern card's column is kept in patternColumn_. renderPattern fills it, not this
    // method.
    pattern_ = InsightsSheetParts::card(this, patternColumn_, Palette::Color::accentSoft);
    pattern_->setObjectName("patternSheet");
    column_->addWidget(pattern_);

    trendSheet_ = InsightsSheetParts::card(this, sheet);
    trendSheet_->setObjectName("trendSheet");
    auto* trendHeader = new QHBoxLayout;
    trendHeader->addWidget(InsightsSheetParts::caption(InsightsPaneLook::sentenceCase("LAST 4 WEEKS"), trendSheet_), 0, Qt::AlignBaseline);
    trendHeader->addStretch(1);
    legend_ = new MovedLegend(trendSheet_);
    trendHeader->addWidget(legend_, 0, Qt::AlignVCenter);
    sheet->addLayout(trendHeader);
    // The shared day-month format is dereferenced here, so `dayMonth` must not be null.
    trend_ = new TrendChart(deps_.queue, deps_.clock, *deps_.dayMonth, trendSheet_);
    sheet->addWidget(trend_);
    // This text takes the chart's place when the look has no trend chart.
    trendEmpty_ = label("No finished sessions in the last four weeks yet.", Type::Role::body, Palette::Color::text3, trendSheet_);
    trendEmpty_->setContentsMargins(0, 12, 0, 12);
    sheet->addWidget(trendEmpty_);
    column_->addWidget(trendSheet_);

    outcomesSheet_ = InsightsSheetParts::card(this, sheet);
    outcomesSheet_->setObjectName("outcomesSheet");
    sheet->addWidget(InsightsSheetParts::caption(InsightsPaneLook::sentenceCase("OUTCOMES"), outcomesSheet_));
    outcomesEmpty_ = label("Outcomes land here once a session finishes.", Type::Role::body, Palette::Color::text3, outcomesSheet_);
    sheet->addWidget(outcomesEmpty_);
    outcomes_ = new OutcomesChart(deps_.queue, deps_.clock, outcomesSheet_);
    sheet->addWidget(outcomes_);
    column_->addWidget(outcomesSheet_);

    driftSheet_ = InsightsSheetParts::card(this, sheet);
    driftSheet_->setObjectName("driftSheet");
    auto* driftHeader = new QHBoxLayout;
    driftHeader->addWidget(InsightsSheetParts::caption(InsightsPaneLook::sentenceCase("WHAT PULLED YOU OFF"), driftSheet_), 0, Qt::AlignBaseline);
    driftHeader->addStretch(1);
    driftSummary_ = new RollingNumber(12, Type::Weight::regular, Palette::Color::text3, Qt::AlignRight | Qt::AlignVCenter, driftSheet_);
    driftHeader->addWidget(driftSummary_, 0, Qt::AlignBaseline);
    sheet->addLayout(driftHeader);
    drifts_ = new DriftSourcesChart(deps_.queue, deps_.clock, driftSheet_);
    sheet->addWidget(drifts_);
    column_->addWidget(driftSheet_);

    // Spacing 6 sets the gap between the takeaway's caption and its text.
    takeawaySheet_ = InsightsSheetParts::card(this, sheet, Palette::Color::card, 6);
    takeawaySheet_->setObjectName("takeawaySheet");
    // The caption and text start empty. render fills them when the look has a takeaway caption.
    takeawayCaption_ = InsightsSheetParts::caption("", takeawaySheet_);
    sheet->addWidget(takeawayCaption_);
    takeaway_ = label("", Type::Role::lead, Palette::Color::text, takeawaySheet_);
    sheet->addWidget(takeaway_);
    column_->addWidget(takeawaySheet_);
}

// Each showing starts fresh reloads. Nothing is read back here; render picks up the results when
// the model announces a change.
void InsightsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    auto& model = deps_.model;
    model.reloadInsights();
    model.beginProse();
    model.reloadWeekly(false);
    model.reloadMonthly(false);
    model.reloadLearn();
}

void InsightsPane::render()
{
    // If the new look equals the last one shown, nothing is touched, so the charts are not fed
    // again and keep their grow-in.
    auto look = InsightsPaneLook::describe(InsightsPaneLook::inputsOf(deps_.model));
    if (shown_ && *shown_ == look) return;
    // Each of the loading text, the spinner and the sheets matches a single Block value, so at
    // most one of the three shows.
    const bool sheets = look.block == Block::sheets;
    loading_->setVisible(look.block == Block::loadingText);
    spinner_->setVisible(look.block == Block::spinner);
    // renderStrip compares against shown_ before it is replaced at the end of this method, so that
    // assignment must stay last.
    renderStrip(look);
    renderPattern(look);

    trendSheet_->setVisible(sheets);
    legend_->setVisible(look.trendChart);
    trendEmpty_->setVisible(!look.trendChart);
    trend_->setVisible(look.trendChart);
    // Data is pushed only while the chart is shown. A hidden chart keeps what it had.
    if (look.trendChart) trend_->setWeeks(look.weeks);

    outcomesSheet_->setVisible(sheets);
    outcomesEmpty_->setVisible(!look.outcomesChart);
    outcomes_->setVisible(look.outcomesChart);
    if (look.outcomesChart) outcomes_->setOutcomes(look.outcomes);

    // The drift sheet needs both the sheets block and a summary. Without a summary, the chart
    // keeps its previous sources.
    driftSheet_->setVisible(sheets && look.driftSummary.has_value());
    if (look.driftSummary) {
        driftSummary_->setFigure(QString::fromStdString(*look.driftSummary));
        drifts_->setSources(look.driftSources);
    }

    takeawaySheet_->setVisible(sheets && look.takeawayCaption.has_value());
    if (look.takeawayCaption) {
        takeawayCaption_->setText(QString::fromStdString(*look.takeawayCaption));
        takeaway_->setText(QString::fromStdString(look.takeaway));
    }

    // The reports group is updated in every block, loading included, and runs its own equality
    // check.
    reports_->setShown({look.reports, look.suggestion, look.weeklyReport, look.monthlyReport});
    shown_ = std::move(look);
}

// Fills the three tile figures, then rebuilds the moved ring only when the strip did not already
// show these same tiles.
void InsightsPane::renderStrip(const InsightsPaneLook::Look& look)
{
    const bool sheets = look.block == Block::sheets;
    collecting_->setVisible(sheets && look.collecting);
    tiles_->setVisible(sheets && !look.collecting);
    // Outside the strip, the figures keep their last values.
    if (!sheets || look.collecting) return;
    const auto& tiles = look.tiles;
    tileValues_[0]->setFigure(QString::number(tiles.sessions));
    tileValues_[1]->setFigure(QString::number(tiles.thisWeek));
    tileValues_[2]->setFigure(QString::number(tiles.moved));
    // The ring is kept only if the previous look also showed tiles with equal values and a ring
    // exists. Going from the collecting note to tiles rebuilds it even when the numbers match.
    if (shown_ && shown_->block == Block::sheets && !shown_->collecting && shown_->tiles == tiles && movedRing_) return;
    // The old ring leaves the row before its deferred delete, so the row never lays out two rings.
    if (movedRing_) {
        movedTile_->removeWidget(movedRing_);
        movedRing_->deleteLater();
    }
    // The ring gets the same parent as the moved figure, the third tile card, and is drawn from
    // the tiles' rate, moved and sessions.
    movedRing_ = new MovedRing(tiles.rate, tiles.moved, tiles.sessions, true, tileValues_[2]->parentWidget());
    movedTile_->addWidget(movedRing_, 0, Qt::AlignVCenter);
}

// shownPattern_ is tracked apart from shown_. A pattern that is hidden and then returns unchanged
// is therefore not rebuilt, while any change rebuilds every row of the card.
void InsightsPane::renderPattern(const InsightsPaneLook::Look& look)
{
    pattern_->setVisible(look.pattern.has_value());
    if (!look.pattern || (shownPattern_ && *shownPattern_ == *look.pattern)) return;
    shownPattern_ = look.pattern;
    // Removes the rows built for the previous pattern, including nested rows, before the new ones
    // are added.
    clearInsightsColumn(patternColumn_);
    const auto& pattern = *look.pattern;
    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(8);
    captionRow->addWidget(HistoryViewParts::symbol("wand.and.stars", 12, Palette::Color::accentInk, pattern_, Type::Weight::semibold), 0,
        Qt::AlignVCenter);
    captionRow->addWidget(label("What Zelkor has learned", Type::Role::headline, Palette::Color::accentInk, pattern_, false), 0, Qt::AlignVCenter);
    captionRow->addStretch(1);
    patternColumn_->addLayout(captionRow);
    patternColumn_->addWidget(label(pattern.rhythm, Type::Role::lead, Palette::Color::text, pattern_));
    // Without a top source, the card ends after the rhythm line, with no divider and no source
    // row.
    if (!pattern.topSource) return;
    patternColumn_->addWidget(new InsightsDivider(pattern_));
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(InsightsSheetParts::caption(InsightsPaneLook::sentenceCase("PULLED YOU AWAY MOST"), pattern_), 0, Qt::AlignBaseline);
    sourceRow->addSpacing(8);
    sourceRow->addStretch(1);
    auto* name = HistoryViewParts::sized(pattern.topSource->first, 12, Type::Weight::semibold, Palette::Color::text, pattern_, false);
    sourceRow->addWidget(name, 0, Qt::AlignBaseline);
    auto* count = new RollingNumber(12, Type::Weight::bold, Palette::Color::accentInk, Qt::AlignLeft | Qt::AlignVCenter, pattern_);
    // The count arrives as text and is shown exactly as given.
    count->setFigure(QString::fromStdString(pattern.topSource->second));
    sourceRow->addWidget(count, 0, Qt::AlignBaseline);
    patternColumn_->addLayout(sourceRow);
}

/*
 * Draws the reports group from a Shown value. setShown drops every sheet it built before and
 * builds the ones the value calls for: a single skeleton card, or the suggestion, weekly and
 * monthly sheets in that order. Nothing is updated in place, and an unchanged value is skipped
 * entirely. The suggestion sheet's buttons call respond_ with the suggestion id and a fixed
 * response word, and `answer` finds a button by its title.
 */
#include "history/views/InsightsReports.h"

#include "history/views/HistoryViewParts.h"
#include "history/views/InsightsSheetParts.h"
#include "history/views/RollingNumber.h"
#include "kit/PanelCard.h"
#include "kit/PillButton.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

using HistoryViewParts::label;

namespace {

// One answer button: its title, style, maximum width and the response word it sends.
struct InsightsAnswer {
    const char* title;
    PillButton::Style style;
    int widest;
    const char* response;
};
// The buttons appear left to right in this order.
constexpr InsightsAnswer kInsightsAnswers[] = {
    {"Apply", PillButton::Style::primary, 150, "apply"},
    {"Not now", PillButton::Style::secondary, 130, "not_now"},
    {"Never", PillButton::Style::ghost, 110, "never"},
};

// Builds one row of value-word pairs, each a rolling figure followed by its word on a shared
// baseline and packed left by the trailing stretch. Callers skip empty vectors.
QWidget* insightsStatRow(const std::vector<InsightsPaneLook::StatPair>& pairs, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    for (const auto& [value, word] : pairs) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(4);
        auto* figure = new RollingNumber(15, Type::Weight::bold, Palette::Color::text, Qt::AlignLeft | Qt::AlignVCenter, row);
        figure->setFigure(QString::fromStdString(value));
        pair->addWidget(figure, 0, Qt::AlignBaseline);
        pair->addWidget(label(word, Type::Role::callout, Palette::Color::text3, row, false), 0, Qt::AlignBaseline);
        line->addLayout(pair);
    }
    line->addStretch(1);
    return row;
}

} // namespace

InsightsReports::InsightsReports(Respond respond, QWidget* parent)
    : QWidget(parent)
    , respond_(std::move(respond))
    , column_(new QVBoxLayout(this))
{
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    setObjectName("insightsReports");
}

void InsightsReports::setShown(Shown shown)
{
    // An equal value returns before anything is torn down.
    if (shown_ && *shown_ == shown) return;
    shown_ = shown;
    // Old sheets are hidden at once and deleted later. A click on an answer could lead back here
    // through the model while that button is still handling its event.
    while (auto* item = column_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // `skeleton` adds one card, `sheets` adds each part that is present, and `none` adds nothing.
    switch (shown.reports) {
    case InsightsPaneLook::Reports::none: break;
    case InsightsPaneLook::Reports::skeleton: column_->addWidget(skeleton()); break;
    case InsightsPaneLook::Reports::sheets:
        if (shown.suggestion) column_->addWidget(suggestionSheet(*shown.suggestion));
        if (shown.weekly) column_->addWidget(weeklySheet(*shown.weekly));
        if (shown.monthly) column_->addWidget(monthlySheet(*shown.monthly));
        break;
    }
    // When nothing was added, for example `sheets` with no suggestion, weekly or monthly, the
    // group hides so it takes no space in the pane's column.
    setVisible(column_->count() > 0);
}

// Returns the first descendant pill button whose text matches and which is not itself hidden, or
// null.
PillButton* InsightsReports::answer(const char* title) const
{
    for (auto* button : findChildren<PillButton*>())
        if (button->text() == QString::fromUtf8(title) && !button->isHidden()) return button;
    return nullptr;
}

QWidget* InsightsReports::skeleton()
{
    auto* card = new PanelCard(false, this);
    card->setObjectName("proseSkeleton");
    auto* row = new QWidget(card);
    // The fixed 96-point row reserves room while the reports are written.
    row->setFixedHeight(96);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->setAlignment(Qt::AlignTop);
    auto* spinner = new QProgressBar(row);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(16, 16);
    line->addWidget(spinner, 0, Qt::AlignVCenter);
    line->addWidget(label("Your week and your month are being written\u2026", Type::Role::callout, Palette::Color::text3, row, false), 0, Qt::AlignVCenter);
    line->addStretch(1);
    card->body()->addWidget(row);
    return card;
}

QWidget* InsightsReports::suggestionSheet(const InsightsPaneLook::Suggestion& suggestion)
{
    QVBoxLayout* column = nullptr;
    auto* sheet = InsightsSheetParts::card(this, column);
    sheet->setObjectName("suggestionSheet");
    column->addWidget(label("One change to try", Type::Role::headline, Palette::Color::text3, sheet));
    column->addWidget(label(suggestion.text, Type::Role::headline, Palette::Color::text, sheet));
    if (suggestion.support) column->addWidget(label(*suggestion.support, Type::Role::body, Palette::Color::text3, sheet));
    auto* answers = new QWidget(sheet);
    auto* line = new QHBoxLayout(answers);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    for (const auto& answer : kInsightsAnswers) {
        auto* button = new PillButton(QString::fromUtf8(answer.title), answer.style,
            [this, id = suggestion.id, response = std::string(answer.response)] {
                if (respond_) respond_(id, response);
            },
            answers);
        button->setMaximumWidth(answer.widest);
        line->addWidget(button);
    }
    line->addStretch(1);
    // While an answer is pending, the whole row is disabled and drawn at half opacity. The effect
    // is parented to the row.
    if (suggestion.answering) {
        answers->setEnabled(false);
        auto* half = new QGraphicsOpacityEffect(answers);
        half->setOpacity(0.5);
        answers->setGraphicsEffect(half);
    }
    column->addWidget(answers);
    return sheet;
}

QWidget* InsightsReports::weeklySheet(const InsightsPaneLook::Weekly& weekly)
{
    QVBoxLayout* column = nullptr;
    auto* sheet = InsightsSheetParts::card(this, column);
    sheet->setObjectName("weeklySheet");
    column->addWidget(InsightsSheetParts::caption("Your week", sheet));
    if (weekly.stated) column->addWidget(label(*weekly.stated, Type::Role::headline, Palette::Color::text, sheet));
    if (weekly.split) column->addWidget(label(*weekly.split, Type::Role::body, Palette::Color::accentInk, sheet));
    column->addWidget(label(weekly.text, Type::Role::body, Palette::Color::text2, sheet));
    // A stat row is added only when it has pairs.
    if (!weekly.commitments.empty()) column->addWidget(insightsStatRow(weekly.commitments, sheet));
    if (!weekly.sessions.empty()) column->addWidget(insightsStatRow(weekly.sessions, sheet));
    return sheet;
}

QWidget* InsightsReports::monthlySheet(const InsightsPaneLook::Monthly& monthly)
{
    QVBoxLayout* column = nullptr;
    auto* sheet = InsightsSheetParts::card(this, column);
    sheet->setObjectName("monthlySheet");
    column->addWidget(InsightsSheetParts::caption(monthly.caption, sheet));
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    // One check-marked line per done item. The mark is top-aligned so it sits beside the first
    // line of wrapped text.
    for (const auto& done : monthly.done) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(HistoryViewParts::symbol("checkmark", 12, Palette::Color::accentInk, sheet), 0, Qt::AlignTop);
        line->addWidget(label(done, Type::Role::body, Palette::Color::text, sheet), 1);
        lines->addLayout(line);
    }
    column->addLayout(lines);
    if (monthly.split) column->addWidget(label(*monthly.split, Type::Role::headline, Palette::Color::accentInk, sheet));
    if (monthly.estimate) column->addWidget(label(*monthly.estimate, Type::Role::callout, Palette::Color::text2, sheet));
    column->addWidget(label(monthly.counts, Type::Role::callout, Palette::Color::text3, sheet));
    return sheet;
}

/*
 * Builds the History pane's record section and rebuilds it only when what it would show has
 * changed. Every model signal or input change goes through render, which snapshots the inputs into
 * a Seen value and compares it with the last snapshot drawn. When they differ, build throws away
 * the whole content widget and makes a new one: a header of filter chips when LedgerSectionLook
 * allows it, then one of four bodies that LedgerSectionLook::content picks. Each row's click and
 * context-menu closures capture the model pointer, a copy of the open callback and a copy of the
 * entry, so they never read the section's members when they run.
 */
#include "history/views/LedgerSection.h"

#include "history/views/HistoryViewParts.h"
#include "kit/Copy.h"
#include "kit/FilterChip.h"
#include "kit/LocaleFormats.h"
#include "onboarding/screens/EmptyPaneScene.h"
#include "panel/LedgerSectionLook.h"
#include "panel/PanelModel.h"
#include "session/OutcomeChip.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

namespace LedgerParts = HistoryViewParts;

// What of the held commitments a row's menu reads: ids, statuses and
// evaporation, folded into one number.
std::size_t ledgerCommitmentsHash(const PanelModel& model)
{
    // Starting from the count and multiplying by 31 at each step makes the order of rows count,
    // and an empty list gives 0. Status and evaporation get different weights, so the same text
    // moving from one field to the other usually changes the number.
    std::size_t hash = model.commitments().size();
    const std::hash<std::string> text;
    for (const auto& row : model.commitments())
        hash = hash * 31 + text(row.id) + 7 * text(row.status.value_or("")) + 13 * text(row.evaporated.value_or(""));
    return hash;
}

} // namespace

// The layout has no margins or spacing, so each rebuilt content widget fills the column edge to
// edge.
LedgerSection::LedgerSection(PanelModel& model, const LocaleFormats& locale, std::function<void(const std::string&)> onOpen, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , locale_(locale)
    , onOpen_(std::move(onOpen))
{
    setObjectName("ledgerSection");
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The subscription is kept in a member so it lasts as long as the section. Because render
    // compares snapshots, a model change that touches none of the Seen fields costs a comparison
    // and no rebuild.
    modelChanged_ = model_.changed.subscribe([this] { render(); });
    render();
}

// Both inputs are stored before render, so the snapshot sees them together. Passing the same query
// and count again rebuilds nothing.
void LedgerSection::setInputs(std::string query, int openAbove)
{
    query_ = std::move(query);
    openAbove_ = openAbove;
    render();
}

void LedgerSection::setOutcomeFilter(LedgerOutcomeFilter filter)
{
    filter_ = filter;
    render();
}

// Takes the ledger, loading flag, recaps and live-session flag from the model, and the query,
// open-row count and filter from the section. The commitments go in only as a hash, so the
// snapshot never copies them.
LedgerSection::Seen LedgerSection::seen() const
{
    return {model_.ledger(), model_.loadingLedger(), model_.ledgerRecaps(), model_.status().session.active.has_value(), query_, openAbove_,
        filter_, ledgerCommitmentsHash(model_)};
}

// On the first call shown_ is empty, so the section always builds once. After that an equal
// snapshot returns early.
void LedgerSection::render()
{
    auto now = seen();
    if (shown_ && *shown_ == now) return;
    shown_ = std::move(now);
    build();
}

// The old content is hidden and handed to deleteLater rather than deleted at once. A chip click
// reaches build from inside that chip's own callback (setOutcomeFilter, render, build), and the
// chip lives in the old content. Hiding it keeps it from showing next to the new content until it
// is deleted.
void LedgerSection::build()
{
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    const auto& ledger = model_.ledger();

    if (LedgerSectionLook::header(ledger)) {
        auto* header = new QWidget(content_);
        auto* headerStack = new QVBoxLayout(header);
        headerStack->setContentsMargins(0, 0, 0, 0);
        headerStack->setSpacing(6);
        headerStack->addWidget(LedgerParts::caption("THE RECORD", Palette::Color::text3, header));
        auto* chips = new QHBoxLayout;
        chips->setSpacing(6);
        // There is one chip per filter in kAll, and only the current filter's chip is marked
        // selected. A click sets the filter, which redraws the whole section, new chips included.
        for (const auto filter : LedgerOutcomeFilters::kAll) {
            auto* chip = new FilterChip(LedgerParts::text(LedgerSectionLook::chipTitle(filter)), filter == filter_,
                [this, filter] { setOutcomeFilter(filter); }, header);
            chip->setObjectName(QString::fromStdString("filter_" + LedgerOutcomeFilters::rawValue(filter)));
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        headerStack->addLayout(chips);
        stack->addWidget(header);
    }

    // The days are worked out once and used twice: to choose the body and to fill it when the body
    // is days.
    const auto days = LedgerSectionLook::days(ledger, filter_, query_);
    switch (LedgerSectionLook::content(ledger, model_.loadingLedger(), days, filter_, query_)) {
    case LedgerSectionLook::Content::loading: {
        auto* spinner = new QProgressBar(content_);
        spinner->setObjectName("ledgerSpinner");
        // A 0 to 0 range makes QProgressBar an indeterminate busy bar instead of a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(16, 16);
        stack->addSpacing(16);
        stack->addWidget(spinner, 0, Qt::AlignHCenter);
        stack->addSpacing(16);
        break;
    }
    case LedgerSectionLook::Content::days:
        for (const auto& day : days) stack->addWidget(dayCard(day, content_));
        stack->addWidget(LedgerParts::sized("Click a session for what was seen.", 12, Type::Weight::regular, Palette::Color::text3, content_));
        break;
    case LedgerSectionLook::Content::noMatch: {
        auto* none = LedgerParts::sized("Nothing matches that.", 13, Type::Weight::regular, Palette::Color::text3, content_);
        none->setObjectName("noMatch");
        stack->addWidget(none);
        break;
    }
    case LedgerSectionLook::Content::empty: {
        auto* empty = new QWidget(content_);
        auto* emptyStack = new QVBoxLayout(empty);
        emptyStack->setContentsMargins(0, 0, 0, 0);
        emptyStack->setSpacing(0);
        auto* line = LedgerParts::sized("Nothing on the record yet. Finish a session and it lands here.", 15, Type::Weight::regular,
            Palette::Color::text3, empty);
        line->setObjectName("emptyRecord");
        emptyStack->addWidget(line);
        // The scene gets the open-row count. Because that count is part of Seen, a changed count
        // rebuilds the scene with the new value.
        auto* scene = new EmptyPaneScene(FirstRunArt::Scene::collectingC, empty);
        scene->setHolding(openAbove_);
        scene->setNarrowed(false);
        emptyStack->addWidget(scene);
        stack->addWidget(empty);
        break;
    }
    }
    // Each build appends a fresh content widget to the column. The previous one is already hidden
    // and queued for deletion.
    column_->addWidget(content_);
}

// Builds a card with a header row and then the entries, with a hairline before every entry but the
// first. Three entries give row, hairline, row, hairline, row.
QWidget* LedgerSection::dayCard(const LedgerData::Day& day, QWidget* parent)
{
    auto* card = new HistoryCard(Palette::Color::card, true, parent);
    card->setObjectName("dayCard");
    card->setAccessibleName(QString::fromStdString(day.key));
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(12, 8, 12, 8);
    head->addWidget(LedgerParts::caption(Copy::historyDayHeading(day.label, day.key, locale_), Palette::Color::text3, card), 0, Qt::AlignBaseline);
    head->addSpacing(8);
    head->addStretch(1);
    auto* summary = LedgerParts::sized(Copy::historyDaySummary(day.doneCount, day.sessionCount), 12, Type::Weight::regular,
        day.doneCount >= 1 ? Palette::Color::accentInk : Palette::Color::text3, card, false);
    summary->setObjectName("daySummary");
    head->addWidget(summary, 0, Qt::AlignBaseline);
    stack->addLayout(head);
    for (std::size_t i = 0; i < day.entries.size(); ++i) {
        if (i > 0) stack->addWidget(new HistoryHairline(12, card));
        stack->addWidget(entryRow(day.entries[i], card));
    }
    return card;
}

QWidget* LedgerSection::entryRow(const LedgerData::Entry& entry, QWidget* parent)
{
    auto* row = new HistoryClickRow(LedgerParts::text(entry.title), false, parent);
    row->setObjectName("ledgerRow");
    row->setAccessibleDescription("record row");
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(12, 8, 12, 8);
    stack->setSpacing(4);
    auto* main = new QHBoxLayout;
    main->setSpacing(8);
    auto* title = LedgerParts::sized(entry.title, 13, Type::Weight::regular, entry.commitmentGone ? Palette::Color::text3 : Palette::Color::text, row, false);
    // An ignored horizontal policy and a zero minimum width let a long title shrink, instead of
    // widening the row and pushing the time and chip out of place.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setMinimumWidth(0);
    main->addWidget(title, 1);
    main->addSpacing(8);
    if (entry.timeKnown) main->addWidget(LedgerParts::digits(locale_.timeOf(entry.at), 12, Palette::Color::text3, row));
    // An entry with an outcome gets its outcome chip. Otherwise the badge reads "Evaporated" for
    // the Evaporated kind and "Set aside" for every other kind.
    if (const auto* outcome = entry.outcome())
        main->addWidget(new OutcomeChip(*outcome, row));
    else
        main->addWidget(LedgerParts::badge(std::holds_alternative<LedgerData::Entry::Evaporated>(entry.kind) ? "Evaporated" : "Set aside", row));
    // The chevron appears only when the commitment still exists, the same case in which the title
    // is not dimmed.
    if (!entry.commitmentGone) main->addWidget(LedgerParts::symbol("chevron.right", 11, Palette::Color::text4, row, Type::Weight::heavy));
    stack->addLayout(main);
    // A recap line appears only once the model holds a recap for this entry's id. Recaps are part
    // of Seen, so a recap added after a click rebuilds the section with the line in place.
    const auto recap = model_.ledgerRecaps().find(entry.id);
    if (recap != model_.ledgerRecaps().end()) {
        auto* line = LedgerParts::sized(recap->second, 12, Type::Weight::regular, Palette::Color::text3, row);
        line->setObjectName("recap");
        stack->addWidget(line);
    }
    // Only the model pointer and a copy of the callback are captured, not this, so the closures
    // depend on neither the section's members nor its query or filter when they run.
    PanelModel* model = &model_;
    const auto open = onOpen_;
    // The recap is revealed first. The commitment is opened only when LedgerSectionLook::opens
    // yields an id and an open callback was given.
    row->onClick = [model, open, entry] {
        model->revealLedgerRecap(entry);
        if (const auto id = LedgerSectionLook::opens(entry); id && open) open(*id);
    };
    // The menu is built when it is asked for, from the model as it is at that moment. No items
    // means no menu.
    row->menu = [model, open, entry](QWidget* parent) -> QMenu* {
        const auto items = LedgerSectionLook::menu(entry, *model);
        if (items.empty()) return nullptr;
        auto* menu = new QMenu(parent);
        for (const auto& item : items) {
            // Both actions use the entry's commitment id, or an empty string when the entry has
            // none.
            const auto id = entry.commitmentId.value_or("");
            auto* action = menu->addAction(LedgerParts::menuTitle(item.title));
            if (item.action == LedgerSectionLook::MenuItem::Action::open)
                QObject::connect(action, &QAction::triggered, menu, [open, id] { if (open) open(id); });
            else
                QObject::connect(action, &QAction::triggered, menu, [model, id] {
                    // Putting back is skipped when the model offers no putBackCommitment action.
                    if (model->actions.putBackCommitment) model->actions.putBackCommitment(id);
                });
        }
        return menu;
    };
    return row;
}

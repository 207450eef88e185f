/*
 * Builds the History page: a scrolling, width-capped column of heading, top area and ledger, set
 * beside the inspector column. User actions go to HistoryPaneState. When the model or the state
 * reports a change, render rebuilds the top area if its snapshot changed, feeds the ledger, points
 * the inspector at the opened id and syncs the edit sheet. The sheet is held by a QPointer. It is
 * created when editing begins, and replaced or torn down when editing moves to another commitment
 * or ends.
 */
#include "history/views/HistoryPane.h"

#include "history/views/CommitmentEditSheet.h"
#include "history/views/CommitmentSideColumn.h"
#include "history/views/HistoryViewParts.h"
#include "history/views/LedgerSection.h"
#include "kit/KitStyle.h"
#include "panel/PanelModel.h"
#include "panel/StatusTag.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

namespace PaneParts = HistoryViewParts;

// Largest width of the page body inside the scroll area.
constexpr int kHistoryMaxWidth = 720;

} // namespace

HistoryPane::HistoryPane(Deps deps, QWidget* parent)
    : QWidget(parent)
    , deps_(std::move(deps))
    , state_(std::make_unique<HistoryPaneState>(deps_.model))
{
    setObjectName("historyPane");
    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("historyScroll");
    scroll->setFrameStyle(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Only vertical scrolling; the body follows the viewport's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(24, 24, 24, 24);
    auto* body = new QWidget(page);
    body->setMaximumWidth(kHistoryMaxWidth);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* heading = new QWidget(body);
    auto* headingStack = new QVBoxLayout(heading);
    headingStack->setContentsMargins(0, 0, 0, 0);
    headingStack->setSpacing(2);
    auto* title = PaneParts::label("Your recent work.", Type::Role::pageTitle, Palette::Color::text, heading);
    title->setRole(Type::Role::pageTitle, std::nullopt, -0.3);
    title->setObjectName("heading");
    headingStack->addWidget(title);
    headingStack->addWidget(PaneParts::sized("See what moved forward and where you left off.", 15, Type::Weight::regular, Palette::Color::text3, heading));
    column->addWidget(heading);

    top_ = new QWidget(body);
    topColumn_ = new QVBoxLayout(top_);
    topColumn_->setContentsMargins(0, 0, 0, 0);
    topColumn_->setSpacing(16);
    column->addWidget(top_);

    // Picking a ledger entry only opens it in the state; the inspector follows on the next render.
    ledger_ = new LedgerSection(deps_.model, deps_.locale, [this](const std::string& id) { state_->open(id); }, body);
    column->addWidget(ledger_);
    column->addStretch(1);
    // The empty stretches on either side of the body take the space its maximum width leaves.
    centre->addStretch(0);
    centre->addWidget(body, 1);
    centre->addStretch(0);
    scroll->setWidget(page);
    page->setAutoFillBackground(false); // setWidget turned it on
    split->addWidget(scroll, 1);

    inspector_ = new CommitmentSideColumn({deps_.model, deps_.locale, deps_.witnessOn}, [this] { state_->close(); },
        [this](const std::string& id) {
            // An edit press is honoured only while the id still names the state's opened row, so a
            // press for any other id does nothing.
            if (const auto row = state_->openedRow(); row && row->id == id) state_->beginEdit(*row);
        },
        this);
    split->addWidget(inspector_);

    // On a model change the state updates itself first, then the page redraws from it.
    modelChanged_ = deps_.model.changed.subscribe([this] {
        state_->modelChanged();
        render();
    });
    stateChanged_ = state_->changed.subscribe([this] { render(); });
    // Draws once so the page is complete before any change arrives.
    render();
}

HistoryPane::~HistoryPane()
{
    // Deleted here, while state_ still exists, and not left to the QWidget base destructor, which
    // runs after the members are gone; the sheet's hooks hold a raw pointer to state_.
    if (sheet_) delete sheet_.data();
}

CommitmentEditSheet* HistoryPane::sheet() const
{
    return sheet_.data();
}

void HistoryPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The state learns of the appearance before the redraw reads it.
    state_->appeared();
    render();
}

void HistoryPane::render()
{
    renderTop();
    ledger_->setInputs(state_->searchText(), static_cast<int>(state_->openRows().size()));
    inspector_->setOpened(state_->state().opened);
    syncSheet();
}

void HistoryPane::renderTop()
{
    // Snapshot of what the top area shows; witnessOn is called only when the function is set.
    Seen now{state_->openRows(), deps_.model.commitmentNotice(), deps_.witnessOn && deps_.witnessOn()};
    // The menu's Start reads the live session and the pending start when it opens.
    if (shownTop_ && *shownTop_ == now) return;
    shownTop_ = now;
    // Old widgets are taken from the layout, hidden and deleted later, then rebuilt from the
    // snapshot; an equal snapshot returned above instead.
    while (auto* item = topColumn_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (now.notice) {
        auto* card = new HistoryCard(Palette::Color::card, true, top_);
        card->setObjectName("noticeCard");
        auto* line = new QVBoxLayout(card);
        line->setContentsMargins(12, 12, 12, 12);
        line->addWidget(PaneParts::sized(*now.notice, 12, Type::Weight::regular, Palette::Color::text2, card));
        topColumn_->addWidget(card);
    }
    if (!now.open.empty()) {
        auto* list = new QWidget(top_);
        list->setObjectName("stillOpen");
        auto* stack = new QVBoxLayout(list);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        stack->addWidget(PaneParts::caption("STILL OPEN", Palette::Color::text3, list));
        for (const auto& row : now.open) stack->addWidget(openRow(row, list));
        topColumn_->addWidget(list);
    }
    // The top area hides when neither a notice nor an open row was added.
    top_->setVisible(topColumn_->count() > 0);
}

QWidget* HistoryPane::openRow(const SupabaseClient::CommitmentRow& row, QWidget* parent)
{
    const auto label = HistoryPaneState::rowLabel(row);
    auto* box = new HistoryClickRow(PaneParts::text(label), true, parent);
    box->setObjectName("openRow");
    box->setAccessibleDescription("open row");
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(8);
    auto* tagCell = new QWidget(box);
    // A fixed-width tag cell keeps every row's title starting at the same x.
    tagCell->setFixedWidth(116);
    auto* tagLine = new QHBoxLayout(tagCell);
    tagLine->setContentsMargins(0, 0, 0, 0);
    tagLine->addWidget(new StatusTag(row.status.value_or(""), false, tagCell));
    tagLine->addStretch(1);
    line->addWidget(tagCell);
    auto* title = PaneParts::label(label, Type::Role::body, Palette::Color::text, box, false);
    // Ignored horizontal policy and zero minimum let the title shrink below its text width instead
    // of widening the row.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setMinimumWidth(0);
    line->addWidget(title, 1);
    line->addSpacing(8);
    if (HistoryPaneState::witnessMark(row, deps_.witnessOn && deps_.witnessOn()))
        line->addWidget(PaneParts::symbol("person.2.fill", 11, Palette::Color::witnessInk, box, Type::Weight::heavy));
    if (const auto minutes = HistoryPaneState::rowMinutes(row)) line->addWidget(PaneParts::digits(*minutes, 12, Palette::Color::text3, box));
    line->addWidget(PaneParts::symbol("chevron.right", 11, Palette::Color::text4, box, Type::Weight::heavy));
    // Long titles are cut at the tail: the label is given the room left.
    title->setText(title->fontMetrics().elidedText(PaneParts::text(label), Qt::ElideRight, 10000));

    // The lambdas capture the raw state pointer and copies of the id and row, so they need nothing
    // from this call's locals once it returns.
    HistoryPaneState* state = state_.get();
    const std::string id = row.id;
    box->onClick = [state, id] { state->open(id); };
    // Builds the context menu on demand from rowMenu: divider items become separators, and every
    // other item becomes an action enabled as the item says that sends the row and action kind
    // back to the state.
    box->menu = [state, row](QWidget* parent) -> QMenu* {
        auto* menu = new QMenu(parent);
        for (const auto& item : state->rowMenu(row)) {
            if (item.action == HistoryPaneState::MenuItem::Action::divider) {
                menu->addSeparator();
                continue;
            }
            auto* action = menu->addAction(PaneParts::menuTitle(item.title));
            action->setEnabled(item.enabled);
            const auto kind = item.action;
            // The menu is the connection's context, so the connection ends when the menu is
            // destroyed.
            QObject::connect(action, &QAction::triggered, menu, [state, row, kind] { state->menu(row, kind); });
        }
        return menu;
    };
    return box;
}

void HistoryPane::syncSheet()
{
    const auto& fields = state_->state();
    // Editing ended: the sheet is cleared from sheet_ before it is hidden and deleted later, so a
    // render in between never sees it.
    if (!fields.editing) {
        if (sheet_) {
            auto* closing = sheet_.data();
            sheet_.clear();
            closing->hide();
            closing->deleteLater();
        }
        return;
    }
    // A sheet for a different commitment is discarded and a fresh one made below.
    if (sheet_ && sheet_->commitmentId() != fields.editing->id) {
        auto* stale = sheet_.data();
        sheet_.clear();
        stale->hide();
        stale->deleteLater();
    }
    if (!sheet_) {
        HistoryPaneState* state = state_.get();
        CommitmentEditSheet::Hooks hooks{
            [state](const CommitmentEditSheet::Values& values) { state->save(values); },
            [state] { state->remove(); },
            [state] { state->cancelEdit(); },
        };
        // The sheet starts from the state's edit values and deletable flag, and from the witness
        // switch as it stands now.
        sheet_ = new CommitmentEditSheet(fields.editing->id, state_->editValues(), state_->deletable(), deps_.witnessOn && deps_.witnessOn(),
            std::move(hooks), this);
        // QDialog::open shows the sheet window-modal and returns at once.
        sheet_->open();
    }
    // The saving flag and error line are pushed on every render, to a new sheet and to an existing
    // one alike.
    sheet_->setSaving(fields.editSaving);
    sheet_->setErrorLine(fields.editError);
}

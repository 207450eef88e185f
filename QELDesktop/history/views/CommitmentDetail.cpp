/*
 * Renders one commitment in a scroll area: a back button, then three cards for its head (status,
 * witness, edit, heading, finish-line facts, action pills), its facts and its history. render
 * takes a Seen snapshot of every model value the cards read. Only when that snapshot differs from
 * the last one does build make a new content widget and hand it to the scroll area, which deletes
 * the old one. The constructor subscribes render to the model's change signal and calls it once,
 * so the view follows the model. Clicks forward: back and Escape to onBack, Edit to onEdit, pills
 * to the model's action table, history rows to revealLedgerRecap.
 */
#include "history/views/CommitmentDetail.h"

#include "history/views/HistoryViewParts.h"
#include "kit/FactLine.h"
#include "kit/KitStyle.h"
#include "kit/PillButton.h"
#include "kit/WitnessChip.h"
#include "panel/CommitmentDetailLook.h"
#include "panel/PanelModel.h"
#include "panel/StatusTag.h"
#include "session/OutcomeChip.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QAbstractButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

namespace DetailParts = HistoryViewParts;

// Shared padding and spacing for the three cards.
QVBoxLayout* detailSheetColumn(QWidget* sheet)
{
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    return column;
}

PillButton::Style detailPillStyle(CommitmentDetailLook::Action::Style style)
{
    switch (style) {
    case CommitmentDetailLook::Action::Style::live: return PillButton::Style::live;
    case CommitmentDetailLook::Action::Style::ghost: return PillButton::Style::ghost;
    case CommitmentDetailLook::Action::Style::secondary: return PillButton::Style::secondary;
    }
    // Reached only for a value outside the three named styles.
    return PillButton::Style::secondary;
}

// A plain button whose label is a row of widgets; the whole rectangle
// clicks. It draws nothing itself, so its label keeps the kit's colours.
class DetailPlainButton final : public QAbstractButton {
public:
    explicit DetailPlainButton(QWidget* parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }
    // The button is as large as its label row, and minimumSizeHint returns the same so the layout
    // never squeezes it below that.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

QAbstractButton* detailPlainButton(QWidget* label, std::function<void()> action, QWidget* parent)
{
    auto* button = new DetailPlainButton(parent);
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(0, 0, 0, 0);
    label->setParent(button);
    // Without this the label widgets would take the mouse presses and the button would not see
    // them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(label);
    // parent is the connection's context, so the slot is dropped when parent is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, parent, [action = std::move(action)] {
        // The action is copied before it runs, so the call does not depend on the connection's
        // lambda staying alive, for example when the action leads to render replacing the content
        // that owns this button.
        auto run = action;
        if (run) run();
    });
    return button;
}

} // namespace

CommitmentDetail::CommitmentDetail(Deps deps, std::string commitmentId, QString backTitle, std::function<void()> onBack, std::function<void()> onEdit,
    QWidget* parent)
    : QWidget(parent)
    , deps_(std::move(deps))
    , id_(std::move(commitmentId))
    , backTitle_(std::move(backTitle))
    , onBack_(std::move(onBack))
    , onEdit_(std::move(onEdit))
{
    setObjectName("commitmentDetail");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The content widget is resized with the view and never scrolls sideways, so it always fits
    // the view's width.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameStyle(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_);
    // WidgetWithChildrenShortcut means Escape counts only while focus is inside this view.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        auto back = onBack_;
        if (back) back();
    });
    // The subscription is kept in modelChanged_; each model change reruns render, which itself
    // decides whether anything needs rebuilding.
    modelChanged_ = deps_.model.changed.subscribe([this] { render(); });
    render();
}

CommitmentDetail::Seen CommitmentDetail::seen() const
{
    const auto& model = deps_.model;
    Seen now;
    const auto& rows = model.commitments();
    // Looked up by id on each call; with no matching row, now.row stays empty and build shows only
    // the stretch.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.id == id_; });
    if (row != rows.end()) now.row = *row;
    now.ledger = model.ledger();
    now.loadingLedger = model.loadingLedger();
    now.recaps = model.ledgerRecaps();
    now.starting = model.startingCommitmentId();
    now.repeating = model.repeatingCommitmentId();
    now.sessionLive = model.status().session.active.has_value();
    // A missing witnessOn function reads as off.
    now.witnessOn = deps_.witnessOn && deps_.witnessOn();
    return now;
}

void CommitmentDetail::render()
{
    auto now = seen();
    // Nothing is rebuilt when every value the cards read equals the last build; the first call
    // always builds because shown_ is empty.
    if (shown_ && *shown_ == now) return;
    build(now);
    shown_ = std::move(now);
}

void CommitmentDetail::build(const Seen& now)
{
    // Each build makes a whole new content tree rather than patching the old one.
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    if (now.row) {
        auto* label = new QWidget;
        auto* line = new QHBoxLayout(label);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(DetailParts::symbol("xmark", 11, Palette::Color::text3, label, Type::Weight::heavy));
        auto* title = DetailParts::label("", Type::Role::callout, Palette::Color::text3, label, false);
        title->setBaseSize(11, Type::Weight::semibold);
        title->setText(backTitle_);
        line->addWidget(title);
        auto* back = detailPlainButton(label, onBack_, content);
        back->setObjectName("back");
        back->setAccessibleName(backTitle_);
        back->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        column->addWidget(back, 0, Qt::AlignLeft);
        column->addWidget(headSheet(*now.row, content));
        column->addWidget(aboutSheet(*now.row, content));
        column->addWidget(historySheet(*now.row, content));
    }
    column->addStretch(1);
    // QScrollArea deletes the previously set widget here, and with it every button and card of the
    // last build.
    scroll_->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on
}

QWidget* CommitmentDetail::headSheet(const SupabaseClient::CommitmentRow& row, QWidget* parent)
{
    auto& model = deps_.model;
    // Offers decide whether Edit appears and which actions are offered.
    const auto offers = CommitmentDetailLook::Offers::of(row, model);
    auto* sheet = new HistoryCard(Palette::Color::card, true, parent);
    sheet->setObjectName("headSheet");
    auto* column = detailSheetColumn(sheet);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(new StatusTag(CommitmentDetailLook::shownStatus(row), true, sheet));
    // A row without a level shows the "guard" chip.
    statusRow->addWidget(new WitnessChip(row.level.value_or("guard"), deps_.witnessOn && deps_.witnessOn(), sheet));
    statusRow->addStretch(1);
    if (offers.editable) {
        auto* label = new QWidget;
        auto* line = new QHBoxLayout(label);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(DetailParts::symbol("square.and.pencil", 12, Palette::Color::accentInk, label));
        line->addWidget(DetailParts::sized("Edit", 11, Type::Weight::semibold, Palette::Color::accentInk, label, false));
        auto* edit = detailPlainButton(label, onEdit_, sheet);
        edit->setObjectName("edit");
        edit->setAccessibleName(tr("Edit"));
        edit->setToolTip(tr("Edit or delete"));
        edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        statusRow->addWidget(edit);
    }
    column->addLayout(statusRow);

    auto* heading = DetailParts::label(CommitmentDetailLook::heading(row), Type::Role::cardTitle, Palette::Color::text, sheet);
    heading->setObjectName("heading");
    column->addWidget(heading);
    // Facts with no value or an empty value add no line.
    const auto fact = [&](const char* label, const std::optional<std::string>& value) {
        if (!value || value->empty()) return;
        column->addWidget(new FactLine(QString::fromUtf8(label), DetailParts::text(*value), sheet, 76, Palette::Color::text2));
    };
    fact("Done when", row.dod);
    fact("First move", row.first_action);
    fact("At least", row.minimum);
    // The witness sentence appears only when the look returns one for this row and witness
    // setting.
    if (const auto sentence = CommitmentDetailLook::witnessSentence(row, deps_.witnessOn && deps_.witnessOn()))
        column->addWidget(DetailParts::sized(*sentence, 12, Type::Weight::regular, Palette::Color::witnessInk, sheet));

    const auto actions = CommitmentDetailLook::actions(row, offers, model);
    if (!actions.empty()) {
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 2, 0, 0);
        buttons->setSpacing(8);
        for (const auto& action : actions) {
            auto& table = model.actions;
            // The id is copied into each handler while the table is captured by reference, so the
            // hook is looked up when the pill is clicked, and a missing hook makes the click do
            // nothing.
            const std::string id = row.id;
            std::function<void()> run;
            switch (action.kind) {
            case CommitmentDetailLook::Action::Kind::start: run = [&table, id] { if (table.startSession) table.startSession(id); }; break;
            case CommitmentDetailLook::Action::Kind::setAside: run = [&table, id] { if (table.setAsideCommitment) table.setAsideCommitment(id); }; break;
            case CommitmentDetailLook::Action::Kind::repeat: run = [&table, id] { if (table.repeatCommitment) table.repeatCommitment(id); }; break;
            case CommitmentDetailLook::Action::Kind::putBack: run = [&table, id] { if (table.putBackCommitment) table.putBackCommitment(id); }; break;
            }
            auto* pill = new PillButton(DetailParts::text(action.label), detailPillStyle(action.style), std::move(run), sheet);
            // Width, enabled state and tooltip all come from the look's action; an empty tooltip
            // sets none.
            pill->setFixedWidth(action.width);
            pill->setEnabled(action.enabled);
            if (!action.tooltip.empty()) pill->setToolTip(DetailParts::text(action.tooltip));
            buttons->addWidget(pill);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
    }
    return sheet;
}

QWidget* CommitmentDetail::aboutSheet(const SupabaseClient::CommitmentRow& row, QWidget* parent)
{
    auto* sheet = new HistoryCard(Palette::Color::card, true, parent);
    sheet->setObjectName("aboutSheet");
    auto* column = detailSheetColumn(sheet);
    column->addWidget(DetailParts::caption("THIS COMMITMENT", Palette::Color::text3, sheet));
    // Each fact is a row: a 16-wide, top-aligned symbol beside its label over its value; the
    // value's accessible name is the label.
    for (const auto& fact : CommitmentDetailLook::about(row, deps_.locale)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* mark = DetailParts::symbol(fact.symbol.c_str(), 12, Palette::Color::text3, sheet);
        mark->setFixedWidth(16);
        mark->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        line->addWidget(mark, 0, Qt::AlignTop);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        words->addWidget(DetailParts::label(fact.label, Type::Role::label, Palette::Color::text3, sheet, false));
        auto* value = DetailParts::sized(fact.value, 12, Type::Weight::regular, Palette::Color::text2, sheet);
        value->setAccessibleName(DetailParts::text(fact.label));
        words->addWidget(value);
        line->addLayout(words, 1);
        column->addLayout(line);
    }
    return sheet;
}

QWidget* CommitmentDetail::historySheet(const SupabaseClient::CommitmentRow& row, QWidget* parent)
{
    auto& model = deps_.model;
    auto* sheet = new HistoryCard(Palette::Color::card, true, parent);
    sheet->setObjectName("historySheet");
    auto* column = detailSheetColumn(sheet);
    column->addWidget(DetailParts::caption("WHAT HAPPENED", Palette::Color::text3, sheet));
    const auto history = CommitmentDetailLook::history(row, model.ledger());
    // Three outcomes: loading shows a busy bar, rows lists the entries with a hint to click one,
    // empty shows a note.
    switch (CommitmentDetailLook::historyState(model, history)) {
    case CommitmentDetailLook::HistoryState::loading: {
        auto* spinner = new QProgressBar(sheet);
        spinner->setObjectName("historySpinner");
        // A 0 to 0 range turns the progress bar into a busy indicator.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(KitStyle::scaled(16, sheet), KitStyle::scaled(16, sheet));
        column->addWidget(spinner);
        break;
    }
    case CommitmentDetailLook::HistoryState::rows:
        for (const auto& entry : history) {
            auto* box = new QWidget(sheet);
            auto* stack = new QVBoxLayout(box);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(4);
            auto* label = new QWidget;
            auto* line = new QHBoxLayout(label);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            // Entries with an outcome get its chip; the rest get a badge reading Evaporated for
            // the Evaporated kind and Set aside for any other.
            if (const auto* outcome = entry.outcome())
                line->addWidget(new OutcomeChip(*outcome, label));
            else
                line->addWidget(DetailParts::badge(std::holds_alternative<LedgerData::Entry::Evaporated>(entry.kind) ? "Evaporated" : "Set aside", label));
            line->addSpacing(6);
            line->addStretch(1);
            const auto when = CommitmentDetailLook::entryTime(entry, deps_.locale);
            line->addWidget(DetailParts::digits(when, 12, Palette::Color::text3, label));
            // The handler holds a model pointer and its own copy of the entry, because history is
            // a local of this call and is gone by the time of the click.
            PanelModel* owner = &model;
            auto* button = detailPlainButton(label, [owner, entry] { owner->revealLedgerRecap(entry); }, box);
            button->setObjectName("historyRow");
            button->setAccessibleName(DetailParts::text(when));
            stack->addWidget(button);
            // Once the model holds a recap for this entry id, the recaps are part of Seen, so the
            // next render rebuilds and shows it under the row.
            const auto recap = model.ledgerRecaps().find(entry.id);
            if (recap != model.ledgerRecaps().end())
                stack->addWidget(DetailParts::sized(recap->second, 12, Type::Weight::regular, Palette::Color::text3, box));
            column->addWidget(box);
        }
        column->addWidget(DetailParts::sized("Click a session for its recap.", 12, Type::Weight::regular, Palette::Color::text3, sheet));
        break;
    case CommitmentDetailLook::HistoryState::empty:
        column->addWidget(DetailParts::sized("No sessions yet. The first one will show up here.", 12, Type::Weight::regular, Palette::Color::text3, sheet));
        break;
    }
    return sheet;
}

void CommitmentDetail::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The record is loaded on showing only when the model holds none; a held record is reused as
    // is.
    if (!deps_.model.ledger()) deps_.model.reloadLedger();
}

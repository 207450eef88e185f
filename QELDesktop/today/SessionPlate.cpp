/*
 * Builds and refreshes the live session plate as a fixed column of row slots, each holding at most
 * one built widget. render reads the model's live session, turns it into a look through
 * SessionPlateLook, compares that look with the one drawn last and calls fill only for rows whose
 * inputs changed. fill swaps a slot's widget and hides the slot when it is empty. A help card's
 * pills go through hold and updateHold, which keep them disabled until the model's overtime, stall
 * offer or active session changes, or until kCardHoldLimit runs out. The stuck hint popover is
 * driven by an OnceHintState through syncHint and showHint, and is anchored to the stuck pill that
 * buildControls records.
 */
#include "today/SessionPlate.h"

#include "coach_panel/FitRow.h"
#include "coach_panel/InstrumentButton.h"
#include "kit/Copy.h"
#include "kit/DisclosureRow.h"
#include "kit/FactLine.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"
#include "kit/MoveDoneButton.h"
#include "kit/OnceHintState.h"
#include "kit/PillButton.h"
#include "kit/Popover.h"
#include "kit/SessionCard.h"
#include "kit/StatusBadge.h"
#include "kit/StuckHintContent.h"
#include "kit/WitnessChip.h"
#include "today/AskZelkorButton.h"
#include "today/PlateParts.h"
#include "today/SessionClockRow.h"
#include "today/StuckCardView.h"
#include "workspace/views/WorkspaceInspector.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using PlateParts::label;

// Model strings go into QString through fromStdString, which reads them as UTF-8.
QString plateText(const std::string& text) { return QString::fromStdString(text); }

PillButton::Style plateStyle(SessionPlateLook::PillStyle style)
{
    switch (style) {
    case SessionPlateLook::PillStyle::primary: return PillButton::Style::primary;
    case SessionPlateLook::PillStyle::secondary: return PillButton::Style::secondary;
    case SessionPlateLook::PillStyle::ghost: return PillButton::Style::ghost;
    }
    // Reached only for a value that matches no enumerator, which falls back to the secondary
    // style.
    return PillButton::Style::secondary;
}

// The workspace question's soft rounded box.
class PlateQuestionBox final : public QWidget {
public:
    explicit PlateQuestionBox(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the 1-pixel stroke inside the widget's rect, so no edge of
        // the outline is clipped; the corner radius is 10.
        const auto shape = KitStyle::continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
        painter.fillPath(shape, KitStyle::color(Palette::Color::onSessionInk, this, 0.06));
        painter.strokePath(shape, QPen(KitStyle::color(Palette::Color::onSessionHair, this), 1));
    }
};

// Returns a margin-less container and hands out its vertical layout through column for the caller
// to fill. Every call here passes a null parent, so the box has no owner until fill adds it to a
// slot.
QWidget* plateBox(QWidget* parent, QVBoxLayout*& column, int spacing)
{
    auto* box = new QWidget(parent);
    column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return box;
}

} // namespace

// All rowCount slots are made up front, hidden and in Row order, so a row keeps its place in the
// column whichever other rows are empty. Both the model and the stuck flow trigger a full render
// on any change.
SessionPlate::SessionPlate(Deps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps))
{
    setObjectName("sessionPlate");
    setAccessibleName(QStringLiteral("Live session"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SessionCard(this);
    outer->addWidget(card);
    auto* content = new QWidget(card);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    card->body()->addWidget(content);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);
    for (int i = 0; i < rowCount; ++i) {
        auto* slot = new QWidget(content);
        auto* box = new QVBoxLayout(slot);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        slot->hide();
        rows_[static_cast<std::size_t>(i)] = slot;
        column_->addWidget(slot);
    }
    // The clock row is made once and is never passed to fill again, so it keeps living across
    // renders; fill reparents it into the clock slot.
    clockRow_ = new SessionClockRow(deps_.clock, deps_.queue);
    fill(clock, clockRow_);

    modelChanged_ = deps_.model.changed.subscribe([this] { render(); });
    flowChanged_ = deps_.model.stuck->onChange([this] { render(); });
    // The first render builds every row, provided the model already has a live session.
    render();
}

SessionPlate::~SessionPlate()
{
    // hint_ is a QPointer, so it is null if the popover is already gone, and deleting null does
    // nothing.
    delete hint_.data();
}

// Empties the slot, schedules every old widget except made for deletion, then adds made. Passing
// the widget already in the slot keeps it alive, and passing nullptr leaves the slot empty and
// hidden.
void SessionPlate::fill(Row row, QWidget* made)
{
    auto* slot = rows_[static_cast<std::size_t>(row)];
    auto* box = static_cast<QVBoxLayout*>(slot->layout());
    // The old row may be the one whose click brought this change: it goes
    // once the click has returned.
    while (auto* item = box->takeAt(0)) {
        if (auto* w = item->widget(); w && w != made) {
            w->hide();
            w->deleteLater();
        }
        // Only the layout item is deleted here; its widget was either scheduled above or is made.
        delete item;
    }
    if (made) box->addWidget(made);
    slot->setVisible(made != nullptr);
}

void SessionPlate::render()
{
    const auto& live = deps_.model.status().session.active;
    // Without a live session nothing changes, so the plate keeps the rows it drew last.
    if (!live) return;
    const SessionView::Active active = *live;
    // False on the first render, because active_ is still empty.
    const bool newSession = active_ && active_->sessionId != active.sessionId;
    active_ = active;
    // A new session starts the stuck flow afresh; the details and the hint
    // stay as they are.
    if (newSession) deps_.model.stuck->sessionChanged();
    // Runs before the look is built, so a hold that this snapshot answers is released and heldNow
    // below sees it gone, rebuilding the card with enabled pills.
    updateHold();

    // witnessOn may be an empty std::function, so it is checked before it is called.
    const auto look = SessionPlateLook::plate(SessionPlateLook::Inputs::from(deps_.model, active, deps_.witnessOn && deps_.witnessOn()));
    // The step line is diffed against shownStep_ rather than shown_, because its look is built
    // separately and only when the plate look allows one.
    const auto step = look.stepLine ? std::optional(SessionPlateLook::stepLine(active, deps_.model.completingMove(), deps_.model.moveNotice()))
                                    : std::nullopt;
    const bool all = !drawn_;
    drawn_ = true;
    // The previous look, kept for the row-by-row comparisons below.
    const auto before = shown_;
    shown_ = look;

    if (all || look.badge != before.badge || look.mode != before.mode) fill(header, buildHeader());
    if (all || look.outcome != before.outcome) {
        auto* outcomeLabel = label(look.outcome, Type::Role::screenTitle, Palette::Color::text);
        outcomeLabel->setRole(Type::Role::screenTitle, Type::Weight::bold);
        outcomeLabel->setObjectName("sessionOutcome");
        fill(outcome, outcomeLabel);
    }
    // Called on every render; the clock row redraws from each reading itself.
    clockRow_->setActive(active);
    if (all || step != shownStep_) {
        shownStep_ = step;
        // Written as Row::step because the local variable step hides the enumerator.
        fill(Row::step, step ? buildStep(*step) : nullptr);
    }
    if (all || look.question != before.question) fill(question, look.question ? buildQuestion() : nullptr);
    if (all || look.notice != before.notice) {
        auto* line = look.notice ? label(*look.notice, Type::Role::callout, Palette::Color::text3) : nullptr;
        if (line) line->setObjectName("workspaceNotice");
        fill(notice, line);
    }

    // True only while the hold belongs to the card now shown; a change in it rebuilds the card, so
    // its pills come back enabled or disabled.
    const bool heldNow = held_ && held_->card == look.card;
    const auto recovering = SessionPlateLook::recoveringCard(deps_.model.stuck->state());
    // The stuck card is built once, when it first appears, when another card was shown before, or
    // when the QPointer has been cleared, and then every render pushes the session into it through
    // show.
    if (look.card == SessionPlateLook::Card::stuck) {
        if (all || before.card != look.card || !stuckCard_) fill(card, buildCard(active));
        stuckCard_->show(active);
    } else if (all || look.card != before.card || heldNow != shownHeld_ ||
               (look.card == SessionPlateLook::Card::recovering && recovering != shownRecovering_)) {
        fill(card, buildCard(active));
    }
    shownHeld_ = heldNow;
    shownRecovering_ = recovering;

    // Rebuilding the controls also tears down the stuck hint and its state, because the pill it is
    // anchored to is replaced.
    if (all || look.controls != before.controls || look.pills != before.pills || look.finish != before.finish) fill(controls, buildControls());
    if (all || look.summary != before.summary || look.footer != before.footer || look.shield != before.shield) fill(detailsRow, buildDetailsRow());
    const auto& workspaceLive = deps_.model.workspaceLive();
    // Details are built only while open; shownLive_ is still updated while they are closed, so a
    // later change is measured from the latest workspace.
    if (showingDetails_ && (all || look.details != before.details || workspaceLive != shownLive_)) fill(details, buildDetails(active));
    shownLive_ = workspaceLive;
    // Last, so stuckPill_ already points at the pill that buildControls just made.
    syncHint();
}

// ---------------------------------------------------------------- Rows

QWidget* SessionPlate::buildHeader() const
{
    // Reads shown_, so it is correct only after render has stored the new look.
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    auto* badge = new StatusBadge(plateText(shown_.badge.label), shown_.badge.color, row);
    badge->setObjectName("sessionBadge");
    badge->setAccessibleName(plateText(shown_.badge.label));
    box->addWidget(badge);
    box->addStretch(1);
    box->addWidget(new WitnessChip(shown_.mode, deps_.witnessOn && deps_.witnessOn(), row));
    return row;
}

QWidget* SessionPlate::buildStep(const SessionPlateLook::StepLine& line)
{
    QVBoxLayout* column = nullptr;
    auto* box = plateBox(nullptr, column, 4);
    box->setObjectName("sessionStepLine");
    column->addSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    if (line.label) {
        auto* tag = label(*line.label, Type::Role::body, Palette::Color::text3, box, false);
        tag->setRole(Type::Role::body, Type::Weight::medium);
        head->addWidget(tag);
    }
    head->addStretch(1);
    // The button runs summonCoach only when the model has that action set.
    head->addWidget(new AskZelkorButton(deps_.model.status().summonGesture, [this] {
        if (deps_.model.actions.summonCoach) deps_.model.actions.summonCoach();
    }, box));
    column->addLayout(head);
    if (line.kind != SessionPlateLook::StepLine::Kind::none) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        if (line.kind == SessionPlateLook::StepLine::Kind::standing) {
            auto* text = label(line.text, Type::Role::headline, Palette::Color::text, box);
            text->setObjectName("sessionStep");
            row->addWidget(text, 1);
            // The standing move is copied into the click, so Done completes the move this line
            // showed.
            auto standing = *line.standing;
            auto* done = new MoveDoneButton([this, standing] { deps_.model.completeMove(standing); }, box);
            done->setObjectName("sessionStepDone");
            done->setBusy(line.busy);
            row->addWidget(done, 0, Qt::AlignTop);
        } else {
            auto* text = label(line.text, Type::Role::body, Palette::Color::text3, box);
            text->setObjectName("sessionStepEmpty");
            row->addWidget(text, 1);
            if (line.nextStep) {
                // Offered only when the line asks for it, which stepLine turns off while a move is
                // being completed.
                auto* next = QuietChoice::make(plateText(SessionPlateLook::kNextStep), false, [this] { deps_.model.askForNextMove(); }, box);
                next->setObjectName("sessionNextStep");
                row->addWidget(next, 0, Qt::AlignTop);
            }
        }
        column->addLayout(row);
    }
    if (line.notice) column->addWidget(label(*line.notice, Type::Role::callout, Palette::Color::text3, box));
    return box;
}

QWidget* SessionPlate::buildQuestion()
{
    // Called only when shown_.question is set, since render checks it before building and the
    // label below dereferences it.
    auto* box = new PlateQuestionBox;
    box->setObjectName("workspaceQuestion");
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    column->addWidget(label(*shown_.question, Type::Role::body, Palette::Color::text, box));
    auto* choices = new FitRow(6, 6, box);
    // The click handlers hold a reference to the model's actions, so the model must outlive these
    // buttons.
    auto& actions = deps_.model.actions;
    choices->addWidget(QuietChoice::make(QStringLiteral("Add to workspace"), false, [&actions] {
        if (actions.addCurrentToWorkspace) actions.addCurrentToWorkspace(true);
    }));
    choices->addWidget(QuietChoice::make(QStringLiteral("Just this session"), false, [&actions] {
        if (actions.addCurrentToWorkspace) actions.addCurrentToWorkspace(false);
    }));
    choices->addWidget(QuietChoice::make(QStringLiteral("Not for this work"), false, [&actions] {
        if (actions.rejectCurrentForWorkspace) actions.rejectCurrentForWorkspace();
    }));
    column->addWidget(choices);
    return box;
}

QWidget* SessionPlate::buildCard(const SessionView::Active& active)
{
    using SessionPlateLook::Card;
    auto& actions = deps_.model.actions;
    // Computed here, so pills built while their card is held start out disabled.
    const bool heldNow = held_ && held_->card == shown_.card;
    switch (shown_.card) {
    case Card::none: return nullptr;
    case Card::stuck: {
        auto* view = new StuckCardView(deps_.model.stuck, actions);
        // Recorded so that render can feed this view each new session without rebuilding it.
        stuckCard_ = view;
        return view;
    }
    case Card::recovering: {
        QVBoxLayout* column = nullptr;
        auto* box = plateBox(nullptr, column, 8);
        box->setObjectName("recoveringCard");
        PlateParts::cardHead(column, "Back to it. One small move.", 13, std::nullopt, box);
        const auto look = SessionPlateLook::recoveringCard(deps_.model.stuck->state());
        if (look.error) column->addWidget(label(*look.error, Type::Role::callout, Palette::Color::dangerInk, box));
        auto* row = new QHBoxLayout;
        auto flow = deps_.model.stuck;
        // active is taken by copy when the card is built; render rebuilds this card when the card,
        // the hold or the recovering look changes, not on every new session reading.
        auto* resume = new PillButton(QStringLiteral("Resume"), PillButton::Style::primary, [flow, active, &actions] { flow->take(active, actions); }, box);
        resume->setMaximumWidth(200);
        resume->setEnabled(look.resumeEnabled);
        row->addWidget(resume);
        row->addStretch(1);
        column->addLayout(row);
        return box;
    }
    case Card::stall: {
        QVBoxLayout* column = nullptr;
        auto* box = plateBox(nullptr, column, 8);
        box->setObjectName("stallCard");
        PlateParts::cardHead(column, "Want a smaller next move?", 15, std::string("Zelkor can break this down into one step you can start right now."), box);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // hold runs first, so the pills are disabled before either action can trigger a render;
        // the stall offer is answered yes and the session is then sent to the stuck control.
        auto* breakDown = new PillButton(QStringLiteral("Break it down"), PillButton::Style::primary, [this, &actions] {
            hold(Card::stall);
            if (actions.answerStall) actions.answerStall(true);
            if (actions.sessionControl) actions.sessionControl(SessionControl::stuck);
        }, box);
        breakDown->setMaximumWidth(170);
        auto* fine = new PillButton(QStringLiteral("I'm fine"), PillButton::Style::ghost, [this, &actions] {
            hold(Card::stall);
            if (actions.answerStall) actions.answerStall(false);
        }, box);
        fine->setMaximumWidth(120);
        // Both pills share the hold rule: disabled while this card is held.
        for (auto* pill : {breakDown, fine}) {
            pill->setEnabled(!heldNow);
            row->addWidget(pill);
        }
        row->addStretch(1);
        column->addLayout(row);
        return box;
    }
    case Card::misestimated: {
        QVBoxLayout* column = nullptr;
        auto* box = plateBox(nullptr, column, 8);
        box->setObjectName("misestimatedCard");
        PlateParts::cardHead(column, "Bigger than planned?", 15,
            std::string("You are past the plan and still going. Give it more time, or land it where it is."), box);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // One extension pill for each minute count in kExtensions, each holding the card before it
        // asks for the extension.
        for (int minutes : SessionPlateLook::kExtensions) {
            auto* extend = new PillButton(QStringLiteral("+%1 min").arg(minutes), PillButton::Style::secondary, [this, &actions, minutes] {
                hold(Card::misestimated);
                if (actions.extendSession) actions.extendSession(minutes);
            }, box);
            extend->setMaximumWidth(96);
            extend->setEnabled(!heldNow);
            row->addWidget(extend);
        }
        auto* land = new PillButton(QStringLiteral("Land it here"), PillButton::Style::ghost, [this, &actions] {
            hold(Card::misestimated);
            if (actions.sessionControl) actions.sessionControl(SessionControl::end);
        }, box);
        land->setMaximumWidth(150);
        land->setEnabled(!heldNow);
        row->addWidget(land);
        row->addStretch(1);
        column->addLayout(row);
        return box;
    }
    }
    return nullptr;
}

QWidget* SessionPlate::buildControls()
{
    // The hint state and any open popover are dropped because they are tied to the stuck pill that
    // this rebuild replaces; stuckPill_ is set again only if a stuck pill is built.
    hintState_.reset();
    if (hint_) {
        hint_->dismiss();
        hint_->deleteLater();
        hint_ = nullptr;
    }
    stuckPill_ = nullptr;
    // A null result leaves the controls slot empty and hidden.
    if (shown_.controls == SessionPlateLook::Controls::none) return nullptr;
    QVBoxLayout* column = nullptr;
    auto* box = plateBox(nullptr, column, 0);
    box->setObjectName("sessionControls");
    auto& actions = deps_.model.actions;
    // The phone line variant has no pills, so stuckPill_ stays null and syncHint does nothing.
    if (shown_.controls == SessionPlateLook::Controls::phoneLine) {
        column->addSpacing(2);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(PlateParts::symbol("iphone", 11, Palette::Color::text3, box));
        row->addWidget(label(SessionPlateLook::kPhoneLine, Type::Role::body, Palette::Color::text3, box));
        row->addStretch(1);
        column->addLayout(row);
        return box;
    }
    column->addSpacing(2);
    column->addWidget(PlateParts::hair(box));
    column->addSpacing(2 + 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const auto& pill : shown_.pills) {
        const auto control = pill.control;
        auto* button = new PillButton(plateText(pill.title), plateStyle(pill.style), [&actions, control] {
            if (actions.sessionControl) actions.sessionControl(control);
        }, box);
        button->setMaximumWidth(SessionPlateLook::kControlPillMax);
        // Kept as the anchor for the stuck hint popover.
        if (control == SessionControl::stuck) stuckPill_ = button;
        row->addWidget(button);
    }
    if (shown_.finish) {
        auto* finish = new PillButton(plateText(SessionPlateLook::kFinish), PillButton::Style::ghost, [&actions] {
            if (actions.finishSession) actions.finishSession();
        }, box);
        finish->setFixedWidth(SessionPlateLook::kFinishWidth);
        row->addWidget(finish);
    }
    row->addStretch(1);
    column->addLayout(row);
    return box;
}

QWidget* SessionPlate::buildDetailsRow()
{
    auto* row = new QWidget;
    row->setObjectName("sessionDetailsRow");
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    const auto summary = shown_.summary ? std::optional(plateText(*shown_.summary)) : std::nullopt;
    // The disclosure starts in the current open state, and its click toggles the details without
    // rebuilding this row.
    auto* disclosure = new DisclosureRow(plateText(SessionPlateLook::kDetailsTitle), summary, showingDetails_, [this] { toggleDetails(); }, row);
    disclosure->setObjectName("sessionDetailsToggle");
    box->addWidget(disclosure);
    box->addSpacing(8);
    box->addStretch(1);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(PlateParts::symbol("shield.lefthalf.filled", 12, shown_.shield, row));
    auto* caught = label(shown_.footer, Type::Role::callout, Palette::Color::text3, row, false);
    caught->setObjectName("sessionDriftFooter");
    footer->addWidget(caught);
    box->addLayout(footer);
    return row;
}

QWidget* SessionPlate::buildDetails(const SessionView::Active& active)
{
    const auto& d = shown_.details;
    QVBoxLayout* column = nullptr;
    auto* box = plateBox(nullptr, column, 8);
    box->setObjectName("sessionDetails");
    column->addWidget(PlateParts::hair(box));
    // Each fact line appears only when the look has a value for it.
    if (d.doneWhen) {
        auto* fact = new FactLine(QStringLiteral("Done when"), plateText(*d.doneWhen), box, 76);
        column->addWidget(fact);
    }
    if (d.witnessLine) {
        auto* witness = label(*d.witnessLine, Type::Role::callout, Palette::Color::witnessInk, box, false);
        column->addWidget(witness);
    }
    if (d.contextLine) {
        if (d.contextEditable) {
            auto* button = new PlateTextButton(plateText(*d.contextLine), "pencil", [this] { openEditor(); }, box);
            button->setToolTip(QString::fromUtf8(Copy::expectingEditHint.data(), static_cast<qsizetype>(Copy::expectingEditHint.size())));
            button->setObjectName("sessionContextLine");
            column->addWidget(button);
        } else {
            auto* line = label(*d.contextLine, Type::Role::body, Palette::Color::text2, box);
            line->setObjectName("sessionContextLine");
            column->addWidget(line);
        }
    }
    // The inspector needs both the look's flag and a workspace that is live when the details are
    // built.
    if (d.inspector && deps_.model.workspaceLive()) {
        auto& actions = deps_.model.actions;
        column->addWidget(new WorkspaceInspector(*deps_.model.workspaceLive(), [&actions] {
            if (actions.restoreWorkspace) actions.restoreWorkspace();
        }, box));
    }
    (void)active;
    return box;
}

void SessionPlate::toggleDetails()
{
    // The open state lives on the plate, so it survives rebuilds of the details row, and the
    // existing disclosure is updated in place.
    showingDetails_ = !showingDetails_;
    if (auto* row = rows_[detailsRow]->findChild<DisclosureRow*>()) row->setOpen(showingDetails_);
    // Details are built only when opening and after a session has been rendered; closing passes
    // nullptr, which empties and hides the slot.
    fill(details, showingDetails_ && active_ ? buildDetails(*active_) : nullptr);
}

void SessionPlate::openEditor()
{
    // Does nothing without a rendered session or when it has no commitment id.
    if (!active_ || active_->commitmentId.empty()) return;
    deps_.model.requestEdit(active_->commitmentId);
    deps_.model.setSection(PanelModel::Section::history);
}

// ---------------------------------------------------------------- Card hold

void SessionPlate::hold(SessionPlateLook::Card card)
{
    const auto& status = deps_.model.status();
    if (!active_) return;
    // The snapshot keeps the three status fields whose change counts as the answer in updateHold,
    // plus the session as it was rendered.
    held_ = Hold{card, status.overtime, status.stallOffer, *active_};
    // When the limit runs out, the hold is dropped and render rebuilds the card with its pills
    // enabled.
    holdLimit_ = deps_.queue.after(kCardHoldLimit, [this] {
        held_.reset();
        render();
    });
    // Disable in place: the pill being clicked is still on the stack.
    if (auto* row = rows_[Row::card]) {
        for (auto* pill : row->findChildren<PillButton*>()) pill->setEnabled(false);
    }
    // Marks the hold as already drawn, so the next render does not rebuild the card only because
    // heldNow turned true.
    shownHeld_ = true;
}

void SessionPlate::updateHold()
{
    if (!held_) return;
    const auto& status = deps_.model.status();
    // Any differing field ends the hold; for example, overtime going from true to false after an
    // extension, or a new or changed session reading.
    const bool answered = status.overtime != held_->overtime || status.stallOffer != held_->stallOffer || !active_ || !(*active_ == held_->active);
    if (!answered) return;
    held_.reset();
    // Dropping the handle here ends the pending release of the hold.
    holdLimit_ = {};
}

Popover* SessionPlate::hint() const { return hint_.data(); }
StuckCardView* SessionPlate::stuckCard() const { return stuckCard_.data(); }

// False until syncHint has created a hint state.
bool SessionPlate::hintOpen() const { return hintState_ && hintState_->open(); }

// ---------------------------------------------------------------- Stuck hint

void SessionPlate::syncHint()
{
    // Without a stuck pill there is nothing to anchor a hint to, so the hint state is left as it
    // is.
    if (!stuckPill_) return;
    const bool due = SessionPlateLook::stuckHintDue(deps_.model.status(), deps_.model.section());
    const bool inFront = deps_.model.windowInFront();
    // The first call with a stuck pill creates the state with a hook that claims the hint and a
    // hook that shows or hides it, and starts it from the current eligibility and window state;
    // later calls only update those two inputs.
    if (!hintState_) {
        hintState_ = std::make_unique<OnceHintState>(deps_.clock, deps_.queue, OnceHintState::Hooks{
            [this] {
                if (deps_.model.actions.claimHint) (void)deps_.model.actions.claimHint(FirstSession::Hint::stuck);
            },
            [this](bool open) { showHint(open); }});
        hintState_->appear(due, inFront);
        return;
    }
    hintState_->setEligible(due);
    hintState_->setInFront(inFront);
}

void SessionPlate::showHint(bool open)
{
    // Closing dismisses the popover and schedules its deletion; closing when none is shown does
    // nothing.
    if (!open) {
        if (hint_) {
            hint_->dismiss();
            hint_->deleteLater();
            hint_ = nullptr;
        }
        return;
    }
    // At most one popover is shown, and it needs both the anchor pill and a session for its
    // minutes.
    if (hint_ || !stuckPill_ || !active_) return;
    // Closing from inside the hint claims it, tells the hint state it is closed, and then removes
    // the popover.
    auto* content = new StuckHintContent(SessionPlateLook::committedMinutes(*active_), [this] {
        if (deps_.model.actions.claimHint) (void)deps_.model.actions.claimHint(FirstSession::Hint::stuck);
        if (hintState_) hintState_->setOpen(false);
        showHint(false);
    });
    hint_ = new Popover(Popover::Kind::nonGrabbing, content, stuckPill_);
    hint_->setObjectName("stuckHint");
    hint_->present();
}

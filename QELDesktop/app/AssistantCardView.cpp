/*
 * Builds the coach card's content and rebuilds it whenever the model changes. choose swaps between
 * a bar and an intervention card according to the surface BarGeometry computes, reusing the widget
 * already there and only resizing or relaying it. Presses in either go to model operations through
 * lambdas that capture the model rather than the view. The intervention card's text field is one
 * composer kept for the view's life; CardComposerDock lends it to each intervention build and
 * hands it back with its focus state when that build is deleted.
 */
#include "app/AssistantCardView.h"

#include "coach/AssistantModel.h"
#include "coach/CoachBar.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr Seconds kCardRest{30.0};

// Holds the card's composer while one build of the intervention card shows
// it, and hands it back before the build is deleted.
class CardComposerDock final : public QWidget {
public:
    CardComposerDock(AssistantComposer* composer, bool* focused) : composer_(composer), focused_(focused)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        composer->setParent(this);
        layout->addWidget(composer);
        composer->show();
    }
    ~CardComposerDock() override
    {
        // The composer is unparented before the dock's children are deleted, so it survives, and
        // its focus is saved first for the next dock. A null QPointer means it is already gone.
        if (!composer_) return;
        *focused_ = composer_->field()->hasFocus();
        composer_->hide();
        composer_->setParent(nullptr);
    }

private:
    QPointer<AssistantComposer> composer_;
    bool* focused_;
};

} // namespace

AssistantCardView::AssistantCardView(AssistantModel& model, Parts parts, std::function<void(QSize)> onResize, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , parts_(std::move(parts))
    , onResize_(std::move(onResize))
{
    setObjectName(QStringLiteral("assistantCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The card takes exactly its content's size, so switching between bar and intervention resizes
    // the view.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Without a composer factory of its own, the intervention card gets the shared composer, so
    // text and focus survive rebuilds.
    if (!parts_.intervention.composer) {
        parts_.intervention.composer = [this](InterventionCardModel&, const QString& placeholder) { return dockComposer(placeholder); };
    }
    modelSubscription_ = model_.onChanged([this] { choose(); });
    if (parts_.presence) {
        shown_ = parts_.presence->shown();
        // Copied before the first choose, which builds the bar from parts_.bar.
        parts_.bar.pillWidth = parts_.presence->pillWidth();
        presenceSubscription_ = parts_.presence->onChanged([this](bool shown) { setShown(shown); });
    }
    choose();
    // The card came on screen: a beat clock starts again, else the rest clock.
    const auto pending = model_.pendingClock();
    // A pending beat clock restarts with its own delay; any other case, including no pending
    // clock, arms the 30 s rest clock.
    if (pending && pending->second == AssistantModel::ClockKind::beat) model_.arm(pending->first, AssistantModel::ClockKind::beat);
    else model_.arm(kCardRest, AssistantModel::ClockKind::rest);
}

// This runs before QWidget deletes its children. A docked composer is deleted first, leaving the
// dock's QPointer null so the dock skips it. An undocked one has no parent to delete it.
AssistantCardView::~AssistantCardView() { delete talk_; }

QWidget* AssistantCardView::dockComposer(const QString& placeholder)
{
    AssistantModel* m = &model_; // outlives the card
    if (!talk_) {
        AssistantComposer::Hooks hooks;
        hooks.edited = [m](const std::string& text) {
            m->setInput(text);
            if (const auto pending = m->pendingClock()) m->arm(pending->first, pending->second);
        };
        hooks.send = [m] { m->send(); };
        hooks.toggleMic = [m] { m->toggleMic(); };
        talk_ = new AssistantComposer(std::move(hooks));
    }
    const auto& s = m->state();
    // State is pushed again at each docking from the model's current state, with proposals off and
    // changesUsed 0.
    talk_->setState(AssistantComposerState::of({
                        .thinking = s.phase == AssistantModel::Phase::thinking,
                        .listening = s.phase == AssistantModel::Phase::listening,
                        .busy = s.busy,
                        .sent = s.sent,
                        .input = s.input,
                        .proposals = false,
                        .changesUsed = 0,
                        .placeholder = placeholder.toStdString(),
                    }),
        s.input, s.composerFocus);
    auto* dock = new CardComposerDock(talk_, &talkFocused_);
    // Focus is restored on a queued call because the new dock is not yet in the card; the QPointer
    // drops the call if the field is deleted first.
    if (talkFocused_) {
        QMetaObject::invokeMethod(dock, [field = QPointer<QPlainTextEdit>(talk_->field())] {
            if (field) field->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
    }
    return dock;
}

QSize AssistantCardView::sizeHint() const
{
    if (bar_) return bar_->sizeHint();
    if (intervention_) return intervention_->sizeHint();
    return QWidget::sizeHint();
}

void AssistantCardView::setShown(bool shown)
{
    // Kept so a bar or intervention card built later starts with the same shown state.
    shown_ = shown;
    if (bar_) bar_->setShown(shown);
    if (intervention_) intervention_->setShown(shown);
}

void AssistantCardView::choose()
{
    const auto surface = BarGeometry::surface(model_, parts_.textScale);
    if (surface.uninvited) {
        if (bar_) {
            bar_->hide();
            // deleteLater defers deletion because choose runs from the model's change signal,
            // which a press inside this bar can trigger.
            bar_->deleteLater();
            bar_ = nullptr;
        }
        if (!intervention_) {
            intervention_ = new InterventionCard(model_, surface.width, onResize_, parts_.intervention, true, this);
            intervention_->setShown(shown_);
            layout()->addWidget(intervention_);
        } else {
            intervention_->setCardWidth(surface.width);
        }
        return;
    }
    if (intervention_) {
        intervention_->hide();
        intervention_->deleteLater();
        intervention_ = nullptr;
    }
    if (!bar_) {
        bar_ = new BarView(barActions(), parts_.bar, surface.width, onResize_, this);
        // An unset sessionLive counts as no live session.
        bar_->setLayout(CoachBar::describe(model_, parts_.hasPanel, parts_.sessionLive && parts_.sessionLive()));
        bar_->flush();
        bar_->setShown(shown_, false);
        layout()->addWidget(bar_);
        return;
    }
    bar_->setCardWidth(surface.width);
    bar_->setLayout(CoachBar::describe(model_, parts_.hasPanel, parts_.sessionLive && parts_.sessionLive()));
}

BarView::Actions AssistantCardView::barActions()
{
    AssistantModel* m = &model_; // outlives the card
    BarView::Actions a;
    a.composer.edited = [m](const std::string& text) {
        m->setInput(text);
        // Typing keeps the card up: a pending clock starts its delay again.
        if (const auto pending = m->pendingClock()) m->arm(pending->first, pending->second);
    };
    a.composer.send = [m] { m->send(); };
    a.composer.toggleMic = [m] { m->toggleMic(); };
    a.stopAndSend = [m] { m->stopAndSend(); };
    a.choose = [m](const std::string& option) { m->choose(option); };
    a.confirmAct = [m] { m->confirmAct(); };
    a.cancelAct = [m] { m->cancelAct(); };
    a.undo = [m] { m->undo(); };
    a.stopAway = [m] { m->stopAway(); }; // a second press finds nothing to stop
    a.resumeAway = [m](std::optional<int> minutes) { m->resumeAway(minutes); };
    a.startScheduled = [m] { m->startScheduled(); };
    a.toggleWorking = [m] { m->toggleWorkingExpanded(); };
    a.setMinutes = [m](const std::string& id, std::optional<int> minutes) { m->setMinutes(id, minutes); };
    a.setField = [m](const std::string& id, const std::string& key, const std::string& text) { m->setField(id, key, text); };
    a.dropProposal = [m](const std::string& id) { m->dropProposal(id); };
    a.addProposals = [m](bool startFirst) { m->addProposals(startFirst); };
    a.handOffCut = [m] { m->handOffCut(); };
    a.requestChange = [m] { m->requestChange(); };
    a.reshape = [m] { m->reshape(); };
    a.choosePrepare = [m](bool focus) { m->choosePrepare(focus ? CoachLaunchChoice::focus : CoachLaunchChoice::asIs); };
    a.editSetup = [m] { m->editPrepare(); };
    a.hovering = [m](bool inside) {
        // setHovering runs only when the hover state actually changes, so repeated enter or leave
        // reports leave the model alone.
        if (inside != m->state().hovering) m->setHovering(inside);
    };
    return a;
}

/*
 * Derives everything the proposal review shows from the shape model, the review state and three
 * outside flags. It does this in a single pass of of(), which touches no widgets and returns a
 * fresh value. Three predicates hold the finish-line, add-blocking and commit-and-start rules that
 * of() uses.
 */
#include "shaping/views/ComposerProposalsLook.h"

#include "platform/Utf8Text.h"

bool ComposerProposalsLook::finishLinesComplete(const ShapeConversationModel& shape)
{
    // With no proposals the loop never returns false, so an empty list counts as complete and the
    // guard stays hidden.
    for (const auto& proposal : shape.proposals())
        if (!proposal.isComplete()) return false;
    return true;
}

bool ComposerProposalsLook::addBlocked(const ShapeConversationModel& shape)
{
    // Adding is blocked while an add is already running, while any finish line is incomplete, or
    // while the day's capacity is exceeded.
    return shape.adding() || !finishLinesComplete(shape) || shape.exceedsDayCapacity();
}

bool ComposerProposalsLook::startAfterAdd(const ShapeConversationModel& shape, bool sessionLive)
{
    // Commit and start is offered only for exactly one proposal and only when no session is
    // already running.
    return shape.proposals().size() == 1 && !sessionLive;
}

ComposerProposalsLook ComposerProposalsLook::of(const ShapeConversationModel& shape, const ComposerProposalsState& state, bool sessionLive,
    bool witnessOn, const std::optional<std::string>& learned)
{
    ComposerProposalsLook look;
    const bool adding = shape.adding();
    // The heading is built from the pending name, so "Sam" gives "Sam is on this one".
    if (state.pendingInvite) look.invite = InviteSheet{state.pendingInvite->name + " is on this one", state.inviteError, state.inviteWorking};
    look.cards = static_cast<int>(shape.proposals().size());
    // The split can be tapped only when neither shaping nor adding is running, and it is drawn at
    // half opacity while shaping.
    if (shape.splitOffer()) look.split = Split{!shape.shaping() && !adding, shape.shaping() ? 0.5 : 1.0};
    look.learned = learned;
    if (state.showExtras) {
        if (witnessOn) {
            // Trimming means a name of only spaces still counts as unnamed. A real name picks the
            // longer stake text and marks the witness as not yet invited.
            const bool named = !Utf8Text::trimmed(state.witnessName).empty();
            look.witness = WitnessRow{named ? kStakeNamed : kStakeEmpty, named, !adding};
        }
        // The waiting row appears with the extras whether or not the witness feature is on.
        look.awaited = AwaitedRow{state.awaited, !adding};
    }
    look.marked = !shape.changedLines().empty();
    look.clickAny = !shape.anythingEdited();
    for (const auto& proposal : shape.proposals())
        if (!proposal.expected().empty()) look.watched = true;

    look.guard = !finishLinesComplete(shape);
    look.capacity = shape.capacityLine();
    if (!shape.proposals().empty()) {
        // With no proposals neither row shows. Once changesUsed reaches kChangeBudget the
        // difference is 0, so the spent note replaces the change row.
        if (ShapeConversationModel::kChangeBudget - shape.changesUsed() > 0) {
            // The field is locked while input is busy or adding; the mic while shaping or adding.
            // Change it also needs the model's permission and non-blank text.
            look.change = ChangeRow{!shape.inputBusy() && !adding, !shape.shaping() && !adding,
                shape.canRequestChange() && !Utf8Text::trimmed(shape.text()).empty()};
        } else {
            look.budgetSpent = true;
        }
    }
    look.working = shape.shaping();
    // Short waits show no counter: an elapsed value of 2 gives none, and 5 gives "5s".
    if (shape.shaping() && shape.elapsed() >= 3) look.seconds = std::to_string(shape.elapsed()) + "s";

    const bool blocked = addBlocked(shape);
    if (startAfterAdd(shape, sessionLive)) {
        look.buttons.push_back({Action::commitAndStart, "Commit and start", !blocked});
        look.buttons.push_back({Action::add, "Add to today", !blocked});
    } else {
        const auto count = shape.proposals().size();
        // A count of 0 or 1 gives "Add", and a count of 3 gives "Add 3".
        look.buttons.push_back({Action::add, count < 2 ? std::string("Add") : "Add " + std::to_string(count), !blocked});
    }
    // The extras button stays offered until extras are shown, and its title follows the witness
    // flag.
    if (!state.showExtras) look.buttons.push_back({Action::extras, witnessOn ? "Add a witness" : "Anyone waiting?", !adding});
    look.buttons.push_back({Action::startOver, "Start over", !adding});
    look.progress = adding;
    return look;
}

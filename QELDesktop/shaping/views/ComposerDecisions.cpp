/*
 * Carries out the proposal review's buttons. Each reads the shaping model and the review state,
 * changes them through their setters and update(), and sends requests through the panel's action
 * table. Replies come back through lifetime-guarded callbacks. On success the add reply records
 * the conversation, resets the model, clears the review rows, binds the workspace draft and may
 * start a session, in that order.
 */
#include "shaping/views/ComposerDecisions.h"

#include "platform/Utf8Text.h"
#include "records/WorkspaceFingerprint.h"
#include "shaping/views/ComposerProposalsLook.h"

#include <map>

namespace {

// A list of strings under `key`, or empty when missing or of another shape.
std::vector<std::string> decisionsStrings(const nlohmann::json& raw, const char* key)
{
    std::vector<std::string> out;
    const auto it = raw.find(key);
    if (it == raw.end() || !it->is_array()) return {};
    for (const auto& item : *it) {
        if (!item.is_string()) return {};
        out.push_back(item.get<std::string>());
    }
    return out;
}

} // namespace

ComposerDecisions::ComposerDecisions(ShapeConversationModel& shape, ComposerProposalsState& state, PanelActions& actions, std::function<bool()> sessionLive)
    : shape_(shape)
    , state_(state)
    , actions_(actions)
    , sessionLive_(std::move(sessionLive))
{
}

void ComposerDecisions::addShaped(bool start)
{
    // Ends here when there is nothing to add or an add is already in flight, so a double press
    // sends only one request.
    if (shape_.proposals().empty() || shape_.adding()) return;
    // Everything the reply needs is copied now, at the press, so edits to the review while the
    // request runs do not change what is recorded, invited or bound.
    const std::string witness = Utf8Text::trimmed(state_.witnessName);
    const std::optional<std::string> title = shape_.proposals().front().title();
    const bool startAfter = start && ComposerProposalsLook::startAfterAdd(shape_, sessionLive_ && sessionLive_());
    const std::string draftId = shape_.draftId();
    const auto resources = shape_.draftResources();
    std::vector<std::string> fingerprints;
    // Makes one fingerprint per proposal, in proposal order, to pair with the ids the reply
    // returns in that same order.
    for (const auto& proposal : shape_.proposals())
        fingerprints.push_back(WorkspaceFingerprint::of(decisionsStrings(proposal.raw, "expectedApps"), decisionsStrings(proposal.raw, "expectedWebsites")));

    shape_.setAdding(true);
    shape_.setError(std::nullopt);
    ShapingProvenance provenance{shape_.sourceText(), shape_.shapedByFallback() ? "fallback" : "coach", shape_.precedentUsed()};
    ShapeConversationModel* shape = &shape_;
    ComposerProposalsState* state = &state_;
    PanelActions* actions = &actions_;
    // The review's state may be gone before the model: each part checks its own.
    auto clearRows = state_.lifetime.guard([state, witness, title] {
        state->update([&](ComposerProposalsState& s) {
            s.witnessName.clear();
            s.awaited.reset();
            s.showExtras = false;
            // An invite is left waiting only when a witness was named, and it carries the first
            // proposal's title.
            if (!witness.empty())
                s.pendingInvite = ComposerProposalsState::Invite{witness, title};
            else
                s.pendingInvite.reset();
        });
    });
    auto done = shape_.guarded([shape, actions, clearRows, startAfter, draftId, resources, fingerprints](
                                   std::optional<std::string> error, std::vector<std::string> ids) mutable {
        shape->setAdding(false);
        if (error) {
            shape->setError(*error);
            return;
        }
        // The record is sealed before reset, while the model still holds the conversation it
        // describes.
        actions->recordShaping(shape->sealedRecord(startAfter ? ShapingRecord::Outcome::started : ShapingRecord::Outcome::added, ids, std::nullopt, ""));
        shape->reset(false);
        shape->setRecord(ShapingRecord{});
        clearRows();
        std::map<std::string, std::string> byId;
        // Pairs ids and fingerprints by index, so 2 ids against 3 fingerprints binds only the
        // first two.
        for (std::size_t i = 0; i < ids.size() && i < fingerprints.size(); ++i) byId[ids[i]] = fingerprints[i];
        actions->bindWorkspaceDraft(draftId, resources, ids, byId);
        if (startAfter && !ids.empty() && actions->startSession) actions->startSession(ids.front());
    });
    actions_.addShaped(shape_.proposals(), witness, state_.awaited, provenance, std::move(done));
}

void ComposerDecisions::startOver()
{
    // The record is sealed before reset so that it still describes the conversation being dropped.
    actions_.recordShaping(shape_.sealedRecord(ShapingRecord::Outcome::startOver, {}, std::nullopt, ""));
    shape_.reset(true);
    shape_.setRecord(ShapingRecord{});
    state_.update([](ComposerProposalsState& s) { s.showExtras = false; });
}

void ComposerDecisions::openExtras()
{
    state_.update([](ComposerProposalsState& s) { s.showExtras = true; });
}

void ComposerDecisions::setWitnessName(const std::string& name)
{
    if (state_.witnessName == name) return;
    state_.update([&](ComposerProposalsState& s) { s.witnessName = name; });
}

void ComposerDecisions::chooseAwaited(bool value)
{
    state_.update([value](ComposerProposalsState& s) {
        // Clicking the chosen answer again clears it: true then true gives none, while true then
        // false gives false.
        if (s.awaited == value)
            s.awaited.reset();
        else
            s.awaited = value;
    });
}

void ComposerDecisions::sendInvite()
{
    if (!state_.pendingInvite || state_.inviteWorking) return;
    // The invite is copied so that the update below cannot change the name and title that are
    // sent.
    const auto invite = *state_.pendingInvite;
    state_.update([](ComposerProposalsState& s) {
        s.inviteWorking = true;
        s.inviteError.reset();
    });
    ComposerProposalsState* state = &state_;
    auto done = state_.lifetime.guard([state](std::optional<std::string> sentence) {
        state->update([&](ComposerProposalsState& s) {
            s.inviteWorking = false;
            // A sentence keeps the pending invite so it can be tried again; none means it was sent
            // and drops it.
            if (sentence)
                s.inviteError = *sentence;
            else
                s.pendingInvite.reset();
        });
    });
    // Without an invite action the same completion runs with a failure sentence, so inviteWorking
    // is cleared and the invite stays for another try.
    if (!actions_.witnessInvite) {
        done(std::string("Could not get the link. Check your connection and try again."));
        return;
    }
    actions_.witnessInvite(invite.name, invite.title, std::move(done));
}

void ComposerDecisions::later()
{
    state_.update([](ComposerProposalsState& s) {
        s.pendingInvite.reset();
        s.inviteError.reset();
    });
}

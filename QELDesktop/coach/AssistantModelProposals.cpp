// The proposals on the coach card: edits, drops, adding them to today and
// the prepare card before a start.
#include "coach/AssistantModel.h"

#include "kit/Copy.h"
#include "platform/Utf8Text.h"

#include <algorithm>

namespace {

// Handles the proposal cards from a shaped turn: day capacity, the change budget, which fields a
// change touched, in-place edits, drops, and handing the cards to today or to a start.
// `proposalItemIds_` runs parallel to `state_.proposals` by index, so every removal or clear
// touches both. The `state_.changed` markers also depend on those indices. `addProposals` sets
// `busy` while the write is out. On success the cards are cleared, and if asked it starts the
// first new id and reports that start. On failure the cards stay. Dropping the last card falls
// back to `reshape`, which returns the user's words to the composer.
constexpr int kChangeBudget = 2;

} // namespace

bool AssistantModel::exceedsDayCapacity() const
{
    // With no `slotsLeft` known, the day never counts as over capacity. For example, 1 slot left
    // and 3 proposals is over.
    return state_.slotsLeft && *state_.slotsLeft < int(state_.proposals.size());
}

std::optional<std::string> AssistantModel::capacityLine() const
{
    if (!exceedsDayCapacity()) return std::nullopt;
    // No slot left gives a fixed line. Otherwise the line names the slots and the proposal count,
    // for example 1 and 3.
    if (*state_.slotsLeft <= 0) return "Three results are protected today. Capture this with the rest, or finish one to make room.";
    return Copy::dumpCapPartial(*state_.slotsLeft, int(state_.proposals.size()));
}

bool AssistantModel::canRequestChange() const
{
    return !state_.proposals.empty() && !state_.busy && state_.phase != Phase::thinking && state_.changesUsed < kChangeBudget;
}

std::set<std::string> AssistantModel::changedFields(const ShapedProposal& proposal) const
{
    std::set<std::string> out;
    // The index of the proposal, as a decimal string, is matched against markers of the form
    // "index.field". For example, "1.title" gives "title" for the second card.
    const auto it = std::find_if(state_.proposals.begin(), state_.proposals.end(), [&](const auto& p) { return p.id == proposal.id; });
    if (it == state_.proposals.end()) return out;
    const auto index = std::to_string(it - state_.proposals.begin());
    for (const auto& marker : state_.changed) {
        const auto dot = marker.find('.');
        // Markers with no dot, an empty index or an empty field are skipped.
        if (dot == std::string::npos || dot == 0 || dot + 1 == marker.size()) continue;
        if (marker.substr(0, dot) == index) out.insert(marker.substr(dot + 1));
    }
    return out;
}

std::string AssistantModel::sourceText() const
{
    // Returns the text of the earliest user turn still kept in the transcript, or empty when there
    // is none or it has no text.
    for (const auto& turn : turns_) {
        const auto role = turn.find("role");
        if (role != turn.end() && role->second == "user") {
            const auto text = turn.find("text");
            return text == turn.end() ? std::string() : text->second;
        }
    }
    return {};
}

// ---------------------------------------------------------------- edits

namespace {

// The pointer goes into the vector and is valid only until the vector next changes.
ShapedProposal* findProposal(std::vector<ShapedProposal>& proposals, const std::string& id)
{
    const auto it = std::find_if(proposals.begin(), proposals.end(), [&](const auto& p) { return p.id == id; });
    return it == proposals.end() ? nullptr : &*it;
}

} // namespace

void AssistantModel::setMinutes(const std::string& id, std::optional<int> minutes)
{
    auto* proposal = findProposal(state_.proposals, id);
    if (!proposal) return; // no longer on the card
    // No minutes removes the key instead of storing an empty value.
    if (minutes) proposal->raw["plannedMinutes"] = *minutes;
    else proposal->raw.erase("plannedMinutes");
    changed();
}

void AssistantModel::setField(const std::string& id, const std::string& key, const std::string& text)
{
    auto* proposal = findProposal(state_.proposals, id);
    if (!proposal) return;
    // Any key can be set, and the value is always stored as a string.
    proposal->raw[key] = text;
    changed();
}

void AssistantModel::setWorkspace(const std::string& id, const std::vector<std::string>& apps, const std::vector<std::string>& sites)
{
    auto* proposal = findProposal(state_.proposals, id);
    if (!proposal) return;
    // An empty list takes its key away.
    if (apps.empty()) proposal->raw.erase("expectedApps");
    else proposal->raw["expectedApps"] = apps;
    if (sites.empty()) proposal->raw.erase("expectedWebsites");
    else proposal->raw["expectedWebsites"] = sites;
    changed();
}

void AssistantModel::dropProposal(const std::string& id)
{
    // No drop while a write is in flight, since the cards and their item ids are being sent.
    if (state_.busy) return;
    auto& proposals = state_.proposals;
    const auto it = std::find_if(proposals.begin(), proposals.end(), [&](const auto& p) { return p.id == id; });
    if (it == proposals.end()) return;
    const auto index = std::size_t(it - proposals.begin());
    const auto title = it->title();
    proposals.erase(it);
    // The item ids may be shorter than the proposals, so the erase happens only when one exists at
    // that index.
    if (proposalItemIds_.size() > index) proposalItemIds_.erase(proposalItemIds_.begin() + std::ptrdiff_t(index));
    state_.changed.clear(); // the indices have moved
    // Titles are remembered so the next `dispatchTurn` tells the coach "Leave out: …" before the
    // user's words.
    if (!title.empty()) dropped_.push_back(title);
    // `reshape` calls `changed()` itself.
    if (proposals.empty()) return reshape();
    changed();
}

void AssistantModel::reshape()
{
    if (state_.busy) return;
    const auto source = sourceText();
    state_.proposals.clear();
    proposalItemIds_.clear();
    proposalAnswered();
    state_.observedTools.clear();
    state_.error.reset();
    // The source words go back only into an empty composer, so text the user typed is not
    // overwritten.
    if (Utf8Text::trimmed(state_.input).empty() && !source.empty()) setInput(source);
    type("Your words are back. Change what was off.");
    state_.phase = Phase::speaking;
    state_.hint = kComposerHint;
    changed();
}

void AssistantModel::addProposals(bool startFirst)
{
    // Nothing to add, or a write is already in flight.
    if (state_.proposals.empty() || state_.busy) return;
    state_.busy = true;
    state_.error.reset();
    state_.hint.clear();
    // The count is taken now because the cards are cleared before the message is typed.
    const auto count = state_.proposals.size();
    changed();
    actions_.add(state_.proposals, proposalItemIds_,
        lifetime_.guard([this, startFirst, count](std::optional<std::string> error, std::vector<std::string> ids) {
            state_.busy = false;
            if (error) {
                state_.error = std::move(error); // the proposals stay for another try
                return changed();
            }
            state_.proposals.clear();
            proposalItemIds_.clear();
            proposalAnswered();
            state_.phase = Phase::settled;
            // When the add returned at least one id, the first one is started. `busy` stays true
            // until that start reports.
            if (startFirst && !ids.empty()) {
                state_.busy = true;
                changed();
                actions_.start(ids.front(), std::nullopt, std::nullopt, lifetime_.guard([this](StartOutcome outcome) {
                    state_.busy = false;
                    report(outcome, true, kAddedBeat);
                }));
                return;
            }
            // One card gives "Added. It's on today." Three give "Added 3. They're on today."
            type(count == 1 ? std::string("Added. It\u2019s on today.") : "Added " + std::to_string(count) + ". They\u2019re on today.");
            scheduleDismiss(kAddedBeat);
            changed();
        }));
}

void AssistantModel::choosePrepare(CoachLaunchChoice choice)
{
    // The prepare card closes before the start is sent, and the user's launch choice goes as the
    // third argument.
    if (!state_.prepare || state_.busy) return;
    const auto id = state_.prepare->commitmentId;
    state_.busy = true;
    state_.prepare.reset();
    state_.error.reset();
    changed();
    actions_.start(id, std::nullopt, choice, lifetime_.guard([this](StartOutcome outcome) {
        state_.busy = false;
        report(outcome, true, kAddedBeat);
    }));
}

void AssistantModel::handOffCut()
{
    // Needs at least two cards, and no write in flight.
    if (state_.proposals.size() < 2 || state_.busy) return;
    const auto count = state_.proposals.size();
    // The hand-off reads the cards, source words and tools before they are cleared below.
    actions_.handOffCut(state_.proposals, sourceText(), state_.observedTools);
    state_.proposals.clear();
    proposalItemIds_.clear();
    proposalAnswered();
    state_.observedTools.clear();
    state_.phase = Phase::settled;
    // For example, 3 cards give "3 parts are on Today, ready to adjust."
    type(std::to_string(count) + " parts are on Today, ready to adjust.");
    scheduleDismiss(kAddedBeat);
    changed();
}

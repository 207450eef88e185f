/*
 * Runs one shaping conversation: each action opens a Batch, each publish assigns a value only when
 * it differs and marks the model dirty, and announce then fires `changed` once if anything moved.
 * send, requestChange and splitIt build the next transcript and hand it to dispatch. dispatch
 * stamps a new turnSequence_, starts the elapsed ticker and streams say, thinking, ask and options
 * events until finishTurn applies the final ShapeTurnResult. reset and toggleDictation advance the
 * sequence counters, so completions that arrive late are dropped. Card edits change a copy of
 * proposals_ and publish it, while settle and summary are static helpers that touch no model
 * state.
 */
#include "shaping/ShapeConversationModel.h"

#include "kit/Copy.h"
#include "platform/ChangeBatch.h"
#include "platform/Utf8Text.h"
#include "platform/Uuid.h"
#include "records/WorkspaceSubject.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace {

// Returns the string stored under key, or an empty string when the value is not an object, the key
// is absent or its value is not a string, so settle can compare any two cards' raw fields without
// checks.
std::string shapeRawText(const nlohmann::json& object, std::string_view key)
{
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Each Turn map converts to a JSON object through nlohmann's map support, for example
// {"role":"user","text":"write report"}, giving the array shapeDump sends.
nlohmann::json shapeTurnsJson(const std::vector<ShapeConversationModel::Turn>& turns)
{
    auto out = nlohmann::json::array();
    for (const auto& turn : turns) out.push_back(turn);
    return out;
}

} // namespace

// Ties ChangeBatch to this model's depth counter and its announce, so batches opened inside
// another one (dispatch inside send, editCard inside setWorkspace) share one count.
class ShapeConversationModel::Batch : public ChangeBatch {
public:
    explicit Batch(ShapeConversationModel& model) : ChangeBatch(model.batchDepth_, [&model] { model.announce(); }) {}
};

ShapeConversationModel::ShapeConversationModel(MainQueue& queue, const Clock& clock)
    : queue_(queue), clock_(clock), draftId_(Uuid::random())
{
}

// Starts with cards already in hand and no transcript; proposalsAt_ stays unset, so sealedRecord
// reports no msToAccept for these cards.
ShapeConversationModel::ShapeConversationModel(MainQueue& queue, const Clock& clock, std::vector<ShapedProposal> seeded)
    : ShapeConversationModel(queue, clock)
{
    proposals_ = std::move(seeded);
}

// Sets shaping_ directly instead of calling dispatch, so no moves are called and no timer ticks;
// elapsed simply shows the given number.
ShapeConversationModel::ShapeConversationModel(MainQueue& queue, const Clock& clock, std::string waiting, int elapsed)
    : ShapeConversationModel(queue, clock)
{
    shaping_ = true;
    seededSource_ = std::move(waiting);
    elapsed_ = elapsed;
}

void ShapeConversationModel::announce()
{
    // Clearing dirty_ before notifying lets a listener that publishes again mark the model dirty
    // afresh; a batch whose publishes all matched the old values notifies nothing.
    if (!dirty_) return;
    dirty_ = false;
    changed.notify();
}

void ShapeConversationModel::setText(std::string text)
{
    Batch batch(*this);
    publish(text_, std::move(text));
}

void ShapeConversationModel::setAdding(bool adding)
{
    Batch batch(*this);
    publish(adding_, adding);
}

void ShapeConversationModel::setError(std::optional<std::string> error)
{
    Batch batch(*this);
    publish(error_, std::move(error));
}

// ----- Derived -----

std::string ShapeConversationModel::sourceText() const
{
    // Priority: the record's stored source text, then the text of the first user turn, then
    // seededSource_. Coach turns are skipped, and the loop stops at the first user turn even when
    // its text is empty, so later user turns never count as the source.
    if (!record_.sourceText.empty()) return record_.sourceText;
    for (const auto& turn : turns_) {
        const auto role = turn.find("role");
        if (role == turn.end() || role->second != "user") continue;
        const auto text = turn.find("text");
        if (text != turn.end() && !text->second.empty()) return text->second;
        break;
    }
    return seededSource_;
}

// Whitespace-only composer text cannot be sent, and nothing can be sent while a turn is in flight.
bool ShapeConversationModel::canSend() const { return !shaping_ && !Utf8Text::trimmed(text_).empty(); }

// The budget is counted by changesUsed_, which only reset clears, so two requested changes use it
// up for the whole conversation.
bool ShapeConversationModel::canRequestChange() const { return !proposals_.empty() && !shaping_ && !adding_ && changesUsed_ < kChangeBudget; }

// A negative slotsLeft is clamped to zero. For example, slotsLeft 1 with 3 cards exceeds capacity,
// while an unknown slotsLeft never does.
bool ShapeConversationModel::exceedsDayCapacity() const { return slotsLeft_ && std::size_t(std::max(*slotsLeft_, 0)) < proposals_.size(); }

std::optional<std::string> ShapeConversationModel::capacityLine() const
{
    if (!exceedsDayCapacity()) return std::nullopt;
    // With no slot left the fixed daily-limit line is shown; with some slots left the partial copy
    // gets both counts, for example (1, 3).
    if (*slotsLeft_ <= 0) return std::string(kDailyLimit);
    return Copy::dumpCapPartial(*slotsLeft_, int(proposals_.size()));
}

ShapeConversationModel::Face ShapeConversationModel::face() const
{
    if (!shaping_) return Face::idle;
    // Streamed coach words outrank reasoning, because each say event also clears reasoning_.
    if (!say_.empty()) return Face::coachTurn;
    return reasoning_.empty() ? Face::working : Face::reasoning;
}

// ----- The conversation -----

void ShapeConversationModel::send(const ShapingMoves& moves)
{
    // The words are trimmed before the empty check, so the transcript never holds the composer's
    // surrounding whitespace.
    const auto words = Utf8Text::trimmed(text_);
    if (words.empty() || shaping_) return;
    Batch batch(*this);
    auto next = turns_;
    std::string coachLine = say_;
    // The visible say and the question join with one space, for example "Got it." and "Which day?"
    // become "Got it. Which day?".
    if (ask_ && !ask_->empty()) coachLine += (coachLine.empty() ? "" : " ") + *ask_;
    // The coach's last words enter the transcript only once they are answered.
    if (!coachLine.empty()) next.push_back({{"role", "coach"}, {"text", coachLine}});
    next.push_back({{"role", "user"}, {"text", words}});
    // The two record lists grow only when a question was pending, one entry per answered question,
    // so their entries stay in step with each other.
    if (ask_) {
        record_.optionsOffered.push_back(pendingOptions_);
        record_.answeredByChip.push_back(answeringByChip_);
    }
    // The chip flag and the offered options belong only to the answer just sent; finishTurn fills
    // pendingOptions_ again from the next reply.
    answeringByChip_ = false;
    pendingOptions_.clear();
    publish(text_, std::string());
    dispatch(std::move(next), oneResultOnly_, moves);
}

void ShapeConversationModel::requestChange(const ShapingMoves& moves)
{
    const auto note = Utf8Text::trimmed(text_);
    if (note.empty() || !canRequestChange()) return;
    Batch batch(*this);
    auto next = turns_;
    // The coach's side of this exchange is the summary of the cards now on screen, so the coach
    // sees what it is asked to change.
    next.push_back({{"role", "coach"}, {"text", summary(proposals_)}});
    next.push_back({{"role", "user"}, {"text", note}});
    record_.changeNotes.push_back(note);
    // Kept for settleChange, which carries the user's edits into the revised cards once the reply
    // comes.
    priorProposals_ = proposals_;
    publish(changesUsed_, changesUsed_ + 1);
    // Markers from an earlier revision are cleared so only the coming reply's changes are
    // highlighted.
    publish(changed_, std::set<std::string>{});
    publish(text_, std::string());
    dispatch(std::move(next), oneResultOnly_, moves);
}

void ShapeConversationModel::splitIt(const ShapingMoves& moves)
{
    // splitOffer_ comes from the last reply and is consumed here, so one offer allows one split.
    if (!splitOffer_ || shaping_ || adding_) return;
    Batch batch(*this);
    publish(splitOffer_, false);
    publish(proposals_, std::vector<ShapedProposal>{});
    // Clearing the timestamp makes the first staged cards that arrive set proposalsAt_ again.
    proposalsAt_.reset();
    auto next = turns_;
    next.push_back({{"role", "user"}, {"text", kSplitRequest}});
    // A split asks for stages, whatever the owner's one-result wish.
    dispatch(std::move(next), false, moves);
}

void ShapeConversationModel::dispatch(std::vector<Turn> turns, bool oneResult, const ShapingMoves& moves)
{
    Batch batch(*this);
    // turns_ is replaced before the reply arrives, so the transcript already holds this turn while
    // it is in flight.
    turns_ = std::move(turns);
    // The pre-increment gives each turn a distinct number, and reset also advances it, so closures
    // can tell whether their turn is still the current one.
    const auto sequence = ++turnSequence_;
    publish(shaping_, true);
    // startElapsed publishes elapsed_ as 0, restarting the counter shown for every turn.
    startElapsed();
    publish(error_, std::nullopt);
    publish(say_, std::string());
    publish(ask_, std::nullopt);
    publish(options_, std::vector<std::string>{});

    // A stream event counts only while its own turn is in flight.
    const auto live = [this, sequence] { return shaping_ && sequence == turnSequence_; };
    AssistantStreamSink sink;
    // Each sink callback goes through lifetime_.guard and opens its own Batch, because stream
    // events arrive outside any operation.
    sink.say = lifetime_.guard([this, live](const std::string& text) {
        if (!live()) return;
        Batch inner(*this);
        // Emptying reasoning when words arrive makes face() show coachTurn rather than reasoning.
        publish(reasoning_, std::string());
        publish(say_, text);
    });
    sink.thinking = lifetime_.guard([this, live](const std::string& text) {
        if (!live()) return;
        Batch inner(*this);
        publish(reasoning_, text);
    });
    sink.ask = lifetime_.guard([this, live](const std::string& text) {
        if (!live()) return;
        Batch inner(*this);
        publish(ask_, std::optional<std::string>(text));
    });
    sink.options = lifetime_.guard([this, live](const std::vector<std::string>& list) {
        if (!live()) return;
        Batch inner(*this);
        publish(options_, list);
    });
    moves.shapeDump(shapeTurnsJson(turns_), oneResult, std::move(sink),
        lifetime_.guard([this, sequence, oneResult](std::optional<ShapeTurnResult> result, std::optional<std::string> failure) {
            finishTurn(sequence, oneResult, std::move(result), std::move(failure));
        }));
}

void ShapeConversationModel::finishTurn(std::uint64_t sequence, bool oneResult, std::optional<ShapeTurnResult> result, std::optional<std::string> failure)
{
    // Only turnSequence_ is compared here, not shaping_, because reset advances the counter and
    // thereby cancels the pending turn.
    if (sequence != turnSequence_) return; // a reply to a turn that was reset away
    Batch batch(*this);
    publish(shaping_, false);
    stopElapsed();
    publish(reasoning_, std::string());
    if (!result) {
        // A failure without its own message falls back to kFailure.
        publish(error_, std::optional<std::string>(failure.value_or(kFailure)));
        return;
    }
    publish(say_, result->say);
    publish(ask_, result->ask);
    publish(options_, result->options);
    publish(questionsLeft_, result->questionsLeft);
    publish(slotsLeft_, result->slotsLeft);
    publish(capReached_, result->capReached);
    publish(splitOffer_, result->splitOffer);
    // Remembered so that send can store exactly the chips that were offered with the question
    // being answered.
    pendingOptions_ = result->options;
    if (!result->fromCoach) shapedByFallback_ = true;
    // An earlier precedent and earlier tools survive a reply that names none, while uncertainties
    // are replaced on every reply.
    if (result->precedentUsed) precedentUsed_ = result->precedentUsed;
    if (!result->observedTools.empty()) publish(observedTools_, result->observedTools);
    publish(uncertainties_, result->uncertainties);
    if (!result->proposals.empty()) {
        auto cards = std::move(result->proposals);
        // Reached only when at least one card exists, so trimming to the first card leaves exactly
        // one.
        if (oneResult) cards.erase(cards.begin() + 1, cards.end());
        publish(proposals_, settleChange(std::move(cards)));
        // Keeps the time the first cards appeared; later revisions do not move it, so msToAccept
        // includes time spent on changes.
        if (!proposalsAt_) proposalsAt_ = clock_.uptime();
        return;
    }
    // A reply with neither cards nor a question counts as a failed turn, even if it carried words
    // to say.
    if (result->ask) return;
    publish(error_, std::optional<std::string>(kFailure));
}

std::vector<ShapedProposal> ShapeConversationModel::settleChange(std::vector<ShapedProposal> incoming)
{
    // Without a pending change the cards pass through as they came; priorProposals_ is cleared
    // once used, so the carry-over runs only for the reply to one requestChange.
    if (!priorProposals_) return incoming;
    auto prior = std::move(*priorProposals_);
    priorProposals_.reset();
    auto settled = settle(prior, std::move(incoming));
    publish(changed_, std::move(settled.changed));
    return std::move(settled.cards);
}

void ShapeConversationModel::startElapsed()
{
    // Cancelling first keeps only one ticker alive when a new turn starts; each tick is also
    // ignored once shaping_ is false.
    elapsedTimer_.cancel();
    publish(elapsed_, 0);
    elapsedTimer_ = queue_.every(kElapsedTick, [this] {
        if (!shaping_) return;
        Batch batch(*this);
        publish(elapsed_, elapsed_ + 1);
    });
}

void ShapeConversationModel::stopElapsed() { elapsedTimer_.cancel(); }

void ShapeConversationModel::adopt(std::vector<ShapedProposal> proposals, std::string sourceText, std::vector<std::string> observed)
{
    if (proposals.empty()) return;
    Batch batch(*this);
    publish(proposals_, std::move(proposals));
    // Unlike reset, adopt replaces the record with a fresh one holding only the given source text,
    // so earlier turns' notes are not carried over.
    record_ = ShapingRecord{};
    record_.sourceText = sourceText;
    seededSource_ = std::move(sourceText);
    publish(observedTools_, std::move(observed));
    proposalsAt_ = clock_.uptime();
    publish(error_, std::nullopt);
}

void ShapeConversationModel::reset(bool reseed)
{
    Batch batch(*this);
    // Read before turns_ is cleared, because sourceText may take its answer from the first user
    // turn.
    auto composer = reseed ? sourceText() : std::string();
    publish(proposals_, std::vector<ShapedProposal>{});
    turns_.clear();
    publish(options_, std::vector<std::string>{});
    pendingOptions_.clear();
    publish(draftResources_, std::vector<WorkspaceLaunchResource>{});
    publish(observedTools_, std::vector<std::string>{});
    publish(uncertainties_, std::vector<ShapedUncertainty>{});
    publish(say_, std::string());
    publish(ask_, std::nullopt);
    publish(error_, std::nullopt);
    publish(questionsLeft_, 0);
    publish(changesUsed_, 0);
    publish(changed_, std::set<std::string>{});
    publish(text_, std::move(composer));
    answeringByChip_ = false;
    shapedByFallback_ = false;
    draftId_ = Uuid::random();
    proposalsAt_.reset();
    priorProposals_.reset();
    precedentUsed_.reset();
    // A turn or a transcription still out there belongs to the conversation
    // just ended: its answer must not bring cards back or undo a start over.
    ++turnSequence_;
    ++dictationSequence_;
    publish(shaping_, false);
    publish(reasoning_, std::string());
    stopElapsed();
    publish(transcribing_, false);
}

ShapingRecord ShapeConversationModel::sealedRecord(ShapingRecord::Outcome outcome, std::vector<std::string> commitmentIds,
    std::optional<ShapingRecord::FirstRunChoice> firstRunChoice, std::string dayKey) const
{
    // Works on a copy, so the model's own record is never changed; the list of workspace items
    // removed is rebuilt from the cards as they are now.
    auto sealed = record_;
    sealed.sourceText = sourceText();
    sealed.turns = turns_;
    sealed.workspaceRemoved.clear();
    for (const auto& card : proposals_) {
        const auto removed = card.workspaceRemoved();
        sealed.workspaceRemoved.insert(sealed.workspaceRemoved.end(), removed.begin(), removed.end());
    }
    // For example, cards that appeared at uptime 12 s and are sealed at 40.5 s give 28500 ms.
    if (proposalsAt_) sealed.msToAccept = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.uptime() - *proposalsAt_).count();
    sealed.outcome = outcome;
    sealed.commitmentIds = std::move(commitmentIds);
    sealed.firstRunChoice = firstRunChoice;
    sealed.dayKey = std::move(dayKey);
    return sealed;
}

// ----- The cards in hand -----

void ShapeConversationModel::editCard(const std::string& id, const std::function<void(ShapedProposal&)>& edit)
{
    // The card's position is found before copying so the same index addresses the copy; an unknown
    // id changes nothing.
    const auto it = std::find_if(proposals_.begin(), proposals_.end(), [&](const ShapedProposal& p) { return p.id == id; });
    if (it == proposals_.end()) return;
    // Editing a copy keeps the old vector for publish to compare against, so an edit that changes
    // nothing does not announce.
    auto cards = proposals_;
    edit(cards[std::size_t(it - proposals_.begin())]);
    Batch batch(*this);
    publish(proposals_, std::move(cards));
}

void ShapeConversationModel::setField(const std::string& id, ShapedProposal::Field field, const std::string& text)
{
    editCard(id, [&](ShapedProposal& card) { card.setText(field, text); });
}

void ShapeConversationModel::setMinutes(const std::string& id, std::optional<int> minutes)
{
    editCard(id, [&](ShapedProposal& card) { card.setPlannedMinutes(minutes); });
}

void ShapeConversationModel::setWorkspace(const std::string& id, const std::vector<std::string>& apps, const std::vector<std::string>& sites)
{
    // One outer batch covers the card edit and the prune, and pruned reads proposals_ after the
    // edit has been published.
    Batch batch(*this);
    editCard(id, [&](ShapedProposal& card) { card.setWorkspace(apps, sites); });
    publish(draftResources_, pruned(draftResources_, proposals_));
}

void ShapeConversationModel::drop(const std::string& id)
{
    // No drops while the cards are being added.
    if (adding_) return;
    const auto it = std::find_if(proposals_.begin(), proposals_.end(), [&](const ShapedProposal& p) { return p.id == id; });
    if (it == proposals_.end()) return;
    Batch batch(*this);
    // The dropped title is recorded before the card disappears.
    record_.dropped.push_back(it->title());
    auto cards = proposals_;
    cards.erase(cards.begin() + (it - proposals_.begin()));
    publish(proposals_, std::move(cards));
    // Dropping the last card starts the conversation over with the source text back in the
    // composer.
    if (proposals_.empty()) reset(true);
}

std::set<std::string> ShapeConversationModel::changedFields(const ShapedProposal& proposal) const
{
    const auto it = std::find_if(proposals_.begin(), proposals_.end(), [&](const ShapedProposal& p) { return p.id == proposal.id; });
    if (it == proposals_.end()) return {};
    // Markers are keyed by position. For the card at position 1 the lead is "1.", so "1.title"
    // gives "title", while "10.title" and "0.title" do not match.
    const auto lead = std::to_string(it - proposals_.begin()) + ".";
    std::set<std::string> out;
    for (const auto& entry : changed_) {
        if (entry.rfind(lead, 0) == 0) out.insert(entry.substr(lead.size()));
    }
    return out;
}

bool ShapeConversationModel::anythingEdited() const
{
    return std::any_of(proposals_.begin(), proposals_.end(), [](const ShapedProposal& p) { return !p.editedFields().empty(); });
}

bool ShapeConversationModel::showsWhy() const
{
    // Zero or one card always shows the line, and so does any card that has no why-now line.
    if (proposals_.size() <= 1) return true;
    std::set<std::string> lines;
    for (const auto& card : proposals_) {
        const auto why = card.whyNow();
        if (!why) return true;
        lines.insert(*why);
    }
    // For example, three cards that all share one line give a set of size 1, so the line is
    // hidden.
    return lines.size() >= 2;
}

void ShapeConversationModel::addDraftResource(WorkspaceLaunchResource resource)
{
    // A resource whose subject is already in the draft is ignored, so each subject appears at most
    // once.
    const bool held = std::any_of(draftResources_.begin(), draftResources_.end(), [&](const auto& r) { return r.subject == resource.subject; });
    if (held) return;
    Batch batch(*this);
    auto draft = draftResources_;
    draft.push_back(std::move(resource));
    publish(draftResources_, std::move(draft));
}

std::vector<WorkspaceLaunchResource> ShapeConversationModel::pruned(std::vector<WorkspaceLaunchResource> draft, const std::vector<ShapedProposal>& cards)
{
    std::vector<WorkspaceSubject> named;
    for (const auto& card : cards) {
        for (const auto& entry : card.expected()) {
            if (auto subject = WorkspaceSubject::ofEntry(entry)) named.push_back(std::move(*subject));
            // An entry can name both an app-style subject and a website host; either one keeps a
            // matching resource.
            if (auto host = WorkspaceSubject::normalizedHost(entry)) named.push_back({WorkspaceSubject::Kind::website, std::move(*host)});
        }
    }
    // Resources whose subject no card names any more are removed.
    std::erase_if(draft, [&](const WorkspaceLaunchResource& r) { return std::find(named.begin(), named.end(), r.subject) == named.end(); });
    return draft;
}

void ShapeConversationModel::toggleDictation(const ShapingMoves& moves)
{
    Batch batch(*this);
    // Every toggle takes a fresh number, so a start callback arriving after the matching stop, or
    // after reset, is ignored.
    const auto sequence = ++dictationSequence_;
    if (dictating_) {
        publish(dictating_, false);
        publish(transcribing_, true);
        moves.finishDictation(lifetime_.guard([this, sequence](std::optional<std::string> heard, std::optional<std::string> failure) {
            if (sequence != dictationSequence_) return; // reset since, or another step began
            Batch inner(*this);
            publish(transcribing_, false);
            if (heard && !heard->empty()) {
                // Heard words are appended after a space to what was already typed, for example
                // "call Sam" plus "tomorrow" gives "call Sam tomorrow".
                publish(text_, text_.empty() ? *heard : text_ + " " + *heard);
            } else if (failure) {
                publish(error_, failure);
            }
        }));
        return;
    }
    publish(error_, std::nullopt);
    moves.startDictation(lifetime_.guard([this, sequence](bool started, std::optional<std::string> failure) {
        if (sequence != dictationSequence_) return;
        Batch inner(*this);
        publish(dictating_, started);
        if (failure) publish(error_, failure);
    }));
}

// ----- Pure parts -----

std::string ShapeConversationModel::summary(const std::vector<ShapedProposal>& proposals)
{
    std::string out;
    if (proposals.size() == 1) {
        const auto& p = proposals.front();
        out = "I proposed: " + p.title() + ".";
        const auto part = [&](const char* lead, const std::string& text) {
            if (!text.empty()) out += std::string(" ") + lead + text + ".";
        };
        part("Done when: ", p.definitionOfDone());
        part("At least: ", p.minimumProgress());
        part("First move: ", p.firstAction().value_or(""));
        if (const auto minutes = p.plannedMinutes()) out += " " + std::to_string(*minutes) + " minutes.";
    } else {
        out = "I proposed " + std::to_string(proposals.size()) + " commitments:";
        for (std::size_t i = 0; i < proposals.size(); ++i) {
            const auto& p = proposals[i];
            out += " " + std::to_string(i + 1) + ") " + p.title();
            const auto done = p.definitionOfDone();
            if (!done.empty()) out += " (done when " + done + ")";
            out += ".";
        }
    }
    // The limit counts UTF-8 characters, so the cut never splits a multi-byte character.
    return Utf8Text::length(out) > kSummaryLimit ? Utf8Text::prefix(out, kSummaryLimit) : out;
}

ShapeConversationModel::Settled ShapeConversationModel::settle(const std::vector<ShapedProposal>& prior, std::vector<ShapedProposal> incoming)
{
    Settled out;
    // When the number of cards differs, or there were none before, positions cannot be matched:
    // the incoming cards stand as they came and no lines are marked.
    if (prior.size() != incoming.size() || prior.empty()) {
        out.cards = std::move(incoming);
        return out;
    }
    for (std::size_t i = 0; i < prior.size(); ++i) {
        const auto& before = prior[i];
        auto& card = incoming[i];
        const auto edited = before.editedFields();
        // Every field the user edited by hand is copied from the prior card's raw text into the
        // revised card at the same position; keys with no matching field are skipped.
        for (const auto& item : edited.items()) {
            const auto field = ShapedProposal::fieldKeys.value(item.key());
            if (!field) continue;
            const auto it = before.raw.find(item.key());
            if (it != before.raw.end() && it->is_string()) card.setText(*field, it->get<std::string>());
        }
        if (edited.contains("plannedMinutes")) card.setPlannedMinutes(before.plannedMinutes());
        // Compared after the user's edits are restored, so an edit kept unchanged is not marked;
        // only the coach's real revisions give "i.key" entries.
        for (const auto field : ShapedProposal::allFields) {
            const auto key = ShapedProposal::fieldKeys.raw(field);
            if (shapeRawText(before.raw, key) != shapeRawText(card.raw, key)) out.changed.insert(std::to_string(i) + "." + std::string(key));
        }
    }
    out.cards = std::move(incoming);
    return out;
}

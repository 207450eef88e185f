#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"
#include "records/ShapingRecord.h"
#include "records/WorkspaceLaunchResource.h"
#include "shaping/ShapedProposal.h"
#include "shaping/ShapedUncertainty.h"
#include "shaping/ShapingMoves.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// One shaping conversation: the user's rough words go to the coach turn by
// turn, and the coach answers with a question and chips or with one to
// three proposal cards the user edits, trims and finally adds. The model
// holds the transcript and all the views show, and gathers the record of
// how the conversation went. It reaches the server only through the moves
// handed to each operation.
//
// Main thread. Published values announce a real change through `changed`,
// once per operation. Every turn carries a sequence number that `reset`
// advances: a stream event or a reply of an earlier turn, and a dictation
// answer from before a reset, change nothing. The one-second `elapsed`
// timer is a member; the late completions hold the model through its
// lifetime token and do nothing once it is gone.
class ShapeConversationModel {
public:
    using Turn = std::map<std::string, std::string>; // {"role", "text"}
    enum class Face { idle, working, reasoning, coachTurn };

    static constexpr int kChangeBudget = 2;
    static constexpr std::size_t kSummaryLimit = 500;
    static constexpr Seconds kElapsedTick{1};
    static constexpr const char* kSplitRequest = "Split it into stages I can each finish in one sitting.";
    static constexpr const char* kFailure = "Couldn\u2019t shape that. Try saying it another way.";
    static constexpr const char* kDailyLimit = "Three results are protected today. Capture this with the rest, or finish one to make room.";

    struct Settled {
        std::vector<ShapedProposal> cards;
        // "0.definitionOfDone": position, a full stop and the changed key.
        std::set<std::string> changed;
    };

    ShapeConversationModel(MainQueue& queue, const Clock& clock);
    ShapeConversationModel(MainQueue& queue, const Clock& clock, std::vector<ShapedProposal> seeded);
    // A turn shown in flight (for the gallery): sends nothing, starts no timer.
    ShapeConversationModel(MainQueue& queue, const Clock& clock, std::string waiting, int elapsed);
    ShapeConversationModel(const ShapeConversationModel&) = delete;
    ShapeConversationModel& operator=(const ShapeConversationModel&) = delete;

    Signal<> changed;
    // The cue of an answer chip picked, played by the view before the
    // answer goes; silent when unset.
    std::function<void()> playChip;

    // ----- Published -----
    const std::string& text() const { return text_; }
    const std::string& say() const { return say_; }
    const std::optional<std::string>& ask() const { return ask_; }
    const std::vector<std::string>& options() const { return options_; }
    int questionsLeft() const { return questionsLeft_; }
    std::optional<int> slotsLeft() const { return slotsLeft_; }
    bool capReached() const { return capReached_; }
    const std::vector<ShapedProposal>& proposals() const { return proposals_; }
    bool splitOffer() const { return splitOffer_; }
    bool shaping() const { return shaping_; }
    const std::string& reasoning() const { return reasoning_; }
    bool adding() const { return adding_; }
    const std::optional<std::string>& error() const { return error_; }
    bool dictating() const { return dictating_; }
    bool transcribing() const { return transcribing_; }
    const std::vector<std::string>& observedTools() const { return observedTools_; }
    const std::vector<ShapedUncertainty>& uncertainties() const { return uncertainties_; }
    int elapsed() const { return elapsed_; }
    int changesUsed() const { return changesUsed_; }
    const std::set<std::string>& changedLines() const { return changed_; }
    const std::vector<WorkspaceLaunchResource>& draftResources() const { return draftResources_; }

    // ----- Kept quietly -----
    bool oneResultOnly() const { return oneResultOnly_; }
    const std::vector<Turn>& turns() const { return turns_; }
    const ShapingRecord& record() const { return record_; }
    bool shapedByFallback() const { return shapedByFallback_; }
    const std::optional<std::string>& precedentUsed() const { return precedentUsed_; }
    const std::string& draftId() const { return draftId_; }
    const std::string& seededSource() const { return seededSource_; }

    // ----- Set by the owner and the views -----
    void setText(std::string text);
    void setOneResultOnly(bool on) { oneResultOnly_ = on; }
    void setRecord(ShapingRecord record) { record_ = std::move(record); }
    // The text about to be sent came from an answer chip.
    void setAnsweringByChip(bool chip) { answeringByChip_ = chip; }
    void setAdding(bool adding);
    void setError(std::optional<std::string> error);
    // Wraps a completion so it does nothing once the model is gone.
    template <typename Fn>
    auto guarded(Fn fn) const
    {
        return lifetime_.guard(std::move(fn));
    }

    // ----- Derived -----
    std::string sourceText() const;
    bool canSend() const;
    bool inputBusy() const { return shaping_ || dictating_ || transcribing_; }
    bool canRequestChange() const;
    bool exceedsDayCapacity() const;
    std::optional<std::string> capacityLine() const;
    Face face() const;

    // ----- The conversation -----
    void send(const ShapingMoves& moves);
    // The composer's words as a change to the cards on screen; at most two
    // between resets.
    void requestChange(const ShapingMoves& moves);
    void splitIt(const ShapingMoves& moves);
    // Proposals made elsewhere (the coach hands its cards over).
    void adopt(std::vector<ShapedProposal> proposals, std::string sourceText, std::vector<std::string> observed);
    // Ends the conversation on screen; with `reseed` the composer gets the
    // source text back. The record stays for the owner to replace.
    void reset(bool reseed);
    // A copy of the record completed for its ending; nothing is stored.
    ShapingRecord sealedRecord(ShapingRecord::Outcome outcome, std::vector<std::string> commitmentIds,
        std::optional<ShapingRecord::FirstRunChoice> firstRunChoice, std::string dayKey) const;

    // ----- The cards in hand -----
    void setField(const std::string& id, ShapedProposal::Field field, const std::string& text);
    void setMinutes(const std::string& id, std::optional<int> minutes);
    void setWorkspace(const std::string& id, const std::vector<std::string>& apps, const std::vector<std::string>& sites);
    // The last card dropped resets the conversation with the words put back.
    void drop(const std::string& id);
    std::set<std::string> changedFields(const ShapedProposal& proposal) const;
    bool anythingEdited() const;
    // Hidden only when two or more cards all carry the same why-now line.
    bool showsWhy() const;
    void addDraftResource(WorkspaceLaunchResource resource);
    // Push to talk: starts recording, or stops and writes what was heard
    // into the composer.
    void toggleDictation(const ShapingMoves& moves);

    // Pure parts the coach shares.
    static std::string summary(const std::vector<ShapedProposal>& proposals);
    // The user's own text and minutes edits survive the coach's revision;
    // the coach's new workspace lists stand.
    static Settled settle(const std::vector<ShapedProposal>& prior, std::vector<ShapedProposal> incoming);
    // What the workspace draft may keep: the subjects the cards still name.
    static std::vector<WorkspaceLaunchResource> pruned(std::vector<WorkspaceLaunchResource> draft, const std::vector<ShapedProposal>& cards);

private:
    class Batch;
    template <typename T, typename V>
    void publish(T& field, V&& value)
    {
        if (field == value) return;
        field = std::forward<V>(value);
        dirty_ = true;
    }
    void announce();
    void dispatch(std::vector<Turn> turns, bool oneResult, const ShapingMoves& moves);
    void finishTurn(std::uint64_t sequence, bool oneResult, std::optional<ShapeTurnResult> result, std::optional<std::string> failure);
    std::vector<ShapedProposal> settleChange(std::vector<ShapedProposal> incoming);
    void startElapsed();
    void stopElapsed();
    void editCard(const std::string& id, const std::function<void(ShapedProposal&)>& edit);

    MainQueue& queue_;
    const Clock& clock_;

    std::string text_;
    std::string say_;
    std::optional<std::string> ask_;
    std::vector<std::string> options_;
    int questionsLeft_ = 0;
    std::optional<int> slotsLeft_;
    bool capReached_ = false;
    std::vector<ShapedProposal> proposals_;
    bool splitOffer_ = false;
    bool oneResultOnly_ = false;
    bool shaping_ = false;
    std::string reasoning_;
    bool adding_ = false;
    std::optional<std::string> error_;
    bool dictating_ = false;
    bool transcribing_ = false;
    std::vector<Turn> turns_;
    ShapingRecord record_;
    bool shapedByFallback_ = false;
    std::optional<MonoTime> proposalsAt_;
    std::vector<std::string> pendingOptions_;
    std::string seededSource_;
    std::optional<std::string> precedentUsed_;
    std::vector<std::string> observedTools_;
    std::vector<ShapedUncertainty> uncertainties_;
    int elapsed_ = 0;
    TimerHandle elapsedTimer_; // cancelled with the model, so its tick may use `this`
    int changesUsed_ = 0;
    std::set<std::string> changed_;
    std::optional<std::vector<ShapedProposal>> priorProposals_;
    bool answeringByChip_ = false;
    std::vector<WorkspaceLaunchResource> draftResources_;
    std::string draftId_;

    std::uint64_t turnSequence_ = 0; // advanced by every turn and every reset
    std::uint64_t dictationSequence_ = 0; // advanced by every dictation step and every reset
    int batchDepth_ = 0;
    bool dirty_ = false;
    LifetimeToken lifetime_;
};

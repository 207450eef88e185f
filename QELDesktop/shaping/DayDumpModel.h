#pragma once

#include "platform/Signal.h"
#include "platform/WeakGuard.h"
#include "records/WorkspaceLaunchResource.h"
#include "shaping/DayDumpTurn.h"
#include "shaping/ShapedProposal.h"
#include "shaping/ShapingMoves.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One day dump carried from writing, through picking the few items today's
// open slots hold, to committing the proposals shaped from them. The
// backend's ticks (`serverPicks`) and the user's changes to them
// (`overrides`) are kept apart, so a record that arrives later keeps the
// user's ticks that still make sense. It reaches the server only through
// the moves handed to each operation; one of narrow, shape and commit is in
// flight at a time (`busy`).
//
// Main thread. Published values announce a real change through `changed`,
// once per operation. Completions hold the model through its lifetime
// token and do nothing once it is gone.
class DayDumpModel {
public:
    enum class Stage { writing, picking, proposing };

    static constexpr int kInitialSlots = 3;
    static constexpr const char* kUnreadable = "Couldn\u2019t read that back. Try again in a moment.";

    DayDumpModel();
    DayDumpModel(const DayDumpModel&) = delete;
    DayDumpModel& operator=(const DayDumpModel&) = delete;

    Signal<> changed;
    // Whether the day dump is switched on (a fetch is skipped when off); on
    // when unset.
    std::function<bool()> dayDumpOn;
    // The cue of shaped picks arriving; silent when unset.
    std::function<void()> playTap;

    // ----- Published -----
    Stage stage() const { return stage_; }
    const std::string& text() const { return text_; }
    const std::string& say() const { return say_; }
    const std::vector<DayDumpItem>& items() const { return items_; }
    int openSlots() const { return slots_; } // "slots" on the wire; Qt keeps that word for itself
    const std::vector<ShapedProposal>& proposals() const { return proposals_; }
    bool busy() const { return busy_; }
    const std::optional<std::string>& error() const { return error_; }
    int justAdded() const { return justAdded_; }
    const std::vector<WorkspaceLaunchResource>& draftResources() const { return draftResources_; }

    // ----- Kept quietly -----
    const std::vector<std::string>& itemIds() const { return itemIds_; }
    const std::map<std::string, bool>& serverPicks() const { return serverPicks_; }
    const std::map<std::string, bool>& overrides() const { return overrides_; }
    const std::string& draftId() const { return draftId_; }

    // ----- Derived -----
    std::vector<DayDumpItem> undecided() const;
    std::vector<DayDumpItem> committed() const;
    std::vector<DayDumpItem> pickable() const;
    std::vector<DayDumpItem> away() const;
    int pickedCount() const;
    bool canConfirm() const;
    bool anythingEdited() const;

    // ----- Operations -----
    void setText(std::string text);
    // "Back to the list": the pane moves between stages without a call.
    void setStage(Stage stage);
    // The pane forgets the user's ticks before it takes in a dump the coach changed.
    void clearOverrides() { overrides_.clear(); }
    // Takes a backend record in, keeping the user's still-valid ticks.
    void adopt(const std::optional<DayDumpTurn>& record);
    void refresh(const ShapingMoves& moves);
    void narrow(const ShapingMoves& moves);
    void toggle(const std::string& itemId);
    void shapeChosen(const ShapingMoves& moves);
    void setMinutes(const std::string& proposalId, std::optional<int> minutes);
    void setField(const std::string& proposalId, ShapedProposal::Field field, const std::string& text);
    void setWorkspace(const std::string& proposalId, const std::vector<std::string>& apps, const std::vector<std::string>& sites);
    void addDraftResource(WorkspaceLaunchResource resource);
    // The dump line a proposal was shaped from, or the empty string.
    std::string source(const std::string& proposalId) const;
    void drop(const std::string& proposalId);
    void commit(const ShapingMoves& moves, std::function<void()> done);
    void startOver();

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
    void applyOverrides();
    void clampToSlots();
    void pruneDraft();
    void editProposal(const std::string& id, const std::function<void(ShapedProposal&)>& edit);
    static std::map<std::string, bool> ticksOf(const std::vector<DayDumpItem>& items);

    Stage stage_ = Stage::writing;
    std::string text_;
    std::string say_;
    std::vector<DayDumpItem> items_;
    int slots_ = kInitialSlots;
    std::vector<ShapedProposal> proposals_;
    bool busy_ = false;
    std::optional<std::string> error_;
    int justAdded_ = 0;
    std::vector<std::string> itemIds_;
    std::map<std::string, bool> serverPicks_;
    std::map<std::string, bool> overrides_;
    std::vector<WorkspaceLaunchResource> draftResources_;
    std::string draftId_;

    int batchDepth_ = 0;
    bool dirty_ = false;
    LifetimeToken lifetime_;
};

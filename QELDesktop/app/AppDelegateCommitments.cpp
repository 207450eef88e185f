/*
 * Connects the commitment service to the panel and the drift monitor, then copies its ready-made
 * slots into the panel and assistant tables, adapting the few whose shapes differ. A panel reorder
 * arrives as an optional index and a signed step and leaves as a position and a direction word. A
 * first-session time arrives as a wall time and leaves as an HH:MM string. The assistant's shaped
 * proposals leave as raw proposals with an empty JSON object beside each.
 */
#include "app/AppDelegate.h"

#include "commitments/CommitmentService.h"
#include "commitments/CommitmentSlots.h"
#include "platform/LocalTime.h"

#include <string>

// The commitment operations: their hooks into the panel and the drift
// monitor, and the action commitmentSlots that reach them. Launch step 8.
void AppDelegate::wireCommitments()
{
    auto& h = commitmentsWiring_.commitments->hooks;
    h.panelRefresh = weakly([](AppDelegate& self) { self.panelModel_.refresh(); });
    h.driftRefreshSession = weakly([](AppDelegate& self) { self.driftMonitor_->refreshSession(); });

    const CommitmentSlots commitmentSlots = CommitmentSlots::make(commitmentsWiring_.commitments);
    // The tables' reorder commitmentSlots speak of a direction as a step: up is
    // negative, down positive.
    auto direction = [](std::optional<int> step) -> std::optional<std::string> {
        // Only the sign of the step is kept: for example, -2 gives up and 3 gives down, while a
        // zero or missing step gives no direction.
        if (!step || *step == 0) return std::nullopt;
        return *step < 0 ? "up" : "down";
    };
    // Widens the index to a 64-bit position; a missing index stays missing.
    auto position = [](std::optional<int> index) -> std::optional<std::int64_t> {
        if (!index) return std::nullopt;
        return *index;
    };

    auto& p = panelModel_.actions;
    p.repeatCommitment = commitmentSlots.repeatCommitment;
    p.setAsideCommitment = commitmentSlots.setAsideCommitment;
    p.putBackCommitment = commitmentSlots.putBackCommitment;
    // The panel's reorder may carry an index, a step or both; each is converted and passed on as
    // it is.
    p.reorderCommitment = [reorder = commitmentSlots.panelReorderCommitment, direction, position](const std::string& id, std::optional<int> index, std::optional<int> step) {
        reorder(id, position(index), direction(step));
    };
    p.saveCommitment = commitmentSlots.saveCommitment;
    p.deleteCommitment = commitmentSlots.deleteCommitment;
    p.witnessList = commitmentSlots.witnessList;
    p.witnessRevoke = commitmentSlots.witnessRevoke;
    p.pickFirstSessionTime = [pick = commitmentSlots.pickFirstSessionTime](const std::string& id, WallTime picked, PanelActions::ErrorCompletion completion) {
        const int minutes = LocalTime::minutesFromMidnight(picked);
        // For example, 9:05 is 545 minutes from midnight: 545 / 60 is 9 and 545 % 60 is 5, giving
        // 09:05; any value below ten gets a leading zero.
        auto twoDigits = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
        pick(id, twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60), std::move(completion));
    };

    auto& a = assistantActions_;
    a.editCommitment = commitmentSlots.editCommitment;
    a.deleteCommitment = commitmentSlots.deleteCommitment;
    a.repeatCommitment = commitmentSlots.repeatCommitment;
    a.commitmentTitles = commitmentSlots.commitmentTitles;
    a.titleForCommitment = commitmentSlots.titleForCommitment;
    a.reschedule = commitmentSlots.reschedule;
    a.coachWrite = commitmentSlots.coachWrite;
    a.add = [add = commitmentSlots.add](std::vector<ShapedProposal> proposals, std::vector<std::string> itemIds, AssistantActions::AddCompletion done) {
        std::vector<CommitmentService::Proposal> made;
        // Only each proposal's raw part is kept; the second field is always an empty JSON object.
        for (const auto& proposal : proposals) made.push_back({proposal.raw, nlohmann::json::object()});
        add(made, itemIds, std::move(done));
    };
    // The assistant already names the direction as a word, so only the index is converted.
    a.reorderCommitment = [reorder = commitmentSlots.reorderCommitment, position](const std::string& id, std::optional<int> index,
                              const std::optional<std::string>& direction, AssistantActions::ReorderCompletion done) {
        reorder(id, position(index), direction, std::move(done));
    };
}

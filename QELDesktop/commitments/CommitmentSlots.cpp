/*
 * Builds the action slots that the panel and the coach call, each a closure over a weak reference
 * to the CommitmentService. While the service lives, a slot forwards to it. Once it is gone, slots
 * with a completion answer at once: with a failure sentence, nullopt, false or an empty list. The
 * slots without one do nothing. Panel-facing variants fill in what the service's fuller methods
 * take: no item ids for addShaped, a discarded completion for the panel reorder, and only the
 * sentence for picking a first session time.
 */
#include "commitments/CommitmentSlots.h"

using nlohmann::json;
using Sentence = CommitmentService::Sentence;

CommitmentSlots CommitmentSlots::make(const std::shared_ptr<CommitmentService>& service)
{
    // Captured weakly so that stored slots never keep the service alive; each call locks it only
    // for the moment of forwarding.
    const std::weak_ptr<CommitmentService> weak = service;
    CommitmentSlots slots;

    slots.saveCommitment = [weak](const std::string& id, const CommitmentFieldMerge::Fields& fields, SentenceCompletion completion) {
        // Returning the forwarded void call ends the lambda, so the fallback below runs only when
        // the lock fails and the completion is answered exactly once, by one side or the other.
        if (auto self = weak.lock()) return self->saveCommitmentFields(id, fields, std::move(completion));
        // A service that is gone answers with the same sentence a failed save gives.
        completion(std::string(Sentence::save));
    };
    slots.setAsideCommitment = [weak](const std::string& id) {
        if (auto self = weak.lock()) self->setAsideCommitment(id);
    };
    slots.putBackCommitment = [weak](const std::string& id) {
        if (auto self = weak.lock()) self->putBackCommitment(id);
    };
    slots.addShaped = [weak](const std::vector<CommitmentService::Proposal>& proposals, const std::string& witnessName, std::optional<bool> awaited,
                          const json& provenance, AddCompletion completion) {
        // The shaping path creates with no brain-dump item ids; the coach's add slot below passes
        // them instead.
        if (auto self = weak.lock()) return self->addShaped(proposals, witnessName, awaited, provenance, {}, std::move(completion));
        // The empty id list goes with the sentence, matching addShaped's rule of a sentence and no
        // ids.
        completion(std::string(Sentence::unreachable), {});
    };
    slots.recordShaping = [weak](const ShapingRecord& record) {
        if (auto self = weak.lock()) self->recordShaping(record);
    };
    slots.repeatCommitment = [weak](const std::string& id) {
        if (auto self = weak.lock()) self->repeatCommitment(id);
    };
    slots.panelReorderCommitment = [weak](const std::string& id, std::optional<std::int64_t> position, std::optional<std::string> direction) {
        // The panel gets no answer here; its completion is an empty closure, and any outcome shows
        // through the service's own reloads.
        if (auto self = weak.lock()) self->reorderCommitment(id, position, std::move(direction), [](std::optional<std::string>, std::optional<std::int64_t>) {});
    };
    slots.pickFirstSessionTime = [weak](const std::string& id, const std::string& time, SentenceCompletion completion) {
        // Picking a first session time is a reschedule to that time; the wrapper passes on only
        // the sentence and drops the planned time returned.
        if (auto self = weak.lock())
            return self->rescheduleCommitment(id, time, [completion](std::optional<std::string> sentence, std::optional<std::string>) { completion(std::move(sentence)); });
        completion(std::string(Sentence::save));
    };
    slots.deleteCommitment = [weak](const std::string& id, SentenceCompletion completion) {
        if (auto self = weak.lock()) return self->deleteCommitment(id, std::move(completion));
        completion(std::string(Sentence::deleteFailed));
    };
    slots.witnessInvite = [weak](const std::string& name, const std::optional<std::string>& title, SentenceCompletion completion) {
        if (auto self = weak.lock()) return self->witnessInvite(name, title, std::move(completion));
        completion(std::string(Sentence::linkFailed));
    };
    slots.witnessList = [weak](std::function<void(std::optional<std::vector<SupabaseClient::WitnessLinkRow>>)> completion) {
        if (auto self = weak.lock()) return self->witnessList(std::move(completion));
        completion(std::nullopt);
    };
    slots.witnessRevoke = [weak](const std::string& linkId, std::function<void(bool)> completion) {
        if (auto self = weak.lock()) return self->witnessRevoke(linkId, std::move(completion));
        completion(false);
    };

    slots.editCommitment = [weak](const std::string& id, const std::string& key, const std::string& value, SentenceCompletion completion) {
        if (auto self = weak.lock()) return self->editCommitmentField(id, key, value, std::move(completion));
        completion(std::string(Sentence::save));
    };
    slots.coachWrite = [weak](const std::string& id, const CoachWrite& write, CommitmentService::Report report) {
        if (auto self = weak.lock()) return self->coachWrite(id, write, std::move(report));
        report(CoachWriteResult::failed(Sentence::save));
    };
    slots.add = [weak](const std::vector<CommitmentService::Proposal>& proposals, const std::vector<std::string>& itemIds, AddCompletion completion) {
        // The coach's creation carries no witness name, no awaited flag and an empty provenance
        // object, only the proposals and item ids.
        if (auto self = weak.lock()) return self->addShaped(proposals, "", std::nullopt, json::object(), itemIds, std::move(completion));
        completion(std::string(Sentence::unreachable), {});
    };
    slots.reorderCommitment = [weak](const std::string& id, std::optional<std::int64_t> position, std::optional<std::string> direction,
                                  std::function<void(std::optional<std::string>, std::optional<std::int64_t>)> completion) {
        if (auto self = weak.lock()) return self->reorderCommitment(id, position, std::move(direction), std::move(completion));
        // The position is nullopt alongside the sentence, as on any refusal, so the caller reads
        // no new place.
        completion(std::string(Sentence::save), std::nullopt);
    };
    slots.reschedule = [weak](const std::string& id, std::optional<std::string> plannedAt,
                           std::function<void(std::optional<std::string>, std::optional<std::string>)> completion) {
        if (auto self = weak.lock()) return self->rescheduleCommitment(id, std::move(plannedAt), std::move(completion));
        // The planned time is nullopt with the sentence, so no new time is reported.
        completion(std::string(Sentence::save), std::nullopt);
    };
    slots.commitmentTitles = [weak] {
        // With no service, the coach sees no titles rather than stale ones.
        if (auto self = weak.lock()) return self->commitmentTitles();
        return std::vector<std::string>{};
    };
    slots.titleForCommitment = [weak](const std::string& id) -> std::optional<std::string> {
        if (auto self = weak.lock()) return self->titleForCommitment(id);
        return std::nullopt;
    };
    return slots;
}

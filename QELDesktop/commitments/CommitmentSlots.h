#pragma once

#include "commitments/CommitmentService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The commitment slots of the main window's and the coach's action tables,
// each holding the service weakly. Once the service is gone a slot that
// owes an answer gives the failure it would give for a lost connection
// (never the silence that means done); the others do nothing.
struct CommitmentSlots {
    using SentenceCompletion = CommitmentService::SentenceCompletion;
    using AddCompletion = std::function<void(std::optional<std::string>, std::vector<std::string>)>;

    // ----- PanelActions -----
    std::function<void(const std::string& id, const CommitmentFieldMerge::Fields& fields, SentenceCompletion)> saveCommitment;
    std::function<void(const std::string& id)> setAsideCommitment;
    std::function<void(const std::string& id)> putBackCommitment;
    std::function<void(const std::vector<CommitmentService::Proposal>&, const std::string& witnessName, std::optional<bool> awaited,
        const nlohmann::json& provenance, AddCompletion)>
        addShaped;
    std::function<void(const ShapingRecord& record)> recordShaping;
    std::function<void(const std::string& id)> repeatCommitment; // both tables
    std::function<void(const std::string& id, std::optional<std::int64_t> position, std::optional<std::string> direction)> panelReorderCommitment;
    std::function<void(const std::string& id, const std::string& time, SentenceCompletion)> pickFirstSessionTime;
    std::function<void(const std::string& id, SentenceCompletion)> deleteCommitment; // both tables
    std::function<void(const std::string& name, const std::optional<std::string>& title, SentenceCompletion)> witnessInvite;
    std::function<void(std::function<void(std::optional<std::vector<SupabaseClient::WitnessLinkRow>>)>)> witnessList;
    std::function<void(const std::string& linkId, std::function<void(bool)>)> witnessRevoke;

    // ----- AssistantActions -----
    std::function<void(const std::string& id, const std::string& key, const std::string& value, SentenceCompletion)> editCommitment;
    std::function<void(const std::string& id, const CoachWrite&, CommitmentService::Report)> coachWrite;
    std::function<void(const std::vector<CommitmentService::Proposal>&, const std::vector<std::string>& itemIds, AddCompletion)> add;
    std::function<void(const std::string& id, std::optional<std::int64_t> position, std::optional<std::string> direction,
        std::function<void(std::optional<std::string>, std::optional<std::int64_t>)>)>
        reorderCommitment;
    std::function<void(const std::string& id, std::optional<std::string> plannedAt, std::function<void(std::optional<std::string>, std::optional<std::string>)>)>
        reschedule;
    std::function<std::vector<std::string>()> commitmentTitles;
    std::function<std::optional<std::string>(const std::string& id)> titleForCommitment;

    static CommitmentSlots make(const std::shared_ptr<CommitmentService>& service);
};

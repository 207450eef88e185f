/*
 * Copies the commitment slots into the main window's actions. Only addShaped is adapted: each
 * shaped proposal becomes a commitment proposal of its raw text and the fields the user edited,
 * and the provenance goes as its payload.
 */
#include "app/wiring/ShapingWiring.h"

#include "commitments/CommitmentSlots.h"
#include "panel/PanelActions.h"

void ShapingWiring::fillCommitmentSlots(PanelActions& actions, const CommitmentSlots& commitmentSlots)
{
    // The add slot is copied into the lambda by value, so a later change to commitmentSlots does
    // not reach it.
    actions.addShaped = [add = commitmentSlots.addShaped](const std::vector<ShapedProposal>& proposals, const std::string& witnessName, std::optional<bool> awaited,
                            const ShapingProvenance& provenance, ShapingMoves::AddCompletion done) {
        std::vector<CommitmentService::Proposal> made;
        made.reserve(proposals.size());
        for (const auto& proposal : proposals) made.push_back({proposal.raw, proposal.editedFields()});
        add(made, witnessName, awaited, provenance.payload(), std::move(done));
    };
    actions.recordShaping = commitmentSlots.recordShaping;
    actions.witnessInvite = commitmentSlots.witnessInvite;
}

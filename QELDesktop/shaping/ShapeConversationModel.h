#pragma once

#include "shaping/ShapedProposal.h"

#include <set>
#include <string>
#include <vector>

// The shaping conversation's pure parts that the coach shares: the coach
// turn that stands for the proposal cards in a change request, and how a
// revised set of cards settles over the one the user edited.
class ShapeConversationModel {
public:
    static constexpr std::size_t kSummaryLimit = 500;

    struct Settled {
        std::vector<ShapedProposal> cards;
        // "0.definitionOfDone": position, a full stop and the changed key.
        std::set<std::string> changed;
    };

    static std::string summary(const std::vector<ShapedProposal>& proposals);
    // The user's own text and minutes edits survive the coach's revision;
    // the coach's new workspace lists stand.
    static Settled settle(const std::vector<ShapedProposal>& prior, std::vector<ShapedProposal> incoming);
};

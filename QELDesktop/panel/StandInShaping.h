#pragma once

#include "shaping/ShapedProposal.h"

#include <string>
#include <vector>

// Stand-ins for the shaping conversation of the Today composer and for the
// day dump, until the shaping models exist: the dashboard owns one of each
// so that what they hold outlives a switch of section.
struct StandInShapeConversation {
    std::string text;
    std::vector<ShapedProposal> proposals;
    std::string sourceText;
    std::vector<std::string> observed;

    bool idle() const { return text.empty() && proposals.empty(); }
    // Takes the coach's proposals into the composer; an empty list changes nothing.
    void adopt(std::vector<ShapedProposal> handed, std::string source, std::vector<std::string> seen)
    {
        if (handed.empty()) return;
        proposals = std::move(handed);
        sourceText = std::move(source);
        observed = std::move(seen);
    }
};

struct StandInDayDump {
    std::string text;
};

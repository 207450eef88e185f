/*
 * Reads a Prefer header into flags: the header is split on commas, each token is trimmed of spaces
 * and compared exactly, and anything unrecognised is ignored.
 */
#include "rest/Prefer.h"

#include <sstream>

Prefer Prefer::parse(const std::optional<std::string>& header)
{
    Prefer prefer;
    if (!header) return prefer;
    std::stringstream tokens(*header);
    std::string token;
    while (std::getline(tokens, token, ',')) {
        const auto first = token.find_first_not_of(' ');
        const auto last = token.find_last_not_of(' ');
        if (first == std::string::npos) continue;
        token = token.substr(first, last - first + 1);
        // A later return token overrides an earlier one: "return=minimal, return=representation"
        // ends with representation set to true.
        if (token == "return=representation") prefer.representation = true;
        else if (token == "return=minimal") prefer.representation = false;
        else if (token == "resolution=merge-duplicates") prefer.mergeDuplicates = true;
        else if (token == "resolution=ignore-duplicates") prefer.ignoreDuplicates = true;
    }
    return prefer;
}

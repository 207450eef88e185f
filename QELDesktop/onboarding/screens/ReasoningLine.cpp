/*
 * Picks the sentence that a reasoning line shows from the streamed text so far.
 */
#include "onboarding/screens/ReasoningLine.h"

namespace {

std::string reasoningTrimmedBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

namespace ReasoningLine {

std::string tail(std::string_view text)
{
    std::string current;
    std::string lastFinished;
    for (const char c : text) {
        // Converted here so that a sentence spanning lines reads as one.
        current.push_back(c == '\n' ? ' ' : c);
        if (c == '.' || c == '!' || c == '?') {
            lastFinished = std::move(current);
            current.clear();
        }
    }
    // For example, "A. B" gives "B"; "A. B. " leaves only a blank open part, so "B." is shown.
    if (auto open = reasoningTrimmedBlanks(current); !open.empty()) return open;
    return reasoningTrimmedBlanks(lastFinished);
}

} // namespace ReasoningLine

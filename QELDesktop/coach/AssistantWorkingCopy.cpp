/*
 * Turns AssistantWorkingFacts into short display sentences in a fixed order. The order is: what is
 * on or how many commitments are open, the calendar clearance, the page, the app in front with its
 * minutes, then the brain-dump count. A fact that is absent or empty adds no line.
 */
#include "coach/AssistantWorkingCopy.h"

namespace Copy {

std::vector<std::string> assistantWorkingLines(const AssistantWorkingFacts& facts)
{
    std::vector<std::string> lines;
    auto present = [](const std::optional<std::string>& text) { return text && !text->empty(); };

    // A live title wins over the open count, and a count of 0 adds no line.
    if (present(facts.liveTitle)) {
        lines.push_back("On: " + *facts.liveTitle + ".");
    } else if (facts.openCount == 1) {
        lines.push_back("1 commitment open today.");
    } else if (facts.openCount >= 2) {
        lines.push_back(std::to_string(facts.openCount) + " commitments open today.");
    }
    if (present(facts.clearUntil)) lines.push_back("Clear until " + *facts.clearUntil + ".");
    if (present(facts.pageTitle)) lines.push_back("On a page titled \u201C" + *facts.pageTitle + "\u201D.");
    if (present(facts.focus)) {
        // Minutes below 1 are left out, so a focus of "X" with 0 minutes gives "In X."
        if (facts.focusMinutes && *facts.focusMinutes >= 1) {
            lines.push_back("In " + *facts.focus + ", " + std::to_string(*facts.focusMinutes) + " min.");
        } else {
            lines.push_back("In " + *facts.focus + ".");
        }
    }
    if (facts.dumpTotal >= 1) {
        const std::string total = std::to_string(facts.dumpTotal);
        // The chosen count appears only from 1 up: 5 total with 2 chosen gives "5 in today's brain
        // dump, 2 chosen."
        if (facts.dumpChosen < 1) {
            lines.push_back(total + " in today's brain dump.");
        } else {
            lines.push_back(total + " in today's brain dump, " + std::to_string(facts.dumpChosen) + " chosen.");
        }
    }
    return lines;
}

} // namespace Copy

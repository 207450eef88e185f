// The workspace editor, the live workspace inspector and the proposal
// card's workspace block.
#include "kit/Copy.h"

#include "platform/Utf8Text.h"

#include <set>

namespace Copy {

namespace {

// Picks the word by whether the count is exactly 1: counted(1, "app", "apps") gives "1 app", and
// counted(0, "app", "apps") gives "0 apps".
std::string counted(int count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace

// The coach case, and any value outside the listed cases, falls through to the tag returned after
// the switch.
std::string_view workspaceOriginTag(WorkspaceOrigin origin)
{
    switch (origin) {
    case WorkspaceOrigin::user: return "you said it";
    case WorkspaceOrigin::added: return "you added it";
    case WorkspaceOrigin::watched: return "you worked here";
    case WorkspaceOrigin::coach: break;
    }
    return "Zelkor added";
}

std::string workspaceTakeOutLabel(std::string_view name)
{
    return std::string(workspaceTakeOutHelp) + ": " + std::string(name);
}

// A hidden name is dropped if it was added this session. The comparison uses lowercased copies, so
// "Notes" cancels "notes", but the kept names keep their own spelling. One line is made per
// non-empty list, in a fixed order. The closing note is added only when at least one line was
// made, so all-empty lists give an empty vector.
std::vector<std::string> workspaceReceipt(const WorkspaceReceiptLists& lists)
{
    std::set<std::string> added;
    for (const auto& name : lists.addedThisSession) added.insert(Utf8Text::lowercased(name));
    std::vector<std::string> stillHidden;
    for (const auto& name : lists.hidden)
        if (!added.contains(Utf8Text::lowercased(name))) stillHidden.push_back(name);

    std::vector<std::string> out;
    const auto line = [&](std::string_view lead, const std::vector<std::string>& names) {
        if (!names.empty()) out.push_back(std::string(lead) + joined(names, " \u00B7 "));
    };
    line("Opened: ", lists.opened);
    line("Already open: ", lists.alreadyOpen);
    line("Hidden: ", stillHidden);
    line("Couldn\u2019t open: ", lists.failed);
    line("Not on this Mac: ", lists.unavailable);
    if (!out.empty())
        out.push_back("None of your windows were closed. Zelkor's own window closes when you put things back, unless you added tabs to it.");
    return out;
}

// The receipt's first line wins. Otherwise the planned names are followed by the added ones: no
// receipt, planned {"A"} and added {"B"} give "Workspace: A · B". When all three are empty, the
// fixed fallback is returned.
std::string workspaceSummary(const std::vector<std::string>& receipt, const std::vector<std::string>& planned,
                             const std::vector<std::string>& added)
{
    if (!receipt.empty()) return receipt.front();
    std::vector<std::string> names = planned;
    names.insert(names.end(), added.begin(), added.end());
    if (!names.empty()) return "Workspace: " + joined(names, " \u00B7 ");
    return "No workspace for this one";
}

std::string workspaceWindows(int count)
{
    return counted(count, "window", "windows");
}

std::string workspaceApps(int count)
{
    return counted(count, "app", "apps");
}

std::string workspaceLeftOut(const std::vector<std::string>& names)
{
    return "Left out today: " + joined(names, " \u00B7 ");
}

} // namespace Copy

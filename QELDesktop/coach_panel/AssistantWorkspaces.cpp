/*
 * Turns saved workspaces into labels and the coach's workspaces list; uniqueNames is the core,
 * labels maps its result by id, and payload applies it only to the workspaces it sends.
 */
#include "coach_panel/AssistantWorkspaces.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <set>

namespace AssistantWorkspaces {

std::vector<std::string> names(const NamedWorkspace& workspace, std::size_t limit)
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& resource : workspace.resources) {
        if (out.size() >= limit) break;
        auto name = Utf8Text::trimmed(resource.displayName);
        // Blank names are skipped, and so is a name already seen in any case, so limit counts kept
        // names: [" Mail", "mail", "", "Notes"] with limit 2 gives Mail and Notes.
        if (name.empty() || !seen.insert(Utf8Text::lowercased(name)).second) continue;
        out.push_back(std::move(name));
    }
    return out;
}

std::vector<std::string> uniqueNames(const std::vector<NamedWorkspace>& workspaces)
{
    std::map<std::string, int> counts;
    for (const auto& workspace : workspaces) ++counts[workspace.displayName()];
    std::set<std::string> given;
    std::vector<std::string> out;
    for (const auto& workspace : workspaces) {
        auto plain = workspace.displayName();
        // Only a workspace with a blank name whose display name repeats is renamed, and only when
        // it has two distinct resource names, as in "Your Mail and Notes setup".
        const bool blankRepeated = Utf8Text::trimmed(workspace.name).empty() && counts[plain] > 1;
        if (blankRepeated) {
            const auto two = names(workspace, 2);
            if (two.size() == 2) {
                auto candidate = "Your " + two[0] + " and " + two[1] + " setup";
                if (given.insert(candidate).second) {
                    out.push_back(std::move(candidate));
                } else {
                    out.push_back(std::move(plain)); // a candidate never displaces an earlier label
                }
                continue;
            }
        }
        given.insert(plain);
        out.push_back(std::move(plain));
    }
    return out;
}

std::map<std::string, std::string> labels(const std::vector<NamedWorkspace>& workspaces)
{
    std::map<std::string, std::string> out;
    const auto all = uniqueNames(workspaces);
    // A repeated id keeps the label of its last workspace.
    for (std::size_t i = 0; i < workspaces.size(); ++i) out[workspaces[i].id] = all[i];
    return out;
}

std::optional<nlohmann::json> payload(const std::vector<NamedWorkspace>& workspaces, std::size_t limit)
{
    std::vector<NamedWorkspace> taken;
    for (const auto& workspace : workspaces) {
        if (!workspace.resources.empty()) taken.push_back(workspace);
    }
    // The stable sort keeps input order among equal lastUsedAt values, and labels are computed
    // after the cut so they are unique among the workspaces actually sent.
    std::stable_sort(taken.begin(), taken.end(), [](const NamedWorkspace& a, const NamedWorkspace& b) { return a.lastUsedAt > b.lastUsedAt; });
    if (taken.size() > limit) taken.resize(limit);
    if (taken.empty()) return std::nullopt;
    const auto labels = uniqueNames(taken);
    auto out = nlohmann::json::array();
    for (std::size_t i = 0; i < taken.size(); ++i) {
        out.push_back({{"id", taken[i].id}, {"name", labels[i]}, {"places", names(taken[i], 8)}});
    }
    return out;
}

} // namespace AssistantWorkspaces

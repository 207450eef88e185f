/*
 * Holds the fixed table of work kinds and their suggested places, and filters one kind's places
 * against subjects the workspace already has. kinds() builds the table once; kind() looks up an
 * entry by id; suggestions() turns each place into a subject before the exclusion test but returns
 * the place as written.
 */
#include "workspace/model/WorkspaceSeed.h"

namespace WorkspaceSeed {

const std::vector<Kind>& kinds()
{
    // Built once, on first call, as a function-local static; callers get a reference to it. The
    // same place can appear under several kinds, as "Notion" and "docs.google.com" do.
    static const std::vector<Kind> list{
        {"design", "Design", {"Figma", "figma.com", "Sketch", "Notion", "Slack"}},
        {"code", "Code", {"VS Code", "Xcode", "Terminal", "github.com", "localhost"}},
        {"writing", "Writing", {"Notion", "Google Docs", "Bear", "Obsidian", "docs.google.com"}},
        {"research", "Research", {"Notion", "Arc", "Zotero", "scholar.google.com", "chatgpt.com"}},
        {"communication", "Talking to people", {"Slack", "Gmail", "Zoom", "mail.google.com", "calendar.google.com"}},
        {"admin", "Admin and numbers", {"Numbers", "Google Sheets", "Stripe", "stripe.com", "docs.google.com"}},
    };
    return list;
}

std::optional<Kind> kind(const std::string& id)
{
    // A linear scan over the six kinds; the match is returned by value.
    for (const auto& candidate : kinds())
        if (candidate.id == id) return candidate;
    return std::nullopt;
}

std::vector<std::string> suggestions(const std::string& id,
    const std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>& excluding)
{
    std::vector<std::string> out;
    const auto found = kind(id);
    if (!found) return out;
    for (const auto& place : found->suggests) {
        const auto subject = WorkspaceSubject::ofEntry(place);
        // A place that yields no subject is dropped along with one already excluded.
        if (subject && !excluding.contains(*subject)) out.push_back(place);
    }
    return out;
}

} // namespace WorkspaceSeed

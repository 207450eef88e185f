/*
 * Maps the word a person uses for a web app to the bare host that serves it. home() folds the
 * entry the way the resolver does, looks the result up in a fixed table by linear scan, and on a
 * miss retries with the resolver's qualifier-stripped form of the entry. WorkspaceResourceState
 * relies on it to add an app's web host to that app's allowance keys, so a row changed here
 * changes which sites count as work for that app.
 */
#include "workspace/model/WorkspaceWebHomes.h"

#include "workspace/model/WorkspaceResolver.h"

#include <array>

namespace WorkspaceWebHomes {

namespace {

// Words must already be in folded form, since lookups compare folded keys exactly. Several words
// can share one home: "sheets" and "slides" both give "docs.google.com". Adding a row also means
// raising the array size.
constexpr std::array<Row, 40> kTable{{
    // One hosted office suite; its three editors share the document editor's home.
    {"googledocs", "docs.google.com"},
    {"googledoc", "docs.google.com"},
    {"docs", "docs.google.com"},
    {"googlesheets", "docs.google.com"},
    {"sheets", "docs.google.com"},
    {"googleslides", "docs.google.com"},
    {"slides", "docs.google.com"},
    {"googledrive", "drive.google.com"},
    {"drive", "drive.google.com"},
    {"gmail", "mail.google.com"},
    {"googlecalendar", "calendar.google.com"},
    {"googlemeet", "meet.google.com"},
    {"meet", "meet.google.com"},
    {"googleanalytics", "analytics.google.com"},
    {"googlegemini", "gemini.google.com"},
    {"gemini", "gemini.google.com"},
    // Code hosting.
    {"github", "github.com"},
    {"githubcom", "github.com"},
    {"gitlab", "gitlab.com"},
    // Chat and answer assistants.
    {"chatgpt", "chatgpt.com"},
    {"claude", "claude.ai"},
    {"perplexity", "perplexity.ai"},
    // Design.
    {"canva", "canva.com"},
    {"figma", "figma.com"},
    // Everything else, one service each.
    {"notion", "notion.so"},
    {"slack", "app.slack.com"},
    {"zoom", "zoom.us"},
    {"youtube", "youtube.com"},
    {"overleaf", "overleaf.com"},
    {"linear", "linear.app"},
    {"trello", "trello.com"},
    {"asana", "app.asana.com"},
    {"miro", "miro.com"},
    {"loom", "loom.com"},
    {"calendly", "calendly.com"},
    {"stripe", "dashboard.stripe.com"},
    {"vercel", "vercel.com"},
    {"supabase", "supabase.com"},
    {"airtable", "airtable.com"},
    {"outlook", "outlook.live.com"},
}};

std::optional<std::string> rowOf(const std::string& key)
{
    // An empty key returns nothing without scanning.
    if (key.empty()) return std::nullopt;
    // The first matching row wins, so a word listed twice would only ever give its first home.
    for (const auto& row : kTable)
        if (row.word == key) return std::string(row.home);
    return std::nullopt;
}

} // namespace

std::span<const Row> table() { return kTable; }

std::optional<std::string> home(std::string_view entry)
{
    const std::string key = WorkspaceResolver::fold(entry);
    if (key.empty()) return std::nullopt;
    if (auto found = rowOf(key)) return found;
    // For an entry like "slack app" that misses, the word without its qualifier is folded and
    // looked up again. Only one retry is made, and an entry with no qualifier ends here with
    // nothing.
    if (const auto bare = WorkspaceResolver::withoutQualifier(entry)) return rowOf(WorkspaceResolver::fold(*bare));
    return std::nullopt;
}

} // namespace WorkspaceWebHomes

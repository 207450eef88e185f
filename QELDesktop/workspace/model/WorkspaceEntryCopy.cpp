/*
 * Turns a completion or a resolution of a typed workspace entry into the short line shown under
 * the editor's type field. The sentence is picked by which variant alternative the suggestion
 * holds, or by the resolution's kind.
 */
#include "workspace/model/WorkspaceEntryCopy.h"

#include "kit/Copy.h"

namespace Copy {

std::string workspaceSuggestionNote(const WorkspaceEntry::Suggestion& suggestion)
{
    using S = WorkspaceEntry::Suggestion;
    // A running installed app gets the running note ahead of the installed one.
    if (const auto* app = std::get_if<S::Installed>(&suggestion.kind)) return app->running ? "open right now" : "app on this Mac";
    if (std::holds_alternative<S::OpenTab>(suggestion.kind)) return "the tab you have open";
    return std::string(workspaceOpensInBrowser);
}

std::string workspaceEntryFallback(const WorkspaceEntry::Resolution& resolution)
{
    using K = WorkspaceEntry::Resolution::Kind;
    switch (resolution.kind) {
    case K::installed:
    // An ambiguous entry reads as its installed app. Without an app the line starts with an empty
    // name.
    case K::ambiguous: return (resolution.app ? resolution.app->name : std::string()) + " \u00B7 app on this Mac";
    case K::site:
    case K::web: return "opens " + resolution.host.value_or("");
    case K::unknown: break;
    }
    return "Not on this Mac and not a site. It will stay in the list without opening.";
}

} // namespace Copy

#pragma once

#include "workspace/model/WorkspaceEntry.h"

#include <string>

// The text catalogue's sentences about a typed workspace entry, beside the
// entry they describe (the catalogue itself, `kit/Copy.h`, takes plain
// values only). Pure.
namespace Copy {

// What a completion of the editor's type field is: "open right now", "app
// on this Mac", "the tab you have open", "opens in your browser".
std::string workspaceSuggestionNote(const WorkspaceEntry::Suggestion& suggestion);
// The line under the type field for a typed text that has no completion.
std::string workspaceEntryFallback(const WorkspaceEntry::Resolution& resolution);

} // namespace Copy

#pragma once

#include "records/WorkspaceArtifactIntent.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reads what the work does with a workspace member from a commitment's
// first action and definition of done: near each mention of the member's
// name, the first document noun and the two words before it tell a new
// document ("start a new doc in Google Docs") from an existing one ("fix
// the existing draft in Notion"). Pure; safe from any thread.
namespace WorkspaceArtifact {

std::span<const std::string_view> creating(); // 4 words
std::span<const std::string_view> pointing(); // 7 words
std::span<const std::string_view> artifactNouns(); // 23 words

// The first action decides when it reads anything; else the definition of
// done; else none.
WorkspaceArtifactIntent intent(std::string_view resourceName, const std::optional<std::string>& firstAction,
    const std::optional<std::string>& definitionOfDone);

// What one text says about the member named `resourceName`.
WorkspaceArtifactIntent read(std::string_view text, std::string_view resourceName);

// The lower-cased runs of letters and numbers.
std::vector<std::string> tokens(std::string_view text);

// The [start, end) token ranges where the name occurs in the text; a token
// also matches itself followed by one "s".
std::vector<std::pair<std::size_t, std::size_t>> occurrences(const std::vector<std::string>& name,
    const std::vector<std::string>& text);

} // namespace WorkspaceArtifact

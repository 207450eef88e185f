#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The page that starts a new blank item, for the few web homes that have
// one. Pure; safe from any thread.
namespace WorkspaceNewDocument {

struct Row {
    std::string_view home; // lower case, without "www."
    std::string_view page;
};

std::span<const Row> table(); // 4 rows

// The host trimmed, lower-cased and without a leading "www.", looked up.
std::optional<std::string> url(std::string_view host);

} // namespace WorkspaceNewDocument

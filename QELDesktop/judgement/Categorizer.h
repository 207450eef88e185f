#pragma once

#include <optional>
#include <string>
#include <string_view>

// The coarse category hint ("build", "create", "admin", "client",
// "learning", "recovery") that uploaded activity segments carry for
// well-known applications. Data for the backend only: no judgement depends
// on it. Pure; safe from any thread.
namespace Categorizer {

// Matched exactly, case and all; nothing for an application outside the table.
std::optional<std::string> hint(const std::optional<std::string>& bundleId);

} // namespace Categorizer

#pragma once

#include "records/WorkspaceSubject.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// Six kinds of work, each with five typical places (apps and sites), that
// give an empty workspace its first members. Pure; safe from any thread.
namespace WorkspaceSeed {

struct Kind {
    std::string id;
    std::string label; // shown on the chip
    std::vector<std::string> suggests; // app names, bare hosts, or "localhost" (an app word)

    bool operator==(const Kind&) const = default;
};

const std::vector<Kind>& kinds();

// The kind with exactly this id (case matters).
std::optional<Kind> kind(const std::string& id);

// The kind's places whose subject is not in `excluding`, as written, in
// order; empty for an unknown kind.
std::vector<std::string> suggestions(const std::string& id,
    const std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>& excluding);

} // namespace WorkspaceSeed

#pragma once

#include "platform/Clock.h"
#include "platform/RawValueTable.h"
#include "records/WorkspaceSubject.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// Where a workspace member came from; the resolver's own guesses are
// treated differently by later steps.
enum class WorkspaceResourceSource { userSelected, currentResource, resolvedGuess };

namespace WorkspaceResourceSources {

inline constexpr RawValueTable<WorkspaceResourceSource, 3> kRaw{{{
    {WorkspaceResourceSource::userSelected, "userSelected"},
    {WorkspaceResourceSource::currentResource, "currentResource"},
    {WorkspaceResourceSource::resolvedGuess, "resolvedGuess"},
}}};

} // namespace WorkspaceResourceSources

// One thing a workspace opens: an application, a site or a document. Lists
// and views identify it by `id`; equality compares every field.
struct WorkspaceLaunchResource {
    std::string id; // a new upper-case UUID for every resource the program makes
    WorkspaceSubject subject;
    std::string displayName;
    std::string semanticEntry; // the word the resource stands for
    std::optional<std::string> bundleId;
    std::optional<std::string> launchURL;
    WorkspaceResourceSource source = WorkspaceResourceSource::userSelected;
    WallTime createdAt;

    bool operator==(const WorkspaceLaunchResource&) const = default;
};

// Optional keys only when set; unknown keys ignored; a missing required key
// or a wrong type fails the record.
void to_json(nlohmann::json& json, const WorkspaceLaunchResource& resource);
void from_json(const nlohmann::json& json, WorkspaceLaunchResource& resource);

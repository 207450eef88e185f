#pragma once

#include "platform/RawValueTable.h"

// What a workspace member opens: a new document, a named existing one, or
// neither.
enum class WorkspaceArtifactIntent { newDocument, existingNamed, none };

namespace WorkspaceArtifactIntents {

inline constexpr RawValueTable<WorkspaceArtifactIntent, 3> kRaw{{{
    {WorkspaceArtifactIntent::newDocument, "newDocument"},
    {WorkspaceArtifactIntent::existingNamed, "existingNamed"},
    {WorkspaceArtifactIntent::none, "none"},
}}};

} // namespace WorkspaceArtifactIntents

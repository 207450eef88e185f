#pragma once

#include "platform/RawValueTable.h"

// Whether one workspace member can open before a session starts.
enum class WorkspaceReadiness { ready, browser, needsChoice, unavailable, removed, needsDestination };

namespace WorkspaceReadinesses {

inline constexpr RawValueTable<WorkspaceReadiness, 6> kRaw{{{
    {WorkspaceReadiness::ready, "ready"},
    {WorkspaceReadiness::browser, "browser"},
    {WorkspaceReadiness::needsChoice, "needsChoice"},
    {WorkspaceReadiness::unavailable, "unavailable"},
    {WorkspaceReadiness::removed, "removed"},
    {WorkspaceReadiness::needsDestination, "needsDestination"},
}}};

// The cases the start sheet offers a remedy for.
constexpr bool fixable(WorkspaceReadiness readiness)
{
    return readiness == WorkspaceReadiness::needsChoice || readiness == WorkspaceReadiness::unavailable
        || readiness == WorkspaceReadiness::needsDestination;
}

} // namespace WorkspaceReadinesses

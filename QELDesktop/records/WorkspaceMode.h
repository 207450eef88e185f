#pragma once

#include "platform/RawValueTable.h"

#include <optional>
#include <string_view>

// How a commitment's workspace is prepared at a session start: opened as
// saved, opened with everything else hidden, or opened in fresh windows.
enum class WorkspaceMode { launch, focus, fresh };

namespace WorkspaceModes {

inline constexpr RawValueTable<WorkspaceMode, 3> kRaw{{{
    {WorkspaceMode::launch, "launch"},
    {WorkspaceMode::focus, "focus"},
    {WorkspaceMode::fresh, "fresh"},
}}};

constexpr std::string_view rawValue(WorkspaceMode mode) { return kRaw.raw(mode); }
constexpr std::optional<WorkspaceMode> fromRaw(std::string_view raw) { return kRaw.value(raw); }

} // namespace WorkspaceModes

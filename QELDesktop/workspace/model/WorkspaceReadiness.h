#pragma once

// Whether one workspace member can open before a session starts.
enum class WorkspaceReadiness { ready, browser, needsChoice, unavailable, removed, needsDestination };

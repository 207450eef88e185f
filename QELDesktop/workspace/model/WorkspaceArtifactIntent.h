#pragma once

// What a workspace member opens: a new document, a named existing one, or
// neither.
enum class WorkspaceArtifactIntent { newDocument, existingNamed, none };

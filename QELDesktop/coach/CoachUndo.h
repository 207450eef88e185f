#pragma once

#include "commitments/CommitmentPatch.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// One step that takes an act of the coach back, replayed through one slot
// of the coach's action table.
struct CoachUndoStep {
    struct Restore {
        std::string commitmentId;
        CommitmentPatch patch;
        bool operator==(const Restore&) const = default;
    };
    struct Reschedule {
        std::string commitmentId;
        std::optional<std::string> plannedAt; // none clears the time
        bool operator==(const Reschedule&) const = default;
    };
    struct Reorder {
        std::string commitmentId;
        int position = 0;
        bool operator==(const Reorder&) const = default;
    };
    struct Delete {
        std::string commitmentId;
        bool operator==(const Delete&) const = default;
    };
    struct RenameWorkspace {
        std::string workspaceId;
        std::string name;
        bool operator==(const RenameWorkspace&) const = default;
    };
    struct ForgetWorkspace {
        std::string workspaceId;
        bool operator==(const ForgetWorkspace&) const = default;
    };
    struct RemoveAlways {
        std::string subject;
        bool operator==(const RemoveAlways&) const = default;
    };

    std::variant<Restore, Reschedule, Reorder, Delete, RenameWorkspace, ForgetWorkspace, RemoveAlways> value;

    bool operator==(const CoachUndoStep&) const = default;
};

// The one undo offered after a batch of acts: its steps already in the
// order they are replayed.
struct CoachUndo {
    std::vector<CoachUndoStep> steps;

    bool operator==(const CoachUndo&) const = default;
};

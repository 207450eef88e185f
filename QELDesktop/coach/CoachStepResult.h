#pragma once

#include "coach/CoachUndo.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// What one executed act of the coach came to.
struct CoachStepResult {
    std::string type; // the act's wire name
    bool ok = false;
    std::optional<std::string> error;
    std::optional<std::string> line;
    std::vector<CoachUndoStep> undo;

    // What the server hears of it: "type" and "ok", and "error" when there
    // is one; the line and the undo stay here.
    nlohmann::json payload() const
    {
        nlohmann::json out{{"type", type}, {"ok", ok}};
        if (error) out["error"] = *error;
        return out;
    }
};

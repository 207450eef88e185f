#pragma once

#include <optional>
#include <string>

// The result of adding an application or site while a session runs.
struct WorkspaceAddOutcome {
    enum class Kind { counted, saved, notSaved, unchanged, blocked };

    Kind kind = Kind::unchanged;
    std::string label; // the never-allowable label of a blocked site

    bool operator==(const WorkspaceAddOutcome&) const = default;

    static WorkspaceAddOutcome counted() { return {Kind::counted, {}}; }
    static WorkspaceAddOutcome saved() { return {Kind::saved, {}}; }
    static WorkspaceAddOutcome notSaved() { return {Kind::notSaved, {}}; }
    static WorkspaceAddOutcome unchanged() { return {Kind::unchanged, {}}; }
    static WorkspaceAddOutcome blocked(std::string label) { return {Kind::blocked, std::move(label)}; }

    // Where the add came from: the note differs only for `unchanged`.
    enum class Via { question, mainWindow };

    // The note shown for the outcome, or nothing.
    std::optional<std::string> notice(Via via) const
    {
        switch (kind) {
        case Kind::counted: return "Counted for this session.";
        case Kind::saved: return "Added. Next time this work starts here too.";
        case Kind::notSaved: return "Using it for this session. Couldn't save it for next time.";
        case Kind::unchanged:
            if (via == Via::mainWindow) return "Already part of this work.";
            return std::nullopt;
        case Kind::blocked: return label + " stays blocked. You can use it for this session if you need to.";
        }
        return std::nullopt;
    }
};

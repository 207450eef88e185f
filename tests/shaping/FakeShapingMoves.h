/*
 * Gives tests a ShapingMoves table that calls no real service. moves() returns a table whose
 * lambdas capture the fake's this pointer, so the fake must outlive every table it hands out. Each
 * move pushes its arguments, and its completion when it has one, onto that move's vector. A test
 * then reads the call, usually through back(), and invokes the stored function with the reply it
 * wants. bindWorkspaceDraft has no completion, so binds only records its arguments.
 */
#pragma once

#include "shaping/ShapingMoves.h"

#include <nlohmann/json.hpp>
#include <vector>

// A shaping table that records every call and holds its completion, so a
// test answers when it likes (or never, or twice too late).
struct FakeShapingMoves {
    // One shapeDump call. A test drives streaming through the sink and ends the turn through done.
    struct ShapeCall {
        nlohmann::json turns;
        bool oneResult = false;
        std::optional<AssistantStreamSink> sink;
        ShapingMoves::ShapeCompletion done;
    };
    struct CommitCall {
        std::vector<ShapedProposal> picks;
        std::vector<std::string> itemIds;
        ShapingMoves::CommitCompletion done;
    };
    // Records a bind's arguments and nothing else, since that move takes no completion.
    struct BindCall {
        std::string draftId;
        std::vector<WorkspaceLaunchResource> resources;
        std::vector<std::string> commitmentIds;
        std::map<std::string, std::string> fingerprints;
    };

    // Each vector grows by one entry per call and is never cleared, so back() is always the latest
    // call.
    std::vector<ShapeCall> shapes;
    // Pairs the raw text that was sent with the completion that answers it.
    std::vector<std::pair<std::string, ShapingMoves::DumpCompletion>> narrows;
    // Pairs the ticked item ids with their completion.
    std::vector<std::pair<std::vector<std::string>, ShapingMoves::PicksCompletion>> shapings;
    std::vector<CommitCall> commits;
    std::vector<std::function<void(std::optional<DayDumpTurn>)>> fetches;
    std::vector<BindCall> binds;
    std::vector<std::function<void(bool, std::optional<std::string>)>> starts;
    std::vector<std::function<void(std::optional<std::string>, std::optional<std::string>)>> finishes;

    // Can be called more than once, and every table it returns writes to these same vectors.
    ShapingMoves moves()
    {
        ShapingMoves m;
        m.shapeDump = [this](nlohmann::json turns, bool oneResult, std::optional<AssistantStreamSink> sink, ShapingMoves::ShapeCompletion done) {
            shapes.push_back({std::move(turns), oneResult, std::move(sink), std::move(done)});
        };
        m.dayDumpTurn = [this](const std::string& raw, ShapingMoves::DumpCompletion done) { narrows.emplace_back(raw, std::move(done)); };
        m.dayDumpShape = [this](const std::vector<std::string>& ids, ShapingMoves::PicksCompletion done) { shapings.emplace_back(ids, std::move(done)); };
        m.dayDumpCommit = [this](const std::vector<ShapedProposal>& picks, const std::vector<std::string>& ids, ShapingMoves::CommitCompletion done) {
            commits.push_back({picks, ids, std::move(done)});
        };
        m.dayDumpFetch = [this](std::function<void(std::optional<DayDumpTurn>)> done) { fetches.push_back(std::move(done)); };
        m.bindWorkspaceDraft = [this](const std::string& draftId, const std::vector<WorkspaceLaunchResource>& resources,
                                   const std::vector<std::string>& ids, const std::map<std::string, std::string>& prints) {
            binds.push_back({draftId, resources, ids, prints});
        };
        m.startDictation = [this](std::function<void(bool, std::optional<std::string>)> done) { starts.push_back(std::move(done)); };
        m.finishDictation = [this](std::function<void(std::optional<std::string>, std::optional<std::string>)> done) {
            finishes.push_back(std::move(done));
        };
        return m;
    }
};

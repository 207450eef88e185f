#pragma once

#include "records/AssistantStreamSink.h"
#include "records/ShapingRecord.h"
#include "records/WorkspaceLaunchResource.h"
#include "shaping/DayDumpPicks.h"
#include "shaping/DayDumpTurn.h"
#include "shaping/ShapeTurnResult.h"
#include "shaping/ShapedProposal.h"
#include "shaping/ShapingProvenance.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The calls the shaping conversation and the day dump make, which the main
// window's action table carries. Each slot that owes an answer answers at
// once with its empty value until the program fills it, so a model never
// waits on a slot nobody filled. Slots run on the main thread; their
// completions arrive there, once.
struct ShapingMoves {
    using ShapeCompletion = std::function<void(std::optional<ShapeTurnResult>, std::optional<std::string> error)>;
    using DumpCompletion = std::function<void(std::optional<DayDumpTurn>, std::optional<std::string> error)>;
    using PicksCompletion = std::function<void(std::optional<DayDumpPicks>, std::optional<std::string> error)>;
    using CommitCompletion = std::function<void(std::optional<DayDumpTurn>, std::vector<std::string> ids, std::optional<std::string> error)>;
    using AddCompletion = std::function<void(std::optional<std::string> error, std::vector<std::string> ids)>;

    // One shaping turn: the whole transcript, the one-result flag and, for
    // a streamed reply, the sink that hears it as it comes.
    std::function<void(nlohmann::json turns, bool oneResult, std::optional<AssistantStreamSink>, ShapeCompletion)> shapeDump =
        [](nlohmann::json, bool, std::optional<AssistantStreamSink>, ShapeCompletion done) { done(std::nullopt, std::nullopt); };
    std::function<void(const std::string& raw, DumpCompletion)> dayDumpTurn = [](const std::string&, DumpCompletion done) {
        done(std::nullopt, std::nullopt);
    };
    std::function<void(const std::vector<std::string>& itemIds, PicksCompletion)> dayDumpShape = [](const std::vector<std::string>&,
                                                                                                      PicksCompletion done) {
        done(std::nullopt, std::nullopt);
    };
    std::function<void(const std::vector<ShapedProposal>& picks, const std::vector<std::string>& itemIds, CommitCompletion)> dayDumpCommit =
        [](const std::vector<ShapedProposal>&, const std::vector<std::string>&, CommitCompletion done) { done(std::nullopt, {}, std::nullopt); };
    // A fetch without a dump gives nothing.
    std::function<void(std::function<void(std::optional<DayDumpTurn>)>)> dayDumpFetch = [](std::function<void(std::optional<DayDumpTurn>)> done) {
        done(std::nullopt);
    };
    // Ties the workspace members picked before the commitments existed to
    // the new commitments, each with the fingerprint of its own lists.
    std::function<void(const std::string& draftId, const std::vector<WorkspaceLaunchResource>&, const std::vector<std::string>& commitmentIds,
        const std::map<std::string, std::string>& fingerprints)>
        bindWorkspaceDraft = [](const std::string&, const std::vector<WorkspaceLaunchResource>&, const std::vector<std::string>&,
                                 const std::map<std::string, std::string>&) {};
    std::function<void(std::function<void(bool started, std::optional<std::string> error)>)> startDictation =
        [](std::function<void(bool, std::optional<std::string>)> done) { done(false, std::nullopt); };
    std::function<void(std::function<void(std::optional<std::string> text, std::optional<std::string> error)>)> finishDictation =
        [](std::function<void(std::optional<std::string>, std::optional<std::string>)> done) { done(std::nullopt, std::nullopt); };
    // Creates commitments from shaped proposals: the witness name, the
    // waiting answer and where the words came from ride along. The answer is
    // a failure sentence or none, and the new ids in proposal order.
    std::function<void(const std::vector<ShapedProposal>&, const std::string& witnessName, std::optional<bool> awaited, const ShapingProvenance&,
        AddCompletion)>
        addShaped = [](const std::vector<ShapedProposal>&, const std::string&, std::optional<bool>, const ShapingProvenance&, AddCompletion done) {
            done(std::nullopt, {});
        };
    // How a conversation went, sent once when it ends; nothing comes back.
    std::function<void(const ShapingRecord&)> recordShaping = [](const ShapingRecord&) {};
};

#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// One commitment the coach proposes. The server's object is kept whole in
// `raw`, so keys this program never reads travel back unchanged when the
// proposal is added; `original` is the object as it arrived. `id` names the
// card inside the program and is never sent.
struct ShapedProposal {
    std::string id;
    nlohmann::json raw = nlohmann::json::object();
    nlohmann::json original = nlohmann::json::object();

    // From one server object (an object is expected; anything else reads
    // as an empty proposal). Dual-use sites the proposal's own words do not
    // name are dropped from "expectedWebsites".
    explicit ShapedProposal(nlohmann::json object);

    // The proposals of a reply: a "plan" of 2 or 3 complete objects, else a
    // complete "proposal", else none.
    static std::vector<ShapedProposal> parse(const nlohmann::json& shapeObject);

    std::string title() const;
    std::string definitionOfDone() const;
    std::string minimumProgress() const;
    std::optional<std::string> firstAction() const;
    std::optional<std::string> whyNow() const;
    std::optional<int> plannedMinutes() const;
    std::string outcome() const;
    std::vector<std::string> expected() const;
    bool isComplete() const;
};

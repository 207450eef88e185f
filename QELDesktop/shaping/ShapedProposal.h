#pragma once

#include "platform/RawValueTable.h"

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One commitment the coach proposes. The server's object is kept whole in
// `raw`, so keys this program never reads travel back unchanged when the
// proposal is added; `original` is the object as it arrived. `id` names the
// card inside the program and is never sent.
struct ShapedProposal {
    // The editable text lines, by their wire keys, in the cards' order.
    enum class Field { outcomeStatement, definitionOfDone, minimumProgress, firstAction };
    static constexpr std::array<Field, 4> allFields{Field::outcomeStatement, Field::definitionOfDone, Field::minimumProgress, Field::firstAction};
    static constexpr RawValueTable<Field, 4> fieldKeys{{{
        {Field::outcomeStatement, "outcomeStatement"},
        {Field::definitionOfDone, "definitionOfDone"},
        {Field::minimumProgress, "minimumProgress"},
        {Field::firstAction, "firstAction"},
    }}};
    static constexpr std::size_t kTitleLength = 70;

    std::string id;
    nlohmann::json raw = nlohmann::json::object();
    nlohmann::json original = nlohmann::json::object();

    // From one server object (an object is expected; anything else reads
    // as an empty proposal). Dual-use sites the proposal's own words do not
    // name are dropped from "expectedWebsites".
    explicit ShapedProposal(nlohmann::json object);

    bool operator==(const ShapedProposal&) const = default;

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

    // What the user changed, keyed by wire key, each holding what the coach
    // first proposed (JSON null for minutes it left unset). Empty when
    // untouched; typing back the coach's own text drops the key again.
    nlohmann::json editedFields() const;
    // The coach's apps and sites that the user took off, once each, sorted.
    std::vector<std::string> workspaceRemoved() const;

    // The text is trimmed; the outcome also sets the title to its first 70
    // characters, and a blank first move removes the key.
    void setText(Field field, std::string_view text);
    // None stores JSON null (no limit); a length not allowed changes nothing.
    void setPlannedMinutes(std::optional<int> minutes);
    // An empty list removes its key.
    void setWorkspace(const std::vector<std::string>& apps, const std::vector<std::string>& sites);
};

/*
 * Holds a plain record of one shaping conversation, which the shaping model keeps and which
 * compares field by field through its defaulted equality.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// How one shaping conversation went, sent on its own when it ends.
struct ShapingRecord {
    enum class Outcome { added, started, startOver, abandoned };
    enum class FirstRunChoice { start, today };

    std::string sourceText;
    std::vector<std::map<std::string, std::string>> turns; // {"role", "text"}
    std::vector<std::vector<std::string>> optionsOffered;
    std::vector<bool> answeredByChip;
    std::vector<std::string> changeNotes;
    std::vector<std::string> dropped;
    std::vector<std::string> workspaceRemoved;
    std::optional<std::int64_t> msToAccept;
    // A record sealed with no other outcome reads as abandoned.
    Outcome outcome = Outcome::abandoned;
    std::optional<FirstRunChoice> firstRunChoice;
    std::vector<std::string> commitmentIds;
    std::string dayKey;

    bool operator==(const ShapingRecord&) const = default;
};

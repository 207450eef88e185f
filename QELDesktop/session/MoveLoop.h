#pragma once

#include "platform/Clock.h"
#include "session/Move.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// The wire form of a commitment's steps (its `moves` column) and the rules
// that turn it into moves and back.
namespace MoveLoop {

// One step as stored. Every field may be missing; a field of the wrong JSON
// type fails the decode (throws nlohmann::json::exception).
struct Row {
    std::optional<std::string> id;
    std::optional<std::string> text;
    std::optional<std::string> state;
    std::optional<double> at; // milliseconds since 1970
};

void from_json(const nlohmann::json& j, Row& row);

// The kept steps, in order: a row needs a non-empty id and a text that is
// not blank; the text is trimmed; a missing time reads as 1970-01-01.
std::vector<Move> parse(const std::optional<std::vector<Row>>& rows);

// The JSON array to store: "id", "text", "state" ("done" or "pending") and
// "at" (whole milliseconds since 1970, the fraction cut off).
nlohmann::json wire(const std::vector<Move>& moves);

// `moves` when not empty; otherwise one pending step made of the trimmed
// first action, or nothing when that is blank or absent.
std::vector<Move> seeded(std::vector<Move> moves, const std::optional<std::string>& firstAction, WallTime now);

// "mv_", the time's milliseconds since 1970 in base 36, then a random
// number from 0 to 1295 in base 36 (lower case, no leading zeros).
std::string newId(WallTime now);

} // namespace MoveLoop

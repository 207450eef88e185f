#pragma once

#include "platform/Clock.h"
#include "records/Move.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// A commitment's steps (moves): their wire form (the `moves` column of the
// commitment row) and the list rules. The first pending step is the one the
// session stands on. Two texts name the same step when they differ only in
// letter case and in the amount or kind of white space. Every function is
// pure and returns a new list; finished steps are never moved or revived.
namespace MoveLoop {

// The step the session stands on.
struct Standing {
    std::string text;
    std::optional<Move> move; // absent when the text is the latest recovery suggestion or the first action
    bool isRecovery = false;  // not the commitment's own first step

    bool operator==(const Standing&) const = default;
};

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

// The first pending step.
std::optional<Move> current(const std::vector<Move>& moves);

// With steps: the current one, or nothing when all are done (the caller
// then shows emptyLine). Without steps: the latest recovery suggestion
// (`rightNow`), else the first action, trimmed, or nothing when both are
// blank.
std::optional<Standing> standing(const std::vector<Move>& moves, const std::optional<std::string>& rightNow, const std::optional<std::string>& firstAction);

// The texts of the finished steps, in list order.
std::vector<std::string> done(const std::vector<Move>& moves);

// What shows where the standing step would be when there is none:
// "Last finished: " and the latest finished step when that was finished
// before the session started, else "That is every step so far."
std::string emptyLine(const std::vector<Move>& moves, std::optional<WallTime> sessionStart);

// Makes `text` the step the session stands on: placed before the first
// pending step (at the end when none is pending). A pending step of the
// same text moves there with its own id and time; a finished one leaves the
// list as it is; a blank text changes nothing.
std::vector<Move> inserting(const std::string& text, std::vector<Move> moves, WallTime now);

// Adds `text` as the last step unless it is blank or any step already
// names it.
std::vector<Move> appending(const std::string& text, std::vector<Move> moves, WallTime now);

// Every pending step with this id becomes done at `now`; finished steps
// keep their time.
std::vector<Move> markDone(const std::string& id, std::vector<Move> moves, WallTime now);

// "mv_", the time's milliseconds since 1970 in base 36, then a random
// number from 0 to 1295 in base 36 (lower case, no leading zeros).
std::string newId(WallTime now);

} // namespace MoveLoop

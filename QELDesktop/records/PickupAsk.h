#pragma once

#include "platform/Clock.h"
#include "records/Move.h"
#include "records/ZoneDay.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the pick-up asks are made from, the judgement of the server's facts
// and the words of an ask. Pure.
namespace PickupAsk {

// A session that ended.
struct Ended {
    std::string commitmentId; // never empty
    std::string state;        // the session's finished state word
    WallTime endedAt;
    std::optional<std::string> rightNow; // the last non-blank recovery suggestion, trimmed
};

// A commitment as the asks name it.
struct Commitment {
    std::string id;
    std::optional<std::string> status;
    std::string label; // the outcome statement when not empty, else the title, else empty
    std::optional<std::string> firstAction; // never empty
    std::vector<Move> moves;
};

// Ask the user to pick the commitment up, or end any ask about it.
struct Verdict {
    enum class Kind { ask, close };
    Kind kind = Kind::close;
    WallTime stoppedAt{};
    std::string title;
    std::optional<std::string> move;

    static Verdict closed() { return {}; }
    bool operator==(const Verdict&) const = default;
};

struct Line {
    std::string title;
    std::string body;
    bool operator==(const Line&) const = default;
};

struct Words {
    Line mac;    // the local notification
    Line phone;  // the ask as registered for the phone
    Line remind; // the reminder to pick the work up here
    bool operator==(const Words&) const = default;
};

// Session outcomes after which a commitment stays eligible.
const std::set<std::string>& progressedOutcomes();
// Commitment statuses that end every ask about it.
const std::set<std::string>& closedStatuses();

// One verdict per commitment that ended a session today or is armed;
// commitments left out get none.
std::map<std::string, Verdict> verdicts(const std::vector<Ended>& ended, const std::map<std::string, Commitment>& commitments,
    const std::set<std::string>& armed, const std::optional<std::string>& liveCommitmentId, WallTime now, ZoneDay::Zone zone);

// `clearUntil` is a clock text already; empty counts as none.
Words words(const std::string& title, const std::optional<std::string>& move, const std::optional<std::string>& clearUntil);

// One line, trimmed, em dashes as en dashes, at most `limit` characters
// (cut with an ellipsis).
std::string clean(const std::string& text, std::size_t limit, bool dropEndPunctuation);

// "yyyy-MM-dd" of the local day of `date`.
std::string dayKey(WallTime date, ZoneDay::Zone zone);

} // namespace PickupAsk

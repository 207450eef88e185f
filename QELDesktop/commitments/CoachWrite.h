#pragma once

#include "commitments/CommitmentPatch.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

// One write of the coach to a commitment.
struct CoachWrite {
    struct Field {
        std::string key;
        std::string value;
    };
    struct Length {
        std::int64_t minutes = 0;
    };
    // Where the work happens: application and site entries as typed.
    struct Place {
        std::vector<std::string> add;
        std::vector<std::string> remove;
    };
    // Undo of an earlier write.
    struct Restore {
        CommitmentPatch patch;
    };
    struct SetAside {};
    struct PutBack {};
    struct MarkDone {};
    struct Reopen {};

    std::variant<Field, Length, Place, Restore, SetAside, PutBack, MarkDone, Reopen> change;
};

// The answer to a CoachWrite: the document as read and as written, from
// which the coach builds its undo step; or the sentence to show.
struct CoachWriteResult {
    bool ok = false;
    nlohmann::json before; // with ok
    nlohmann::json after;  // with ok
    std::string sentence;  // without ok

    static CoachWriteResult success(nlohmann::json before, nlohmann::json after) { return {true, std::move(before), std::move(after), {}}; }
    static CoachWriteResult failed(std::string sentence) { return {false, {}, {}, std::move(sentence)}; }
};

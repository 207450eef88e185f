#pragma once

#include "functions/BrainCall.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class Brain;
class CommitmentCreation;
class Database;
class DayPlan;

// The day dump, answered by fixed rules over the caller's own row of today
// (one per user and day; every change reaches the realtime channel):
// - day_dump_turn: the written text split into new items (lines,
//   semicolons, list markers; repeats of today's items left out), errands
//   marked "away", and when nothing is ticked yet the first screen items
//   ticked up to the open slots. Text with nothing in it gets 422.
// - day_dump_shape: the named items (all of them today's, else 400) shaped
//   into complete proposals, as many as slots are open; none open gets 409.
// - day_dump_commit: the picks made commitments under the cap (409
//   cap_reached), their items marked; answers the record, slots and ids.
// - get_day_dump: today's record (null without one) and the open slots.
class DayDumpActions {
public:
    static constexpr std::size_t kRawLength = 20000; // characters
    static constexpr std::size_t kMaxItems = 60;
    static constexpr std::size_t kItemLength = 300; // characters
    static constexpr std::size_t kMaxIds = 60;
    static constexpr std::int64_t kMinutesPerItem = 25;

    DayDumpActions(Database& db, DayPlan& plan, CommitmentCreation& creation) : db_(db), plan_(plan), creation_(creation) {}

    // What one written text changed in today's dump.
    struct Written {
        Json record;
        std::size_t added = 0;
        std::size_t ticked = 0;
        std::size_t openSlots = 0;
    };

    void registerWith(Brain& brain);
    // The written text split into items: lines, semicolons, list markers.
    static std::vector<std::string> piecesOf(const std::string& raw);
    // Adds the new items of `raw` to today's dump and ticks as the turn does.
    Written write(const BrainCall& call, const std::vector<std::string>& pieces, std::optional<std::int64_t> minutesAvailable);
    // Ticks the item at this place of today's dump (from 1); nothing when
    // there is none. Answers the changed record.
    std::optional<Json> pick(const BrainCall& call, std::int64_t place);
    BrainReply turn(const BrainCall& call);
    BrainReply shape(const BrainCall& call);
    BrainReply commit(const BrainCall& call);
    BrainReply fetch(const BrainCall& call);

private:
    std::size_t openSlots(const BrainCall& call);

    Database& db_;
    DayPlan& plan_;
    CommitmentCreation& creation_;
};

#pragma once

#include "Json.h"
#include "functions/BrainCall.h"

#include <optional>
#include <string>
#include <vector>

class Brain;
class CommitmentStore;
class Database;
class DayPlan;

// The `brain` actions that make commitments out of proposals and keep the
// record of the conversation that shaped them:
// - create_commitment: one row per proposal, in order, after checking that
//   today's three protected results leave room for all of them (409
//   cap_reached otherwise, creating nothing). Day-dump items named by
//   `itemIds` are marked with the new commitment, by position, and the dump
//   comes back under "dump".
// - record_shaping: the record, kept in shaping_records.
// Both act on the caller's own rows only.
class CommitmentCreation {
public:
    // The most entries a proposal's lists (expected apps and sites, known
    // distractions, likely blockers) may hold.
    static constexpr std::size_t kMaxListItems = 50;

    CommitmentCreation(Database& db, CommitmentStore& commitments, DayPlan& plan) : db_(db), commitments_(commitments), plan_(plan) {}

    void registerWith(Brain& brain);

    BrainReply create(const BrainCall& call);
    // The rows for these proposals, in order, under the cap, with the dump
    // items named by position marked; what the day-dump commit shares.
    struct Made {
        Json ids = Json::array();
        std::optional<Json> dump; // the changed record, when items were named
        std::size_t slotsLeft = 0; // left after these
    };
    Made make(const BrainCall& call, const std::vector<Json>& proposals, const std::vector<std::string>& itemIds);
    BrainReply recordShaping(const BrainCall& call);

    // The row's document for one proposal; throws ApiError (400) for a
    // proposal that is not one.
    static Json documentFor(const Json& proposal, const BrainCall& call, std::int64_t planOrder);

private:
    Database& db_;
    CommitmentStore& commitments_;
    DayPlan& plan_;
};

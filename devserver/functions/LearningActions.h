#pragma once

#include "Json.h"
#include "functions/BrainCall.h"

#include <optional>
#include <string>
#include <vector>

class Brain;
class Database;
class ProfileState;
class SessionStore;

// What the server learns from the user's sessions, and the policies the
// user keeps from it:
// - get_insights: one recommendation, only with kMinSessions finished
//   sessions in the last kWindowDays days and a pattern in them (the hour,
//   in the user's zone, in which most drifts start, at least kMinDrifts
//   times); its id is stable (the hour), its confidence grows with the
//   sessions that saw such a drift, and an answer hides it (for
//   kNotNowDays after "not_now", for good after "never" or "apply");
// - respond_insight: records the answer to a recommendation offered
//   before (404 otherwise); "apply" turns it into an enabled policy;
// - set_policy_enabled: switches one of the user's policies (404 for
//   any other id).
// Every reply carries the user's policies. Offers and answers are kept in
// the profile's server-owned document, the policies in their own table.
class LearningActions {
public:
    static constexpr int kWindowDays = 30;
    static constexpr std::size_t kMinSessions = 5;
    static constexpr std::size_t kMinDrifts = 3;
    static constexpr int kNotNowDays = 7;

    struct Insight {
        std::string id;
        std::string recommendation;
        std::vector<std::string> supportingSessionIds;
    };

    LearningActions(Database& db, SessionStore& sessions, ProfileState& profiles) : db_(db), sessions_(sessions), profiles_(profiles) {}

    void registerWith(Brain& brain);

    BrainReply insights(const BrainCall& call);
    BrainReply respond(const BrainCall& call);
    BrainReply setPolicyEnabled(const BrainCall& call);

    // "low", "medium" or "high" for this many supporting sessions.
    static std::string confidenceFor(std::size_t supporting);

private:
    // The pattern in the user's recent sessions, answered or not.
    std::optional<Insight> pattern(const BrainCall& call);

    Database& db_;
    SessionStore& sessions_;
    ProfileState& profiles_;
};

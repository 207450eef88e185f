#pragma once

#include "functions/BrainCall.h"

#include <string>
#include <vector>

class Brain;
class CommitmentStore;
class Database;
class ProfileState;
class SessionStore;

// The lists that decide what a running session allows: refresh_context
// rebuilds the user's session_context row (and the legacy copy in the
// profile) from the running session's commitment and the user's work
// allows; add_work_allow records the user's answer to an allow offer;
// resolve_context answers the learned allow list (the work allows the user
// said yes to) for one of the user's own commitments, 404 for any other.
class ContextActions {
public:
    static constexpr size_t kMaxTerms = 12;

    ContextActions(Database& db, SessionStore& sessions, CommitmentStore& commitments, ProfileState& profiles)
        : db_(db), sessions_(sessions), commitments_(commitments), profiles_(profiles)
    {
    }

    void registerWith(Brain& brain);

    BrainReply refresh(const BrainCall& call);
    BrainReply addWorkAllow(const BrainCall& call);
    BrainReply resolve(const BrainCall& call);

    // Distinct lower-case words of at least four letters, common words left out.
    static std::vector<std::string> terms(const std::vector<std::string>& texts);
    // "https://www.example.com/a" -> "example.com"
    static std::string hostOf(const std::string& site);

private:
    // The user's work allows, then their always-allowed subjects.
    std::vector<std::string> allowedSubjects(const std::string& userId);
    std::vector<std::string> workAllows(const std::string& userId);

    Database& db_;
    SessionStore& sessions_;
    CommitmentStore& commitments_;
    ProfileState& profiles_;
};

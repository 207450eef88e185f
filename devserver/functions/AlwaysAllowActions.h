#pragma once

#include "functions/BrainCall.h"

#include <string>
#include <vector>

class Brain;
class Database;

// The user's always-allow list, in the server-private table always_allows
// (one row per user and subject key; declines are kept with allowed 0):
// list_always_allows with the offer candidates, add_always_allow (which
// refuses empty keys, sites and built-in distractors with 422
// "always_refused", though never a decline of a real subject) and
// remove_always_allow. Every read and write is the caller's own.
class AlwaysAllowActions {
public:
    static constexpr int kCandidateDays = 14;
    static constexpr int kSkipDays = 7;
    static constexpr int kDeclinesToSkip = 3;

    explicit AlwaysAllowActions(Database& db) : db_(db) {}

    void registerWith(Brain& brain);

    BrainReply list(const BrainCall& call);
    BrainReply add(const BrainCall& call);
    BrainReply remove(const BrainCall& call);

    // The subjects the user keeps open on every commitment.
    std::vector<std::string> allowed(const std::string& userId);
    // Whether a subject key names a web browser.
    static bool isBrowser(const std::string& subject);

private:
    std::vector<std::string> candidates(const BrainCall& call);

    Database& db_;
};

#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class PendingUploads;
class SessionStore;
class SupabaseClient;
class TokenGate;

// Sends the signed-in account's queued activity to the backend, at most
// 200 rows per trigger and one flush at a time, and records product events:
// milestones (optionally once ever per account on this machine) and lost
// queue rows.
//
// Only the signed-in account's rows are taken, and they go out only with
// that account's token: a batch whose account is no longer signed in when
// the token arrives is not sent. An upload costs a row an attempt only when
// the server answered and refused it; no token, no answer, a time-out or a
// server error (5xx) cost nothing.
//
// Main thread. Owned through a shared_ptr; continuations hold it weakly.
class UploadFlush : public std::enable_shared_from_this<UploadFlush> {
public:
    UploadFlush(TokenGate& gate, SupabaseClient& supa, PendingUploads& pending, SessionStore& store);

    void flushPending();
    bool flushing() const { return flushing_; }

    // With `onceEver`, claims `claimKey` (else `name`) for the account
    // first: a claimed milestone is never sent again, even when this send
    // fails.
    void reportMilestone(const std::string& name, const nlohmann::json& props = nlohmann::json::object(), bool onceEver = false,
        const std::optional<std::string>& claimKey = std::nullopt);
    // "mac_activity_queue_loss" with the two counts.
    void reportQueueLoss(std::int64_t overflow, std::int64_t deadLettered);

private:
    TokenGate& gate_;
    SupabaseClient& supa_;
    PendingUploads& pending_;
    SessionStore& store_;
    bool flushing_ = false;
};

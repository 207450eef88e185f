#pragma once

#include "functions/BrainCall.h"

#include <cstdint>
#include <string>

class Brain;
class Database;

// The server's record of pick-up asks: one row per user, commitment and
// day. pickup_register arms an ask (an answer already given, here or on the
// phone, stands and is reported back), pickup_withdraw takes an armed ask
// back and pickup_answer records "start" or "not_today". Every row belongs
// to the caller; deleting a commitment withdraws its armed asks.
class PickupActions {
public:
    explicit PickupActions(Database& db) : db_(db) {}

    void registerWith(Brain& brain);

    BrainReply registerAsk(const BrainCall& call);
    BrainReply withdraw(const BrainCall& call);
    BrainReply answer(const BrainCall& call);

    // Records an answer as the phone would give it; false for an answer
    // other than "start" or "not_today".
    static bool recordAnswer(Database& db, const std::string& userId, const std::string& commitmentId, const std::string& dayKey,
        const std::string& answer, std::int64_t nowMs);

private:
    Database& db_;
};

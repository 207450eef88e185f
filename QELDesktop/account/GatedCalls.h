#pragma once

#include "backend/SupabaseClient.h"

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class TokenGate;

// The backend calls made for the signed-in user that share one shape: ask
// the token gate, send one request with the token, or give a fixed answer
// when no token can be had. The planning function's JSON call and the
// panel's data reads live here; every other feature passes the gate
// through TokenGate::ensureFreshToken or withToken with its own failure
// answer (the fixed sentences are below).
//
// Main thread. Answers given for want of a token are posted to the main
// queue (never inside the call), except where a method says "at once".
// Owned through a shared_ptr; continuations hold it weakly.
class GatedCalls : public std::enable_shared_from_this<GatedCalls> {
public:
    // Failure answers of the gated features, as the user reads them.
    struct Sentence {
        static constexpr const char* saveStep = "Couldn't save that step. Press Done again.";
        static constexpr const char* nextStep = "Couldn't reach the coach. Ask for the next step again in a moment.";
        static constexpr const char* save = "Couldn\u2019t save that. Check your connection and try again.";
        static constexpr const char* signedOutEdit = "You\u2019re signed out. Sign in to edit this.";
        static constexpr const char* signedOutDelete = "You\u2019re signed out. Sign in to delete this.";
        static constexpr const char* signedOutInvite = "You\u2019re signed out. Sign in to send the invite.";
        static constexpr const char* signedOutUse = "You\u2019re signed out. Sign in to use this.";
        static constexpr const char* signedOutShape = "You\u2019re signed out. Sign in to shape work.";
        static constexpr const char* signedOutAdd = "You\u2019re signed out. Sign in to add a commitment.";
        static constexpr const char* dictation = "Couldn\u2019t catch that. Try again, or type it.";
        static constexpr const char* avatar = "That picture could not be saved. Check your connection and try again.";
    };

    static constexpr Seconds kInsightsWindow{2'592'000.0}; // 30 days
    static constexpr Seconds kLedgerWindow{1'209'600.0};   // 14 days

    // What the insights are computed from.
    struct InsightsReads {
        std::vector<SupabaseClient::HistorySession> history;
        std::vector<SupabaseClient::DriftRow> drifts;
    };

    // What the day-grouped record is built from. `titles` is nothing when
    // the title read failed (or no token could be had).
    struct LedgerReads {
        std::vector<SupabaseClient::HistorySession> history;
        std::optional<std::map<std::string, std::string>> titles;
        std::vector<SupabaseClient::EvaporatedRow> evaporated;
        std::vector<SupabaseClient::SetAsideRow> setAside;
    };

    GatedCalls(TokenGate& gate, SupabaseClient& supa, MainQueue& queue, const Clock& clock);

    // One call of the planning function: the reply when it is a JSON
    // object, otherwise (no token, a failure, any other reply) nothing.
    // Always answers once, on the main queue.
    void callBrainJSON(const std::string& action, const nlohmann::json& extra, std::function<void(std::optional<nlohmann::json>)> completion);

    // The user's commitments; nothing when no token could be had (at once)
    // or the read failed, so a caller keeps what it showed.
    void loadCommitmentsData(std::function<void(std::optional<std::vector<SupabaseClient::CommitmentRow>>)> completion);

    // The reads behind the insights and the record, one after another.
    // Nothing when no token could be had or a read failed; a failed title
    // read alone leaves `titles` empty and the record still loads.
    void loadInsightsReads(std::function<void(std::optional<InsightsReads>)> completion);
    void loadLedgerReads(std::function<void(std::optional<LedgerReads>)> completion);

private:
    // The finished sessions of the window, read under the token, handed on
    // with the token and the window start; `noToken` is posted without one.
    using HistoryNext = std::function<void(GatedCalls&, const std::string& token, const std::string& since, std::vector<SupabaseClient::HistorySession>)>;
    void readHistory(Seconds window, std::function<void()> noToken, HistoryNext next);
    void ledgerAfterHistory(const std::string& token, const std::string& since, std::vector<SupabaseClient::HistorySession> history,
        std::function<void(std::optional<LedgerReads>)> completion);

    TokenGate& gate_;
    SupabaseClient& supa_;
    MainQueue& queue_;
    const Clock& clock_;
};

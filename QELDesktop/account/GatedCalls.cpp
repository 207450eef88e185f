/*
 * Runs backend requests behind the token gate, each as a chain of callbacks that holds this object
 * weakly. callBrainJSON and loadCommitmentsData get a token and make one request. The insights and
 * ledger loads share readHistory, which computes the window start from the clock, reads the
 * session history and hands token and start to a follow-up. The ledger follow-up then reads
 * commitment titles, evaporated rows and set-aside rows in that order into one shared result.
 */
#include "account/GatedCalls.h"

#include "account/TokenGate.h"
#include "platform/ISO.h"
#include "platform/WeakGuard.h"

#include <set>

using nlohmann::json;

GatedCalls::GatedCalls(TokenGate& gate, SupabaseClient& supa, MainQueue& queue, const Clock& clock) : gate_(gate), supa_(supa), queue_(queue), clock_(clock) {}

void GatedCalls::callBrainJSON(const std::string& action, const json& extra, std::function<void(std::optional<json>)> completion)
{
    gate_.ensureFreshToken([weak = weak_from_this(), action, extra, completion = std::move(completion)](TokenGate::TokenResult token) mutable {
        auto self = weak.lock();
        // If the object is gone, the completion is called directly, not posted.
        if (!self) return completion(std::nullopt);
        if (!token.ok()) {
            // Without a token, the empty answer is posted to the main queue rather than given
            // inside the gate's callback.
            self->queue_.post([completion = std::move(completion)] { completion(std::nullopt); });
            return;
        }
        self->supa_.callBrain(action, extra, token.value(), [completion = std::move(completion)](SupabaseClient::BytesResult reply) {
            if (!reply.ok()) return completion(std::nullopt);
            // Parsed without exceptions: invalid JSON is discarded, and valid JSON that is not an
            // object, such as an array, also answers nothing.
            auto parsed = json::parse(reply.value(), nullptr, false);
            if (parsed.is_discarded() || !parsed.is_object()) return completion(std::nullopt);
            completion(std::move(parsed));
        });
    });
}

void GatedCalls::loadCommitmentsData(std::function<void(std::vector<SupabaseClient::CommitmentRow>)> completion)
{
    gate_.ensureFreshToken([weak = weak_from_this(), completion = std::move(completion)](TokenGate::TokenResult token) mutable {
        auto self = weak.lock();
        // No token, or a gone object, answers an empty list directly from the gate's callback.
        if (!self || !token.ok()) return completion({});
        self->supa_.fetchAllCommitments(token.value(), std::move(completion));
    });
}

void GatedCalls::readHistory(Seconds window, std::function<void()> noToken, HistoryNext next)
{
    // The window start is now minus the window; for the ledger that is 1,209,600 s, which is 14
    // days, before the current instant.
    const std::string since = ISO::fmtPlain(clock_.now() - std::chrono::duration_cast<std::chrono::system_clock::duration>(window));
    gate_.ensureFreshToken([weak = weak_from_this(), since, noToken = std::move(noToken), next = std::move(next)](TokenGate::TokenResult token) mutable {
        auto self = weak.lock();
        if (!self) return;
        if (!token.ok()) {
            self->queue_.post(std::move(noToken));
            return;
        }
        // The token and start are handed on so the follow-up reads the same window under the same
        // token.
        self->supa_.fetchSessionHistory(since, token.value(), weakGuard(self, [since, accessToken = token.value(), next = std::move(next)](GatedCalls& self, auto history) mutable {
            next(self, accessToken, since, std::move(history));
        }));
    });
}

void GatedCalls::loadInsightsReads(std::function<void(InsightsReads)> completion)
{
    // Shared so that both the no-token path and the history path can reach the one completion.
    auto done = std::make_shared<std::function<void(InsightsReads)>>(std::move(completion));
    readHistory(kInsightsWindow, [done] { (*done)({}); }, [done](GatedCalls& self, const std::string& token, const std::string& since, auto history) {
        self.supa_.fetchDrifts(since, token, [history = std::move(history), done](auto drifts) mutable { (*done)({std::move(history), std::move(drifts)}); });
    });
}

void GatedCalls::loadLedgerReads(std::function<void(LedgerReads)> completion)
{
    auto done = std::make_shared<std::function<void(LedgerReads)>>(std::move(completion));
    readHistory(kLedgerWindow, [done] { (*done)({}); }, [done](GatedCalls& self, const std::string& token, const std::string& since, auto history) {
        self.ledgerAfterHistory(token, since, std::move(history), [done](LedgerReads reads) { (*done)(std::move(reads)); });
    });
}

void GatedCalls::ledgerAfterHistory(const std::string& token, const std::string& since, std::vector<SupabaseClient::HistorySession> history,
    std::function<void(LedgerReads)> completion)
{
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& session : history) {
        // Collects distinct commitment ids in first-seen order; sessions without a commitment id
        // are skipped.
        if (session.commitment_id && seen.insert(*session.commitment_id).second) ids.push_back(*session.commitment_id);
    }
    // Shared across the three nested callbacks, each of which fills one field.
    auto reads = std::make_shared<LedgerReads>();
    reads->history = std::move(history);
    supa_.fetchCommitmentTitles(ids, token, [weak = weak_from_this(), token, since, reads, completion = std::move(completion)](auto titles) mutable {
        reads->titles = std::move(titles);
        auto self = weak.lock();
        // If the object goes away between reads, whatever has been filled so far is delivered.
        if (!self) return completion(std::move(*reads));
        self->supa_.fetchEvaporated(since, token, [weak, token, since, reads, completion = std::move(completion)](auto evaporated) mutable {
            reads->evaporated = std::move(evaporated);
            auto self = weak.lock();
            if (!self) return completion(std::move(*reads));
            // The set-aside read takes the UTC day of the window start.
            self->supa_.fetchSetAside(since.substr(0, 10), token, [reads, completion = std::move(completion)](auto setAside) mutable {
                reads->setAside = std::move(setAside);
                completion(std::move(*reads));
            });
        });
    });
}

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
        if (!self) return completion(std::nullopt);
        if (!token.ok()) {
            self->queue_.post([completion = std::move(completion)] { completion(std::nullopt); });
            return;
        }
        self->supa_.callBrain(action, extra, token.value(), [completion = std::move(completion)](SupabaseClient::BytesResult reply) {
            if (!reply.ok()) return completion(std::nullopt);
            auto parsed = json::parse(reply.value(), nullptr, false);
            if (parsed.is_discarded() || !parsed.is_object()) return completion(std::nullopt);
            completion(std::move(parsed));
        });
    });
}

void GatedCalls::loadCommitmentsData(std::function<void(std::optional<std::vector<SupabaseClient::CommitmentRow>>)> completion)
{
    gate_.ensureFreshToken([weak = weak_from_this(), completion = std::move(completion)](TokenGate::TokenResult token) mutable {
        auto self = weak.lock();
        if (!self || !token.ok()) return completion(std::nullopt);
        self->supa_.readAllCommitments(token.value(), std::move(completion));
    });
}

void GatedCalls::readHistory(Seconds window, std::function<void()> noToken, HistoryNext next)
{
    const std::string since = ISO::fmtPlain(clock_.now() - std::chrono::duration_cast<std::chrono::system_clock::duration>(window));
    gate_.ensureFreshToken([weak = weak_from_this(), since, noToken = std::move(noToken), next = std::move(next)](TokenGate::TokenResult token) mutable {
        auto self = weak.lock();
        if (!self) return;
        if (!token.ok()) {
            self->queue_.post(std::move(noToken));
            return;
        }
        self->supa_.readSessionHistory(since, token.value(),
            [weak, since, accessToken = token.value(), noToken = std::move(noToken), next = std::move(next)](auto history) mutable {
                auto self = weak.lock();
                if (!self || !history) return noToken();
                next(*self, accessToken, since, std::move(*history));
            });
    });
}

void GatedCalls::loadInsightsReads(std::function<void(std::optional<InsightsReads>)> completion)
{
    auto done = std::make_shared<std::function<void(std::optional<InsightsReads>)>>(std::move(completion));
    readHistory(kInsightsWindow, [done] { (*done)(std::nullopt); }, [done](GatedCalls& self, const std::string& token, const std::string& since, auto history) {
        self.supa_.readDrifts(since, std::nullopt, token, [history = std::move(history), done](auto drifts) mutable {
            if (!drifts) return (*done)(std::nullopt);
            (*done)(InsightsReads{std::move(history), std::move(*drifts)});
        });
    });
}

void GatedCalls::loadLedgerReads(std::function<void(std::optional<LedgerReads>)> completion)
{
    auto done = std::make_shared<std::function<void(std::optional<LedgerReads>)>>(std::move(completion));
    readHistory(kLedgerWindow, [done] { (*done)(std::nullopt); }, [done](GatedCalls& self, const std::string& token, const std::string& since, auto history) {
        self.ledgerAfterHistory(token, since, std::move(history), [done](std::optional<LedgerReads> reads) { (*done)(std::move(reads)); });
    });
}

void GatedCalls::ledgerAfterHistory(const std::string& token, const std::string& since, std::vector<SupabaseClient::HistorySession> history,
    std::function<void(std::optional<LedgerReads>)> completion)
{
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto& session : history) {
        if (session.commitment_id && seen.insert(*session.commitment_id).second) ids.push_back(*session.commitment_id);
    }
    auto reads = std::make_shared<LedgerReads>();
    reads->history = std::move(history);
    supa_.fetchCommitmentTitles(ids, token, [weak = weak_from_this(), token, since, reads, completion = std::move(completion)](auto titles) mutable {
        reads->titles = std::move(titles);
        auto self = weak.lock();
        if (!self) return completion(std::nullopt);
        self->supa_.readEvaporated(since, token, [weak, token, since, reads, completion = std::move(completion)](auto evaporated) mutable {
            auto self = weak.lock();
            if (!self || !evaporated) return completion(std::nullopt);
            reads->evaporated = std::move(*evaporated);
            // The set-aside read takes the UTC day of the window start.
            self->supa_.readSetAside(since.substr(0, 10), token, [reads, completion = std::move(completion)](auto setAside) mutable {
                if (!setAside) return completion(std::nullopt);
                reads->setAside = std::move(*setAside);
                completion(std::move(*reads));
            });
        });
    });
}

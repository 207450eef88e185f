#include "judgement/RemoteJudgement.h"

#include "account/GatedCalls.h"
#include "account/TokenGate.h"
#include "backend/SupabaseClient.h"
#include "judgement/AlwaysAllowListener.h"
#include "judgement/WorkspaceTruth.h"
#include "platform/MainQueue.h"
#include "platform/RunningApps.h"

#include <nlohmann/json.hpp>

using nlohmann::json;

RemoteJudgement::RemoteJudgement(TokenGate& gate, GatedCalls& calls, SupabaseClient& supa, const RunningApps& apps, MainQueue& queue,
    AlwaysAllow::CategoryLookup categoryOf, AlwaysAllowListener& listener)
    : gate_(gate), calls_(calls), supa_(supa), apps_(apps), queue_(queue), categoryOf_(std::move(categoryOf)), listener_(listener)
{
}

void RemoteJudgement::listAlways(std::function<void(Rows)> completion)
{
    calls_.callBrainJSON("list_always_allows", json::object(), [completion = std::move(completion)](std::optional<json> reply) {
        completion(reply ? AlwaysAllow::Row::parse(*reply) : std::nullopt);
    });
}

std::optional<std::string> RemoteJudgement::runningBundle(const std::string& key) const
{
    for (const auto& app : apps_.all()) {
        if (AlwaysAllow::subjectKey(app.name) == key) return app.bundleId;
    }
    return std::nullopt;
}

void RemoteJudgement::writeAlways(const std::string& subject, const std::optional<std::string>& bundle, bool allowed,
    std::function<void(AlwaysAllow::WriteResult)> completion)
{
    using AlwaysAllow::WriteResult;
    const std::string key = AlwaysAllow::subjectKey(subject);
    const std::optional<std::string> chosen = bundle ? bundle : runningBundle(key);
    if (allowed) {
        // The backend refuses the same; asking it would only cost a round trip.
        const auto refusal = AlwaysAllow::refusal(key, chosen, AlwaysAllow::category(chosen, categoryOf_));
        if (refusal) {
            const WriteResult result = *refusal == AlwaysAllow::Refusal::empty ? WriteResult::failed() : WriteResult::refused(*refusal);
            queue_.post([completion = std::move(completion), result] { completion(result); });
            return;
        }
    }
    json body{{"subject", key}, {"allowed", allowed}};
    if (chosen) body["bundle"] = *chosen;

    auto finish = [weak = weak_from_this(), key, allowed, completion](WriteResult result) {
        auto self = weak.lock();
        if (!self) return completion(WriteResult::failed());
        if (result.kind == WriteResult::Kind::ok) self->listener_.noteAlwaysAnswered(key, allowed, result.browser);
        if (result.kind == WriteResult::Kind::refused) self->listener_.noteAlwaysAnswered(key, false, false);
        completion(result);
    };
    gate_.withToken([finish] { finish(WriteResult::failed()); },
        [weak = weak_from_this(), body = std::move(body), finish](const std::string& token) {
            auto self = weak.lock();
            if (!self) return finish(WriteResult::failed());
            self->supa_.callBrain("add_always_allow", body, token, [finish](SupabaseClient::BytesResult reply) {
                if (reply.ok()) return finish(AlwaysAllow::writeResult(200, reply.value()));
                const SupaError* error = supaError(reply.error());
                if (error && error->kind == SupaError::Kind::http) return finish(AlwaysAllow::writeResult(error->status, error->body));
                finish(WriteResult::failed());
            });
        });
}

void RemoteJudgement::removeAlways(const std::string& subject, std::function<void(bool)> completion)
{
    calls_.callBrainJSON("remove_always_allow", json{{"subject", AlwaysAllow::subjectKey(subject)}},
        [weak = weak_from_this(), subject, completion = std::move(completion)](std::optional<json> reply) {
            auto self = weak.lock();
            const bool removed = self && reply && reply->value("ok", json()) == json(true);
            if (removed) self->listener_.noteAlwaysRemoved(subject);
            completion(removed);
        });
}

void RemoteJudgement::askForeground(const std::optional<std::string>& appName, const std::optional<std::string>& host,
    const std::optional<std::string>& title, const std::optional<std::string>& excerpt, Reply reply)
{
    // The names are those of the live commitment's workspace now, before
    // the token is fetched.
    const auto commitmentId = hooks.liveCommitmentId ? hooks.liveCommitmentId() : std::nullopt;
    const auto planned = WorkspaceTruth::record(hooks.plannedWorkspace ? hooks.plannedWorkspace() : std::nullopt, commitmentId);
    const auto dynamic = WorkspaceTruth::record(hooks.dynamicWorkspace ? hooks.dynamicWorkspace() : std::nullopt, commitmentId);
    const auto names = WorkspaceTruth::workspaceNames(planned ? planned->plannedSubjects : std::vector<WorkspaceSubject>{},
        dynamic ? dynamic->effectiveAdditions() : std::vector<WorkspaceSubject>{});
    ask(WorkspaceTruth::classifyBody(appName, host, title, names, excerpt), std::move(reply));
}

void RemoteJudgement::askPage(const PageJudge::Request& request, Reply reply) { ask(pageBody(request), std::move(reply)); }

void RemoteJudgement::ask(const json& body, Reply reply)
{
    calls_.callBrainJSON("classify_foreground", body, [reply = std::move(reply)](std::optional<json> answer) {
        const auto [verdict, confidence] = readVerdict(answer);
        reply(verdict, confidence);
    });
}

json RemoteJudgement::pageBody(const PageJudge::Request& request)
{
    json page{{"kind", std::string(DualUse::rawValue(request.page))}};
    if (request.query) page["query"] = *request.query;
    if (request.searchedFor) page["searchedFor"] = *request.searchedFor;
    if (request.excerpt) page["excerpt"] = *request.excerpt;
    return json{{"foreground", {{"host", request.host}, {"title", request.title}, {"page", std::move(page)}}}};
}

std::pair<std::string, double> RemoteJudgement::readVerdict(const std::optional<json>& reply)
{
    if (!reply || !reply->is_object()) return {"uncertain", 0.0};
    const auto verdict = reply->find("verdict");
    const auto confidence = reply->find("confidence");
    return {verdict != reply->end() && verdict->is_string() ? verdict->get<std::string>() : "uncertain",
        confidence != reply->end() && confidence->is_number() ? confidence->get<double>() : 0.0};
}

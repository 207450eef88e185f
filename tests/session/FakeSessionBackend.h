/*
 * Fakes the session backend by installing a responder on FakeHttpTransport that sorts each request
 * into a Call and answers from that call's queues. Tests prepare answers with answer, answerOnce
 * and hold. Afterwards they read back what was sent through requestsOf, count and bodyOf, which
 * re-sort the transport's recorded requests with the same classify.
 */
#pragma once

#include "FakeHttpTransport.h"
#include "platform/PercentEncoding.h"

#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The backend as the session engine sees it: each of its calls is told
// apart by address (and the planning function's by action) and answered
// from what the test set: one-shot answers first, in order, then the
// standing answer. A call with neither waits until the test completes it.
class FakeSessionBackend {
public:
    enum class Call {
        currentSession,
        commitmentDetail,
        openCommitments,
        recentSessions,
        commitmentTitles,
        firstSession,
        latestEvent,
        stuckSpan,
        maxMacSeq,
        insertEvent,
        applyEvents,
        startSession,
        refreshContext,
        extendSession,
        qelAI,
        fetchMoves,
        writeCommitment,
        other,
    };

    explicit FakeSessionBackend(FakeHttpTransport& http) : http_(http)
    {
        // operator[] creates an empty entry for a call seen for the first time, so an unprepared
        // call gets no answer and waits.
        http_.responder = [this](const HttpRequest& request) -> std::optional<HttpResult> {
            auto& answers = answers_[classify(request)];
            if (!answers.once.empty()) {
                HttpResult result = std::move(answers.once.front());
                answers.once.pop_front();
                return result;
            }
            return answers.standing;
        };
    }

    // The standing answer of a call.
    void answer(Call call, int status, std::string body) { answers_[call].standing = FakeHttpTransport::response(status, std::move(body)); }
    void answer(Call call, HttpResult result) { answers_[call].standing = std::move(result); }
    // One answer, used before the standing one.
    void answerOnce(Call call, HttpResult result) { answers_[call].once.push_back(std::move(result)); }
    void answerOnce(Call call, int status, std::string body) { answerOnce(call, FakeHttpTransport::response(status, std::move(body))); }
    // No standing answer: the call waits.
    void hold(Call call) { answers_[call].standing.reset(); }

    // Goes through every request the transport recorded, keeping its order, and keeps those
    // classified as the given call.
    std::vector<HttpRequest> requestsOf(Call call) const
    {
        std::vector<HttpRequest> out;
        for (const auto& request : http_.requests())
            if (classify(request) == call) out.push_back(request);
        return out;
    }
    std::size_t count(Call call) const { return requestsOf(call).size(); }

    // Throws on a body that is not JSON, unlike the non-throwing parse inside classify.
    static nlohmann::json bodyOf(const HttpRequest& request) { return nlohmann::json::parse(request.body); }

    static Call classify(const HttpRequest& request)
    {
        // Decodes the URL so filters written with plain characters still match; a URL that fails
        // to decode is used as it stands.
        const std::string url = PercentEncoding::decode(request.url).value_or(request.url);
        auto has = [&url](const char* text) { return url.find(text) != std::string::npos; };
        // Brain calls share one address and are told apart by their action field; a body that is
        // not a JSON object gives an empty action, which counts as other.
        if (has("/functions/v1/brain")) {
            const auto body = nlohmann::json::parse(request.body, nullptr, false);
            const std::string action = body.is_object() ? body.value("action", "") : "";
            if (action == "apply_events") return Call::applyEvents;
            if (action == "start_session") return Call::startSession;
            if (action == "refresh_context") return Call::refreshContext;
            if (action == "extend_session") return Call::extendSession;
            return Call::other;
        }
        if (has("/functions/v1/qel-ai")) return Call::qelAI;
        // For session events a POST is an insert, and reads are told apart by filter text. The
        // checks are substring matches taken in order, so the first one that matches wins.
        if (has("/rest/v1/session_events")) {
            if (request.method == "POST") return Call::insertEvent;
            if (has("device=eq.mac")) return Call::maxMacSeq;
            if (has("order=at.asc")) return Call::stuckSpan;
            return Call::latestEvent;
        }
        if (has("/rest/v1/sessions")) {
            if (has("stuck_ms")) return Call::currentSession;
            if (has("limit=4")) return Call::recentSessions;
            if (has("select=id&")) return Call::firstSession;
            return Call::other;
        }
        if (has("/rest/v1/commitments")) {
            // A PATCH is a write whatever filters it carries; reads are told apart by select and
            // filter text, the first match winning.
            if (request.method == "PATCH") return Call::writeCommitment;
            if (has("select=moves")) return Call::fetchMoves;
            if (has("require_evidence")) return Call::commitmentDetail;
            if (has("planOrder")) return Call::openCommitments;
            if (has("id=in.")) return Call::commitmentTitles;
            return Call::other;
        }
        return Call::other;
    }

private:
    // once is consumed front to back before standing; standing stays until it is replaced or reset
    // by hold.
    struct Answers {
        std::deque<HttpResult> once;
        std::optional<HttpResult> standing;
    };

    FakeHttpTransport& http_;
    std::map<Call, Answers> answers_;
};

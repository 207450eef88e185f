#pragma once

#include "FakeHttpTransport.h"
#include "platform/PercentEncoding.h"

#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// The backend as the commitment operations see it. Each call is named by
// what it does ("read" of a document, "patch", "live" session check,
// "brain:<action>", "witness:<action>", ...) and answered from what the test
// set: one-shot answers first, in order, then the standing answer. A call
// with neither waits until the test completes it.
class FakeCommitmentBackend {
public:
    explicit FakeCommitmentBackend(FakeHttpTransport& http) : http_(http)
    {
        http_.responder = [this](const HttpRequest& request) -> std::optional<HttpResult> {
            auto& answers = answers_[name(request)];
            if (!answers.once.empty()) {
                HttpResult result = std::move(answers.once.front());
                answers.once.pop_front();
                return result;
            }
            return answers.standing;
        };
    }

    void answer(const std::string& call, int status, std::string body) { answers_[call].standing = FakeHttpTransport::response(status, std::move(body)); }
    void answer(const std::string& call, HttpResult result) { answers_[call].standing = std::move(result); }
    void answerOnce(const std::string& call, int status, std::string body) { answers_[call].once.push_back(FakeHttpTransport::response(status, std::move(body))); }

    std::vector<HttpRequest> requestsOf(const std::string& call) const
    {
        std::vector<HttpRequest> out;
        for (const auto& request : http_.requests())
            if (name(request) == call) out.push_back(request);
        return out;
    }
    std::size_t count(const std::string& call) const { return requestsOf(call).size(); }
    // The names of the calls sent, in order, leaving out the session reader's
    // reads ("current" and "detail" are its reads of the live session).
    std::vector<std::string> sent() const
    {
        std::vector<std::string> out;
        for (const auto& request : http_.requests()) {
            const std::string call = name(request);
            if (call != "reader" && call != "current" && call != "detail") out.push_back(call);
        }
        return out;
    }

    static nlohmann::json bodyOf(const HttpRequest& request) { return nlohmann::json::parse(request.body); }

    static std::string name(const HttpRequest& request)
    {
        const std::string url = PercentEncoding::decode(request.url).value_or(request.url);
        auto has = [&url](const char* text) { return url.find(text) != std::string::npos; };
        const auto body = nlohmann::json::parse(request.body.empty() ? "null" : request.body, nullptr, false);
        const std::string action = body.is_object() ? body.value("action", "") : "";
        if (has("/functions/v1/brain")) return "brain:" + action;
        if (has("/functions/v1/witness")) return "witness:" + action;
        if (has("/rest/v1/events")) return "event";
        if (has("/rest/v1/commitments")) {
            if (request.method == "PATCH") return "patch";
            if (request.method == "DELETE") return "delete commitment";
            if (has("select=data,updated_at")) return "read";
            if (has("require_evidence")) return "detail";
        }
        if (has("/rest/v1/sessions")) {
            if (request.method == "DELETE") return "delete sessions";
            if (has("owner_device")) return "live";
            if (has("stuck_ms")) return "current";
        }
        return "reader";
    }

private:
    struct Answers {
        std::deque<HttpResult> once;
        std::optional<HttpResult> standing;
    };

    FakeHttpTransport& http_;
    std::map<std::string, Answers> answers_;
};

/*
 * Sets up a token gate over a Supabase client on a fake HTTP transport, plus a session store
 * backed by an in-memory keychain and a temporary folder, all timed by the test queue's clock.
 * AuthReplies supplies token endpoint bodies; the helpers filter recorded requests by path and ask
 * the gate for a token, whose answer is filled in once the queue runs the callback.
 */
#pragma once

#include "FakeHttpTransport.h"
#include "FakeKeychain.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "account/TokenGate.h"
#include "backend/SupabaseClient.h"
#include "store/SessionStore.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Canned answers of the authentication endpoints.
namespace AuthReplies {

inline std::string token(const std::string& userId, const std::string& access, const std::string& refresh, double expiresIn = 3600)
{
    return nlohmann::json{{"access_token", access}, {"refresh_token", refresh}, {"expires_in", expiresIn}, {"user", {{"id", userId}, {"email", userId + "@example.com"}}}}
        .dump();
}

inline std::string deadRefreshToken() { return R"({"code":400,"error_code":"refresh_token_not_found","msg":"Invalid Refresh Token: Refresh Token Not Found"})"; }

} // namespace AuthReplies

// A token gate on a fake transport, an in-memory keychain and virtual time.
class GateFixture : public ::testing::Test {
protected:
    static constexpr const char* kBase = "https://backend.test";

    TestMainQueue queue; // first: outlives everything that posts to it
    FakeHttpTransport http{queue};
    FakeKeychain keychain;
    TempFolder folder;
    // Members are built in declaration order, so the store, client and gate each find their
    // dependencies already constructed.
    SessionStore store{"auth-session", folder / "QELDesktop", keychain, queue.clock()};
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{kBase, "pk_test"}, http, queue, queue.clock());
    std::shared_ptr<TokenGate> gate = std::make_shared<TokenGate>(*supa, store, queue, queue.clock());

    double nowSeconds() const { return std::chrono::duration<double>(queue.now().time_since_epoch()).count(); }
    double uptimeSeconds() const { return std::chrono::duration<double>(queue.uptime().time_since_epoch()).count(); }

    AuthSession sessionFor(const std::string& userId, double secondsLeft, const std::string& access = "access-0") const
    {
        // Expiry is absolute on the queue's clock: a session with 30 seconds left expires once
        // virtual time moves 30 seconds on.
        return AuthSession{access, "refresh-" + userId, nowSeconds() + secondsLeft, userId, userId + "@example.com"};
    }

    // Drops as many leading characters as kBase has, leaving the path and query.
    static std::string pathOf(const HttpRequest& request) { return request.url.substr(std::string(kBase).size()); }
    static bool isRefresh(const HttpRequest& request) { return pathOf(request) == "/auth/v1/token?grant_type=refresh_token"; }
    static nlohmann::json bodyOf(const HttpRequest& request) { return nlohmann::json::parse(request.body); }

    std::vector<HttpRequest> sentTo(const std::string& pathPrefix) const
    {
        std::vector<HttpRequest> out;
        for (const auto& request : http.requests()) {
            // rfind from position 0 can only match at the start, which makes this a prefix test.
            if (pathOf(request).rfind(pathPrefix, 0) == 0) out.push_back(request);
        }
        return out;
    }
    std::size_t refreshCount() const { return static_cast<std::size_t>(std::count_if(http.requests().begin(), http.requests().end(), isRefresh)); }

    // The token a gate call gets: the token, "error", or "" while parked.
    std::shared_ptr<std::string> ask()
    {
        // Shared so the callback, which may run later from the queue, writes into the string the
        // test holds.
        auto answer = std::make_shared<std::string>();
        gate->ensureFreshToken([answer](TokenGate::TokenResult result) { *answer = result.ok() ? result.value() : "error"; });
        return answer;
    }
};

#pragma once

#include "auth/Caller.h"
#include "http/ApiRequest.h"
#include "platform/Clock.h"

#include <optional>
#include <unordered_map>
#include <string>
#include <variant>

class Database;

// Checks who may call: the publishable key on every request but the public
// ones, and the user's access token on every user call (HS256 only, the
// signature, the expiry, a user that still exists, a sign-in not revoked).
// Refusals are 401 with a body in the style of the surface that asks.
class Authenticator {
public:
    enum class Style { rest, function, storage };
    enum class Problem { missing, malformed, expired, revoked };

    Authenticator(Database& db, const Clock& clock, std::string publishableKey, std::string signingKey);

    bool hasApiKey(const ApiRequest& request) const;
    void requireApiKey(const ApiRequest& request) const;
    // The user of the bearer token, after the key check.
    Caller requireUser(const ApiRequest& request, Style style) const;
    std::variant<Caller, Problem> verify(const std::string& accessToken) const;

    // The text after "Bearer ", or nothing.
    static std::optional<std::string> bearer(const ApiRequest& request);
    const std::string& publishableKey() const { return publishableKey_; }

private:
    struct Claims {
        std::string userId;
        std::string family;
        std::int64_t expiresAt = 0; // seconds
    };
    // Tokens whose signature was checked already: the same bytes verify the
    // same way, so a repeat skips the digest and the parse. Bounded.
    static constexpr size_t kMaxRemembered = 4096;
    std::optional<Claims> claimsOf(const std::string& accessToken) const;

    Database& db_;
    const Clock& clock_;
    std::string publishableKey_;
    std::string signingKey_;
    mutable std::unordered_map<std::string, Claims> verified_;
};

#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// The signed-in session of the one account the program serves at a time.
// Kept in the keychain as compact JSON with exactly these five keys.
struct AuthSession {
    std::string accessToken;
    std::string refreshToken;
    double expiresAt = 0; // seconds since 1970-01-01 UTC, fractions allowed
    std::string userId;
    std::string email; // empty when the authentication reply carried none
};

// All five keys are written; decoding requires all five with the right
// types (any other key is ignored) and throws nlohmann::json::exception
// otherwise.
void to_json(nlohmann::json& j, const AuthSession& session);
void from_json(const nlohmann::json& j, AuthSession& session);

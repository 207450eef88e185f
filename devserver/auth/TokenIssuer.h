#pragma once

#include "Json.h"
#include "auth/UserAccounts.h"
#include "platform/Clock.h"

#include <chrono>
#include <cstdint>
#include <string>

class Database;

// Mints sign-ins: a refresh-token family with its first refresh token and an
// access token, and renews them. Refresh tokens are 256 random bits, kept
// only as digests, rotated on every use; the token just replaced stays good
// for a short grace, counted from its latest rotation, so that replies lost
// in transit do not sign the user out, and a replaced token seen after that
// revokes its whole family.
class TokenIssuer {
public:
    static constexpr std::chrono::seconds kAccessLifetime{3600};
    // Long enough for the client's retry ladder (2, 5, then 15 s between
    // tries) and the time a try takes, counted from the latest rotation.
    static constexpr std::chrono::seconds kRotationGrace{20};

    struct Tokens {
        std::string accessToken;
        std::string refreshToken;
        std::int64_t expiresAtSeconds = 0;
        UserAccounts::User user;
        std::string family;
    };

    TokenIssuer(Database& db, const Clock& clock, std::string signingKey);

    // A new family for `user`; within the caller's transaction.
    Tokens startSession(const UserAccounts::User& user);
    // Throws ApiError 400 with the refresh verdict's markers when the token
    // is unknown, revoked, reused after the grace, or its user is gone.
    Tokens refresh(const std::string& refreshToken);
    void revokeAllOf(const std::string& userId);

    // The reply of the sign-in endpoints.
    static Json tokenReply(const Tokens& tokens);

    std::string mintAccessToken(const UserAccounts::User& user, const std::string& family, std::int64_t nowMs) const;
    const std::string& signingKey() const { return signingKey_; }

private:
    std::string issueRefreshToken(const std::string& family, const std::string& userId, const std::string& parentHash, std::int64_t nowMs);
    void revokeFamily(const std::string& family, std::int64_t nowMs);

    Database& db_;
    const Clock& clock_;
    std::string signingKey_;
};

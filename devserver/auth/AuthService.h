#pragma once

#include "auth/CodeMailbox.h"
#include "auth/RateLimiter.h"
#include "auth/TokenIssuer.h"
#include "auth/UserAccounts.h"
#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "platform/Clock.h"

#include <chrono>
#include <string>

class Authenticator;
class Database;

// The sign-in endpoints under /auth/v1/: e-mail codes ("otp", then
// "verify") and the two grants of "token" (a refresh token, or an identity
// token from the one test issuer the settings name).
class AuthService {
public:
    static constexpr std::chrono::minutes kCodeLifetime{10};
    static constexpr int kCodeDigits = 8;
    static constexpr int kMaxWrongTries = 5;
    // Codes one client may have sent a minute, whatever the addresses.
    static constexpr int kSendsPerClientPerMinute = 20;

    struct IdentityIssuer {
        std::string issuer; // empty: the grant is off
        std::string secret;
    };

    AuthService(Database& db, const Clock& clock, const Authenticator& auth, TokenIssuer& issuer, const CodeMailbox& mailbox,
        std::string codeKey, IdentityIssuer identityIssuer);

    // `subPath` is what follows /auth/v1/.
    ApiResponse handle(const std::string& subPath, const ApiRequest& request);

private:
    ApiResponse requestCode(const std::string& client, const Json& body);
    ApiResponse verifyCode(const Json& body);
    ApiResponse refreshGrant(const Json& body);
    ApiResponse identityGrant(const Json& body);
    std::string codeDigest(const std::string& email, const std::string& code) const;

    Database& db_;
    const Clock& clock_;
    const Authenticator& auth_;
    TokenIssuer& issuer_;
    const CodeMailbox& mailbox_;
    std::string codeKey_;
    IdentityIssuer identityIssuer_;
    RateLimiter sends_;
};

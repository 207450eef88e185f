#pragma once

#include "auth/RateLimiter.h"
#include "http/ApiRequest.h"
#include "http/ApiResponse.h"
#include "platform/Clock.h"

#include <chrono>
#include <string>

class Authenticator;
class Database;
class TokenIssuer;

// The `device-link` function: a signed-in user asks for a short pairing
// code ("create"); another device signs in as that user by redeeming it
// ("redeem", with the publishable key as bearer). Codes are 6 characters
// without look-alikes, drawn from the cryptographic source, kept only as
// digests, valid 10 minutes, single use, replaced by a newer code. Creation
// is limited per user and failed redemptions per address and overall.
class DeviceLinks {
public:
    static constexpr std::chrono::minutes kCodeLifetime{10};
    static constexpr size_t kCodeLength = 6;

    DeviceLinks(Database& db, const Clock& clock, const Authenticator& auth, TokenIssuer& issuer, std::string codeKey);

    ApiResponse handle(const ApiRequest& request);

    // Upper case, then only what Unicode calls letters and numbers.
    static std::string normalizedCode(const std::string& code);

private:
    ApiResponse create(const ApiRequest& request);
    ApiResponse redeem(const ApiRequest& request, const std::string& code);
    std::string digest(const std::string& code) const;

    Database& db_;
    const Clock& clock_;
    const Authenticator& auth_;
    TokenIssuer& issuer_;
    std::string codeKey_;
    RateLimiter creations_;
    RateLimiter failures_;
};

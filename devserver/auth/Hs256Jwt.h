#pragma once

#include "Json.h"

#include <optional>
#include <string>

// Compact JSON web tokens signed with HMAC-SHA-256, and nothing else: a
// token whose header names another algorithm ("none" included) never
// verifies.
namespace Hs256Jwt {

std::string sign(const Json& claims, const std::string& key);

// The claims of a token whose signature is good under `key`; expiry and the
// other claims are the caller's to check.
std::optional<Json> verify(const std::string& token, const std::string& key);

} // namespace Hs256Jwt

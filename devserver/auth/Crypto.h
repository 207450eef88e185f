#pragma once

#include <optional>
#include <string>
#include <string_view>

// The few cryptographic pieces the backend needs, on OpenSSL.
namespace Crypto {

// `count` bytes from the system's cryptographic source.
std::string randomBytes(size_t count);
// `count` decimal digits, each uniformly drawn.
std::string randomDigits(size_t count);
// `count` characters uniformly drawn from `alphabet` (at most 256 letters).
std::string randomFrom(std::string_view alphabet, size_t count);

// Base64 with the URL alphabet and no padding.
std::string base64Url(std::string_view bytes);
std::optional<std::string> fromBase64Url(std::string_view text);

// HMAC-SHA-256 of `data` under `key`: 32 raw bytes, or as lower-case hex.
std::string hmacSha256(std::string_view key, std::string_view data);
std::string hmacSha256Hex(std::string_view key, std::string_view data);

// Compares in time that depends on the lengths only, never on where the
// texts first differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace Crypto

/*
 * Signs and checks compact HS256 tokens. sign encodes a fixed header and the claims in unpadded
 * base64url and appends the HMAC of "header.payload". verify requires exactly two dots and checks
 * the signature over the text before the second dot before decoding anything else. It then
 * requires the header's alg to be HS256 and the payload to be a JSON object.
 */
#include "auth/Hs256Jwt.h"

#include "JsonRead.h"
#include "auth/Crypto.h"

namespace Hs256Jwt {

std::string sign(const Json& claims, const std::string& key)
{
    // The header is fixed, so every token signed here starts with the same first segment.
    const std::string header = Crypto::base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const std::string payload = Crypto::base64Url(claims.dump());
    const std::string signingInput = header + "." + payload;
    return signingInput + "." + Crypto::base64Url(Crypto::hmacSha256(key, signingInput));
}

std::optional<Json> verify(const std::string& token, const std::string& key)
{
    const auto firstDot = token.find('.');
    if (firstDot == std::string::npos) return std::nullopt;
    const auto secondDot = token.find('.', firstDot + 1);
    if (secondDot == std::string::npos || token.find('.', secondDot + 1) != std::string::npos) return std::nullopt;
    const std::string signingInput = token.substr(0, secondDot);
    const auto signature = Crypto::fromBase64Url(token.substr(secondDot + 1));
    // The HMAC is taken over the encoded text as received, not over a re-encoding, so it matches
    // sign's input byte for byte.
    if (!signature || !Crypto::constantTimeEquals(*signature, Crypto::hmacSha256(key, signingInput))) return std::nullopt;

    const auto header = Crypto::fromBase64Url(token.substr(0, firstDot));
    const auto payload = Crypto::fromBase64Url(token.substr(firstDot + 1, secondDot - firstDot - 1));
    if (!header || !payload) return std::nullopt;
    const Json headerJson = JsonRead::parseOutside(*header);
    if (!headerJson.is_object() || headerJson.find("alg") == headerJson.end() || headerJson["alg"] != "HS256") return std::nullopt;
    Json claims = JsonRead::parseOutside(*payload);
    if (!claims.is_object()) return std::nullopt;
    return claims;
}

} // namespace Hs256Jwt

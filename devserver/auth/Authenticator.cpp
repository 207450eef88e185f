/*
 * Checks callers in two layers: the publishable key in the apikey header, compared in constant
 * time, and for user calls the bearer access token. requireUser chains them: the key, then the
 * bearer text, then verify. verify reads claims through the claimsOf cache, checks the expiry
 * against the clock, then checks in the database that the user exists and the session family is
 * not revoked. Each failure is a Problem that refusal turns into a 401 shaped for the REST,
 * function or storage surface.
 */
#include "auth/Authenticator.h"

#include "JsonRead.h"
#include "WireTime.h"
#include "auth/Crypto.h"
#include "auth/Hs256Jwt.h"
#include "db/Database.h"
#include "http/ApiError.h"

namespace {

// Only expired gets its own message, and for REST its own code PGRST303; missing, malformed and
// revoked all read "JWT could not be verified".
ApiError refusal(Authenticator::Style style, Authenticator::Problem problem)
{
    const bool expired = problem == Authenticator::Problem::expired;
    const std::string message = expired ? "JWT expired" : "JWT could not be verified";
    switch (style) {
    case Authenticator::Style::rest: return ApiError::rest(401, expired ? "PGRST303" : "PGRST301", message);
    case Authenticator::Style::function: return ApiError::function(401, "unauthorized", message);
    case Authenticator::Style::storage: return ApiError::storage(401, "unauthorized", message);
    }
    // Reached only for a Style value outside the enum, which is answered in the REST style.
    return ApiError::rest(401, "PGRST301", message);
}

} // namespace

Authenticator::Authenticator(Database& db, const Clock& clock, std::string publishableKey, std::string signingKey)
    : db_(db), clock_(clock), publishableKey_(std::move(publishableKey)), signingKey_(std::move(signingKey))
{
}

bool Authenticator::hasApiKey(const ApiRequest& request) const
{
    const auto key = request.header("apikey");
    return key && Crypto::constantTimeEquals(*key, publishableKey_);
}

void Authenticator::requireApiKey(const ApiRequest& request) const
{
    // This refusal has a message only, with no surface-specific code.
    if (!hasApiKey(request)) throw ApiError(401, Json{{"message", "Invalid API key"}});
}

std::optional<std::string> Authenticator::bearer(const ApiRequest& request)
{
    const auto header = request.header("authorization");
    if (!header) return std::nullopt;
    constexpr std::string_view kPrefix = "Bearer ";
    // The prefix is case-sensitive and must be followed directly by the token: "bearer x" or a
    // bare "Bearer" give nothing, while "Bearer " gives an empty token that verify reports as
    // missing.
    if (header->size() < kPrefix.size() || header->compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    return header->substr(kPrefix.size());
}

std::optional<Authenticator::Claims> Authenticator::claimsOf(const std::string& accessToken) const
{
    // A cache hit returns the stored claims without checking the signature again; expiry is never
    // cached as valid, because verify compares expiresAt with the clock on every call.
    if (auto it = verified_.find(accessToken); it != verified_.end()) return it->second;
    const auto claims = Hs256Jwt::verify(accessToken, signingKey_);
    if (!claims) return std::nullopt;
    const auto sub = JsonRead::string(*claims, "sub");
    const auto exp = JsonRead::integer(*claims, "exp");
    const auto family = JsonRead::string(*claims, "session_id");
    // A well-signed token without sub, exp, session_id and the role "authenticated" counts as
    // malformed and is not cached.
    if (!sub || !exp || !family || JsonRead::string(*claims, "role") != "authenticated") return std::nullopt;
    // A full cache is emptied entirely rather than trimmed, so it never holds more than
    // kMaxRemembered entries.
    if (verified_.size() >= kMaxRemembered) verified_.clear();
    return verified_[accessToken] = Claims{*sub, *family, *exp};
}

std::variant<Caller, Authenticator::Problem> Authenticator::verify(const std::string& accessToken) const
{
    if (accessToken.empty()) return Problem::missing;
    const auto claims = claimsOf(accessToken);
    if (!claims) return Problem::malformed;
    // exp is in seconds: an exp of 1,700 is expired once the clock reads 1,700,000 ms.
    if (claims->expiresAt * 1000 <= WireTime::ms(clock_.now())) return Problem::expired;

    // Every call: the user must still exist and the sign-in must not be revoked.
    auto statement = db_.prepare(
        "SELECT u.email, s.revoked_at FROM users u JOIN auth_sessions s ON s.user_id = u.id WHERE u.id = ? AND s.family = ?");
    statement.bind(1, claims->userId).bind(2, claims->family);
    // No row means the user or the session family is gone, and a non-null revoked_at means the
    // user signed out; both count as revoked.
    if (!statement.step() || !statement.isNull(1)) return Problem::revoked;
    // A user with no email gets an empty string.
    return Caller{claims->userId, statement.optText(0).value_or(""), claims->family, accessToken, claims->expiresAt};
}

Caller Authenticator::requireUser(const ApiRequest& request, Style style) const
{
    requireApiKey(request);
    const auto token = bearer(request);
    if (!token) throw refusal(style, Problem::missing);
    auto result = verify(*token);
    if (auto* problem = std::get_if<Problem>(&result)) throw refusal(style, *problem);
    return std::get<Caller>(std::move(result));
}

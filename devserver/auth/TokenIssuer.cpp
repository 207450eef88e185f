/*
 * Mints session tokens: a family row in auth_sessions, refresh tokens stored only as SHA-256 hex
 * digests, and HS256 access tokens that carry the family as session_id. startSession opens a
 * family. refresh rotates one token into a child whose parent_hash points back to it. Revocation
 * marks one family or every family of a user. refresh opens its own transaction, while
 * startSession and issueRefreshToken write through db_ and rely on any transaction the caller
 * holds.
 */
#include "auth/TokenIssuer.h"

#include "Ids.h"
#include "WireTime.h"
#include "auth/Crypto.h"
#include "auth/Hs256Jwt.h"
#include "db/Database.h"
#include "http/ApiError.h"
#include "platform/Sha256.h"

namespace {

// Refresh failures are 400 in the auth style, not 401.
ApiError deadToken(const std::string& errorCode, const std::string& message) { return ApiError::auth(400, errorCode, message); }

} // namespace

TokenIssuer::TokenIssuer(Database& db, const Clock& clock, std::string signingKey) : db_(db), clock_(clock), signingKey_(std::move(signingKey)) {}

std::string TokenIssuer::mintAccessToken(const UserAccounts::User& user, const std::string& family, std::int64_t nowMs) const
{
    // Times in the token are seconds: nowMs = 1,700,500 gives iat 1,700 and exp 1,700 plus the
    // access lifetime in seconds.
    const std::int64_t iat = nowMs / 1000;
    Json claims{{"sub", user.id}, {"email", user.email}, {"role", "authenticated"}, {"aud", "authenticated"}, {"iat", iat},
        {"exp", iat + kAccessLifetime.count()}, {"session_id", family}};
    return Hs256Jwt::sign(claims, signingKey_);
}

std::string TokenIssuer::issueRefreshToken(const std::string& family, const std::string& userId, const std::string& parentHash, std::int64_t nowMs)
{
    // The plain token is returned and never stored; lookups hash what the client sends.
    const std::string token = Crypto::base64Url(Crypto::randomBytes(32));
    // The first token of a family gets parent_hash NULL, and a rotated one points at the digest of
    // the token it replaced.
    db_.prepare("INSERT INTO refresh_tokens (token_hash, family, user_id, parent_hash, issued_at) VALUES (?, ?, ?, ?, ?)")
        .bind(1, Sha256::hex(token))
        .bind(2, family)
        .bind(3, userId)
        .bind(4, parentHash.empty() ? DbValue{} : DbValue{parentHash})
        .bind(5, nowMs)
        .run();
    return token;
}

TokenIssuer::Tokens TokenIssuer::startSession(const UserAccounts::User& user)
{
    const std::int64_t now = WireTime::ms(clock_.now());
    const std::string family = Ids::make();
    db_.prepare("INSERT INTO auth_sessions (family, user_id, created_at) VALUES (?, ?, ?)").bind(1, family).bind(2, user.id).bind(3, now).run();
    Tokens tokens;
    tokens.user = user;
    tokens.family = family;
    tokens.refreshToken = issueRefreshToken(family, user.id, "", now);
    tokens.accessToken = mintAccessToken(user, family, now);
    // The same expiry as the exp claim just minted.
    tokens.expiresAtSeconds = now / 1000 + kAccessLifetime.count();
    return tokens;
}

void TokenIssuer::revokeFamily(const std::string& family, std::int64_t nowMs)
{
    // Only rows not yet revoked are stamped, so an earlier revocation time is kept.
    db_.prepare("UPDATE auth_sessions SET revoked_at = ? WHERE family = ? AND revoked_at IS NULL").bind(1, nowMs).bind(2, family).run();
    db_.prepare("UPDATE refresh_tokens SET revoked_at = ? WHERE family = ? AND revoked_at IS NULL").bind(1, nowMs).bind(2, family).run();
}

void TokenIssuer::revokeAllOf(const std::string& userId)
{
    const std::int64_t now = WireTime::ms(clock_.now());
    db_.prepare("UPDATE auth_sessions SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL").bind(1, now).bind(2, userId).run();
    db_.prepare("UPDATE refresh_tokens SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL").bind(1, now).bind(2, userId).run();
}

TokenIssuer::Tokens TokenIssuer::refresh(const std::string& refreshToken)
{
    const std::int64_t now = WireTime::ms(clock_.now());
    const std::string hash = Sha256::hex(refreshToken);
    Database::Transaction transaction(db_);

    std::string family, userId;
    std::optional<std::int64_t> rotatedAt;
    bool revoked = false;
    {
        auto row = db_.prepare(
            "SELECT t.family, t.user_id, t.rotated_at, t.revoked_at, s.revoked_at FROM refresh_tokens t "
            "JOIN auth_sessions s ON s.family = t.family WHERE t.token_hash = ?");
        row.bind(1, hash);
        // The join needs the session row, so a token whose family has no session is reported as
        // not found.
        if (!row.step()) throw deadToken("refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
        family = row.text(0);
        userId = row.text(1);
        rotatedAt = row.optInteger(2);
        // The token counts as revoked when either the token itself or its whole session is
        // revoked.
        revoked = !row.isNull(3) || !row.isNull(4);
    }

    UserAccounts accounts(db_);
    const auto user = accounts.byId(userId);
    // The user is checked before revocation, so a deleted user's token reports user_not_found even
    // when it was also revoked.
    if (!user) throw deadToken("user_not_found", "User not found");
    if (revoked) throw deadToken("refresh_token_not_found", "Invalid Refresh Token: Refresh Token Revoked");

    if (rotatedAt) {
        // Used before: a retry after a lost reply is answered within the
        // grace by replacing the token that reply carried; anything else is
        // a replay, and the family is no longer safe.
        std::optional<std::string> unusedChild;
        {
            // Finds a child that is not revoked; it counts as unused only if it has not been
            // rotated itself.
            auto child = db_.prepare("SELECT token_hash, rotated_at FROM refresh_tokens WHERE parent_hash = ? AND revoked_at IS NULL");
            child.bind(1, hash);
            if (child.step() && child.isNull(1)) unusedChild = child.text(0);
        }
        // Example: a token rotated at 10,000 ms and presented again no later than 10,000 ms plus
        // kRotationGrace, with its child untouched, is answered anew. One millisecond later, or
        // once the child has been used, the whole family is revoked.
        const bool withinGrace = now - *rotatedAt <= std::chrono::milliseconds(kRotationGrace).count();
        if (!(unusedChild && withinGrace)) {
            // Committed before the throw so that the revocation survives the refusal.
            revokeFamily(family, now);
            transaction.commit();
            throw deadToken("refresh_token_already_used", "Invalid Refresh Token: Already Used");
        }
        // The unused child from the lost reply is revoked, so only the child issued below is live.
        db_.prepare("UPDATE refresh_tokens SET revoked_at = ? WHERE token_hash = ?").bind(1, now).bind(2, *unusedChild).run();
        // The grace runs from this latest rotation, so a client retrying
        // through its back-off ladder is never signed out halfway.
        db_.prepare("UPDATE refresh_tokens SET rotated_at = ? WHERE token_hash = ?").bind(1, now).bind(2, hash).run();
    } else {
        // First use: stamping rotated_at sends any later reuse of this token down the replay path
        // above.
        db_.prepare("UPDATE refresh_tokens SET rotated_at = ? WHERE token_hash = ?").bind(1, now).bind(2, hash).run();
    }

    Tokens tokens;
    tokens.user = *user;
    tokens.family = family;
    // The new token's parent is this token's digest, which is how a later retry finds it as the
    // unused child.
    tokens.refreshToken = issueRefreshToken(family, userId, hash, now);
    tokens.accessToken = mintAccessToken(*user, family, now);
    tokens.expiresAtSeconds = now / 1000 + kAccessLifetime.count();
    transaction.commit();
    return tokens;
}

Json TokenIssuer::tokenReply(const Tokens& tokens)
{
    // The email key is left out for a user with no address, such as one made by the identity grant
    // without a plausible email.
    Json user{{"id", tokens.user.id}, {"aud", "authenticated"}, {"role", "authenticated"}};
    if (!tokens.user.email.empty()) user["email"] = tokens.user.email;
    // expires_in is the fixed lifetime in seconds, and expires_at is the absolute second computed
    // when the tokens were made.
    return Json{{"access_token", tokens.accessToken}, {"token_type", "bearer"}, {"expires_in", kAccessLifetime.count()},
        {"expires_at", tokens.expiresAtSeconds}, {"refresh_token", tokens.refreshToken}, {"user", user}};
}

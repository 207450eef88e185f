/*
 * Serves the sign-in endpoints: handle checks the publishable key and the POST method, then
 * dispatches on the sub-path to the code request, the code check or one of the two token grants. A
 * code request is rate-limited per client and per address in the in-memory limiter, then stored as
 * one otp_codes row per address that holds only an HMAC digest of the code under codeKey_, so only
 * the newest code for an address can verify. Verifying a code and the identity grant each run in a
 * database transaction, find or create the user, and hand it to the token issuer, whose tokens
 * become the reply. The refresh grant passes straight to the issuer.
 */
#include "auth/AuthService.h"

#include "JsonRead.h"
#include "WireTime.h"
#include "auth/Authenticator.h"
#include "auth/Crypto.h"
#include "auth/Hs256Jwt.h"
#include "db/Database.h"
#include "http/ApiError.h"
#include "rest/QueryString.h"

using namespace std::chrono_literals;

namespace {

// Per address, at most one code a minute and ten an hour; the per-client cap of twenty a minute
// sits in the header.
constexpr int kSendsPerMinute = 1;
constexpr int kSendsPerHour = 10;

// A body that parses to anything but an object, such as an array or a number, is refused with 400
// bad_json before a handler sees it.
Json parseBody(const ApiRequest& request)
{
    Json body = JsonRead::parseOutside(request.body);
    if (!body.is_object()) throw ApiError::auth(400, "bad_json", "The body must be a JSON object.");
    return body;
}

// The same refusal is used for a bad code, a used code, an expired row and an address with no row,
// so a caller cannot tell these cases apart.
ApiError wrongCode() { return ApiError::auth(403, "otp_expired", "Token has expired or is invalid"); }

} // namespace

AuthService::AuthService(Database& db, const Clock& clock, const Authenticator& auth, TokenIssuer& issuer, const CodeMailbox& mailbox,
    std::string codeKey, IdentityIssuer identityIssuer)
    : db_(db), clock_(clock), auth_(auth), issuer_(issuer), mailbox_(mailbox), codeKey_(std::move(codeKey)), identityIssuer_(std::move(identityIssuer))
{
}

ApiResponse AuthService::handle(const std::string& subPath, const ApiRequest& request)
{
    // The key is checked before the method and the path, so a request without it gets 401 even on
    // a wrong method or an unknown path.
    auth_.requireApiKey(request);
    if (request.method != "POST") throw ApiError::auth(405, "method_not_allowed", "Only POST is accepted here.");
    if (subPath == "otp") return requestCode(request.peer, parseBody(request));
    if (subPath == "verify") return verifyCode(parseBody(request));
    // The grant is read from the query string, not the body: refresh_token or id_token, and any
    // other value, or none, is 400.
    if (subPath == "token") {
        const auto grant = QueryString::value(request.rawQuery, "grant_type");
        if (grant == "refresh_token") return refreshGrant(parseBody(request));
        if (grant == "id_token") return identityGrant(parseBody(request));
        throw ApiError::auth(400, "unsupported_grant_type", "unsupported_grant_type");
    }
    throw ApiError::auth(404, "not_found", "Not found");
}

// Keyed with codeKey_ over "otp:<email>:<code>", so the same code stored for two addresses gives
// two different digests; verifyCode recomputes it the same way to compare.
std::string AuthService::codeDigest(const std::string& email, const std::string& code) const
{
    return Crypto::hmacSha256Hex(codeKey_, "otp:" + email + ":" + code);
}

ApiResponse AuthService::requestCode(const std::string& client, const Json& body)
{
    const auto raw = JsonRead::string(body, "email");
    // A missing email is treated as the empty string and goes through the same normalising and
    // plausibility check as any other.
    const std::string email = UserAccounts::normalizedEmail(raw.value_or(""));
    if (!UserAccounts::isPlausibleEmail(email)) throw ApiError::auth(400, "validation_failed", "Unable to validate email address: invalid format");
    // Sign-ups are on unless the body says create_user: false.
    const bool createUser = JsonRead::boolean(body, "create_user").value_or(true);
    const std::int64_t now = WireTime::ms(clock_.now());

    // The "client:" prefix keeps the per-client counter apart from the per-address ones in the
    // same limiter.
    const std::string clientKey = "client:" + client;
    // All three limits must allow the request before anything is recorded, and a refused request
    // records nothing. With one send a minute, a second request for the same address within 60 s
    // is refused with 429 even when it comes from another client.
    if (!sends_.allows(clientKey, kSendsPerClientPerMinute, 1min, now) || !sends_.allows(email, kSendsPerMinute, 1min, now)
        || !sends_.allows(email, kSendsPerHour, 1h, now))
        throw ApiError::auth(429, "over_email_send_rate_limit", "For security purposes, you can only request this after a while.");
    // Each allowed request counts once against the client and once against the address; the
    // address list serves both the minute and the hour check.
    sends_.record(clientKey, now);
    sends_.record(email, now);

    // Without sign-ups an unknown address is sent no code, yet it is kept
    // like a known one, with a code nobody can know: its wrong tries then
    // count and end alike, so neither this endpoint nor verify tells which
    // addresses have accounts.
    UserAccounts accounts(db_);
    const bool deliver = createUser || accounts.byEmail(email).has_value();

    // The user is made when a code is verified, never here.
    const std::string code = deliver ? Crypto::randomDigits(kCodeDigits) : Crypto::base64Url(Crypto::randomBytes(32));
    // With the ten-minute lifetime, a code sent at now = 1,000,000 ms gets expires_at 1,600,000,
    // and verify refuses it from that instant on.
    const std::int64_t expiresAt = now + std::chrono::milliseconds(kCodeLifetime).count();
    // One row per address: a new request replaces the digest and the expiry and resets the try
    // counter and the used mark. Any earlier code for the address stops working, and an address
    // locked by wrong tries is unlocked by asking again.
    db_.prepare(
           "INSERT INTO otp_codes (email, code_hash, created_at, expires_at, attempts, used_at) VALUES (?, ?, ?, ?, 0, NULL) "
           "ON CONFLICT (email) DO UPDATE SET code_hash = excluded.code_hash, created_at = excluded.created_at, "
           "expires_at = excluded.expires_at, attempts = 0, used_at = NULL")
        .bind(1, email)
        .bind(2, codeDigest(email, code))
        .bind(3, now)
        .bind(4, expiresAt)
        .run();
    // The reply is the same empty object whether or not a code was delivered.
    if (deliver) mailbox_.deliver(email, code, expiresAt);
    return ApiResponse::json(200, Json::object());
}

ApiResponse AuthService::verifyCode(const Json& body)
{
    const std::string email = UserAccounts::normalizedEmail(JsonRead::string(body, "email").value_or(""));
    const auto code = JsonRead::string(body, "token");
    const auto type = JsonRead::string(body, "type").value_or("email");
    // All three type values lead to the same e-mail code check; any other value is 400 before the
    // address is looked at.
    if (type != "email" && type != "magiclink" && type != "signup") throw ApiError::auth(400, "validation_failed", "Unsupported verification type");
    // A missing address or token gets the same refusal as a wrong code.
    if (email.empty() || !code) throw wrongCode();
    const std::int64_t now = WireTime::ms(clock_.now());

    Database::Transaction transaction(db_);
    std::string storedDigest;
    {
        auto row = db_.prepare("SELECT code_hash, expires_at, attempts, used_at FROM otp_codes WHERE email = ?");
        row.bind(1, email);
        if (!row.step()) throw wrongCode();
        // Column 1 is expires_at and column 3 is used_at: an expired row, or one already used, is
        // refused like a wrong code.
        if (row.integer(1) <= now || !row.isNull(3)) throw wrongCode();
        // The fifth wrong try sets attempts to 5, and every later call stops here with 429, even
        // with the right code, until a new code resets the counter.
        if (row.integer(2) >= kMaxWrongTries)
            throw ApiError::auth(429, "over_request_rate_limit", "Too many wrong codes for this address: request a new code.");
        storedDigest = row.text(0);
    }
    // Both sides are 64-character hex HMACs, compared in constant time.
    if (!Crypto::constantTimeEquals(storedDigest, codeDigest(email, *code))) {
        db_.prepare("UPDATE otp_codes SET attempts = attempts + 1 WHERE email = ?").bind(1, email).run();
        // Committed before the throw so that the failed try is kept.
        transaction.commit();
        throw wrongCode();
    }
    // The code is marked used before the session is made, so the same code cannot verify twice.
    db_.prepare("UPDATE otp_codes SET used_at = ? WHERE email = ?").bind(1, now).bind(2, email).run();
    UserAccounts accounts(db_);
    auto user = accounts.byEmail(email);
    // The first verified code for an unknown address creates the user, with no identity subject.
    if (!user) user = accounts.create(email, "", now);
    // startSession writes the session and its refresh token through db_ while this transaction is
    // open, and they are committed with the use mark.
    const auto tokens = issuer_.startSession(*user);
    transaction.commit();
    return ApiResponse::json(200, TokenIssuer::tokenReply(tokens));
}

ApiResponse AuthService::refreshGrant(const Json& body)
{
    const auto token = JsonRead::string(body, "refresh_token");
    // Only an absent or empty token is refused here; unknown, revoked and reused tokens are
    // TokenIssuer::refresh's to refuse.
    if (!token || token->empty()) throw ApiError::auth(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
    return ApiResponse::json(200, TokenIssuer::tokenReply(issuer_.refresh(*token)));
}

ApiResponse AuthService::identityGrant(const Json& body)
{
    // An empty issuer in the settings turns this grant off.
    if (identityIssuer_.issuer.empty()) throw ApiError::auth(400, "provider_disabled", "Unsupported provider: provider is not enabled");
    const auto idToken = JsonRead::string(body, "id_token");
    // A missing token or a bad signature leaves claims empty, and every such case falls to the one
    // bad_jwt refusal below.
    const auto claims = idToken ? Hs256Jwt::verify(*idToken, identityIssuer_.secret) : std::nullopt;
    const std::int64_t now = WireTime::ms(clock_.now());
    const auto subject = claims ? JsonRead::string(*claims, "sub") : std::nullopt;
    const auto exp = claims ? JsonRead::integer(*claims, "exp") : std::nullopt;
    // exp is in seconds and now in milliseconds: an exp of 1,700 is refused once now reaches
    // 1,700,000.
    if (!claims || JsonRead::string(*claims, "iss") != identityIssuer_.issuer || !subject || subject->empty() || !exp || *exp * 1000 <= now)
        throw ApiError::auth(400, "bad_jwt", "Invalid identity token");
    // The email claim is optional; one that is missing or implausible is never matched against
    // accounts and is stored as empty.
    const std::string email = UserAccounts::normalizedEmail(JsonRead::string(*claims, "email").value_or(""));

    Database::Transaction transaction(db_);
    UserAccounts accounts(db_);
    // The user is looked up by subject first. Failing that, a plausible address is tried, and a
    // user found that way gets the subject linked so the next sign-in finds it by subject. Failing
    // both, a new user is made.
    auto user = accounts.byAppleSubject(*subject);
    if (!user && UserAccounts::isPlausibleEmail(email)) {
        user = accounts.byEmail(email);
        if (user) accounts.linkAppleSubject(user->id, *subject);
    }
    if (!user) user = accounts.create(UserAccounts::isPlausibleEmail(email) ? email : "", *subject, now);
    const auto tokens = issuer_.startSession(*user);
    transaction.commit();
    return ApiResponse::json(200, TokenIssuer::tokenReply(tokens));
}

/*
 * Issues and redeems short pairing codes that let a second device start a session as a signed-in
 * user. handle checks the API key and the body, then routes to create or redeem. Codes are kept in
 * device_links only as keyed HMAC digests, and a live code is one that is neither consumed,
 * revoked nor expired. Two RateLimiters guard the flow: creations_ counts per user, and failures_
 * counts failed redemptions per client address and for all addresses together.
 */
#include "functions/DeviceLinks.h"

#include "onboarding/flow/FirstRunInput.h"

#include "Ids.h"
#include "JsonRead.h"
#include "WireTime.h"
#include "auth/Authenticator.h"
#include "auth/Crypto.h"
#include "auth/TokenIssuer.h"
#include "auth/UserAccounts.h"
#include "db/Database.h"
#include "http/ApiError.h"

#include <cctype>

using namespace std::chrono_literals;

namespace {

constexpr const char* kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"; // no I, O, 0 or 1
constexpr int kCreationsPerTenMinutes = 10;
constexpr int kFailuresPerAddressPerMinute = 5;
constexpr int kFailuresOverallPerTenMinutes = 50;
// Key of the shared bucket. Per-address keys carry a "redeem:" prefix, so no address can collide
// with it.
constexpr const char* kEveryone = "*";

// Every failed redemption gets this same 400, whether the code was malformed, unknown or expired,
// or its user is gone.
ApiError invalidCode() { return ApiError::function(400, "invalid_code", "That code is not valid."); }

} // namespace

DeviceLinks::DeviceLinks(Database& db, const Clock& clock, const Authenticator& auth, TokenIssuer& issuer, std::string codeKey)
    : db_(db), clock_(clock), auth_(auth), issuer_(issuer), codeKey_(std::move(codeKey))
{
}

// As the program sends it, so what the program accepts is what is found.
std::string DeviceLinks::normalizedCode(const std::string& code) { return FirstRunInput::normalizedPair(code); }

// Only this digest is stored and looked up, so finding a code needs the same codeKey_ and the
// normalised form of the code.
std::string DeviceLinks::digest(const std::string& code) const { return Crypto::hmacSha256Hex(codeKey_, "pair:" + code); }

ApiResponse DeviceLinks::handle(const ApiRequest& request)
{
    auth_.requireApiKey(request);
    const Json body = JsonRead::parseOutside(request.body);
    if (!body.is_object()) throw ApiError::function(400, "bad_request", "The body must be a JSON object.");
    const auto action = JsonRead::string(body, "action");
    // A body with a code and no action is a redemption too.
    if (action == "redeem" || (!action && body.contains("code"))) return redeem(request, JsonRead::string(body, "code").value_or(""));
    if (action == "create") return create(request);
    throw ApiError::function(400, "unknown_action", "Unknown action \"" + action.value_or("") + "\".", Json{{"action", action.value_or("")}});
}

ApiResponse DeviceLinks::create(const ApiRequest& request)
{
    const Caller caller = auth_.requireUser(request, Authenticator::Style::function);
    const std::int64_t now = WireTime::ms(clock_.now());
    // The attempt is recorded before the database work, so a creation that then fails still counts
    // toward the 10 allowed per 10 minutes.
    if (!creations_.allows(caller.userId, kCreationsPerTenMinutes, 10min, now))
        throw ApiError::function(429, "rate_limited", "Too many pairing codes; try again in a few minutes.");
    creations_.record(caller.userId, now);

    Database::Transaction transaction(db_);
    // The user's live codes are revoked first, so the new code replaces any older one once the
    // transaction commits.
    db_.prepare("UPDATE device_links SET revoked_at = ? WHERE user_id = ? AND consumed_at IS NULL AND revoked_at IS NULL").bindAll({now, caller.userId}).run();
    std::string code;
    // Retries until the digest matches no live code, so a redemption cannot land on another live
    // link.
    for (;;) { // a code may not equal another live one
        code = Crypto::randomFrom(kAlphabet, kCodeLength);
        auto taken = db_.prepare("SELECT 1 FROM device_links WHERE code_hash = ? AND consumed_at IS NULL AND revoked_at IS NULL AND expires_at > ?");
        taken.bindAll({digest(code), now});
        if (!taken.step()) break;
    }
    const std::string id = Ids::make();
    const std::int64_t expiresAt = now + std::chrono::milliseconds(kCodeLifetime).count();
    db_.prepare("INSERT INTO device_links (id, user_id, code_hash, created_at, expires_at) VALUES (?, ?, ?, ?, ?)")
        .bindAll({id, caller.userId, digest(code), now, expiresAt})
        .run();
    transaction.commit();
    // The plain code is returned only here; from then on only its digest exists.
    return ApiResponse::json(200, Json{{"code", code}, {"expiresAt", expiresAt}, {"id", id}});
}

ApiResponse DeviceLinks::redeem(const ApiRequest& request, const std::string& sent)
{
    const std::int64_t now = WireTime::ms(clock_.now());
    const std::string address = "redeem:" + request.peer;
    // Both limits are checked before the code is looked at, but only failures are recorded, so
    // successful redemptions never use up the limits.
    if (!failures_.allows(address, kFailuresPerAddressPerMinute, 1min, now) || !failures_.allows(kEveryone, kFailuresOverallPerTenMinutes, 10min, now))
        throw ApiError::function(429, "rate_limited", "Too many tries; wait a minute and try again.");
    auto failed = [&] {
        failures_.record(address, now);
        failures_.record(kEveryone, now);
        return invalidCode();
    };
    // The format is checked on the raw text. Then the code is normalised for the digest, matching
    // the upper-case form it was created in.
    if (!FirstRunInput::pair(sent)) throw failed();
    const std::string code = normalizedCode(sent);

    Database::Transaction transaction(db_);
    std::string linkId, userId;
    {
        auto link = db_.prepare("SELECT id, user_id FROM device_links WHERE code_hash = ? AND consumed_at IS NULL AND revoked_at IS NULL AND expires_at > ?");
        link.bindAll({digest(code), now});
        if (!link.step()) throw failed();
        linkId = link.text(0);
        userId = link.text(1);
    }
    UserAccounts accounts(db_);
    const auto user = accounts.byId(userId);
    if (!user) throw failed();
    const auto tokens = issuer_.startSession(*user);
    // The link is marked consumed in the same transaction as the lookup, so it no longer matches
    // the live-code query.
    db_.prepare("UPDATE device_links SET consumed_at = ?, consumed_family = ? WHERE id = ?").bindAll({now, tokens.family, linkId}).run();
    transaction.commit();
    return ApiResponse::json(200, Json{{"accessToken", tokens.accessToken}, {"refreshToken", tokens.refreshToken}, {"expiresAt", tokens.expiresAtSeconds},
                                      {"userId", user->id}, {"email", user->email}});
}

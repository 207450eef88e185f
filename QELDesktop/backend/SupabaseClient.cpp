/*
 * Builds and sends the desktop's HTTP calls to the backend's authentication, edge-function and
 * REST endpoints. makeRequest() turns a path, method, bearer and body into a request, or into
 * nothing when the configuration is unusable. run() sends the request, tells the answered_
 * observer whether any answer came, and maps the reply to its body for an accepted status or to a
 * BackendError. Each public call wraps run() or read() and decodes its own reply. For an unusable
 * configuration the failure is posted to the main queue rather than called at once.
 */
#include "backend/SupabaseClient.h"

#include "backend/RestQuery.h"
#include "platform/LocalTime.h"
#include "platform/StrictJson.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Applied to every request makeRequest() builds, streaming ones included.
constexpr Seconds kRequestTimeout{60.0};

// Fractional seconds since the Unix epoch, the unit in which AuthSession::expiresAt is kept.
double secondsSince1970(WallTime time) { return std::chrono::duration<double>(time.time_since_epoch()).count(); }

// The reply of the authentication endpoints. Other keys are ignored.
struct TokenResponse {
    std::string access_token;
    std::string refresh_token;
    std::optional<double> expires_in;
    std::optional<double> expires_at;
    // userId and email come from the nested "user" object, not from the top level.
    std::string userId;
    std::optional<std::string> email;
};

// A non-object "user" is made to throw a json type_error, so it ends in the same json::exception
// catch in authCall as the other decoding failures.
TokenResponse decodeTokenResponse(const json& j)
{
    TokenResponse r;
    StrictJson::required(j, "access_token", r.access_token);
    StrictJson::required(j, "refresh_token", r.refresh_token);
    StrictJson::optional(j, "expires_in", r.expires_in);
    StrictJson::optional(j, "expires_at", r.expires_at);
    json user;
    StrictJson::required(j, "user", user);
    if (!user.is_object()) throw json::type_error::create(302, "user is not an object", &j);
    StrictJson::required(user, "id", r.userId);
    StrictJson::optional(user, "email", r.email);
    return r;
}

// The expiry is counted from the moment the reply is read, not from when
// it was asked for.
AuthSession sessionFrom(const TokenResponse& r, WallTime now)
{
    const double seconds = secondsSince1970(now);
    AuthSession session;
    session.accessToken = r.access_token;
    session.refreshToken = r.refresh_token;
    // An absolute expires_at wins. Otherwise the expiry is now plus expires_in, or one hour when
    // both are absent. Example: a reply read at 1000.5 s with expires_in 3600 gives 4600.5.
    session.expiresAt = r.expires_at ? *r.expires_at : seconds + r.expires_in.value_or(3600.0);
    session.userId = r.userId;
    session.email = r.email.value_or("");
    return session;
}

// The device-link reply carries the session fields under camelCase keys, all of them required.
// expiresAt is taken as sent, not recomputed from the clock.
AuthSession decodePairResponse(const json& j)
{
    AuthSession session;
    StrictJson::required(j, "accessToken", session.accessToken);
    StrictJson::required(j, "refreshToken", session.refreshToken);
    StrictJson::required(j, "expiresAt", session.expiresAt);
    StrictJson::required(j, "userId", session.userId);
    StrictJson::required(j, "email", session.email);
    return session;
}

} // namespace

// id, name and token are required, while status may be missing.
void from_json(const json& j, SupabaseClient::WitnessLinkRow& row)
{
    StrictJson::required(j, "id", row.id);
    StrictJson::required(j, "name", row.name);
    StrictJson::required(j, "token", row.token);
    StrictJson::optional(j, "status", row.status);
}

// Read from the whole device-link reply; id may be missing.
void from_json(const json& j, SupabaseClient::PairingCode& code)
{
    StrictJson::required(j, "code", code.code);
    StrictJson::required(j, "expiresAt", code.expiresAt);
    StrictJson::optional(j, "id", code.id);
}

SupabaseClient::SupabaseClient(BackendConfig config, HttpTransport& http, MainQueue& queue, const Clock& clock, LatencyRecorder latency)
    : config_(std::move(config))
    , http_(http)
    , queue_(queue)
    , clock_(clock)
    , latency_(std::move(latency))
{
}

std::optional<HttpRequest> SupabaseClient::makeRequest(const std::string& pathAndQuery, const char* method, const std::string& bearer, HttpHeaders extra,
    std::optional<std::string> body) const
{
    // An unusable configuration builds nothing, and run() turns that into a badUrl transport
    // error.
    if (!config_.usable()) return std::nullopt;
    HttpRequest request;
    request.method = method;
    // Values already encoded through RestQuery keep their escapes here, because urlSafe() passes
    // "%" through. Only characters such as ">" or blanks get escaped.
    request.url = config_.baseURL + RestQuery::urlSafe(pathAndQuery);
    request.timeout = kRequestTimeout;
    // Replaces a header of the same name in any letter case instead of adding a second one.
    auto set = [&request](const std::string& name, std::string value) {
        auto it = std::find_if(request.headers.begin(), request.headers.end(), [&](const auto& h) { return equalsIgnoringCase(h.first, name); });
        if (it != request.headers.end()) {
            it->second = std::move(value);
        } else {
            request.headers.emplace_back(name, std::move(value));
        }
    };
    set("apikey", config_.publishableKey);
    set("Content-Type", "application/json");
    set("Authorization", "Bearer " + bearer);
    // Extra headers are set after the defaults, so an extra "content-type" replaces the JSON one.
    // The bearer above is the publishable key for OTP, auth and pairing redemption, and an access
    // token for every other call.
    for (auto& [name, value] : extra) set(name, std::move(value));
    if (body) request.body = std::move(*body);
    return request;
}

// Every call ends here. The completion gets the body for a status in okCodes, the transport's
// error unchanged, or an http SupaError carrying the status and body.
void SupabaseClient::run(std::optional<HttpRequest> request, OkCodes okCodes, std::function<void(BytesResult)> completion)
{
    if (!request) {
        // Still later, like every other completion.
        queue_.post([completion = std::move(completion), why = config_.problem().value_or("it cannot be used")] {
            // The message names the configuration's problem, or "it cannot be used" when it names
            // none.
            completion(fail(BackendError(TransportError{TransportError::Kind::badUrl, "The backend URL is refused: " + why + "."})));
        });
        return;
    }
    http_.send(std::move(*request), [okCodes = std::move(okCodes), completion = std::move(completion), watch = answered_](HttpResult result) {
        // A cancelled request is kept from the observer. Any HTTP answer, even a 500, reports
        // true, and other transport failures report false.
        const bool cancelled = !result.ok() && result.error().kind == TransportError::Kind::cancelled;
        if (watch->observer && !cancelled) watch->observer(result.ok());
        if (!result.ok()) {
            completion(fail(BackendError(result.error())));
            return;
        }
        HttpResponse& response = result.value();
        // Example: requestCode accepts {200, 201}, so a 201 yields its body while a 400 becomes
        // SupaError::http(400, body).
        if (std::find(okCodes.begin(), okCodes.end(), response.status) != okCodes.end()) {
            completion(std::move(response.body));
            return;
        }
        completion(fail(BackendError(SupaError::http(response.status, std::move(response.body)))));
    });
}

// Every failure, whether from the transport or from a status other than 200, becomes nothing, so
// callers of read() cannot tell them apart.
void SupabaseClient::read(const std::string& pathAndQuery, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion)
{
    run(makeRequest(pathAndQuery, Method::get, accessToken, {}, std::nullopt), {200}, [completion = std::move(completion)](BytesResult result) {
        if (!result.ok()) {
            completion(std::nullopt);
            return;
        }
        completion(std::move(result).value());
    });
}

// ----- Authentication and pairing -----

void SupabaseClient::requestCode(const std::string& email, std::function<void(DoneResult)> completion)
{
    // Any 200 or 201 reply counts as Done; its body is not read.
    const json body = {{"email", email}, {"create_user", true}};
    run(makeRequest("/auth/v1/otp", Method::post, config_.publishableKey, {}, StrictJson::serialise(body)), {200, 201},
        [completion = std::move(completion)](BytesResult result) {
            if (!result.ok()) {
                completion(fail(result.error()));
                return;
            }
            completion(Done{});
        });
}

void SupabaseClient::verifyCode(const std::string& email, const std::string& token, std::function<void(SessionResult)> completion)
{
    authCall("/auth/v1/verify", {{"type", "email"}, {"email", email}, {"token", token}}, std::move(completion));
}

void SupabaseClient::signInWithApple(const std::string& idToken, std::function<void(SessionResult)> completion)
{
    authCall("/auth/v1/token?grant_type=id_token", {{"provider", "apple"}, {"id_token", idToken}}, std::move(completion));
}

void SupabaseClient::refresh(const std::string& refreshToken, std::function<void(SessionResult)> completion)
{
    authCall("/auth/v1/token?grant_type=refresh_token", {{"refresh_token", refreshToken}}, std::move(completion));
}

// verifyCode, signInWithApple and refresh all land here. A 200 reply is decoded into an
// AuthSession, and a body that is not JSON or lacks the token fields becomes
// SupaError::badResponse.
void SupabaseClient::authCall(const std::string& path, const json& body, std::function<void(SessionResult)> completion)
{
    // The clock is captured by reference, so the Clock must outlive every pending call.
    run(makeRequest(path, Method::post, config_.publishableKey, {}, StrictJson::serialise(body)), {200},
        [&clock = clock_, completion = std::move(completion)](BytesResult result) {
            if (!result.ok()) {
                completion(fail(result.error()));
                return;
            }
            const auto reply = StrictJson::parse(result.value());
            try {
                // Turning a parse failure into a thrown parse_error lets one catch handle both
                // unreadable and incomplete replies.
                if (!reply) throw json::parse_error::create(101, 0, "not JSON", nullptr);
                completion(sessionFrom(decodeTokenResponse(*reply), clock.now()));
            } catch (const json::exception&) {
                completion(fail(BackendError(SupaError::badResponse())));
            }
        });
}

void SupabaseClient::redeemPairingCode(const std::string& code, std::function<void(SessionResult)> completion)
{
    const json body = {{"action", "redeem"}, {"code", code}};
    run(makeRequest("/functions/v1/device-link", Method::post, config_.publishableKey, {}, StrictJson::serialise(body)), {200},
        [completion = std::move(completion)](BytesResult result) {
            if (!result.ok()) {
                completion(fail(result.error()));
                return;
            }
            const auto reply = StrictJson::parse(result.value());
            try {
                if (!reply) throw json::parse_error::create(101, 0, "not JSON", nullptr);
                completion(decodePairResponse(*reply));
            } catch (const json::exception&) {
                completion(fail(BackendError(SupaError::badResponse())));
            }
        });
}

// ----- Edge functions -----

json SupabaseClient::brainEnvelope(const std::string& action, const json& extra, bool stream) const
{
    // One reading of the clock feeds both dayKey and tzOffsetMinutes, so they describe the same
    // instant.
    const WallTime now = clock_.now();
    json body = json::object();
    body["action"] = action;
    if (stream) body["stream"] = true;
    body["dayKey"] = LocalTime::dayKey(now);
    // Example: an offset of 19800 s gives 330, and one of -1830 s gives -30, not -31.
    body["tzOffsetMinutes"] = LocalTime::offsetSeconds(now) / 60; // truncated toward zero
    if (extra.is_object()) {
        // Keys of extra are copied last, so an extra "action", "stream" or "dayKey" overrides the
        // envelope's own. An extra that is not an object adds nothing.
        for (const auto& [key, value] : extra.items()) body[key] = value;
    }
    return body;
}

void SupabaseClient::callBrain(const std::string& action, const json& extra, const std::string& accessToken, std::function<void(BytesResult)> completion)
{
    // Measured on the uptime clock rather than the wall clock; the start is handed to latency_
    // with the action.
    const MonoTime startedAt = clock_.uptime();
    // A body that cannot be serialised goes without one: the function's
    // answer decides.
    auto request = makeRequest("/functions/v1/brain", Method::post, accessToken, {}, StrictJson::serialise(brainEnvelope(action, extra, false)));
    run(std::move(request), {200}, [weak = weak_from_this(), action, startedAt, completion = std::move(completion)](BytesResult result) {
        // The reply holds the client only weakly. Latency is recorded only while the client still
        // exists and has a recorder, but the completion is called either way.
        if (auto self = weak.lock(); self && self->latency_) self->latency_(action, startedAt, result.ok());
        completion(std::move(result));
    });
}

// Only builds the request, with "stream" set in the envelope and an Accept header for event
// streams; the caller sends it. Returns nothing when the configuration is unusable.
std::optional<HttpRequest> SupabaseClient::brainStreamRequest(const std::string& action, const json& extra, const std::string& accessToken) const
{
    return makeRequest("/functions/v1/brain", Method::post, accessToken, {{"Accept", "text/event-stream"}},
        StrictJson::serialise(brainEnvelope(action, extra, true)));
}

// Passes run()'s result on untouched: the body of a 200 reply, or the error.
void SupabaseClient::callQelAI(const std::string& mode, const json& snapshot, const std::string& accessToken, std::function<void(BytesResult)> completion)
{
    const json body = {{"mode", mode}, {"snapshot", snapshot}};
    run(makeRequest("/functions/v1/qel-ai", Method::post, accessToken, {}, StrictJson::serialise(body)), {200}, std::move(completion));
}

// The qel-ai counterpart of brainStreamRequest(), with "stream" set in the body.
std::optional<HttpRequest> SupabaseClient::qelAIStreamRequest(const std::string& mode, const json& snapshot, const std::string& accessToken) const
{
    const json body = {{"mode", mode}, {"snapshot", snapshot}, {"stream", true}};
    return makeRequest("/functions/v1/qel-ai", Method::post, accessToken, {{"Accept", "text/event-stream"}}, StrictJson::serialise(body));
}

void SupabaseClient::transcribe(const std::string& audioBase64, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion)
{
    // The audio is sent base64-encoded inside JSON and labelled as WAV whatever its bytes are.
    const json body = {{"audio", audioBase64}, {"mime", "audio/wav"}};
    run(makeRequest("/functions/v1/qel-stt", Method::post, accessToken, {}, StrictJson::serialise(body)), {200},
        [completion = std::move(completion)](BytesResult result) {
            // Any failure, a reply without a string "text", or text that trims to nothing all give
            // nothing, so a caller only ever receives non-blank words.
            if (!result.ok()) return completion(std::nullopt);
            const auto reply = StrictJson::parse(result.value());
            if (!reply || !reply->is_object()) return completion(std::nullopt);
            auto text = reply->find("text");
            if (text == reply->end() || !text->is_string()) return completion(std::nullopt);
            std::string trimmed = Utf8Text::trimmed(text->get<std::string>());
            if (trimmed.empty()) return completion(std::nullopt);
            completion(std::move(trimmed));
        });
}

// Shared by the witness calls: the body of a 200 reply, or nothing for any failure.
void SupabaseClient::callWitness(const json& body, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion)
{
    run(makeRequest("/functions/v1/witness", Method::post, accessToken, {}, StrictJson::serialise(body)), {200},
        [completion = std::move(completion)](BytesResult result) {
            if (!result.ok()) return completion(std::nullopt);
            completion(std::move(result).value());
        });
}

void SupabaseClient::witnessLink(const std::string& name, const std::string& accessToken, std::function<void(std::optional<WitnessLinkRow>)> completion)
{
    callWitness({{"action", "create"}, {"name", name}}, accessToken, [completion = std::move(completion)](std::optional<std::string> body) {
        const auto reply = body ? StrictJson::parse(*body) : std::nullopt;
        if (!reply || !reply->is_object()) return completion(std::nullopt);
        auto link = reply->find("link");
        if (link == reply->end() || !link->is_object()) return completion(std::nullopt);
        // A link whose fields fail to decode gives nothing rather than a partial row.
        try {
            completion(link->get<WitnessLinkRow>());
        } catch (const json::exception&) {
            completion(std::nullopt);
        }
    });
}

void SupabaseClient::witnessLinks(const std::string& accessToken, std::function<void(std::optional<std::vector<WitnessLinkRow>>)> completion)
{
    callWitness({{"action", "list"}}, accessToken, [completion = std::move(completion)](std::optional<std::string> body) {
        const auto reply = body ? StrictJson::parse(*body) : std::nullopt;
        if (!reply || !reply->is_object()) return completion(std::nullopt);
        auto links = reply->find("links");
        if (links == reply->end() || !links->is_array()) return completion(std::nullopt);
        // The array is decoded by StrictJson::rowsOf, and its result goes to the completion
        // unchanged.
        completion(StrictJson::rowsOf<WitnessLinkRow>(*links));
    });
}

void SupabaseClient::witnessRevoke(const std::string& id, const std::string& accessToken, std::function<void(bool)> completion)
{
    // Success is any 200 reply; its body is not looked at.
    callWitness({{"action", "revoke"}, {"id", id}}, accessToken, [completion = std::move(completion)](std::optional<std::string> body) { completion(body.has_value()); });
}

// The bool is true only when the server answered 401 to the create request. Every other failure,
// including an undecodable reply, passes false.
void SupabaseClient::createPairingCode(const std::string& accessToken, std::function<void(std::optional<PairingCode>, bool)> completion)
{
    const json body = {{"action", "create"}};
    run(makeRequest("/functions/v1/device-link", Method::post, accessToken, {}, StrictJson::serialise(body)), {200},
        [completion = std::move(completion)](BytesResult result) {
            if (!result.ok()) {
                const SupaError* supa = supaError(result.error());
                completion(std::nullopt, supa && supa->kind == SupaError::Kind::http && supa->status == 401);
                return;
            }
            const auto reply = StrictJson::parse(result.value());
            try {
                if (!reply || !reply->is_object()) return completion(std::nullopt, false);
                completion(reply->get<PairingCode>(), false);
            } catch (const json::exception&) {
                completion(std::nullopt, false);
            }
        });
}

void SupabaseClient::pairingConsumed(const std::string& id, const std::string& accessToken, std::function<void(bool)> completion)
{
    // Reads at most one device_links row by id, with the id percent-encoded so it stays one
    // literal value.
    read("/rest/v1/device_links?select=consumed_at&id=eq." + RestQuery::value(id) + "&limit=1", accessToken,
        [completion = std::move(completion)](std::optional<std::string> body) {
            const auto reply = body ? StrictJson::parse(*body) : std::nullopt;
            if (!reply || !reply->is_array() || reply->empty() || !reply->front().is_object()) return completion(false);
            auto consumed = reply->front().find("consumed_at");
            // True only when consumed_at is a string. A null or missing value, an empty reply or a
            // failed read all give false.
            completion(consumed != reply->front().end() && consumed->is_string());
        });
}

// Success means a 200 reply; the body is ignored.
void SupabaseClient::deleteAccount(const std::string& accessToken, std::function<void(bool)> completion)
{
    const json body = {{"deleteAccount", true}};
    run(makeRequest("/functions/v1/delete-account-data", Method::post, accessToken, {}, StrictJson::serialise(body)), {200},
        [completion = std::move(completion)](BytesResult result) { completion(result.ok()); });
}

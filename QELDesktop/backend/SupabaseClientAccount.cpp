// The profile, avatar, presence and memory calls of SupabaseClient.

#include "backend/RestQuery.h"
#include "backend/RowReplies.h"
#include "backend/SupabaseClient.h"
#include "platform/ISO.h"
#include "platform/StrictJson.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

using nlohmann::json;
using Client = SupabaseClient;

namespace {

// Holds the one field taken from the storage sign reply. The from_json below makes signedURL
// required, so a reply without it does not parse.
struct SignedURL {
    std::string signedURL;
};

void from_json(const json& j, SignedURL& r) { StrictJson::required(j, "signedURL", r.signedURL); }

// Prefer value for the upserts in this file. A row whose key is already stored is merged instead
// of rejected, and no row comes back, so success shows only in the status code.
const char* const kMergeMinimal = "resolution=merge-duplicates,return=minimal";

// The user id goes through RestQuery::value before it joins the object name, so uploadAvatar and
// signedAvatarURL build the same escaped path.
std::string avatarPath(const std::string& userId) { return RestQuery::value(userId) + "/avatar.jpg"; }

} // namespace

// Both columns are optional, so a profile row with neither set still parses to an empty
// ProfileRow.
void from_json(const json& j, Client::ProfileRow& r)
{
    StrictJson::optional(j, "display_name", r.display_name);
    StrictJson::optional(j, "about", r.about);
}

// device is required and the other two are optional, so a row without device fails the parse.
void from_json(const json& j, Client::PresenceRow& r)
{
    StrictJson::required(j, "device", r.device);
    StrictJson::optional(j, "online_at", r.online_at);
    StrictJson::optional(j, "app_version", r.app_version);
}

void from_json(const json& j, Client::MemoryRow& r)
{
    StrictJson::required(j, "id", r.id);
    StrictJson::optional(j, "kind", r.kind);
    StrictJson::required(j, "text", r.text);
}

// At most one row is asked for. RowReplies::first gives the completion that row or nothing. about
// is read out of the app_state JSON column under the alias about, which is the key the ProfileRow
// parser looks for.
void Client::fetchProfile(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<ProfileRow>)> completion)
{
    read("/rest/v1/profiles?select=display_name,about:app_state->>about&id=eq." + RestQuery::value(userId) + "&limit=1", accessToken,
        RowReplies::first(std::move(completion)));
}

void Client::upsertDisplayName(const std::string& userId, const std::string& name, const std::string& accessToken, std::function<void(bool)> completion)
{
    // An unserialisable name goes as no body; the server refuses it.
    send("/rest/v1/profiles?on_conflict=id", Method::post, accessToken, {{"Prefer", kMergeMinimal}},
        StrictJson::serialise(json::array({{{"id", userId}, {"display_name", name}}})), {200, 201, 204}, std::move(completion));
}

// Unlike upsertDisplayName, an unserialisable body is answered here with false. The answer is
// posted through queue_, so the completion still runs later and never inside this call.
void Client::upsertTimezone(const std::string& userId, const std::string& name, std::int64_t offsetMinutes, const std::string& accessToken,
    std::function<void(bool)> completion)
{
    auto body = StrictJson::serialise(json::array({{{"id", userId}, {"tz_name", name}, {"tz_offset_minutes", offsetMinutes}}}));
    if (!body) {
        queue_.post([completion = std::move(completion)] { completion(false); });
        return;
    }
    send("/rest/v1/profiles?on_conflict=id", Method::post, accessToken, {{"Prefer", kMergeMinimal}}, std::move(body), {200, 201, 204}, std::move(completion));
}

void Client::uploadAvatar(const std::string& userId, const std::string& jpeg, const std::string& accessToken,
    std::function<void(std::optional<std::string>)> completion)
{
    // The JPEG bytes are passed as the raw body, not serialised JSON.
    auto request = makeRequest("/storage/v1/object/avatars/" + avatarPath(userId), Method::post, accessToken, {}, jpeg);
    // When a request could be made, its whole header list is replaced rather than extended. The
    // key and bearer token are set again, Content-Type becomes image/jpeg, and x-upsert is set to
    // true.
    if (request) {
        // The one request that is not JSON.
        request->headers = {{"apikey", config_.publishableKey}, {"Authorization", "Bearer " + accessToken}, {"Content-Type", "image/jpeg"}, {"x-upsert", "true"}};
    }
    // The optional is inverted here: nothing means the upload succeeded, and a string carries the
    // error description.
    run(std::move(request), {200, 201}, [completion = std::move(completion)](BytesResult result) {
        if (result.ok()) return completion(std::nullopt);
        completion(errorDescription(result.error()));
    });
}

// No completion is taken and the callback drops the bool, so a failed write here goes unreported.
void Client::upsertAvatarPath(const std::string& userId, const std::string& accessToken)
{
    send("/rest/v1/profiles?on_conflict=id", Method::post, accessToken, {{"Prefer", kMergeMinimal}},
        StrictJson::serialise(json::array({{{"id", userId}, {"avatar_url", userId + "/avatar.jpg"}}})), {200, 201, 204}, [](bool) {});
}

void Client::signedAvatarURL(const std::string& userId, const std::string& accessToken, std::function<void(std::optional<std::string>)> completion)
{
    // Only a 200 counts. Any other answer, or a failed request, reaches the callback as not ok and
    // yields no URL.
    run(makeRequest("/storage/v1/object/sign/avatars/" + avatarPath(userId), Method::post, accessToken, {}, StrictJson::serialise(json{{"expiresIn", 900}})), {200},
        [base = config_.baseURL, completion = std::move(completion)](BytesResult result) {
            if (!result.ok()) return completion(std::nullopt);
            const auto reply = StrictJson::parse(result.value());
            try {
                if (!reply) return completion(std::nullopt);
                std::string path = reply->get<SignedURL>().signedURL;
                // Makes the path start with one slash before it is joined. A reply of "object/x"
                // becomes "/object/x", a reply already starting with "/" is kept, and an empty
                // reply becomes "/".
                if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
                // A path a URL cannot carry as it stands is no address.
                if (RestQuery::urlSafe(path) != path) return completion(std::nullopt);
                // Example: with baseURL B and path "/object/x", the completion gets B +
                // "/storage/v1/object/x".
                completion(base + "/storage/v1" + path);
            } catch (const json::exception&) {
                completion(std::nullopt);
            }
        });
}

void Client::fetchAvatarBytes(const std::string& url, std::function<void(std::optional<std::string>)> completion)
{
    // Only addresses of our own storage, over the transport the backend allows.
    const std::string storage = config_.baseURL + "/storage/v1/";
    // rfind(storage, 0) can only match at position 0, so this is a starts-with test. A URL that
    // holds the storage address later on is refused. The refusal is posted, so the completion
    // never runs inside this call.
    if (!config_.usable() || url.rfind(storage, 0) != 0) {
        queue_.post([completion = std::move(completion)] { completion(std::nullopt); });
        return;
    }
    HttpRequest request;
    request.url = url;
    request.timeout = Seconds(60.0);
    request.maxBodyBytes = kMaxAvatarBytes; // given up as soon as it passes, never held whole
    http_.send(std::move(request), [completion = std::move(completion)](HttpResult result) {
        if (!result.ok()) return completion(std::nullopt);
        const HttpResponse& response = result.value();
        // strtoull returns 0 for text that is not a number, so a header such as "abc" passes this
        // check. The body-size test below still bounds the result. A declared length above
        // kMaxAvatarBytes is refused even if the body that came is smaller.
        if (const auto length = response.header("Content-Length")) {
            const auto declared = std::strtoull(length->c_str(), nullptr, 10);
            if (declared > kMaxAvatarBytes) return completion(std::nullopt);
        }
        // An empty body is refused as well, so a successful completion always carries at least one
        // byte.
        if (response.body.empty() || response.body.size() > kMaxAvatarBytes) return completion(std::nullopt);
        completion(response.body);
    });
}

void Client::upsertPresence(const std::string& userId, const std::string& device, const std::optional<std::string>& liveBlock,
    const std::optional<WallTime>& activeAt, const std::string& accessToken, std::function<void(DoneResult)> completion)
{
    // left_at is sent as null on every beat, so a sign-off stamp stored earlier for this user and
    // device is cleared by the merge once a beat arrives.
    json row = {{"user_id", userId}, {"device", device}, {"online_at", ISO::fmt(clock_.now())}, {"left_at", nullptr}};
    // live_block and active_at are written only when given; otherwise their keys are left out of
    // the row.
    if (liveBlock) row["live_block"] = *liveBlock;
    if (activeAt) row["active_at"] = ISO::fmt(*activeAt);
    row["app_version"] = ZELKOR_VERSION;
    auto body = StrictJson::serialise(json::array({row}));
    if (!body) {
        // A body that cannot be serialised is reported as a bad-response error, posted like the
        // other local failures.
        queue_.post([completion = std::move(completion)] { completion(fail(BackendError(SupaError::badResponse()))); });
        return;
    }
    // A conflict means the row is there already, which is all a beat wants.
    run(makeRequest("/rest/v1/device_presence", Method::post, accessToken, {{"Prefer", kMergeMinimal}}, std::move(body)), {200, 201, 204, 409},
        [completion = std::move(completion)](BytesResult result) {
            if (result.ok()) return completion(Done{});
            completion(fail(result.error()));
        });
}

// Unlike the other calls, this one blocks its caller and returns a plain bool. It is true only
// when a 2xx status came back in time.
bool Client::signOffPresence(const std::string& userId, const std::string& device, const std::string& accessToken, Seconds timeout)
{
    const std::string stamp = ISO::fmt(clock_.now());
    // online_at and left_at carry the same stamp, so the stored row shows the device leaving at
    // the moment of its last sign.
    auto body = StrictJson::serialise(json::array({{{"user_id", userId}, {"device", device}, {"online_at", stamp}, {"left_at", stamp}}}));
    if (!body) return false;
    auto request = makeRequest("/rest/v1/device_presence", Method::post, accessToken, {{"Prefer", kMergeMinimal}}, std::move(body));
    if (!request) return false;
    // The request times out after timeout, while the wait below allows half a second more. This
    // gives the transport room to end the request and report before the wait gives up.
    request->timeout = timeout;
    // The transport waits on a thread of its own: the main loop need not
    // run, so this cannot deadlock at quit.
    const auto result = http_.sendAndWait(std::move(*request), timeout + Seconds(0.5));
    // run is not used here, so no ok-code list applies and the status range is checked by hand. An
    // empty result, meaning no answer within the wait, returns false.
    return result && result->ok() && result->value().status >= 200 && result->value().status <= 299;
}

void Client::fetchPresence(const std::string& accessToken, std::function<void(std::vector<PresenceRow>)> completion)
{
    // No user filter appears in the query. It returns the eight rows with the newest online_at
    // that the token can read.
    read("/rest/v1/device_presence?select=device,online_at,app_version&order=online_at.desc&limit=8", accessToken,
        RowReplies::list(std::move(completion)));
}

void Client::fetchMemory(const std::string& accessToken, std::function<void(std::vector<MemoryRow>)> completion)
{
    // The 200 newest memory rows by created_at that the token can read.
    read("/rest/v1/memory?select=id,kind,text&order=created_at.desc&limit=200", accessToken, RowReplies::list(std::move(completion)));
}

void Client::forgetMemory(const std::string& id, const std::string& accessToken, std::function<void(bool)> completion)
{
    // Deletes only the row whose id matches.
    send("/rest/v1/memory?id=eq." + RestQuery::value(id), Method::del, accessToken, {{"Prefer", "return=minimal"}}, std::nullopt, {200, 204}, std::move(completion));
}

void Client::clearMemory(const std::string& userId, const std::string& accessToken, std::function<void(bool)> completion)
{
    // Deletes every memory row whose user_id matches, not just one.
    send("/rest/v1/memory?user_id=eq." + RestQuery::value(userId), Method::del, accessToken, {{"Prefer", "return=minimal"}}, std::nullopt, {200, 204},
        std::move(completion));
}

void Client::deleteChatHistory(const std::string& userId, const std::string& accessToken, std::function<void(bool)> completion)
{
    // Deletes every message row whose user_id matches.
    send("/rest/v1/messages?user_id=eq." + RestQuery::value(userId), Method::del, accessToken, {{"Prefer", "return=minimal"}}, std::nullopt, {200, 204},
        std::move(completion));
}

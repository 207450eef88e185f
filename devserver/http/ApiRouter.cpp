/*
 * Sends each request by path prefix to one surface, cutting the prefix off before handing on.
 * handle() wraps route() so that ApiError, DbError, JSON and other standard exceptions all become
 * JSON responses, then logs one timed line. route() checks the body limit before any surface runs.
 * checkUpgrade() decides separately, before a realtime web socket is accepted, whether the upgrade
 * may go ahead.
 */
#include "http/ApiRouter.h"

#include "admin/AdminControls.h"
#include "auth/AuthService.h"
#include "auth/Authenticator.h"
#include "auth/Crypto.h"
#include "db/DbError.h"
#include "functions/AccountDeletion.h"
#include "functions/Brain.h"
#include "functions/DeviceLinks.h"
#include "functions/QelAi.h"
#include "functions/SpeechToText.h"
#include "functions/WitnessLinks.h"
#include "http/ApiError.h"
#include "http/RequestLog.h"
#include "rest/QueryString.h"
#include "rest/RestHandler.h"
#include "storage/StorageHandler.h"

#include <chrono>
#include <cstdio>

namespace {

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

} // namespace

// The speech path must match exactly and uploads match by prefix: "/storage/v1/object/a.png" gets
// 5 MiB, while "/rest/v1/x" or "/functions/v1/brain" gets 1 MiB.
size_t ApiRouter::bodyLimitFor(const std::string& path)
{
    if (path == "/functions/v1/qel-stt") return kMaxSpeechBodyBytes;
    if (startsWith(path, "/storage/v1/object/")) return kMaxUploadBodyBytes;
    return kMaxBodyBytes;
}

ApiResponse ApiRouter::handle(const ApiRequest& request)
{
    const auto started = std::chrono::steady_clock::now();
    ApiResponse response;
    try {
        response = route(request);
    } catch (const ApiError& error) {
        response = ApiResponse::json(error.status(), error.body());
    } catch (const DbError& error) {
        log_.line(std::string("database error: ") + error.what());
        // The database message goes only to the log; the client gets a generic 500.
        response = ApiResponse::json(500, Json{{"message", "The server could not complete the request."}});
    } catch (const nlohmann::json::exception& error) {
        // A value of a type no check caught: the request's fault, but worth a look.
        log_.line(std::string("unexpected JSON value: ") + error.what());
        response = ApiResponse::json(400, Json{{"message", "The request is malformed."}});
    } catch (const std::exception& error) {
        log_.line(std::string("internal error: ") + error.what());
        response = ApiResponse::json(500, Json{{"message", "The server could not complete the request."}});
    }
    // Measured in microseconds and printed with one decimal in milliseconds, so 1234 µs becomes
    // "1.2 ms".
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    char timing[32];
    std::snprintf(timing, sizeof timing, "%.1f ms", double(micros) / 1000.0);
    // Runs after every catch, so refusals and failures are logged too.
    log_.line(request.method + " " + request.path + " " + std::to_string(response.status) + " " + timing);
    return response;
}

std::optional<ApiResponse> ApiRouter::checkUpgrade(const ApiRequest& request) const
{
    const auto key = QueryString::value(request.rawQuery, "apikey");
    // A missing apikey is refused like a wrong one, and the comparison takes constant time, so
    // timing does not reveal how much of the key matched.
    if (!key || !Crypto::constantTimeEquals(*key, s_.auth.publishableKey())) return ApiResponse::json(401, Json{{"message", "Invalid API key"}});
    const auto version = QueryString::value(request.rawQuery, "vsn");
    // An absent vsn is accepted; only a present value other than "1.0.0" is refused.
    if (version && *version != "1.0.0") return ApiResponse::json(400, Json{{"message", "Unsupported protocol version"}});
    return std::nullopt;
}

ApiResponse ApiRouter::route(const ApiRequest& request)
{
    const std::string& path = request.path;
    // Checked before any routing, so an oversized body to an unknown path gets 413 rather than
    // 404.
    if (request.body.size() > bodyLimitFor(path)) throw ApiError(413, Json{{"message", "The request body is too large."}});
    if (path == "/health" && request.method == "GET") return ApiResponse::json(200, Json{{"status", "ok"}});
    // Each substr drops its prefix exactly: 9 characters for "/auth/v1/" and "/rest/v1/", 14 for
    // functions, 19 for storage and 10 for admin. So "/auth/v1/token" reaches the auth service as
    // "token".
    if (startsWith(path, "/auth/v1/")) return s_.authService.handle(path.substr(9), request);
    if (startsWith(path, "/rest/v1/")) return s_.rest.handle(path.substr(9), request);
    if (startsWith(path, "/functions/v1/")) return function(path.substr(14), request);
    if (startsWith(path, "/storage/v1/object/")) return s_.storage.handle(path.substr(19), request);
    if (startsWith(path, "/admin/v1/")) return s_.admin.handle(path.substr(10), request);
    // Only a plain request reaches this path here; one answered with 426 was never upgraded.
    if (path == kRealtimePath) throw ApiError(426, Json{{"message", "This path takes a web-socket upgrade."}});
    throw ApiError(404, Json{{"message", "Not found"}});
}

ApiResponse ApiRouter::function(const std::string& name, const ApiRequest& request)
{
    // The method is checked before the name, so a GET to an unknown function gets 405, not 404.
    if (request.method != "POST") throw ApiError::function(405, "method_not_allowed", "Functions take POST.");
    // device-link is answered before requireUser, so here it needs no signed-in caller.
    if (name == "device-link") return s_.deviceLinks.handle(request);
    if (name != "brain" && name != "qel-ai" && name != "qel-stt" && name != "witness" && name != "delete-account-data")
        throw ApiError::function(404, "not_found", "No function named \"" + name + "\".");
    // The caller is required only once the name is known, so an unknown name is 404 whatever
    // credentials come with it.
    const Caller caller = s_.auth.requireUser(request, Authenticator::Style::function);
    if (name == "brain") return s_.brain.handle(caller, request);
    if (name == "qel-ai") return s_.qelAi.handle(caller, request);
    if (name == "witness") return s_.witness.handle(caller, request);
    if (name == "delete-account-data") return s_.deletion.handle(caller, request);
    // Only qel-stt is left from the list above.
    return s_.speech.handle(caller, request);
}

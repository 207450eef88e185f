#pragma once

#include "http/ApiRequest.h"
#include "http/ApiResponse.h"

#include <optional>
#include <string>

class AccountDeletion;
class AdminControls;
class Authenticator;
class AuthService;
class Brain;
class DeviceLinks;
class QelAi;
class SpeechToText;
class RequestLog;
class RestHandler;
class StorageHandler;
class WitnessLinks;

// Sends each request to the surface its path names, enforces body limits,
// turns every refusal into its response (a body that does not parse is a
// 4xx, never a crash) and logs one line per request: method, path, status
// and time, never a query, a header or a body.
class ApiRouter {
public:
    static constexpr size_t kMaxBodyBytes = 1 << 20;
    static constexpr size_t kMaxSpeechBodyBytes = 16 << 20;
    static constexpr size_t kMaxUploadBodyBytes = 5 << 20;
    static constexpr const char* kRealtimePath = "/realtime/v1/websocket";

    struct Surfaces {
        const Authenticator& auth;
        AuthService& authService;
        RestHandler& rest;
        Brain& brain;
        QelAi& qelAi;
        WitnessLinks& witness;
        DeviceLinks& deviceLinks;
        AccountDeletion& deletion;
        StorageHandler& storage;
        AdminControls& admin;
        SpeechToText& speech;
    };

    ApiRouter(Surfaces surfaces, RequestLog& log) : s_(surfaces), log_(log) {}

    // The largest body a request to `path` may carry.
    static size_t bodyLimitFor(const std::string& path);

    ApiResponse handle(const ApiRequest& request);
    // Nothing lets a web-socket upgrade go ahead; otherwise the refusal.
    std::optional<ApiResponse> checkUpgrade(const ApiRequest& request) const;

private:
    ApiResponse route(const ApiRequest& request);
    ApiResponse function(const std::string& name, const ApiRequest& request);

    Surfaces s_;
    RequestLog& log_;
};

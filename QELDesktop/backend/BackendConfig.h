#pragma once

#include <functional>
#include <optional>
#include <string>

class UserDefaults;

// Where the backend is and the publishable key every client sends. Read
// from the environment first, then the user defaults, then the local
// backend's defaults. Plain http (and ws) is allowed for this machine only.
struct BackendConfig {
    static constexpr const char* kBaseURLEnvironment = "ZELKOR_BACKEND_URL";
    static constexpr const char* kBaseURLDefaultsKey = "ZelkorBackendURL";
    static constexpr const char* kDefaultBaseURL = "http://127.0.0.1:54321";
    static constexpr const char* kPublishableKeyEnvironment = "ZELKOR_PUBLISHABLE_KEY";
    static constexpr const char* kPublishableKeyDefaultsKey = "ZelkorPublishableKey";
    // The local backend's key: public, sent by every client.
    static constexpr const char* kDefaultPublishableKey = "sb_publishable_zelkor_local";

    static constexpr const char* kSiteURLEnvironment = "ZELKOR_SITE_URL";
    static constexpr const char* kSiteURLDefaultsKey = "ZelkorSiteURL";
    static constexpr const char* kDefaultSiteURL = "https://zelkor.app";

    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    std::string baseURL = kDefaultBaseURL; // an origin: scheme, host, optional port
    std::string publishableKey = kDefaultPublishableKey;
    // The program's public web site, where witness links open: always an
    // https origin (a setting that is not one is ignored).
    std::string siteURL = kDefaultSiteURL;

    // An empty environment value or user default counts as unset. A
    // trailing "/" of the base URL is dropped.
    static BackendConfig load(const UserDefaults& defaults, const Environment& environment);

    // Why requests cannot go to `baseURL` (not a bare origin, or plain http
    // to another machine), or nothing when they can.
    std::optional<std::string> problem() const;
    bool usable() const { return !problem(); }

    // Whether the host is this machine (localhost, 127.0.0.0/8, [::1]).
    bool isLoopback() const;

    // The realtime web socket with its key and protocol version: wss for an
    // https backend, ws for a plain http one. Empty when not usable.
    std::string realtimeURL() const;
};

/*
 * Parses and checks the backend and site URLs of the configuration. parseOrigin splits a bare
 * origin into scheme, authority and host, rejecting a path, bad host characters or a port out of
 * range; loopbackHost decides whether a host names this machine. load takes each setting from the
 * environment, then the user defaults, keeping the struct's defaults when both are empty. problem,
 * isLoopback and realtimeURL each parse baseURL again on every call.
 */
#include "backend/BackendConfig.h"

#include "platform/PercentEncoding.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <cctype>

namespace {

struct Origin {
    std::string scheme;    // lower case
    std::string authority; // host and optional port, as written
    std::string host;      // without the port; an IPv6 address keeps its brackets
};

// Characters allowed in a host without brackets; any other, such as '/' or '@', makes the origin
// invalid.
bool hostCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'; }

std::optional<Origin> parseOrigin(const std::string& url)
{
    // separator == 0 rejects an empty scheme, as in "://host".
    const auto separator = url.find("://");
    if (separator == std::string::npos || separator == 0) return std::nullopt;
    Origin origin;
    origin.scheme = url.substr(0, separator);
    std::transform(origin.scheme.begin(), origin.scheme.end(), origin.scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    origin.authority = url.substr(separator + 3);
    const std::string& authority = origin.authority;
    if (authority.empty()) return std::nullopt;

    std::string::size_type portStart;
    // A bracketed IPv6 host may hold only hex digits, ':' and '.', and at least one character
    // (close == 1 is "[]").
    if (authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos || close == 1) return std::nullopt;
        for (size_t i = 1; i < close; ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(authority[i])) && authority[i] != ':' && authority[i] != '.') return std::nullopt;
        }
        origin.host = authority.substr(0, close + 1);
        portStart = close + 1;
    } else {
        // npos when there is no port; substr then takes the whole authority as the host.
        portStart = authority.find(':');
        origin.host = authority.substr(0, portStart);
        if (origin.host.empty() || !std::all_of(origin.host.begin(), origin.host.end(), hostCharacter)) return std::nullopt;
    }
    // Anything after the host must be ':' and one to five digits from 1 to 65535; "host:" and
    // "host:0" fail, as does "[::1]x", whose character after ']' is not ':'.
    if (portStart < authority.size()) {
        if (authority[portStart] != ':') return std::nullopt;
        const std::string port = authority.substr(portStart + 1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
        // stoi cannot overflow here: the port has at most five digits.
        const int number = std::stoi(port);
        if (number < 1 || number > 65535) return std::nullopt;
    }
    return origin;
}

bool loopbackHost(std::string host)
{
    // Lower-cased so "LOCALHOST" matches; "[::1]" is the only IPv6 form accepted.
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (host == "localhost" || host == "[::1]") return true;
    // A dotted quad in 127.0.0.0/8.
    int parts = 0;
    size_t start = 0;
    while (start <= host.size()) {
        const auto dot = host.find('.', start);
        const std::string part = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
        const int value = std::stoi(part);
        if (value > 255 || (parts == 0 && value != 127)) return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

std::optional<std::string> setting(const UserDefaults& defaults, const BackendConfig::Environment& environment, const char* variable, const char* key)
{
    // The environment wins only with a non-empty value; an empty one falls through to the user
    // defaults.
    if (environment) {
        if (auto value = environment(variable); value && !value->empty()) return value;
    }
    if (auto value = defaults.string(key); value && !value->empty()) return value;
    return std::nullopt;
}

} // namespace

BackendConfig BackendConfig::load(const UserDefaults& defaults, const Environment& environment)
{
    BackendConfig config;
    if (auto url = setting(defaults, environment, kBaseURLEnvironment, kBaseURLDefaultsKey)) {
        config.baseURL = *url;
        // One trailing slash is dropped and a bare "/" is kept. The base URL is stored unchecked;
        // problem() reports a bad one.
        if (config.baseURL.size() > 1 && config.baseURL.back() == '/') config.baseURL.pop_back();
    }
    if (auto key = setting(defaults, environment, kPublishableKeyEnvironment, kPublishableKeyDefaultsKey)) config.publishableKey = *key;
    if (auto site = setting(defaults, environment, kSiteURLEnvironment, kSiteURLDefaultsKey)) {
        // The site URL is kept only when, after one trailing slash is dropped, it parses as an
        // https origin; otherwise the default stays.
        if (site->size() > 1 && site->back() == '/') site->pop_back();
        const auto origin = parseOrigin(*site);
        if (origin && origin->scheme == "https") config.siteURL = *site;
    }
    return config;
}

std::optional<std::string> BackendConfig::problem() const
{
    const auto origin = parseOrigin(baseURL);
    if (!origin) return "the backend URL is not a scheme, a host and an optional port";
    if (origin->scheme == "https") return std::nullopt;
    // Plain http is accepted only for a loopback host.
    if (origin->scheme == "http" && loopbackHost(origin->host)) return std::nullopt;
    if (origin->scheme == "http") return "the backend URL must use https for a host other than this machine";
    return "the backend URL must use https (or http for this machine only)";
}

bool BackendConfig::isLoopback() const
{
    const auto origin = parseOrigin(baseURL);
    return origin && loopbackHost(origin->host);
}

std::string BackendConfig::realtimeURL() const
{
    if (!usable()) return {};
    const auto origin = parseOrigin(baseURL);
    // usable() means the origin parsed with scheme https, or http to this machine, so origin is
    // set and the scheme maps to wss or ws.
    const std::string scheme = origin->scheme == "https" ? "wss" : "ws";
    // The authority is reused as written, so the port carries over; the key is percent-encoded as
    // a query value.
    return scheme + "://" + origin->authority + "/realtime/v1/websocket?apikey=" + PercentEncoding::encode(publishableKey) + "&vsn=1.0.0";
}

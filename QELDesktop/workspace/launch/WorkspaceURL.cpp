#include "workspace/launch/WorkspaceURL.h"

#include "platform/PercentEncoding.h"
#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"

#include <array>

namespace WorkspaceURL {

namespace {

// Checked in this order beside the exact names.
constexpr std::array<std::string_view, 8> kSensitiveSuffixes{
    "_token", "-token", "_secret", "-secret", "_key", "-key", "_sig", "-sig"};

bool isSensitive(std::string_view item)
{
    // The name is everything before the first '=', so an item with no '=' is all name and a bare
    // "token" is caught too. If decoding fails, the raw name is lowercased and compared instead.
    const std::string_view rawName = item.substr(0, item.find('='));
    // Names are compared decoded, so an escaped "access%5Ftoken" is caught too.
    const std::string name = Utf8Text::lowercased(PercentEncoding::decode(rawName).value_or(std::string(rawName)));
    if (sensitiveKeys().contains(name)) return true;
    for (const auto suffix : kSensitiveSuffixes)
        if (name.ends_with(suffix)) return true;
    return false;
}

} // namespace

const std::set<std::string, std::less<>>& allowedSchemes()
{
    static const std::set<std::string, std::less<>> schemes{"http", "https"};
    return schemes;
}

const std::set<std::string, std::less<>>& sensitiveKeys()
{
    static const std::set<std::string, std::less<>> keys{"token", "access_token", "id_token", "refresh_token", "code",
        "key", "api_key", "apikey", "password", "pwd", "pass", "secret", "session", "sid", "auth", "authorization",
        "signature", "sig", "state", "nonce", "credential", "otp", "passcode"};
    return keys;
}

std::optional<std::string> sanitize(std::string_view input)
{
    std::string text = Utf8Text::trimmed(input);
    if (text.empty()) return std::nullopt;
    if (text.find("://") == std::string::npos) text.insert(0, "https://");

    auto url = UrlComponents::parse(text);
    if (!url || url->scheme.empty() || !allowedSchemes().contains(url->scheme)) return std::nullopt;
    // A URL carrying credentials is refused outright rather than stripped.
    if (url->user || url->password) return std::nullopt;
    if (!url->host) return std::nullopt;
    url->host = Utf8Text::lowercased(*url->host);
    // Checked after lowercasing, since a host can be present yet empty.
    if (url->host->empty()) return std::nullopt;

    url->fragment.reset();
    if (url->query) {
        std::string kept;
        std::string_view items = *url->query;
        // Splits on '&' and rebuilds in order. Example: "q=x&access_token=y&api-key=z" keeps only
        // "q=x", since "api-key" ends with "-key".
        while (true) {
            const auto amp = items.find('&');
            const std::string_view item = items.substr(0, amp);
            if (!isSensitive(item)) {
                if (!kept.empty()) kept += '&';
                kept += item;
            }
            if (amp == std::string_view::npos) break;
            items.remove_prefix(amp + 1);
        }
        // When every item is dropped, the query becomes absent rather than empty.
        url->query = kept.empty() ? std::nullopt : std::optional(kept);
    }
    return url->serialized();
}

} // namespace WorkspaceURL

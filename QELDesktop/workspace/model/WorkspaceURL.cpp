/*
 * Cleans addresses into http or https URLs with credentials stripped, and can further escape them
 * for handing to another program. sanitize parses with UrlComponents, demands an allowed scheme, a
 * host and no user or password, drops the fragment and filters query items through isSensitive.
 * forHandOff escapes blanks, runs sanitize, then percent-encodes the cleaned text byte by byte.
 */
#include "workspace/model/WorkspaceURL.h"

#include "platform/PercentEncoding.h"
#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"

#include <array>
#include <cctype>

namespace WorkspaceURL {

namespace {

// Checked in this order beside the exact names.
constexpr std::array<std::string_view, 8> kSensitiveSuffixes{
    "_token", "-token", "_secret", "-secret", "_key", "-key", "_sig", "-sig"};

bool isSensitive(std::string_view item)
{
    // The name is everything before the first "="; an item with no "=", such as "token", is all
    // name.
    const std::string_view rawName = item.substr(0, item.find('='));
    // Names are compared decoded, so an escaped "access%5Ftoken" is caught too.
    const std::string name = Utf8Text::lowercased(PercentEncoding::decode(rawName).value_or(std::string(rawName)));
    if (sensitiveKeys().contains(name)) return true;
    // Suffixes catch names missing from the exact list, such as "client_secret" or "x-api-key".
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
    if (url->user || url->password) return std::nullopt;
    if (!url->host) return std::nullopt;
    // The host is lower-cased before the empty test; the scheme is only checked against the
    // lower-case set.
    url->host = Utf8Text::lowercased(*url->host);
    if (url->host->empty()) return std::nullopt;

    url->fragment.reset();
    if (url->query) {
        std::string kept;
        std::string_view items = *url->query;
        // Splits on "&" and keeps the non-sensitive items in order. "a=1&token=x&b=2" becomes
        // "a=1&b=2"; a query of only "token=x" leaves nothing, so the query is removed.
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
        url->query = kept.empty() ? std::nullopt : std::optional(kept);
    }
    return url->serialized();
}

std::optional<std::string> forHandOff(std::string_view text)
{
    // Blanks inside an address typed by a person are part of it.
    std::string spaced;
    // Blanks become "%20" before sanitize sees the text, so they survive as escapes rather than
    // breaking the parse.
    for (const char c : Utf8Text::trimmed(text)) spaced += c == ' ' ? std::string("%20") : std::string(1, c);
    const auto cleaned = sanitize(spaced);
    if (!cleaned) return std::nullopt;
    constexpr std::string_view kKept = "-._~:/?#[]@&=+,;";
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    const std::string& in = *cleaned;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        // A "%" followed by two hex digits is an existing escape and is kept as is; a lone "%" is
        // encoded as "%25" below.
        const bool escape = c == '%' && i + 2 < in.size() && isHex(in[i + 1]) && isHex(in[i + 2]);
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (alnum || kKept.find(static_cast<char>(c)) != std::string_view::npos || escape) {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        // High nibble, then low nibble, in upper-case hex: the byte 0xC3 becomes "%C3", a space
        // "%20".
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    for (const char c : out) {
        if (c == '"' || c == '\'' || c == '\\' || c == '`' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    }
    return out;
}

} // namespace WorkspaceURL

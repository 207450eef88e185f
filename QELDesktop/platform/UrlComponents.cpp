/*
 * Splits URL text into its parts and writes parts back as text, with small byte-class helpers
 * shared by both directions. parse works on views into the input, taking off the scheme, then the
 * fragment, then the query, then an authority after "//", and leaving the rest as the path; only
 * the host is percent-decoded. serialized rebuilds the text in the same order, escaping each part
 * through appendEscaped with that part's own extra allowed bytes. queryValue searches the stored,
 * still-encoded query and decodes only the value it returns.
 */
#include "platform/UrlComponents.h"

#include "platform/PercentEncoding.h"

#include <algorithm>

namespace {

bool isSchemeStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSchemeChar(char c) { return isSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isUnreserved(char c)
{
    return isSchemeStart(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isSubDelim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

// `text` with every byte that is neither unreserved, a sub-delimiter nor in
// `extra` written as %XX. With `keepEscapes`, a "%" stays as it is.
void appendEscaped(std::string& out, std::string_view text, std::string_view extra, bool keepEscapes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        // With keepEscapes a "%" passes through, so an escape already in the text is not escaped
        // again as "%25"; the host is stored decoded, so there it is off and a literal "%" becomes
        // "%25".
        if (isUnreserved(c) || isSubDelim(c) || extra.find(c) != std::string_view::npos || (keepEscapes && c == '%')) {
            out += c;
            continue;
        }
        // The byte is split into its high and low four bits: a space (0x20) becomes "%20", the
        // byte 0xE9 becomes "%E9".
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    }
}

} // namespace

std::optional<UrlComponents> UrlComponents::parse(std::string_view text)
{
    // Only bytes up to 0x20 and 0x7F are rejected here; bytes above 0x7F pass into the parts
    // unchanged.
    const bool hasSpaceOrControl = std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F;
    });
    if (hasSpaceOrControl) return std::nullopt;

    UrlComponents url;
    std::string_view rest = text;

    // A scheme is only what comes before the first ':' when that colon
    // stands before any '/', '?' or '#'.
    const auto colon = rest.find(':');
    // In "a/b:c" the '/' comes before the ':', so there is no scheme and the whole text becomes
    // the path; "mailto:x" gives the scheme "mailto".
    const auto delimiter = rest.find_first_of("/?#");
    if (colon != std::string_view::npos && (delimiter == std::string_view::npos || colon < delimiter)) {
        const auto scheme = rest.substr(0, colon);
        // A leading ':' gives an empty scheme, so ":x" fails instead of becoming a path.
        if (scheme.empty() || !isSchemeStart(scheme.front()) || !std::all_of(scheme.begin(), scheme.end(), isSchemeChar))
            return std::nullopt;
        for (char c : scheme) url.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        rest.remove_prefix(colon + 1);
    }

    // The fragment is cut off before the query is looked for, so "a#b?c" has the fragment "b?c"
    // and no query.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        url.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        url.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    // Without "//" there is no authority: "mailto:x@y" leaves host absent and keeps "x@y" as the
    // path.
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);

        // The last '@' ends the user information: "a@b@h" gives user "a@b" and host "h".
        if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
            const auto userInfo = authority.substr(0, at);
            const auto colon = userInfo.find(':');
            url.user = std::string(userInfo.substr(0, colon));
            if (colon != std::string_view::npos) url.password = std::string(userInfo.substr(colon + 1));
            authority.remove_prefix(at + 1);
        }
        std::string_view host = authority;
        std::string_view port;
        // "[::1]:80" gives host "::1" and port 80; any text after "]" that does not start with ':'
        // fails the parse.
        if (authority.starts_with('[')) {
            const auto close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            host = authority.substr(1, close - 1);
            const auto after = authority.substr(close + 1);
            if (!after.empty()) {
                if (after.front() != ':') return std::nullopt;
                port = after.substr(1);
            }
        } else if (const auto portColon = authority.rfind(':'); portColon != std::string_view::npos) {
            host = authority.substr(0, portColon);
            port = authority.substr(portColon + 1);
        }
        if (!port.empty()) {
            // At most five digits keeps the value within int for stoi; "99999" is accepted as it
            // stands.
            if (port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) return std::nullopt;
            url.port = std::stoi(std::string(port));
        }
        // A host with an invalid escape fails the whole parse rather than being kept encoded.
        if (host.find('%') != std::string_view::npos) {
            auto decoded = PercentEncoding::decode(host);
            if (!decoded) return std::nullopt;
            url.host = std::move(*decoded);
        } else {
            url.host = std::string(host);
        }
    }
    url.path = std::string(rest);
    return url;
}

std::string UrlComponents::serialized() const
{
    std::string out;
    if (!scheme.empty()) out += scheme + ":";
    if (host) {
        out += "//";
        if (user) {
            appendEscaped(out, *user, "", true);
            if (password) {
                out += ':';
                appendEscaped(out, *password, ":", true);
            }
            out += '@';
        }
        // A host holding ':' is taken as an IPv6 literal, so it is bracketed and its colons stay
        // unescaped.
        const bool literal = host->find(':') != std::string::npos;
        if (literal) out += '[';
        appendEscaped(out, *host, literal ? ":" : "", false);
        if (literal) out += ']';
        if (port) out += ":" + std::to_string(*port);
    }
    appendEscaped(out, path, ":@/", true);
    if (query) {
        out += '?';
        // Query and fragment also keep '?', so "a?b" in a query is written back unchanged.
        appendEscaped(out, *query, ":@/?", true);
    }
    if (fragment) {
        out += '#';
        appendEscaped(out, *fragment, ":@/?", true);
    }
    return out;
}

std::optional<std::string> UrlComponents::queryValue(std::string_view name) const
{
    if (!query) return std::nullopt;
    std::string_view items = *query;
    while (true) {
        const auto amp = items.find('&');
        const auto item = items.substr(0, amp);
        const auto equals = item.find('=');
        // Names are compared still encoded: the item "a%20b=1" does not match the name "a b".
        if (item.substr(0, equals) == name) {
            // Only the first item with the name counts: in "q&q=1" the name q yields nothing.
            if (equals == std::string_view::npos) return std::nullopt;
            std::string value(item.substr(equals + 1));
            // '+' is turned into a space before decoding, so an escaped "%2B" survives as '+':
            // "a+b%2B" reads as "a b+".
            std::replace(value.begin(), value.end(), '+', ' ');
            return PercentEncoding::decode(value);
        }
        if (amp == std::string_view::npos) return std::nullopt;
        items.remove_prefix(amp + 1);
    }
}

/*
 * Builds escaped pieces of REST paths and queries. value() hands its text to PercentEncoding, and
 * list() quotes and backslash-escapes each element before encoding it. guard() and urlSafe() walk
 * the bytes themselves, keeping a fixed set of ASCII characters and writing every other byte as
 * %XX, including each byte of a multi-byte UTF-8 character.
 */
#include "backend/RestQuery.h"

#include "platform/PercentEncoding.h"

#include <cctype>

namespace RestQuery {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Writes the byte's high nibble, then its low nibble. For example, 0xE9 becomes "%E9" and a blank
// (0x20) becomes "%20".
void appendEscape(std::string& out, unsigned char c)
{
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
}

// RFC 3986: unreserved, sub-delims, ":", "@", "/", "?" and "%" (escapes
// already made) may stand in a path or query as they are.
bool allowedInUrl(unsigned char c)
{
    if (std::isalnum(c)) return true;
    switch (c) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
    case ':': case '@': case '/': case '?': case '%':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string value(std::string_view text) { return PercentEncoding::encode(text); }

std::string list(const std::vector<std::string>& elements)
{
    std::string out;
    for (size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) out += ',';
        std::string quoted = "\"";
        for (const char c : elements[i]) {
            // Escaping before encoding keeps an element's own quote inside its quoted value, and a
            // comma inside stays within the quotes: a"b becomes "a\"b" and is then encoded whole.
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
        out += PercentEncoding::encode(quoted);
    }
    return out;
}

std::string guard(std::string_view timestamp)
{
    std::string out;
    for (const char ch : timestamp) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80 && std::isalnum(c)) {
            out += ch;
        } else {
            appendEscape(out, c);
        }
    }
    return out;
}

std::string urlSafe(std::string_view pathAndQuery)
{
    std::string out;
    out.reserve(pathAndQuery.size());
    for (const char ch : pathAndQuery) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80 && allowedInUrl(c)) {
            out += ch;
        } else {
            appendEscape(out, c);
        }
    }
    return out;
}

} // namespace RestQuery

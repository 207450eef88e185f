#pragma once

#include <optional>
#include <string>
#include <string_view>

// The parts of a URL reference ("scheme://user@host:port/path?query#fragment")
// split as RFC 3986 does. Every part keeps its percent-encoding except the
// host, which is decoded. Pure; safe from any thread.
struct UrlComponents {
    std::string scheme; // lower case; empty for a reference without one
    std::optional<std::string> user; // present when the authority has an "@" (may be empty)
    std::optional<std::string> password; // present when the user information has a ":"
    std::optional<std::string> host; // present only after "//"; may be empty ("file:///x")
    std::optional<int> port;
    std::string path;
    std::optional<std::string> query; // without the "?"
    std::optional<std::string> fragment; // without the "#"

    // Nothing for text that cannot be a URL: white space or control
    // characters anywhere, a malformed scheme, port or IPv6 literal, or a
    // host with an invalid escape.
    static std::optional<UrlComponents> parse(std::string_view text);

    // The reference written back from its parts. Bytes that RFC 3986 does
    // not allow where they stand (anything outside ASCII included) are
    // percent-encoded; escapes already present are kept as they are. An
    // IPv6 host gets its brackets back.
    std::string serialized() const;

    // The value of the first query item named exactly `name`, with "+" read
    // as a space and then percent-decoded. Nothing when there is no such
    // item, it has no "=", or its escapes are invalid. The result may hold
    // bytes that are not UTF-8 (an escaped "%FF"); callers that show or
    // encode it sanitise it.
    std::optional<std::string> queryValue(std::string_view name) const;
};

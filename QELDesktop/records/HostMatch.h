#pragma once

#include <string_view>

// The host matching rule of every host table: a host matches a key when it
// is the key or one of its subdomains, never a host that merely ends in the
// same letters ("notyoutube.com" is not "youtube.com"). Both sides are
// expected in lower case already.
inline bool hostMatches(std::string_view host, std::string_view key)
{
    if (key.empty()) return false;
    if (host == key) return true;
    return host.size() > key.size() && host.ends_with(key) && host[host.size() - key.size() - 1] == '.';
}

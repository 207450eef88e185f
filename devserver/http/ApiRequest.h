#pragma once

#include <map>
#include <optional>
#include <string>

// One HTTP request as the handlers see it: the path percent-decoded, the
// query still raw (each surface splits and decodes it by its own rules),
// header names in lower case.
struct ApiRequest {
    std::string method; // upper case: "GET", "POST", ...
    std::string path;
    std::string rawQuery;
    std::multimap<std::string, std::string> headers;
    std::string body;
    std::string peer; // the client's address, for rate limits

    std::optional<std::string> header(const std::string& lowerCaseName) const
    {
        auto it = headers.find(lowerCaseName);
        if (it == headers.end()) return std::nullopt;
        return it->second;
    }
};

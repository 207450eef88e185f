#include "platform/HttpTransport.h"

#include <algorithm>
#include <cctype>

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

namespace {

std::optional<std::string> findHeader(const HttpHeaders& headers, const std::string& name)
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> HttpRequest::header(const std::string& name) const { return findHeader(headers, name); }

std::optional<std::string> HttpResponse::header(const std::string& name) const { return findHeader(headers, name); }

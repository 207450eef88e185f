#include "platform/HttpTransport.h"

#include "platform/AsciiText.h"

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return AsciiText::equalsIgnoringCase(a, b);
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

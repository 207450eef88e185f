#include "app/Links.h"

#include "platform/PercentEncoding.h"

std::optional<std::string> Links::feedbackMailto(std::string_view version, std::string_view system)
{
    const std::string body = "\n\n---\nZelkor for Mac " + std::string(version) + ", " + std::string(system);
    return "mailto:" + std::string(kSupportAddress) + "?subject=" + PercentEncoding::encode("Zelkor for Mac feedback") +
           "&body=" + PercentEncoding::encode(body);
}

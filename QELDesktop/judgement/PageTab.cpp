#include "judgement/PageTab.h"

#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"

std::optional<std::string> PageTab::host() const
{
    const auto parts = UrlComponents::parse(url);
    if (!parts || !parts->host) return std::nullopt;
    std::string lowered = Utf8Text::lowercased(*parts->host);
    if (lowered.starts_with("www.")) lowered.erase(0, 4);
    if (lowered.empty()) return std::nullopt;
    return lowered;
}

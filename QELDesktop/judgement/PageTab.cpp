#include "judgement/PageTab.h"

#include "platform/AsciiText.h"
#include "platform/UrlComponents.h"
#include "platform/Utf8Text.h"

std::optional<std::string> PageTab::host() const
{
    const auto parts = UrlComponents::parse(url);
    if (!parts || !parts->host) return std::nullopt;
    const std::string lowered(AsciiText::withoutWww(Utf8Text::lowercased(*parts->host)));
    if (lowered.empty()) return std::nullopt;
    return lowered;
}

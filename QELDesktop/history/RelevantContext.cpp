/*
 * Splits the context text at commas into apps and sites, a part with a dot being a site, and joins
 * the two lists back into one comma-separated text.
 */
#include "history/RelevantContext.h"

#include "platform/Utf8Text.h"

#include <algorithm>

namespace RelevantContext {

Split split(std::string_view text)
{
    Split out;
    std::size_t start = 0;
    // Runs until start passes the end, so the part after the last comma is read too; "Slack,
    // docs.google.com,,Figma" gives the apps Slack and Figma and the site docs.google.com.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string part = Utf8Text::trimmed(text.substr(start, comma - start));
        if (!part.empty()) (part.find('.') != std::string::npos ? out.sites : out.apps).push_back(std::move(part));
        start = comma + 1;
    }
    return out;
}

std::string join(const std::vector<std::string>& apps, const std::vector<std::string>& sites)
{
    std::string text;
    for (const auto* list : {&apps, &sites})
        for (const auto& entry : *list) {
            if (entry.empty()) continue;
            if (!text.empty()) text += ", ";
            text += entry;
        }
    return text;
}

} // namespace RelevantContext

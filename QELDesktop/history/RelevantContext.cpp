#include "history/RelevantContext.h"

#include "platform/Utf8Text.h"

#include <algorithm>

namespace RelevantContext {

Split split(std::string_view text)
{
    Split out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string part = Utf8Text::trimmed(text.substr(start, comma - start));
        if (!part.empty()) (part.find('.') != std::string::npos ? out.sites : out.apps).push_back(std::move(part));
        start = comma + 1;
    }
    return out;
}

} // namespace RelevantContext

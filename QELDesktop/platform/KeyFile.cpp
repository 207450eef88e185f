#include "platform/KeyFile.h"

#include "platform/AsciiText.h"

namespace KeyFile {

namespace {

std::string_view trim(std::string_view s)
{
    if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
    return AsciiText::trimmedSpacesAndTabs(s);
}

} // namespace

bool forEachKey(std::string_view text, std::string_view group, const std::function<void(std::string_view key, std::string_view value)>& each)
{
    bool inGroup = false, sawGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto view = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (view.empty() || view.front() == '#') continue;
        if (view.front() == '[') {
            inGroup = view.size() == group.size() + 2 && view.back() == ']' && view.substr(1, group.size()) == group;
            sawGroup = sawGroup || inGroup;
            continue;
        }
        const auto eq = view.find('=');
        if (!inGroup || eq == std::string_view::npos) continue;
        each(trim(view.substr(0, eq)), trim(view.substr(eq + 1)));
    }
    return sawGroup;
}

} // namespace KeyFile

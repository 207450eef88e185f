#include "platform/HiddenLaunch.h"

#include "platform/UserDefaults.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <iterator>

namespace HiddenLaunch {

std::optional<std::string> value(const std::string& option, const std::string& defaultsKey, const std::vector<std::string>& arguments,
                                 const UserDefaults& defaults)
{
    const auto first = std::find(arguments.begin(), arguments.end(), option);
    if (first != arguments.end() && std::next(first) != arguments.end()) {
        auto given = Utf8Text::trimmedBlanks(*std::next(first));
        // A following option word is not this option's value.
        if (!given.empty() && !given.starts_with("--")) return given;
    }
    const auto stored = defaults.string(defaultsKey);
    if (!stored) return std::nullopt;
    auto trimmed = Utf8Text::trimmedBlanks(*stored);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

bool isOn(const std::string& option, const std::string& defaultsKey, const std::vector<std::string>& arguments, const UserDefaults& defaults)
{
    if (std::find(arguments.begin(), arguments.end(), option) != arguments.end()) return true;
    return defaults.boolReading(defaultsKey);
}

} // namespace HiddenLaunch

#pragma once

#include <optional>
#include <string>
#include <vector>

class UserDefaults;

// The one reader of the developer options that carry a value, given on the
// command line after an option word or as a string in the user defaults.
// Pure: every caller asks again when it needs the value.
namespace HiddenLaunch {

// The value after the first argument equal to `option`, trimmed of blanks
// and tabs; when that gives nothing usable (absent, last, blank, or another
// option beginning "--"), the string under `defaultsKey` (a number reads as
// its text), trimmed the same way. None when both are empty. Later
// occurrences of the option are never looked at.
std::optional<std::string> value(const std::string& option, const std::string& defaultsKey, const std::vector<std::string>& arguments,
                                 const UserDefaults& defaults);

// A switch: an argument equal to `option`, else the Boolean under
// `defaultsKey` (false when unset).
bool isOn(const std::string& option, const std::string& defaultsKey, const std::vector<std::string>& arguments,
          const UserDefaults& defaults);

} // namespace HiddenLaunch

/*
 * Reads the demo window's launch switches through HiddenLaunch, from the command-line arguments or
 * the user defaults, each time they are asked. The delay text is read as a whole decimal number
 * and held to 0–600 s.
 */
#include "demo/DemoLaunch.h"

#include "platform/HiddenLaunch.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace DemoLaunch {

bool openRequested(const std::vector<std::string>& arguments, const UserDefaults& defaults)
{
    return HiddenLaunch::isOn(kOpen, kOpenKey, arguments, defaults);
}

bool bareRequested(const std::vector<std::string>& arguments, const UserDefaults& defaults)
{
    return HiddenLaunch::isOn(kBare, kBareKey, arguments, defaults);
}

double parseDelay(const std::string& text)
{
    double value = 0;
    const auto* end = text.data() + text.size();
    // from_chars with fixed and scientific accepts "2.5" and "1e1" but no leading sign or blank;
    // "2s" stops before "s" and gives 0.
    const auto [stopped, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed | std::chars_format::scientific);
    if (error != std::errc() || stopped != end) return 0;
    // from_chars can read "inf" and "nan", so non-finite values are turned into 0 here.
    if (!std::isfinite(value)) return 0;
    // "900" becomes 600, and "-3" becomes 0.
    return std::clamp(value, 0.0, kMaxDelay);
}

double startDelay(const std::vector<std::string>& arguments, const UserDefaults& defaults)
{
    const auto text = HiddenLaunch::value(kDelay, kDelayKey, arguments, defaults);
    return text ? parseDelay(*text) : 0;
}

Size contentSize(bool bare) { return bare ? Size{1440, 900} : Size{880, 566}; }

} // namespace DemoLaunch

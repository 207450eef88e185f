#pragma once

#include <string>
#include <vector>

class UserDefaults;

// The demo window's launch options: whether it opens at launch, in which
// form, and how long it holds the demo back. Read each time they are
// asked. Pure.
namespace DemoLaunch {

inline constexpr const char* kOpen = "--demo-loop";
inline constexpr const char* kOpenKey = "ZelkorDemoLoop";
inline constexpr const char* kBare = "--demo-loop-bare";
inline constexpr const char* kBareKey = "ZelkorDemoLoopBare";
inline constexpr const char* kDelay = "--demo-loop-delay";
inline constexpr const char* kDelayKey = "ZelkorDemoLoopDelay";
inline constexpr double kMaxDelay = 600;

// The window opens at launch only for the exact switch or its default.
bool openRequested(const std::vector<std::string>& arguments, const UserDefaults& defaults);
bool bareRequested(const std::vector<std::string>& arguments, const UserDefaults& defaults);
// Seconds to wait, from outside input: the whole text must be a decimal
// number ("2s" is not), a value that is not finite counts as none, and the
// result is held to 0–600 s. 0 when there is none.
double startDelay(const std::vector<std::string>& arguments, const UserDefaults& defaults);
double parseDelay(const std::string& text);

struct Size {
    int width;
    int height;
    bool operator==(const Size&) const = default;
};
// 1440 × 900 bare, else 880 × 566.
Size contentSize(bool bare);

} // namespace DemoLaunch

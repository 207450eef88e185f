/*
 * Lists the outcome keys in table order and moves the keyboard cursor over them.
 */
#include "start_closeout/CloseOutPickNav.h"

#include "start_closeout/CloseOutOutcomes.h"

#include <algorithm>

std::vector<std::string_view> CloseOutOutcomes::pickKeys()
{
    std::vector<std::string_view> keys;
    for (const auto& entry : all) keys.push_back(entry.key);
    return keys;
}

std::optional<std::string> CloseOutPickNav::move(const std::optional<std::string>& current, int step, const std::vector<std::string_view>& keys)
{
    if (keys.empty()) return std::nullopt;
    const auto it = current ? std::find(keys.begin(), keys.end(), *current) : keys.end();
    if (it == keys.end()) return std::string(step < 0 ? keys.back() : keys.front());
    const auto last = static_cast<long>(keys.size()) - 1;
    // From "small_progress" (index 2) a step of 5 clamps to the last index, 5, giving "abandoned";
    // a step of -9 gives "completed".
    const long next = std::clamp(static_cast<long>(it - keys.begin()) + step, 0L, last);
    return std::string(keys[static_cast<std::size_t>(next)]);
}

#pragma once

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which day is today and in what order today's commitments are offered.
// Pure.
namespace DayPlanOrder {

// The day key ("yyyy-MM-dd") of `date` on the user's calendar (the
// process's local time zone).
std::string todayKey(WallTime date);

// A commitment's place in today's plan (0 is first): its plan order read as
// a whole decimal number, when it is planned for exactly `today` and the
// number is not negative; nothing otherwise.
std::optional<std::int64_t> order(const std::optional<std::string>& planOrder, const std::optional<std::string>& plannedDate, std::string_view today);

// The items in plan order: placed items first by place, then the rest.
// Within one place, items with a creation time come oldest first, ahead of
// those without one; ties keep the input order. An absent (or non-finite)
// creation time sorts after every known one, as an absent place does, so
// the order is a strict weak ordering whatever the data.
template <typename T, typename Order, typename CreatedAt>
std::vector<T> sorted(std::vector<T> items, Order order, CreatedAt createdAt)
{
    struct Key {
        std::int64_t place;
        bool timeUnknown;
        double time;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::optional<std::int64_t> place = order(items[i]);
        const std::optional<double> time = createdAt(items[i]);
        const bool known = time && std::isfinite(*time);
        keys.push_back({place.value_or(std::numeric_limits<std::int64_t>::max()), !known, known ? *time : 0.0, i});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.place != b.place) return a.place < b.place;
        if (a.timeUnknown != b.timeUnknown) return !a.timeUnknown;
        if (a.time != b.time) return a.time < b.time;
        return a.index < b.index;
    });
    std::vector<T> out;
    out.reserve(items.size());
    for (const Key& key : keys) out.push_back(std::move(items[key.index]));
    return out;
}

} // namespace DayPlanOrder

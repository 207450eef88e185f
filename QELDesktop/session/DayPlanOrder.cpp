/*
 * Reads today's key from the local calendar and a commitment's place in today's plan from its
 * plan-order text.
 */
#include "session/DayPlanOrder.h"

#include "backend/WireNumber.h"
#include "platform/LocalTime.h"

namespace DayPlanOrder {

std::string todayKey(WallTime date) { return LocalTime::dayKey(date); }

std::optional<std::int64_t> order(const std::optional<std::string>& planOrder, const std::optional<std::string>& plannedDate, std::string_view today)
{
    if (!plannedDate || *plannedDate != today || !planOrder) return std::nullopt;
    const auto place = WireNumber::integer(*planOrder);
    // An unreadable or negative plan order leaves the commitment unplaced, so it sorts after every
    // placed one.
    if (!place || *place < 0) return std::nullopt;
    return place;
}

} // namespace DayPlanOrder

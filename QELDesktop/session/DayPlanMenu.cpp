/*
 * Derives a plan row's reordering entries from its position in the ordered list of shown ids.
 */
#include "session/DayPlanMenu.h"

#include <algorithm>

namespace DayPlanMenu {

Options options(const std::string& commitmentId, const std::vector<std::string>& planIds)
{
    if (planIds.size() < 2) return {};
    const auto it = std::find(planIds.begin(), planIds.end(), commitmentId);
    if (it == planIds.end()) return {};
    const auto index = std::size_t(it - planIds.begin());
    // In a plan of three, index 0 gets only move-down {false, false, true}, index 2 gets focus and
    // move-up {true, true, false}, and index 1 gets all three.
    return {index > 0, index > 0, index < planIds.size() - 1};
}

} // namespace DayPlanMenu

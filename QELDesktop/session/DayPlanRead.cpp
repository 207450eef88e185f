/*
 * Counts today's commitments by status against two fixed status sets; rows planned for another
 * day, or with no date, are skipped.
 */
#include "session/DayPlanRead.h"

namespace DayPlanRead {

const std::set<std::string, std::less<>>& closed()
{
    // A function-local static, built on the first call and shared by every later one.
    static const std::set<std::string, std::less<>> statuses{"completed", "archived", "abandoned", "missed"};
    return statuses;
}

const std::set<std::string, std::less<>>& lost()
{
    static const std::set<std::string, std::less<>> statuses{"abandoned", "missed"};
    return statuses;
}

Read read(const std::vector<Row>& rows, std::string_view today)
{
    Read out;
    bool allClosed = true;
    for (const Row& row : rows) {
        if (!row.plannedDate || *row.plannedDate != today) continue;
        const std::string_view status = row.status ? std::string_view(*row.status) : std::string_view();
        ++out.total;
        // An absent status is empty text, which is in neither set, so it keeps allClosed false and
        // counts as kept.
        allClosed = allClosed && closed().contains(status);
        if (lost().contains(status)) continue;
        ++out.kept;
        if (status == "completed") ++out.done;
    }
    // With no rows for today the loop never clears allClosed, so the total decides it.
    out.allClosed = out.total > 0 && allClosed;
    return out;
}

} // namespace DayPlanRead

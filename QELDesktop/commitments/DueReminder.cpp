/*
 * Builds the due reminders for today's planned items and gives each a notifier id and a signature
 * that `DueReminders` compares to see which scheduled reminders still match.
 */
#include "commitments/DueReminder.h"

#include "commitments/Notifier.h"
#include "platform/Utf8Text.h"

using namespace std::chrono;

std::string DueReminder::id() const { return std::string(Notifier::kDuePrefix) + commitmentId; }

std::string DueReminder::signature() const
{
    // Truncated to whole minutes, so a shift within the same minute keeps the signature.
    const auto minutesSince1970 = duration_cast<minutes>(fireAt.time_since_epoch()).count();
    return std::to_string(minutesSince1970) + "|" + title + "|" + body;
}

std::vector<DueReminder> DueReminder::plan(const std::vector<Scheduler::Upcoming>& upcoming, const std::optional<std::string>& running, WallTime now,
    ZoneDay::Zone zone, const std::function<std::string(const std::string&)>& label)
{
    std::vector<DueReminder> out;
    for (const auto& item : upcoming) {
        // Unplanned items and the running commitment get no reminder.
        if (!item.plannedAt || (running && *running == item.id)) continue;
        const auto value = Scheduler::minutes(*item.plannedAt);
        if (!value) continue;
        // The planned minute is placed on now's local day, so a time already past is dropped, not
        // moved to tomorrow.
        const WallTime at = ZoneDay::at(now, *value, zone);
        if (at <= now) continue;
        auto title = Utf8Text::trimmed(item.title);
        if (title.empty()) continue;
        out.push_back({item.id, std::move(title), "Planned for " + label(*item.plannedAt) + ".", at});
    }
    return out;
}

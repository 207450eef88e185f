#pragma once

#include "commitments/Scheduler.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A notification at a commitment's planned time today.
struct DueReminder {
    std::string commitmentId;
    std::string title; // trimmed, never empty
    std::string body;  // "Planned for 9:30 AM."
    WallTime fireAt;

    bool operator==(const DueReminder&) const = default;

    // "zelkor.due." and the commitment id.
    std::string id() const;
    // Whole minutes since 1970 to fireAt, "|", title, "|", body: what tells
    // a scheduled reminder that is still right from one that is not.
    std::string signature() const;

    // The reminders today's plan asks for, in its order: planned items
    // whose time still lies ahead, except the running commitment's.
    // `label` turns a planned text into the clock text of the body.
    static std::vector<DueReminder> plan(const std::vector<Scheduler::Upcoming>& upcoming, const std::optional<std::string>& running, WallTime now,
        ZoneDay::Zone zone, const std::function<std::string(const std::string&)>& label);
};

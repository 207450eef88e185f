#pragma once

#include <string>
#include <vector>

// The reordering entries a row of today's plan offers. Pure.
namespace DayPlanMenu {

struct Options {
    bool makeFocus = false; // "Make today’s focus": to the top of today
    bool moveUp = false;    // "Move up"
    bool moveDown = false;  // "Move down"

    bool operator==(const Options&) const = default;
};

// `planIds`: the plan as shown, in order. Nothing is offered in a plan of
// fewer than two or for an id not in it.
Options options(const std::string& commitmentId, const std::vector<std::string>& planIds);

} // namespace DayPlanMenu

#pragma once

#include "coach/AssistantModel.h"
#include "coach_panel/BarLayout.h"

// The coach card's decisions over the coach model: which blocks the bar
// shows and how, and how wide the card is for what it shows. Pure.
namespace CoachBar {

// `hasPanel`: the main window's model is at hand, so the running-session
// slot shows.
BarLayout describe(const AssistantModel& model, bool hasPanel, bool sessionLive = false);

// What the bar reads of the model beside its state.
struct Derived {
    std::string reply; // the typewriter's whole target
    bool exceedsDayCapacity = false;
    std::optional<std::string> capacityLine;
    bool canRequestChange = false;
    std::set<std::string> changedFields; // of the one proposal
    std::string sourceText;
    bool sessionLive = false; // the main window's model holds a live session
};
BarLayout describe(const AssistantModel::State& s, const Derived& d, bool hasPanel);

} // namespace CoachBar

namespace BarGeometry {

// The card's surface: an uninvited ask shows the intervention card,
// 480 points for a firm drift and 360 otherwise; the bar is 620. Widths
// follow the text-size factor, rounded to the point.
struct Surface {
    bool uninvited = false;
    bool firm = false;
    double width = 620;
    bool operator==(const Surface&) const = default;
};

Surface surface(const AssistantModel& model, double textScale);

} // namespace BarGeometry

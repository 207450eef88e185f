#pragma once

#include "records/SummonGesture.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Which installed applications claim the same double tap as a summon
// gesture, so the settings can warn. Only the Option gestures are claimed;
// each gesture's answer is worked out once and kept for the life of the
// object. Main thread.
class GestureCollision {
public:
    // The display name of the installed application with an id, or nothing.
    using Lookup = std::function<std::optional<std::string>(const std::string& appId)>;

    // `optionClaimants`: ids of applications known to use a double tap of
    // Option, in order. None of them is built for this desktop, so the
    // program passes none.
    GestureCollision(std::vector<std::string> optionClaimants, Lookup lookup);

    // Names in the order of the known list, ".app" removed from each.
    const std::vector<std::string>& installedClaimants(SummonGesture gesture);

private:
    std::vector<std::string> optionClaimants_;
    Lookup lookup_;
    std::map<SummonGesture, std::vector<std::string>> cache_;
};

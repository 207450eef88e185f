#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <optional>
#include <string>

// How an application shows itself: a regular one has a taskbar window; an
// accessory one only utility, dock, notification or skip-taskbar windows; a
// prohibited one no window at all.
enum class ActivationPolicy { regular, accessory, prohibited };

// One running application as the rest of the program sees it. `bundleId` is
// the identifier the catalogues use (see AppAliases), absent for a program
// that no desktop entry describes.
struct AppInstance {
    std::int32_t pid = 0;
    std::optional<std::string> bundleId;
    std::optional<std::string> name;
    std::optional<WallTime> launchDate;
    ActivationPolicy policy = ActivationPolicy::regular;

    bool operator==(const AppInstance&) const = default;
};

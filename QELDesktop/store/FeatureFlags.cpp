#include "store/FeatureFlags.h"

#include "platform/UserDefaults.h"

bool FeatureFlags::flag(const UserDefaults& defaults, const std::string& key, bool fallback)
{
    auto value = defaults.object(key);
    if (!value) return fallback;
    return UserDefaults::boolReading(*value); // present but not a Boolean still counts
}

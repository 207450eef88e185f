#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

// How far one account's first run on this machine has got; kept per user
// inside prefs.json. An absent flag means "not yet".
struct AccountSetup {
    std::optional<bool> onboardingFinished;
    std::optional<bool> onboardingConfirmed; // the backend accepted the completion
    std::optional<bool> firstRunInProgress;

    bool operator==(const AccountSetup&) const = default;
};

void to_json(nlohmann::ordered_json& j, const AccountSetup& setup);
void from_json(const nlohmann::ordered_json& j, AccountSetup& setup);

/*
 * Classifies a failed token refresh as a dead session or a transient failure, and picks the wait
 * before the next try from a fixed table. Both functions are pure and independent of each other.
 */
#include "account/AuthRefresh.h"

#include <algorithm>
#include <array>
#include <string>

namespace AuthRefresh {

namespace {

// Searched as plain substrings of the lower-cased body.
constexpr std::array<std::string_view, 11> kDeadSessionMarkers = {
    "invalid_grant",
    "invalid refresh token",
    "refresh token not found",
    "refresh_token_not_found",
    "already used",
    "refresh_token_already_used",
    "revoked",
    "user not found",
    "user_not_found",
    "user is banned",
    "user_banned",
};

constexpr std::array<double, 5> kRetryDelays = {2, 5, 15, 45, 120};

} // namespace

Verdict verdict(std::optional<int> status, std::string_view body)
{
    if (!status) return Verdict::transient;
    // A missing status or any status other than 400, 401 or 403 stays transient whatever the body
    // says; for example, a 500 naming invalid_grant is still transient.
    if (*status != 400 && *status != 401 && *status != 403) return Verdict::transient;
    std::string lower(body);
    // ASCII lower-casing is enough: every marker is ASCII.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : static_cast<char>(c); });
    for (auto marker : kDeadSessionMarkers) {
        if (lower.find(marker) != std::string::npos) return Verdict::deadSession;
    }
    return Verdict::transient;
}

Seconds delay(int attempt)
{
    // Attempts below 1 clamp to the first delay; attempt 7 clamps to 5, reads index 4 and waits
    // 120 s.
    const int position = std::clamp(attempt, 1, static_cast<int>(kRetryDelays.size()));
    return Seconds(kRetryDelays[static_cast<std::size_t>(position - 1)]);
}

} // namespace AuthRefresh

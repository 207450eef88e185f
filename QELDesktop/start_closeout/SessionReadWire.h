#pragma once

#include "session/Momentum.h"
#include "start_closeout/CloseOutRead.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

// The session read exchanged with the planning function after an outcome
// is saved: the request body the close-out contributes, and the reading of
// the reply. Pure; main thread by use.
namespace SessionReadWire {

using Candidate = std::pair<std::string, std::int64_t>; // subject, minutes

// The offer's minutes are clamped to this before conversion, so an absurd
// reply cannot overflow the integer.
constexpr double kMaxOfferMinutes = 100'000;

// "momentumInput" always carries its eight keys (null when absent); judged
// and neutral times only together, finite, not negative and within the
// active time. Optional outer keys are absent, never null.
nlohmann::json body(const std::string& sessionId, const MomentumInput& input, const std::optional<std::string>& recapLine,
    const std::optional<Candidate>& offCandidate, const std::optional<Candidate>& judgedCandidate);
// The reply's offer, or none when it lacks a subject or a work type.
std::optional<AllowOffer> allowOffer(const std::optional<nlohmann::json>& reply);
// The whole reply; none of its parts when there is no object.
SessionReadReply reply(const std::optional<nlohmann::json>& reply);

} // namespace SessionReadWire

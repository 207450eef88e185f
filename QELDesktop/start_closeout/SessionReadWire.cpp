/*
 * Converts between the close-out and the session-read exchange in JSON. body assembles the request
 * from a MomentumInput, the score Momentum::read gives for it, and optional extras. reply and
 * allowOffer read a possibly missing or malformed answer field by field, falling back to absent
 * values instead of failing.
 */
#include "start_closeout/SessionReadWire.h"

#include <algorithm>
#include <cmath>

using nlohmann::json;

namespace SessionReadWire {

namespace {

json readWireOptional(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

// Usable means present, finite and not negative; NaN fails isfinite.
bool readWireUsable(const std::optional<double>& value) { return value && std::isfinite(*value) && *value >= 0; }

json readWireCandidate(const Candidate& candidate) { return json{{"subject", candidate.first}, {"minutes", candidate.second}}; }

std::optional<std::string> readWireText(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::int64_t readWireMinutes(const json& offer)
{
    const auto it = offer.find("minutes");
    if (it == offer.end()) return 0;
    // nlohmann reports unsigned numbers as integers too, so the unsigned case is split off first:
    // its value can exceed the signed range and is capped at 100000 instead.
    if (it->is_number_integer()) {
        // Unsigned values above the signed range read as the cap.
        if (it->is_number_unsigned()) return static_cast<std::int64_t>(std::min<std::uint64_t>(it->get<std::uint64_t>(), kMaxOfferMinutes));
        // Signed values are clamped into 0..100000, so -5 reads as 0.
        return std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, static_cast<std::int64_t>(kMaxOfferMinutes));
    }
    if (it->is_number_float()) {
        const double value = it->get<double>();
        // Positive infinity reads as the cap; negative infinity and NaN, for which value > 0 is
        // false, read as 0.
        if (!std::isfinite(value)) return value > 0 ? static_cast<std::int64_t>(kMaxOfferMinutes) : 0;
        return std::llround(std::clamp(value, 0.0, kMaxOfferMinutes)); // halves away from zero
    }
    // Strings, booleans and any other type read as 0 minutes.
    return 0;
}

} // namespace

json body(const std::string& sessionId, const MomentumInput& input, const std::optional<std::string>& recapLine,
    const std::optional<Candidate>& offCandidate, const std::optional<Candidate>& judgedCandidate)
{
    json figures{
        {"onContextPct", readWireOptional(input.onContextPct)},
        {"activeMs", input.activeMs},
        {"plannedMinutes", input.plannedMinutes ? json(*input.plannedMinutes) : json(nullptr)},
        {"driftCount", input.driftCount},
        {"fastRecoveries", input.fastRecoveries},
        {"medianRecoverySec", readWireOptional(input.medianRecoverySec)},
        {"overrideUsed", input.overrideUsed},
        {"concluded", input.concluded},
    };
    // Times are floored before the check. Judged 1200.7 and neutral 300.2 with activeMs 2000 send
    // 1200 and 300; had the sum exceeded activeMs, both would be left out.
    if (readWireUsable(input.judgedMs) && readWireUsable(input.neutralMs)) {
        const double judged = std::floor(*input.judgedMs);
        const double neutral = std::floor(*input.neutralMs);
        if (judged + neutral <= input.activeMs) {
            figures["judgedMs"] = static_cast<std::int64_t>(judged);
            figures["neutralMs"] = static_cast<std::int64_t>(neutral);
        }
    }
    // A null momentum is sent when Momentum::read gives no score, while momentumInput is still
    // sent in full.
    const auto score = Momentum::read(input);
    json out{{"sessionId", sessionId}, {"momentum", score ? json(score->score) : json(nullptr)}, {"momentumInput", std::move(figures)}};
    if (recapLine) out["recapLine"] = *recapLine;
    if (offCandidate) out["offCandidate"] = readWireCandidate(*offCandidate);
    if (judgedCandidate) out["judgedCandidate"] = readWireCandidate(*judgedCandidate);
    return out;
}

std::optional<AllowOffer> allowOffer(const std::optional<json>& reply)
{
    if (!reply || !reply->is_object()) return std::nullopt;
    const auto it = reply->find("allowOffer");
    if (it == reply->end() || !it->is_object()) return std::nullopt;
    const auto subject = readWireText(*it, "subject");
    if (!subject || subject->empty()) return std::nullopt;
    const auto workType = readWireText(*it, "workType");
    if (!workType || workType->empty()) return std::nullopt;
    // A missing or non-string reason becomes "override", and minutes fall back to 0.
    return AllowOffer{*subject, *workType, readWireText(*it, "reason").value_or("override"), readWireMinutes(*it)};
}

SessionReadReply reply(const std::optional<json>& answer)
{
    if (!answer || !answer->is_object()) return {};
    // Each part is read on its own, so a bad allowOffer still leaves observation and dumpRoom
    // intact.
    return {readWireText(*answer, "observation"), readWireText(*answer, "dumpRoom"), allowOffer(answer)};
}

} // namespace SessionReadWire

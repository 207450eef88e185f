/*
 * Computes the tree's growth record and seed. growthFor sums session and commitment points, raises
 * them to the server floor, then derives stage, stage progress and a vitality from the distinct
 * zone days that had a recent session. stageOf and progressInStage both read the shared kStages
 * table. seedFrom hashes the user id's UTF-16 units, decoded here from UTF-8, so the same id gives
 * the same seed everywhere.
 */
#include "records/GrowthEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace GrowthEngine {

namespace {

constexpr double kNoUserSeed = 36261.0 / 7.0;
// Floors beyond any real history are clamped before the integer
// conversion, which would otherwise be undefined.
constexpr double kFloorCap = 999'999'999;

// The UTF-16 code units of UTF-8 text; a malformed byte counts as U+FFFD.
std::vector<std::uint16_t> growthUtf16Units(const std::string& text)
{
    std::vector<std::uint16_t> units;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Each step decodes one sequence; a truncated or wrongly continued sequence emits U+FFFD and
    // advances one byte, so decoding resumes at the next byte.
    for (std::size_t i = 0; i < n;) {
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        const unsigned char b = bytes[i];
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
        }
        if (len > 1) {
            bool ok = i + len <= n;
            // Keeps the lead byte's payload bits: 5 for a two-byte lead, 4 for three, 3 for four.
            std::uint32_t value = b & (0xFF >> (len + 1));
            for (std::size_t k = 1; ok && k < len; ++k) {
                if ((bytes[i + k] & 0xC0) != 0x80) ok = false;
                value = (value << 6) | (bytes[i + k] & 0x3F);
            }
            if (ok) {
                cp = value;
            } else {
                len = 1;
            }
        }
        // Code points beyond U+FFFF become a surrogate pair: U+1F600 gives 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(cp));
        }
        i += len;
    }
    return units;
}

int stageOf(int points)
{
    int stage = 0;
    // Keeps the last stage whose minimum is reached; the minimums rise, so 50 points give stage 4.
    for (std::size_t s = 0; s < kStages.size(); ++s)
        if (points >= kStages[s].minimum) stage = static_cast<int>(s);
    return stage;
}

int pointsOfSession(const std::string& state)
{
    if (state == "completed") return 2;
    if (state == "progressed") return 1;
    return 0;
}

} // namespace

double seedFrom(const std::optional<std::string>& userId)
{
    const auto units = growthUtf16Units(userId.value_or(""));
    if (units.empty()) return kNoUserSeed;
    // The FNV-1a offset basis and, below, its 32-bit prime.
    std::uint32_t hash = 2166136261u;
    for (const auto unit : units) {
        hash ^= unit;
        hash *= 16777619u;
    }
    // The hash is read as signed before the remainder, and abs folds negative results into 0 to
    // 99999.
    const auto signedHash = static_cast<std::int32_t>(hash);
    return std::abs(signedHash % 100000) / 7.0;
}

double progressInStage(int points, int stage)
{
    const auto s = static_cast<std::size_t>(std::clamp(stage, 0, 7));
    const double lower = kStages[s].minimum;
    // The last stage has no next minimum, so it spans 300 points: 450 points in stage 7 give 150 /
    // 300 = 0.5.
    const double upper = s + 1 < kStages.size() ? kStages[s + 1].minimum : lower + 300;
    double span = upper - lower;
    if (span < 2) span = 1;
    return std::clamp((points - lower) / span, 0.0, 1.0);
}

Growth growthFor(const std::vector<SessionMark>& sessions, const std::vector<std::string>& commitmentStatuses, double nowMs, double floor,
    ZoneDay::Zone zone)
{
    long long points = 0;
    int finished = 0;
    std::set<std::string> days;
    for (const auto& session : sessions) {
        const int p = pointsOfSession(session.state);
        points += p;
        if (p > 0) ++finished;
        if (!session.actualStartMs) continue;
        const double start = *session.actualStartMs;
        // Only starts within the 14 days up to now count, both ends included; a NaN start fails
        // the test. Points and `finished` count every session regardless of start.
        if (!(start >= nowMs - kActiveWindowMs && start <= nowMs)) continue;
        const auto at = WallTime(std::chrono::duration_cast<WallTime::duration>(std::chrono::duration<double, std::milli>(start)));
        // Days are keyed in the zone, so two sessions on the same local day add one day.
        days.insert(ZoneDay::dayKey(at, zone));
    }
    for (const auto& status : commitmentStatuses)
        if (status == "completed") points += 6;
    // A floor of 12.7 counts as 12; NaN, infinite and non-positive floors count as 0.
    const double usableFloor = std::isfinite(floor) && floor > 0 ? std::min(std::floor(floor), kFloorCap) : 0.0;
    points = std::max(points, static_cast<long long>(usableFloor));
    points = std::clamp(points, 0LL, static_cast<long long>(kFloorCap));

    Growth g;
    g.points = static_cast<int>(points);
    g.stage = stageOf(g.points);
    g.stageName = kStages[static_cast<std::size_t>(g.stage)].name;
    g.progress = progressInStage(g.points, g.stage);
    // Each active day adds 0.65 / 7, up to seven days: 3 days give 0.35 + 0.65 × 3 / 7 ≈ 0.63.
    g.vitality = 0.35 + 0.65 * std::min(1.0, static_cast<double>(days.size()) / 7.0);
    g.finished = finished;
    return g;
}

} // namespace GrowthEngine

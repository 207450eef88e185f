/*
 * Rules for tracing an update download. Attempt keeps per-version state, and temporaryDownloads
 * lists candidate partial files. inProgressBytes picks the one file that can be the running
 * download. milestone decides which percentage to log next, and shouldWarnStall decides the single
 * stall warning.
 */
#include "app/UpdateDownloadLog.h"

#include <algorithm>
#include <system_error>

namespace UpdateDownloadLog {

void Attempt::started(const std::string& v, std::int64_t size, WallTime at)
{
    // Only a new version resets foundAt and stallWarned, so restarting the same version keeps its
    // stall clock running.
    if (version != v) {
        version = v;
        foundAt = at;
        startedAt.reset();
        stallWarned = false;
    }
    startedAt = at;
    expected = size;
    lastMilestone = 0;
}

std::vector<PartFile> temporaryDownloads(const std::filesystem::path& folder)
{
    std::vector<PartFile> files;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) return files;
    for (const auto& entry : it) {
        const auto name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        std::error_code e1, e2;
        const auto changed = std::filesystem::last_write_time(entry.path(), e1);
        const auto size = std::filesystem::file_size(entry.path(), e2);
        if (e1 || e2) continue;
        // The last write time is converted from the file clock to system time and stored as the
        // creation time.
        files.push_back({name, std::chrono::time_point_cast<WallTime::duration>(std::chrono::file_clock::to_sys(changed)), static_cast<std::int64_t>(size)});
    }
    return files;
}

std::optional<std::int64_t> inProgressBytes(const std::vector<PartFile>& candidates, WallTime startedAt, std::int64_t expected)
{
    const std::string suffix = kSuffix;
    // The slack admits a file created up to 2 s before the recorded start.
    const auto earliest = startedAt - std::chrono::duration_cast<WallTime::duration>(kCreatedSlack);
    std::optional<std::int64_t> found;
    int count = 0;
    for (const auto& file : candidates) {
        const bool named = file.name.rfind(kPrefix, 0) == 0 && file.name.size() >= suffix.size() &&
                           file.name.compare(file.name.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (!named || file.created < earliest || (expected >= 1 && file.size > expected)) continue;
        found = file.size;
        ++count;
    }
    // No match, or more than one, gives nothing, since the bytes cannot be pinned to one file.
    return count == 1 ? found : std::nullopt;
}

std::optional<int> milestone(std::int64_t received, std::int64_t expected, int lastLogged)
{
    if (expected <= 0 || received <= 0) return std::nullopt;
    // Received bytes are capped at expected, so the percentage never exceeds 100. Example: 600 of
    // 1000 is 60, which returns 50 when lastLogged is 0 and skips 25; with lastLogged at 50,
    // nothing comes until 75.
    const auto percent = std::min(received, expected) * 100 / expected;
    for (int mark : {75, 50, 25})
        if (percent >= mark && lastLogged < mark) return mark;
    return std::nullopt;
}

bool shouldWarnStall(const UpdatePhase& phase, const Attempt& attempt, WallTime now)
{
    // The stall is measured from foundAt, not startedAt, so restarting the same version does not
    // put the warning off.
    return !attempt.stallWarned && attempt.foundAt && attempt.version && phase.kind == UpdatePhase::Kind::downloading &&
           phase.version == *attempt.version && now - *attempt.foundAt >= std::chrono::duration_cast<WallTime::duration>(kStallAfter);
}

} // namespace UpdateDownloadLog

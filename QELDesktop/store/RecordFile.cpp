/*
 * Moves a record file that failed to decode aside, beside the original, under a name carrying a
 * UTC stamp, and logs the outcome; also deletes files without reporting errors.
 */
#include "store/RecordFile.h"

#include "platform/Log.h"

#include <cstdio>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace RecordFile {

namespace {

// Seconds are floored, giving year, month and day, then "T", hours, minutes and seconds, then "Z",
// each zero-padded.
std::string basicUtcStamp(WallTime now)
{
    const auto secs = floor<seconds>(now);
    const auto day = floor<days>(secs);
    const year_month_day ymd{day};
    const hh_mm_ss hms{secs - day};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02u%02uT%02d%02d%02dZ", int(ymd.year()), unsigned(ymd.month()),
        unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count()));
    return buffer;
}

} // namespace

bool setAside(const fs::path& file, WallTime now)
{
    const std::string base = file.filename().string() + ".corrupt-" + basicUtcStamp(now);
    std::error_code ec;
    // Tries the stamped name, then "-2" through "-100", skipping names already taken; the first
    // rename error ends the search with false.
    for (int n = 1; n <= 100; ++n) {
        const fs::path target = file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        if (fs::exists(target, ec)) continue;
        fs::rename(file, target, ec);
        if (ec) break;
        Log::line("store", file.filename().string() + " did not decode; kept as " + target.filename().string());
        return true;
    }
    Log::line("store", file.filename().string() + " did not decode and could not be set aside");
    return false;
}

void remove(const fs::path& file)
{
    std::error_code ec;
    // The error code swallows any failure, including a missing file.
    fs::remove(file, ec);
}

} // namespace RecordFile

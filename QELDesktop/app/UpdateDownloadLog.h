#pragma once

#include "panel/UpdatePhase.h"
#include "platform/Clock.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the trace log says about an update download the update framework
// runs without reporting progress: the download followed, the partial file
// in the temporary folder, the percentage milestones and the stall rule.
// Pure rules, except the folder listing.
namespace UpdateDownloadLog {

inline constexpr const char* kPrefix = "CFNetworkDownload_";
inline constexpr const char* kSuffix = ".tmp";
inline constexpr Seconds kCreatedSlack{2.0};
inline constexpr Seconds kStallAfter{600.0};

struct Attempt {
    std::optional<std::string> version;
    std::optional<WallTime> foundAt;   // the stall rule measures from here
    std::optional<WallTime> startedAt;
    std::int64_t expected = 0;          // bytes; 0 or less: the feed gave no size
    int lastMilestone = 0;
    bool stallWarned = false;

    // A download of `version` starts: a new version starts the attempt
    // over (found now, not warned); the size, start and milestone always
    // reset.
    void started(const std::string& version, std::int64_t expected, WallTime at);

    bool operator==(const Attempt&) const = default;
};

struct PartFile {
    std::string name;
    WallTime created;
    std::int64_t size = 0;
    bool operator==(const PartFile&) const = default;
};

// The partial download files in `folder` (the prefix only), in listing
// order; none when the folder cannot be listed. A file whose times or size
// cannot be read is skipped. Its last change stands for its creation,
// which the file system does not always keep: never earlier than it.
std::vector<PartFile> temporaryDownloads(const std::filesystem::path& folder);

// The bytes of the running download when exactly one candidate can be it:
// prefix and suffix, created no earlier than 2 s before the start, and no
// larger than `expected` when that is known.
std::optional<std::int64_t> inProgressBytes(const std::vector<PartFile>& candidates, WallTime startedAt, std::int64_t expected);

// The highest of 75, 50 and 25 percent reached and above `lastLogged`.
std::optional<int> milestone(std::int64_t received, std::int64_t expected, int lastLogged);

// Not yet warned, a version found, still downloading that version, and
// 600 s or more since it was found.
bool shouldWarnStall(const UpdatePhase& phase, const Attempt& attempt, WallTime now);

} // namespace UpdateDownloadLog

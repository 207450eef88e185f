#include "platform/RecordFile.h"

#include "platform/ISO.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace RecordFile {

namespace {

// "20260101T090000Z": the plain ISO form without its separators, so the
// name sorts by time and has no colon in it.
std::string basicUtcStamp(WallTime now)
{
    auto stamp = ISO::fmtPlain(now);
    std::erase_if(stamp, [](char c) { return c == '-' || c == ':'; });
    return stamp;
}

} // namespace

bool setAside(const fs::path& file, WallTime now)
{
    const std::string base = file.filename().string() + ".corrupt-" + basicUtcStamp(now);
    std::error_code ec;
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
    fs::remove(file, ec);
}

} // namespace RecordFile

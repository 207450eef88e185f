#include "platform/LocalTime.h"

#include "platform/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace LocalTime {

namespace {

std::tm local(WallTime time)
{
    const auto whole = std::chrono::floor<std::chrono::seconds>(time);
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::time_point(whole));
    // glibc's localtime_r reads TZ only once unless told again.
    tzset();
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

// The part of a zone file's path below its "zoneinfo" folder.
std::string belowZoneinfo(std::string path)
{
    const std::string marker = "zoneinfo/";
    const auto at = path.find(marker);
    return at == std::string::npos ? path : path.substr(at + marker.size());
}

std::string trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

long offsetSeconds(WallTime time) { return local(time).tm_gmtoff; }

std::string dayKey(WallTime time)
{
    const std::tm tm = local(time);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buffer;
}

int minutesFromMidnight(WallTime time)
{
    const std::tm tm = local(time);
    return tm.tm_hour * 60 + tm.tm_min;
}

std::string zoneIdentifier()
{
    if (const char* tz = std::getenv("TZ")) {
        std::string value = tz;
        if (value.empty()) return "UTC"; // an empty TZ means UTC to the C library
        if (value.front() == ':') value.erase(0, 1);
        value = belowZoneinfo(value);
        if (!value.empty()) return value;
    }
    std::error_code error;
    const auto link = std::filesystem::read_symlink("/etc/localtime", error);
    if (!error) {
        const std::string name = belowZoneinfo(link.string());
        if (name != link.string() && !name.empty()) return name;
    }
    if (auto text = AtomicFile::read("/etc/timezone")) {
        auto name = trimmed(*text);
        if (!name.empty()) return name;
    }
    return "UTC";
}

} // namespace LocalTime

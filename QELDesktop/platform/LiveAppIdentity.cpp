#include "platform/LiveAppIdentity.h"

#include "platform/AppFolders.h"
#include "platform/AppIdentityRules.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

std::filesystem::path procPath(std::int32_t pid, const char* leaf)
{
    return std::filesystem::path("/proc") / std::to_string(pid) / leaf;
}

std::optional<std::string> readSmall(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::optional<long long> bootTime()
{
    const auto stat = readSmall("/proc/stat");
    if (!stat) return std::nullopt;
    std::istringstream lines(*stat);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("btime ", 0) == 0) return std::stoll(line.substr(6));
    }
    return std::nullopt;
}

} // namespace

LiveAppIdentity::LiveAppIdentity(DesktopEntries entries, std::int32_t ownPid) : entries_(std::move(entries)), ownPid_(ownPid) {}

std::optional<unsigned long long> LiveAppIdentity::startTicks(std::int32_t pid)
{
    if (pid <= 0) return std::nullopt;
    const auto stat = readSmall(procPath(pid, "stat"));
    if (!stat) return std::nullopt;
    // "PID (COMMAND) STATE ..." where COMMAND may hold spaces and
    // parentheses; the fields after the last ')' are plain numbers.
    const auto close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat->substr(close + 2));
    std::string field;
    for (int index = 3; fields >> field; ++index) {
        if (index == 22) {
            try {
                return std::stoull(field);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

AppIdentity::Identity LiveAppIdentity::identify(std::int32_t pid, const WindowClues& clues) const
{
    if (pid == ownPid_) return {AppFolders::kAppId, "Zelkor"};
    const auto ticks = startTicks(pid);
    if (ticks) {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find({pid, *ticks}); it != cache_.end()) return it->second;
    }
    ProcessClues process;
    if (pid > 0) {
        process.cgroup = readSmall(procPath(pid, "cgroup")).value_or("");
        process.flatpakInfo = readSmall(procPath(pid, "root") / ".flatpak-info");
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink(procPath(pid, "exe"), ec);
        if (!ec) process.executable = exe.string();
        if (auto comm = readSmall(procPath(pid, "comm"))) {
            while (!comm->empty() && comm->back() == '\n') comm->pop_back();
            process.command = *comm;
        }
    }
    auto identity = AppIdentityRules::identify(clues, process, entries_);
    if (ticks) {
        std::lock_guard lock(mutex_);
        cache_[{pid, *ticks}] = identity;
    }
    return identity;
}

std::optional<WallTime> LiveAppIdentity::launchDate(std::int32_t pid) const
{
    const auto ticks = startTicks(pid);
    const auto boot = bootTime();
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ticks || !boot || perSecond <= 0) return std::nullopt;
    const auto since = std::chrono::duration<double>(static_cast<double>(*ticks) / static_cast<double>(perSecond));
    return WallTime(std::chrono::seconds(*boot)) + std::chrono::duration_cast<WallTime::duration>(since);
}

std::optional<std::vector<std::string>> LiveAppIdentity::arguments(std::int32_t pid) const
{
    if (pid <= 0) return std::nullopt;
    const auto raw = readSmall(procPath(pid, "cmdline"));
    if (!raw || raw->empty()) return std::nullopt;
    std::vector<std::string> args;
    std::string current;
    for (char c : *raw) {
        if (c == '\0') {
            args.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) args.push_back(std::move(current));
    return args;
}

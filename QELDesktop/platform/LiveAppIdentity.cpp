#include "platform/LiveAppIdentity.h"

#include "platform/AppFolders.h"
#include "platform/AppIdentityRules.h"

#include <cerrno>
#include <charconv>
#include <string_view>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace {

std::filesystem::path procPath(std::int32_t pid, const char* leaf)
{
    return std::filesystem::path("/proc") / std::to_string(pid) / leaf;
}

// A small /proc file in one read, without stream machinery: these are read
// on every activation.
std::optional<std::string> readSmall(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > (1u << 20)) break; // nothing read here is anywhere near this long
    }
    ::close(fd);
    return out;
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

LiveAppIdentity::LiveAppIdentity(DesktopEntries entries, std::int32_t ownPid)
    : entries_(std::move(entries)), ownPid_(ownPid), bootTime_(bootTime())
{
}

std::optional<unsigned long long> LiveAppIdentity::startTicks(std::int32_t pid)
{
    if (pid <= 0) return std::nullopt;
    const auto stat = readSmall(procPath(pid, "stat"));
    if (!stat) return std::nullopt;
    // "PID (COMMAND) STATE ..." where COMMAND may hold spaces and
    // parentheses; the fields after the last ')' are plain numbers.
    const auto close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::string_view rest(*stat);
    rest.remove_prefix(close + 1);
    for (int index = 3;; ++index) {
        const auto start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(start);
        const auto field = rest.substr(0, rest.find(' '));
        if (index == 22) {
            unsigned long long ticks = 0;
            const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ticks);
            if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
            return ticks;
        }
        rest.remove_prefix(field.size());
    }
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
    std::lock_guard lock(mutex_);
    auto identity = AppIdentityRules::identify(clues, process, entries_);
    if (ticks) cache_[{pid, *ticks}] = identity;
    return identity;
}

void LiveAppIdentity::setEntries(DesktopEntries entries)
{
    std::lock_guard lock(mutex_);
    entries_ = std::move(entries);
    cache_.clear();
}

std::optional<WallTime> LiveAppIdentity::launchDate(std::int32_t pid) const
{
    const auto ticks = startTicks(pid);
    const auto& boot = bootTime_; // fixed while the machine runs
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

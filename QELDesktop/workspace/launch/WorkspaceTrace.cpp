#include "workspace/launch/WorkspaceTrace.h"

#include "platform/AppFolders.h"
#include "platform/ISO.h"
#include "platform/Log.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WorkspaceTrace::WorkspaceTrace(const Clock& clock, std::optional<std::filesystem::path> file)
    : clock_(clock)
    , file_(std::move(file))
{
}

void WorkspaceTrace::appendLiteral(std::string& out, std::string_view& rest)
{
    const auto slot = rest.find("{}");
    out += rest.substr(0, slot);
    rest.remove_prefix(slot + 2);
}

void WorkspaceTrace::appendText(std::string& out, std::string_view value)
{
    // A value never starts a line of its own, so it cannot pass for another entry.
    for (const char c : value) out += (c == '\n' || c == '\r') ? ' ' : c;
}

void WorkspaceTrace::appendNumber(std::string& out, double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    out += buffer;
}

void WorkspaceTrace::write(std::string_view tag, const std::string& message)
{
    Log::line(tag, message);
    if (!file_) return;

    std::string line = ISO::fmtPlain(clock_.now());
    line += " [";
    line += tag;
    line += "] ";
    line += message;
    line += '\n';

    std::lock_guard guard(lock_);
    if (!folderMade_) folderMade_ = AppFolders::ensurePrivateFolder(file_->parent_path());
    struct stat info {};
    const bool restart = ::stat(file_->c_str(), &info) == 0 && std::uintmax_t(info.st_size) > kRestartAbove;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (restart ? O_TRUNC : O_APPEND);
    const int fd = ::open(file_->c_str(), flags, 0600);
    if (fd < 0) return; // a trace line is never worth an error
    // A file left by an older run with wider rights is narrowed before it
    // gets another line: server verdicts and page names are written here.
    ::fchmod(fd, 0600);
    std::string_view rest = line;
    while (!rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
}

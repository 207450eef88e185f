#include "auth/CodeMailbox.h"

#include "WireTime.h"
#include "platform/Log.h"

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

void CodeMailbox::deliver(const std::string& email, const std::string& code, std::int64_t expiresAtMs) const
{
    Log::line("devserver", "one-time code for " + email + ": " + code + " (valid until " + WireTime::iso(expiresAtMs) + ")");
    std::string line = WireTime::iso(expiresAtMs) + "\t" + email + "\t" + code + "\n";
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::line("devserver", "cannot write " + file_.string());
        return;
    }
    // A file that existed before keeps no wider access than a new one.
    if (::fchmod(fd, 0600) != 0) Log::line("devserver", "cannot make " + file_.string() + " private");
    // A new file starts with the names of its columns.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size == 0) line = std::string(kHeader) + "\n" + line;
    // One write, so a reader never sees half a line.
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) Log::line("devserver", "cannot write " + file_.string());
    ::close(fd);
}

std::optional<std::string> CodeMailbox::latestCode(const std::filesystem::path& file, const std::string& email)
{
    std::ifstream in(file);
    std::optional<std::string> latest;
    std::string line;
    while (std::getline(in, line)) {
        if (line == kHeader) continue;
        const auto first = line.find('\t');
        const auto second = line.find('\t', first == std::string::npos ? first : first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        if (line.substr(first + 1, second - first - 1) == email) latest = line.substr(second + 1);
    }
    return latest;
}

/*
 * Reads, stamps, replaces and appends files through POSIX calls. write puts the new contents in a
 * uniquely named hidden file beside the target, syncs it, renames it over the target and then
 * syncs the folder; append opens with O_APPEND and syncs the data. Both rely on writeAll to finish
 * short writes.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace AtomicFile {

std::optional<std::string> read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(buffer).str();
}

std::optional<Stamp> stamp(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Times become nanoseconds: 1 s plus 5 ns gives 1'000'000'005.
    const auto ns = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return Stamp{static_cast<std::uint64_t>(info.st_ino), static_cast<std::int64_t>(info.st_size), ns(info.st_mtim), ns(info.st_ctim)};
}

namespace {

bool writeAll(int fd, const std::string& contents)
{
    const char* data = contents.data();
    size_t left = contents.size();
    // write may accept fewer bytes than asked; the loop resumes where it stopped and retries after
    // a signal interruption.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool write(const fs::path& path, const std::string& contents)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // The temporary file sits in the target's folder so the rename stays within one file system;
    // "state.json" gives "./.state.json.XXXXXX".
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    const int fd = ::mkstemp(name.data()); // created 0600, exclusively
    if (fd < 0) return false;
    const fs::path temp(name.data());

    bool ok = writeAll(fd, contents) && ::fsync(fd) == 0;
    // close runs even when writing failed, and its own failure also fails the write.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The folder sync is best effort: once the rename succeeded the write answers true even if
    // this fails.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool append(const fs::path& path, const std::string& contents)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = writeAll(fd, contents) && ::fdatasync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    return ok;
}

} // namespace AtomicFile

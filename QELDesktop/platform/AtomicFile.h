#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Whole-file reads and writes. A write goes to a temporary file in the same
// folder, is flushed to disk and then renamed over the target, so a reader
// sees the old contents or the new ones, never a mix, and an interrupted
// write leaves the old file whole.
namespace AtomicFile {

// The whole file, or nothing when it is missing or cannot be read.
std::optional<std::string> read(const std::filesystem::path& path);

// What identifies one version of a file without reading it: a write in
// place changes the times or the size, a replacement by rename the inode.
struct Stamp {
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    bool operator==(const Stamp&) const = default;
};

// The file's stamp, or nothing when it is missing or cannot be looked at.
std::optional<Stamp> stamp(const std::filesystem::path& path);

// Writes `contents` as the whole file with mode 0600. Answers false when any
// step fails; the target is then untouched.
bool write(const std::filesystem::path& path, const std::string& contents);

// Appends `contents` to the file (created with mode 0600 when missing) and
// flushes it to disk. Not atomic: an interrupted append may leave part of
// `contents` at the end, which a reader must be ready to find.
bool append(const std::filesystem::path& path, const std::string& contents);

} // namespace AtomicFile

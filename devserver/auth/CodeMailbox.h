#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Where e-mail codes go on a machine that sends no mail: a line in the
// server's log and a line in a file of the data folder (mode 0600), so that
// a local user can sign in. Only the local backend does this.
class CodeMailbox {
public:
    // The file's first line; each line after it is one code.
    static constexpr const char* kHeader = "valid_until\temail\tcode";

    explicit CodeMailbox(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const { return file_; }
    void deliver(const std::string& email, const std::string& code, std::int64_t expiresAtMs) const;

    // The newest code written to `file` for `email`, for tests and tools.
    static std::optional<std::string> latestCode(const std::filesystem::path& file, const std::string& email);

private:
    std::filesystem::path file_;
};

#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A failure of the database itself, with SQLite's extended result code, so
// a caller can answer a refused write (unique key, check, not-null) as the
// client's mistake rather than the server's.
class DbError : public std::runtime_error {
public:
    DbError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }
    bool constraint() const { return (code_ & 0xFF) == 19; }                     // SQLITE_CONSTRAINT
    bool uniqueViolation() const { return code_ == 1555 || code_ == 2067; }      // PRIMARYKEY, UNIQUE
    bool notNullViolation() const { return code_ == 1299; }                      // NOTNULL
    // A statement past SQLite's own size limits (expression depth, terms):
    // the request asked for too much, nothing is wrong with the server.
    bool tooLarge() const { return code_ == 18 || (code_ == 1 && std::string_view(what()).find("too large") != std::string_view::npos); }

private:
    int code_;
};

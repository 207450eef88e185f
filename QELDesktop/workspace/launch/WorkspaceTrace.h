#pragma once

#include "platform/Clock.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// A message format known when the program is built: "{}" marks each value.
// A format whose placeholder count differs from its values does not
// compile, and a format cannot come from data, so names and hosts enter a
// trace line only as values, never as its shape.
template <std::size_t Values>
class TraceFormat {
public:
    template <std::size_t N>
    consteval TraceFormat(const char (&text)[N]) // NOLINT: implicit from a literal on purpose
        : text_(text, N - 1)
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i + 1 < N - 1; ++i)
            if (text[i] == '{' && text[i + 1] == '}') ++count;
        if (count != Values) placeholderCountMismatch();
    }

    std::string_view text() const { return text_; }

private:
    static void placeholderCountMismatch(); // not constexpr: calling it stops the build
    std::string_view text_;
};

// The program-wide trace: each line goes to the console and is appended to
// the trace file as "<UTC time to the second> [<tag>] <message>". The file
// starts afresh with the next line once it holds more than 204800 bytes.
// Callable from any thread: one lock covers the size test and the write,
// so lines never interleave. Without a file (tests, or no data folder)
// only the console gets the line and no folder is made. The file is a
// diary for people; nothing in the program reads it.
class WorkspaceTrace {
public:
    static constexpr std::uintmax_t kRestartAbove = 204800;

    WorkspaceTrace(const Clock& clock, std::optional<std::filesystem::path> file);

    template <typename... Values>
    void log(std::string_view tag, TraceFormat<sizeof...(Values)> format, const Values&... values)
    {
        std::string message;
        std::string_view rest = format.text();
        (appendNext(message, rest, values), ...);
        message += rest;
        write(tag, message);
    }

private:
    static void appendLiteral(std::string& out, std::string_view& rest);
    static void appendText(std::string& out, std::string_view value);

    template <typename Value>
    static void appendNext(std::string& out, std::string_view& rest, const Value& value)
    {
        appendLiteral(out, rest);
        if constexpr (std::is_same_v<Value, bool>) {
            out += value ? "true" : "false";
        } else if constexpr (std::is_integral_v<Value>) {
            out += std::to_string(value);
        } else if constexpr (std::is_floating_point_v<Value>) {
            appendNumber(out, static_cast<double>(value));
        } else {
            static_assert(std::is_convertible_v<const Value&, std::string_view>, "trace values are text or numbers");
            appendText(out, std::string_view(value));
        }
    }
    static void appendNumber(std::string& out, double value);

    void write(std::string_view tag, const std::string& message);

    const Clock& clock_;
    const std::optional<std::filesystem::path> file_;
    std::mutex lock_;
    bool folderMade_ = false; // under lock_
};

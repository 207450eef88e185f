/*
 * Formats and writes the console lines; one static mutex orders every write, so concurrent lines
 * come out whole.
 */
#include "platform/Log.h"

#include <mutex>
#include <unistd.h>

namespace Log {

std::string format(std::string_view tag, std::string_view message)
{
    std::string text;
    // The 4 covers '[', "] " and the final newline; escapes can make the text longer still.
    text.reserve(tag.size() + message.size() + 4);
    text += '[';
    text += tag;
    text += "] ";
    for (const char ch : message) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes 0x80 and up pass through, so UTF-8 text stays readable; a newline becomes "\x0a".
        if (c >= 0x20 && c != 0x7f) {
            text += ch;
            continue;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        text += "\\x";
        text += kHex[c >> 4];
        text += kHex[c & 0x0f];
    }
    text += '\n';
    return text;
}

void write(std::string_view lines)
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    while (!lines.empty()) {
        const ssize_t n = ::write(STDERR_FILENO, lines.data(), lines.size());
        // ::write may take only part; the loop resumes after what was written and gives up on an
        // error or zero.
        if (n <= 0) break;
        lines.remove_prefix(static_cast<size_t>(n));
    }
}

void line(std::string_view tag, std::string_view message) { write(format(tag, message)); }

} // namespace Log

/*
 * Interprets desktop-entry Exec lines: splits them into words by their quoting rules, decides
 * whether a line can take an address, and expands field codes into an argument list. `split` is
 * the common tokenizer and records for each word whether any of it was quoted. `takesAddress` and
 * `arguments` both scan field codes, and `arguments` calls `takesAddress` before expanding any
 * address. A leading "env NAME=value" is skipped when looking for the program.
 */
#include "platform/DesktopExec.h"

#include <array>
#include <filesystem>

namespace {

// One word of the line and whether any of it was quoted.
struct Word {
    std::string text;
    bool quoted = false;
};

std::optional<std::vector<Word>> split(std::string_view exec)
{
    std::vector<Word> out;
    Word word;
    bool inWord = false, inQuotes = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (inQuotes) {
            if (c == '\\') {
                // Inside quotes a backslash takes the next character literally, and a line that
                // ends on that backslash cannot be parsed. Outside quotes a backslash is an
                // ordinary character.
                if (i + 1 == exec.size()) return std::nullopt;
                word.text += exec[++i];
            } else if (c == '"') {
                inQuotes = false;
            } else {
                word.text += c;
            }
        } else if (c == '"') {
            // A quote starts a word even if it stays empty, so `""` gives one empty, quoted word.
            inQuotes = inWord = word.quoted = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) out.push_back(std::move(word));
            word = {};
            inWord = false;
        } else {
            word.text += c;
            inWord = true;
        }
    }
    // An unclosed quote makes the whole line unusable.
    if (inQuotes) return std::nullopt;
    if (inWord) out.push_back(std::move(word));
    return out;
}

bool isAddressCode(char code) { return code == 'u' || code == 'U' || code == 'f' || code == 'F'; }

bool hasCode(const Word& word, bool (*which)(char))
{
    for (std::size_t i = 0; i + 1 < word.text.size(); ++i) {
        if (word.text[i] != '%') continue;
        // "%%" is a literal percent, so "100%%u" holds no code.
        if (word.text[i + 1] == '%') {
            ++i;
            continue;
        }
        if (which(word.text[i + 1])) return true;
    }
    return false;
}

bool anyCode(char code) { return code != '%'; }

// The program after a leading "env NAME=value ...".
std::string programOf(const std::vector<Word>& words)
{
    std::size_t i = 0;
    if (i < words.size() && (words[i].text == "env" || words[i].text == "/usr/bin/env")) {
        ++i;
        while (i < words.size() && words[i].text.find('=') != std::string::npos) ++i;
    }
    return i < words.size() ? words[i].text : std::string();
}

} // namespace

namespace DesktopExec {

bool isShell(std::string_view program)
{
    static constexpr std::array<std::string_view, 12> kShells{
        "sh", "bash", "dash", "zsh", "ksh", "mksh", "csh", "tcsh", "fish", "busybox", "ash", "rbash"};
    // Compared by file name, so "/bin/bash" counts as a shell just as "bash" does.
    const auto name = std::filesystem::path(std::string(program)).filename().string();
    for (auto shell : kShells) {
        if (name == shell) return true;
    }
    return false;
}

std::optional<std::vector<std::string>> words(std::string_view exec)
{
    auto parts = split(exec);
    if (!parts) return std::nullopt;
    std::vector<std::string> out;
    for (auto& part : *parts) out.push_back(std::move(part.text));
    return out;
}

bool takesAddress(std::string_view exec)
{
    const auto parts = split(exec);
    // A line run by a shell, or one with a field code inside quotes, never takes an address.
    // Otherwise it needs %u, %U, %f or %F in an unquoted word.
    if (!parts || parts->empty() || isShell(programOf(*parts))) return false;
    bool found = false;
    for (const auto& word : *parts) {
        if (word.quoted && hasCode(word, anyCode)) return false;
        found = found || (!word.quoted && hasCode(word, isAddressCode));
    }
    return found;
}

std::optional<std::vector<std::string>> arguments(std::string_view exec, const Fields& fields)
{
    auto parts = split(exec);
    if (!parts || parts->empty()) return std::nullopt;
    // An address is refused unless `takesAddress` accepts the line, so a caller's value only ever
    // goes to the unquoted places it allows.
    if (fields.address && !takesAddress(exec)) return std::nullopt;

    std::vector<std::string> out;
    bool addressUsed = false;
    for (const auto& word : *parts) {
        // Codes alone in a word stand for whole arguments.
        if (!word.quoted && word.text.size() == 2 && word.text[0] == '%' && word.text[1] != '%') {
            const char code = word.text[1];
            if (isAddressCode(code)) {
                if (fields.address && !addressUsed) out.push_back(*fields.address);
                addressUsed = true;
            } else if (code == 'i') {
                if (!fields.icon.empty()) {
                    out.emplace_back("--icon");
                    out.push_back(fields.icon);
                }
            } else if (code == 'c') {
                out.push_back(fields.name);
            } else if (code == 'k') {
                out.push_back(fields.location);
            }
            continue;
        }
        std::string text;
        for (std::size_t i = 0; i < word.text.size(); ++i) {
            const char c = word.text[i];
            if (c != '%' || i + 1 == word.text.size()) {
                text += c;
                continue;
            }
            const char code = word.text[++i];
            if (code == '%') text += '%';
            else if (isAddressCode(code) && !word.quoted && fields.address && !addressUsed) {
                text += *fields.address;
                addressUsed = true;
            } else if (code == 'c') text += fields.name;
            else if (code == 'k') text += fields.location;
            // Every other code, and codes inside quotes, expand to nothing.
        }
        out.push_back(std::move(text));
    }
    // A line that is only env assignments names no program and gives no arguments.
    if (programOf(*parts).empty()) return std::nullopt;
    return out;
}

} // namespace DesktopExec

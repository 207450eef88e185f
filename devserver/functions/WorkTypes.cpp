#include "functions/WorkTypes.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

namespace WorkTypes {

std::string normalizedSubject(const std::string& subject)
{
    const auto first = subject.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = subject.find_last_not_of(" \t\r\n");
    std::string out = subject.substr(first, last - first + 1);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string forSubject(const std::string& subject)
{
    static const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"code", {"code", "xcode", "vim", "emacs", "intellij", "pycharm", "clion", "sublime", "qtcreator", "kate", "terminal", "konsole", "github"}},
        {"design", {"figma", "sketch", "photoshop", "illustrator", "gimp", "inkscape", "blender", "krita", "affinity"}},
        {"communication", {"mail", "thunderbird", "outlook", "slack", "teams", "zoom", "element", "signal"}},
        {"writing", {"word", "pages", "docs", "libreoffice", "writer", "notion", "obsidian", "notes", "bear", "scrivener"}},
        {"research", {"firefox", "chrome", "chromium", "safari", "edge", "brave", "vivaldi", "opera"}},
    };
    const std::string key = normalizedSubject(subject);
    for (const auto& [type, names] : table) {
        for (const auto& name : names) {
            if (key.find(name) != std::string::npos) return type;
        }
    }
    return "admin";
}

} // namespace WorkTypes

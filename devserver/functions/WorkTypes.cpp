/*
 * Classifies an application or site name by substring against a fixed table, after the same
 * trimming and lower-casing used for subject keys.
 */
#include "functions/WorkTypes.h"

#include "platform/Utf8Text.h"

#include <utility>
#include <vector>

namespace WorkTypes {

std::string normalizedSubject(const std::string& subject) { return Utf8Text::lowercased(Utf8Text::trimmed(subject)); }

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
    // Rows are tried in table order and the first contained name wins, so "github - firefox" is
    // code because the code row comes before research.
    for (const auto& [type, names] : table) {
        for (const auto& name : names) {
            if (key.find(name) != std::string::npos) return type;
        }
    }
    // A subject matching no name, including an empty one, is admin.
    return "admin";
}

} // namespace WorkTypes

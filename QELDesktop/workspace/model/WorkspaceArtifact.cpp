/*
 * Reads intent by token matching. Text becomes lowercase letter-and-number runs, and every place
 * the member's name appears is found. Within kReach tokens on each side, the first document noun
 * is located, and up to kLead tokens before it are checked. A creating word returns newDocument at
 * once. A pointing word makes existingNamed the result unless a later mention finds a creating
 * word.
 */
#include "workspace/model/WorkspaceArtifact.h"

#include "platform/Utf8Text.h"

#include <algorithm>
#include <array>

namespace WorkspaceArtifact {

namespace {

constexpr std::array<std::string_view, 4> kCreating{"new", "blank", "fresh", "start"};
constexpr std::array<std::string_view, 7> kPointing{"the", "my", "our", "existing", "that", "this", "their"};
constexpr std::array<std::string_view, 23> kNouns{"doc", "docs", "document", "draft", "notes", "note", "file", "files",
    "folder", "sheet", "spreadsheet", "deck", "slides", "page", "project", "repo", "board", "email", "message", "thread",
    "issue", "ticket", "pr"};
constexpr std::size_t kReach = 4; // tokens looked at on each side of a mention
constexpr std::size_t kLead = 2; // tokens before the noun that say what kind it is

template <std::size_t N>
bool among(const std::array<std::string_view, N>& words, const std::string& token)
{
    return std::find(words.begin(), words.end(), token) != words.end();
}

bool plural(const std::string& longer, const std::string& shorter)
{
    // Example: "docs" is the plural of "doc", and "notes" of "note". A trailing "s" on either side
    // is tolerated.
    return longer.size() == shorter.size() + 1 && longer.back() == 's' && longer.starts_with(shorter);
}

bool matches(const std::string& a, const std::string& b) { return a == b || plural(a, b) || plural(b, a); }

} // namespace

std::span<const std::string_view> creating() { return kCreating; }
std::span<const std::string_view> pointing() { return kPointing; }
std::span<const std::string_view> artifactNouns() { return kNouns; }

std::vector<std::string> tokens(std::string_view text)
{
    const std::string lower = Utf8Text::lowercased(text);
    std::vector<std::string> out;
    for (const auto run : Utf8Text::letterNumberRuns(lower)) out.emplace_back(run);
    return out;
}

std::vector<std::pair<std::size_t, std::size_t>> occurrences(const std::vector<std::string>& name,
    const std::vector<std::string>& text)
{
    std::vector<std::pair<std::size_t, std::size_t>> out;
    const std::size_t n = name.size();
    // An empty name, or a text shorter than the name, has no occurrences.
    if (n == 0 || text.size() < n) return out;
    for (std::size_t i = 0; i + n <= text.size(); ++i) {
        bool all = true;
        for (std::size_t k = 0; k < n && all; ++k) all = matches(name[k], text[i + k]);
        if (all) out.emplace_back(i, i + n);
    }
    return out;
}

WorkspaceArtifactIntent read(std::string_view text, std::string_view resourceName)
{
    const auto words = tokens(text);
    const auto name = tokens(resourceName);
    if (words.empty() || name.empty()) return WorkspaceArtifactIntent::none;
    auto result = WorkspaceArtifactIntent::none;
    for (const auto& [start, end] : occurrences(name, words)) {
        // Example: a name at tokens [6, 8) looks at tokens 2 to 11, clipped to the text's end.
        const std::size_t from = start > kReach ? start - kReach : 0;
        const std::size_t to = std::min(words.size(), end + kReach); // exclusive
        std::size_t noun = from;
        while (noun < to && !among(kNouns, words[noun])) ++noun;
        if (noun == to) continue;
        // The lead never reaches before the window. Example: "start a new doc in google docs" with
        // name "Google Docs": the mention is [5, 7), the window starts at 1, and the noun is at 3.
        // The lead is then "a" and "new", so newDocument.
        const std::size_t leadFrom = noun > from + kLead ? noun - kLead : from;
        bool created = false;
        bool pointed = false;
        for (std::size_t i = leadFrom; i < noun; ++i) {
            created = created || among(kCreating, words[i]);
            pointed = pointed || among(kPointing, words[i]);
        }
        // A creating word outranks any pointing word seen at an earlier mention.
        if (created) return WorkspaceArtifactIntent::newDocument;
        if (pointed) result = WorkspaceArtifactIntent::existingNamed;
    }
    return result;
}

WorkspaceArtifactIntent intent(std::string_view resourceName, const std::optional<std::string>& firstAction,
    const std::optional<std::string>& definitionOfDone)
{
    // An empty first action is skipped like an absent one; a first action that reads none falls
    // through to the definition of done.
    if (firstAction && !firstAction->empty()) {
        if (const auto found = read(*firstAction, resourceName); found != WorkspaceArtifactIntent::none) return found;
    }
    if (definitionOfDone && !definitionOfDone->empty()) return read(*definitionOfDone, resourceName);
    return WorkspaceArtifactIntent::none;
}

} // namespace WorkspaceArtifact

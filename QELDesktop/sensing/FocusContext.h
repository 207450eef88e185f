#pragma once

#include "judgement/BrowserCatalog.h"
#include "judgement/WindowText.h"
#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"
#include "platform/Utf8Text.h"
#include "sensing/FocusContextReading.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Accessibility reads of the frontmost application: what the user works on
// (the focused window's document, the focused field's length and identity,
// never its text), the visible text of the focused web page, and whether
// that page mentions the work. Each read is bounded in elements, depth,
// characters and time; without the accessibility bus, for this program,
// for a process id of 0 or less and for a subject whose text is never read,
// there is no result.
//
// `read` and `pageMentions` are called on the main thread (or the judging
// thread) and wait for the reader's queue within a bound; `pageExcerpt`
// runs on the reader's queue itself.
class FocusContext {
public:
    using Reading = FocusContextReading;

    struct Hooks {
        // The name of the running application with this process id.
        std::function<std::optional<std::string>(std::int32_t pid)> appName;
        // The desktop entry categories of a catalogue identifier.
        std::function<std::vector<std::string>(const std::string& bundle)> categoriesOf;
    };

    static constexpr std::size_t kSearchBudget = 400;
    static constexpr int kMaxDepth = 11;
    static constexpr std::size_t kGatherCap = 1500;
    static constexpr std::size_t kExcerptCap = 600;
    static constexpr Seconds kVerdictLifetime{30.0};
    // How long a caller off the reader's queue waits for a read.
    static constexpr Seconds kWaitBound{1.0};

    FocusContext(AccessibilityReader& reader, const BrowserCatalog& browsers, const Clock& clock, WindowText::Self self,
                 Hooks hooks);

    std::optional<Reading> read(std::int32_t pid, const std::optional<std::string>& bundle);
    // On the reader's queue.
    std::optional<std::string> pageExcerpt(std::int32_t pid, const std::optional<std::string>& bundle);
    bool pageMentions(std::int32_t pid, const std::optional<std::string>& bundle, const std::vector<std::string>& terms,
                      const std::string& pageKey);
    // The drift monitor stops: every cached page verdict goes.
    void clearPageVerdicts() { pageVerdicts_.clear(); }

    static const std::array<std::string_view, 3> editableRoles;
    static const std::array<std::string_view, 3> pageTitleRoles;
    static const std::array<std::string_view, 3> editMarkers;
    static const std::array<std::string_view, 4> editWords;
    static const std::array<std::string_view, 6> separators;

    static std::optional<std::string> cleanDocTitle(std::string_view title, const std::optional<std::string>& appName);
    static std::optional<std::string> fileName(std::string_view url);

    // The tree steps, over any tree the walk's accessors describe (an
    // "AXTitle" and "AXDescription" reader added).
    template <class T>
    struct PageTree {
        WindowText::Node<T> node;
        std::function<std::optional<std::string>(const T&)> title;
        std::function<std::optional<std::string>(const T&)> description;
    };
    template <class T>
    static std::optional<T> findWebArea(const T& element, const PageTree<T>& tree, int depth, std::size_t& budget);
    template <class T>
    static void collectText(const T& element, const PageTree<T>& tree, std::string& text, int depth, std::size_t& budget);
    static void append(std::string_view piece, std::string& text);

private:
    // Whether the subject may be read at all; whether the bus allows reads
    // is asked on the reader's queue, where the reads run.
    bool guarded(std::int32_t pid, const std::optional<std::string>& bundle) const;
    // On the reader's queue; they touch nothing of this object, which may
    // be gone when a read that outran its wait finishes.
    static std::optional<Reading> readOnQueue(AccessibilityReader& reader, std::int32_t pid, bool isBrowser,
                                              const std::optional<std::string>& appName);
    static bool readableBrowserWindow(AccessibilityReader& reader, const AXElement& window);
    // The gathered page text of the focused window; none without a window
    // (`windowFound` false) or a web area.
    static std::optional<std::string> gatherPage(AccessibilityReader& reader, std::int32_t pid, bool isBrowser, bool& windowFound);

    AccessibilityReader& reader_;
    const BrowserCatalog& browsers_;
    const Clock& clock_;
    WindowText::Self self_;
    Hooks hooks_;

    struct Verdict {
        MonoTime at;
        bool hit = false;
    };
    // The newest verdict per page and terms; touched by `pageMentions` and
    // `clearPageVerdicts` only, both on the calling thread.
    std::map<std::string, Verdict> pageVerdicts_;
};

template <class T>
std::optional<T> FocusContext::findWebArea(const T& element, const PageTree<T>& tree, int depth, std::size_t& budget)
{
    if (depth > kMaxDepth || budget == 0) return std::nullopt;
    --budget;
    if (const auto role = tree.node.role(element); role && Utf8Text::trimmed(*role) == "AXWebArea") return element;
    for (const auto& child : tree.node.children(element)) {
        if (auto found = findWebArea(child, tree, depth + 1, budget)) return found;
        if (budget == 0) break;
    }
    return std::nullopt;
}

template <class T>
void FocusContext::collectText(const T& element, const PageTree<T>& tree, std::string& text, int depth, std::size_t& budget)
{
    if (depth > kMaxDepth || budget == 0 || Utf8Text::length(text) >= kGatherCap) return;
    --budget;
    const auto rawRole = tree.node.role(element);
    const std::string role = rawRole ? Utf8Text::trimmed(*rawRole) : std::string();
    // What the user types, password fields and terminals never enter an
    // excerpt, nor anything beneath them.
    if (std::find(editableRoles.begin(), editableRoles.end(), role) != editableRoles.end()) return;
    if (WindowText::isSecure(role, tree.node.subrole(element))) return;
    const auto value = role == "AXStaticText" ? tree.node.value(element) : std::nullopt;
    if (value && !Utf8Text::trimmed(*value).empty()) {
        append(*value, text);
    } else if (std::find(pageTitleRoles.begin(), pageTitleRoles.end(), role) != pageTitleRoles.end()) {
        auto label = tree.title(element);
        if (!label || Utf8Text::trimmed(*label).empty()) label = tree.description(element);
        if (label) append(*label, text);
    }
    for (const auto& child : tree.node.children(element)) {
        if (budget == 0 || Utf8Text::length(text) >= kGatherCap) break;
        collectText(child, tree, text, depth + 1, budget);
    }
}

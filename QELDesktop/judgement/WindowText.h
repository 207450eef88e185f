#pragma once

#include "platform/AccessibilityReader.h"
#include "platform/Clock.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The newest visible text of the frontmost application's focused window,
// read within fixed budgets for the relevance classifier, and the tests that
// decide whether a foreground's text may and need be read at all.
//
// `read` runs on the reader's queue (`queue()`), one read at a time; the
// caller hops its result back to its own queue. Everything static is pure.
class WindowText {
public:
    struct Read {
        std::optional<std::string> text; // whitespace collapsed, at most 800 characters
        bool settling = false;           // the tree may still be filling in
        bool operator==(const Read&) const = default;
    };

    enum class Plan { none, window, page };

    // Why a subject's text is never read; no value: it may be.
    enum class Refusal {
        systemSurface,
        passwordManager,
        communications,
        noPageHost,
        safariFamily,
        terminal, // terminal emulators: what scrolls by there is not a page
    };

    // How the walk sees a tree; it depends on nothing else, so it runs
    // unchanged over any tree.
    template <class T>
    struct Node {
        std::function<std::optional<std::string>(const T&)> role;
        std::function<std::optional<std::string>(const T&)> subrole;
        std::function<std::optional<std::string>(const T&)> value;
        std::function<std::vector<T>(const T&)> children;
    };

    // The program's own identity, whose windows are never read.
    struct Self {
        std::string bundle;
        std::int32_t pid = 0;
    };

    static constexpr std::size_t kCap = 800;
    static constexpr std::size_t kMaxNodes = 2000;
    static constexpr int kMaxDepth = 40;
    static constexpr Seconds kWalkBudget{0.15};
    static constexpr Seconds kSettleWindow{10.0};
    static constexpr std::size_t kSettledLength = 40;

    // `categoriesOf` gives the desktop entry categories of a catalogue
    // identifier (empty when unknown); it tells terminal emulators apart.
    WindowText(AccessibilityReader& reader, const Clock& clock, Self self,
               std::function<std::vector<std::string>(const std::string& bundle)> categoriesOf = {});

    SerialQueue& queue() { return reader_.queue(); }

    // On queue() only.
    Read read(std::int32_t pid, const std::string& bundle);

    // ---- The bounded walk

    // Visits the last child first and a node's descendants before the node,
    // so the pieces come back newest first. Starts no node at or after
    // `deadline`, visits at most `maxNodes`, goes `maxDepth` levels deep and
    // stops once `enough` characters are in. Nothing in or under a secure
    // field or a terminal is read.
    template <class T>
    static std::vector<std::string> collectNewest(const T& root, const Node<T>& tree, std::size_t maxNodes, int maxDepth,
                                                  MonoTime deadline, std::size_t enough, const Clock& clock);

    // The pieces joined and collapsed; past `cap` characters only the last
    // `cap`, starting at a whole word when that leaves something.
    static std::string newest(const std::vector<std::string>& pieces, std::size_t cap);
    static std::string collapse(std::string_view text) { return Utf8Text::collapsedWhitespace(text); }
    static bool isSecure(const std::optional<std::string>& role, const std::optional<std::string>& subrole);
    // An Electron or CEF runtime beside the program file.
    static bool isChromiumShell(const std::optional<std::filesystem::path>& executable);

    // Hashes of the text's words of three characters or more; compared
    // within one run only, never stored.
    static std::set<std::size_t> fingerprint(std::string_view text);
    static bool materiallyDifferent(const std::set<std::size_t>& a, const std::set<std::size_t>& b);

    // ---- Title and subject tests

    static const std::set<std::string, std::less<>>& genericTitles();
    static const std::array<std::string_view, 6> separators;
    static std::span<const std::string_view> passwordManagers();
    static std::span<const std::string_view> communicationsHosts();
    static std::span<const std::string_view> terminalEmulators();
    static const std::array<std::string_view, 2> safariFamily;
    static const std::array<std::string_view, 3> textRoles;

    static bool isGeneric(std::string_view title);
    static bool titleSaysNothing(const std::optional<std::string>& title, const std::optional<std::string>& appName);
    static bool tabTitleSaysNothing(const std::optional<std::string>& title, const std::optional<std::string>& host,
                                    const std::optional<std::string>& browserName);
    static bool isPasswordManager(std::string_view bundle);
    static bool isCommunicationsHost(std::string_view host);
    // A terminal emulator: by its desktop entry's categories, or by name.
    static bool isTerminal(std::string_view bundle, const std::vector<std::string>& categories);
    static std::optional<Refusal> refusal(std::string_view bundle, bool isBrowser, const std::optional<std::string>& host,
                                          const std::vector<std::string>& categories = {});
    // The store category of the desktop entry's categories: a game (Game,
    // or one of its sub-categories such as ArcadeGame) is
    // "public.app-category.games"; nothing else maps.
    static std::optional<std::string> category(const std::vector<std::string>& categories);
    // The store category of an application by its catalogue identifier, from
    // its desktop entry's categories (none known: empty): the lookup the
    // always-allow refusal takes.
    static std::function<std::optional<std::string>(const std::string& bundle)> categoryLookup(
        std::function<std::vector<std::string>(const std::string& bundle)> categoriesOf);
    static bool nameIsTheEvidence(const std::optional<std::string>& category);

private:
    AccessibilityReader& reader_;
    const Clock& clock_;
    Self self_;
    std::function<std::vector<std::string>(const std::string& bundle)> categoriesOf_;
    // When each process was first read (queue only): its tree may still be
    // filling in for a while after the first look.
    std::map<std::int32_t, MonoTime> primed_;
};

template <class T>
std::vector<std::string> WindowText::collectNewest(const T& root, const Node<T>& tree, std::size_t maxNodes, int maxDepth,
                                                   MonoTime deadline, std::size_t enough, const Clock& clock)
{
    std::size_t nodesLeft = maxNodes;
    std::size_t collected = 0;
    std::vector<std::string> pieces;
    const auto visit = [&](const auto& self, const T& node, int depth) -> void {
        // The deadline is tested before each node; one slow message can
        // overrun it by its own time-out.
        if (depth >= maxDepth || nodesLeft == 0 || collected >= enough || clock.uptime() >= deadline) return;
        --nodesLeft;
        const auto role = tree.role(node);
        if (isSecure(role, tree.subrole(node))) return;
        const auto children = tree.children(node);
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (nodesLeft == 0 || collected >= enough) break;
            self(self, *it, depth + 1);
        }
        if (collected >= enough || !role) return;
        if (std::find(textRoles.begin(), textRoles.end(), *role) == textRoles.end()) return;
        const auto value = tree.value(node);
        if (!value) return;
        auto text = collapse(*value);
        if (text.empty()) return;
        collected += Utf8Text::length(text) + 1;
        pieces.push_back(std::move(text));
    };
    visit(visit, root, 0);
    return pieces;
}

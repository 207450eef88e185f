#pragma once

#include "platform/Clock.h"
#include "records/CatalogApp.h"
#include "records/WorkspaceLaunchResource.h"
#include "records/WorkspaceSubject.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

// Reads an entry while it is typed into the workspace editor: completions
// from the installed apps, the open browser tab and the known web apps,
// and, once committed, what it names. Pure; safe from any thread.
namespace WorkspaceEntry {

struct Suggestion {
    struct Installed {
        std::string bundleId;
        bool running = false;
        bool operator==(const Installed&) const = default;
    };
    struct OpenTab {
        bool operator==(const OpenTab&) const = default;
    };
    struct Web {
        bool operator==(const Web&) const = default;
    };
    using Kind = std::variant<Installed, OpenTab, Web>;

    std::string entry; // put into the workspace when taken
    std::string label; // shown
    Kind kind;

    bool operator==(const Suggestion&) const = default;
    std::string id() const { return label + "|" + entry; }
};

struct Resolution {
    enum class Kind { installed, site, web, ambiguous, unknown };

    Kind kind = Kind::unknown;
    std::optional<CatalogApp> app; // installed, ambiguous
    std::optional<std::string> host; // site, web, ambiguous

    bool operator==(const Resolution&) const = default;
};

inline constexpr std::size_t kEditorLimit = 4; // what the workspace editor asks for

// Installed apps, then the open tab, then web apps, each subject once and
// none already `present`; nothing for a key under two characters.
std::vector<Suggestion> suggestions(std::string_view typed, const std::vector<CatalogApp>& catalog,
    const std::optional<std::string>& tabHost, const std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>& present,
    std::size_t limit);

// A site for a dotted entry; an installed app, unless the word is also a
// web app's and carries no qualifier (then ambiguous); a web app; or
// unknown.
Resolution resolve(std::string_view entry, const std::vector<CatalogApp>& catalog);

// The member a committed entry makes, by what it resolves to: the
// installed app's own member (none when its name makes none), a site
// opening the cleaned entry, or else the words as typed (their own letter
// case, keyed by `WorkspaceSubject::ofEntry`, no app, no address, source
// `userSelected`). Nothing for an entry that names nothing.
std::optional<WorkspaceLaunchResource> member(std::string_view entry, const std::vector<CatalogApp>& catalog, WallTime now,
    const std::function<std::string()>& newId);

} // namespace WorkspaceEntry

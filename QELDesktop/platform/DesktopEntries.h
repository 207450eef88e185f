#pragma once

#include "platform/AppFolders.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One application's desktop entry (the [Desktop Entry] group), with the
// keys this program reads. Values are plain text, escapes resolved.
struct DesktopEntry {
    std::string id; // file name below an applications folder, '/' as '-', without ".desktop"
    std::string name;
    std::string startupWMClass;
    std::string exec;
    std::string tryExec;
    std::vector<std::string> mimeTypes;
    std::vector<std::string> categories;
    bool noDisplay = false;
    bool hidden = false;
    std::string icon;
    std::vector<std::string> onlyShowIn;
    std::vector<std::string> notShowIn;
    std::map<std::string, std::string, std::less<>> localizedNames; // Name[<locale>]

    // Name[lang_COUNTRY], then Name[lang], then Name, for a locale such as
    // "de_AT.UTF-8".
    std::string displayName(std::string_view locale) const;
    // OnlyShowIn and NotShowIn against the current desktops (compared
    // ignoring case).
    bool shownIn(const std::vector<std::string>& desktops) const;

    // The program Exec starts (its first word, quotes removed; a leading
    // "env VAR=value" is skipped), empty when there is none.
    std::string program() const;
};

// The desktop entries of the XDG applications folders. The first folder
// that has an id wins, so the user's own entry hides a system one.
class DesktopEntries {
public:
    DesktopEntries() = default;
    explicit DesktopEntries(std::vector<DesktopEntry> entries) : entries_(std::move(entries)) {}

    // Nothing when the text has no [Desktop Entry] group or is not an
    // application.
    static std::optional<DesktopEntry> parse(std::string id, std::string_view text);

    // $XDG_DATA_HOME/applications, then each of $XDG_DATA_DIRS (default
    // /usr/local/share:/usr/share) followed by /applications.
    static std::vector<std::filesystem::path> standardFolders(const AppFolders::Environment& env);
    static DesktopEntries load(const std::vector<std::filesystem::path>& folders);

    const std::vector<DesktopEntry>& all() const { return entries_; }

    // Exact id first, then ignoring case.
    const DesktopEntry* byId(std::string_view id) const;
    // StartupWMClass ignoring case, then the id ignoring case.
    const DesktopEntry* byWindowClass(std::string_view wmClass) const;
    // The entry whose TryExec or Exec program is this executable (a full
    // path compares whole, a bare name by file name).
    const DesktopEntry* byExecutable(const std::filesystem::path& executable) const;
    // Each entry's categories by the catalogue identifier of its id
    // (`AppAliases::bundleIdFor`); the first entry wins.
    std::map<std::string, std::vector<std::string>> categoriesByCatalogueId() const;

private:
    std::vector<DesktopEntry> entries_;
};

/*
 * Reads freedesktop desktop entries from applications folders and answers lookups over them.
 * `load` walks each folder in turn, derives an id from every ".desktop" file's relative path, lets
 * the first folder that holds an id claim it, and parses the file with `parse`, which keeps only
 * the [Desktop Entry] keys it knows and undoes their escapes. The loaded list is then searched
 * linearly by id, window class or executable. The entry methods choose a localized name, apply
 * OnlyShowIn and NotShowIn, and find the started program through DesktopExec.
 */
#include "platform/DesktopEntries.h"

#include "platform/AppAliases.h"
#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopExec.h"
#include "platform/KeyFile.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

namespace {

using AsciiText::equalsIgnoringCase;

// The string escapes of desktop entries: \s \n \t \r \\.
std::string unescape(std::string_view value)
{
    // "a\sb" gives "a b"; an unknown escape such as "\x" is kept as both characters, and a
    // trailing backslash is kept.
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: out += '\\'; out += value[i]; break;
        }
    }
    return out;
}

// Splits on ';' and drops empty items, so "A;;B;" gives {"A", "B"}.
std::vector<std::string> splitList(const std::string& value)
{
    std::vector<std::string> out;
    std::string item;
    for (char c : value) {
        if (c == ';') {
            if (!item.empty()) out.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    if (!item.empty()) out.push_back(item);
    return out;
}

} // namespace

std::string DesktopEntry::program() const
{
    // An Exec line that cannot be split, for example one with an unclosed quote, gives no program.
    const auto words = DesktopExec::words(exec).value_or(std::vector<std::string>{});
    std::size_t i = 0;
    // "env LANG=C foo --x" gives "foo": env and each following NAME=value word are skipped.
    if (i < words.size() && (words[i] == "env" || words[i] == "/usr/bin/env")) {
        ++i;
        while (i < words.size() && words[i].find('=') != std::string::npos) ++i;
    }
    return i < words.size() ? words[i] : std::string();
}

std::string DesktopEntry::displayName(std::string_view locale) const
{
    // "de_AT.UTF-8@euro": lang_COUNTRY, then lang, then the plain name.
    std::string tag(locale.substr(0, locale.find_first_of(".@")));
    // "de_AT.UTF-8@euro" tries "de_AT", then "de". An empty localized value is passed over, and a
    // tag with no '_' is simply looked up a second time.
    for (int pass = 0; pass < 2 && !tag.empty(); ++pass) {
        if (const auto found = localizedNames.find(tag); found != localizedNames.end() && !found->second.empty()) return found->second;
        tag = tag.substr(0, tag.find('_'));
    }
    return name;
}

bool DesktopEntry::shownIn(const std::vector<std::string>& desktops) const
{
    const auto listed = [&](const std::vector<std::string>& list) {
        return std::any_of(desktops.begin(), desktops.end(), [&](const std::string& d) {
            return std::any_of(list.begin(), list.end(), [&](const std::string& item) { return equalsIgnoringCase(item, d); });
        });
    };
    // A non-empty OnlyShowIn needs a match among the desktops, so an empty desktop list hides such
    // an entry. Any NotShowIn match hides it too.
    if (!onlyShowIn.empty() && !listed(onlyShowIn)) return false;
    return !listed(notShowIn);
}

std::optional<DesktopEntry> DesktopEntries::parse(std::string id, std::string_view text)
{
    DesktopEntry entry;
    entry.id = std::move(id);
    std::string type;
    const bool sawMain = KeyFile::forEachKey(text, "Desktop Entry", [&](std::string_view key, std::string_view raw) {
        const auto value = unescape(raw);
        // Values are unescaped before they are stored. NoDisplay and Hidden are set only by
        // exactly "true", and "Name[de]" is stored under "de".
        if (key == "Type") type = value;
        else if (key == "Name") entry.name = value;
        else if (key == "StartupWMClass") entry.startupWMClass = value;
        else if (key == "Exec") entry.exec = value;
        else if (key == "TryExec") entry.tryExec = value;
        else if (key == "MimeType") entry.mimeTypes = splitList(value);
        else if (key == "Categories") entry.categories = splitList(value);
        else if (key == "NoDisplay") entry.noDisplay = value == "true";
        else if (key == "Hidden") entry.hidden = value == "true";
        else if (key == "Icon") entry.icon = value;
        else if (key == "OnlyShowIn") entry.onlyShowIn = splitList(value);
        else if (key == "NotShowIn") entry.notShowIn = splitList(value);
        else if (key.starts_with("Name[") && key.ends_with("]")) entry.localizedNames[std::string(key.substr(5, key.size() - 6))] = value;
    });
    // With no main group or a Type other than Application, no entry is made.
    if (!sawMain || type != "Application") return std::nullopt;
    return entry;
}

std::vector<std::filesystem::path> DesktopEntries::standardFolders(const AppFolders::Environment& env)
{
    std::vector<std::filesystem::path> out;
    if (auto folders = AppFolders::fromEnvironment(env)) out.push_back(folders->dataHome / "applications");
    std::string dirs = env("XDG_DATA_DIRS").value_or("");
    // An unset or empty XDG_DATA_DIRS falls back to the default pair, and relative items are
    // dropped.
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    std::string item;
    std::istringstream parts(dirs);
    while (std::getline(parts, item, ':')) {
        if (!item.empty() && item.front() == '/') out.push_back(std::filesystem::path(item) / "applications");
    }
    return out;
}

DesktopEntries DesktopEntries::load(const std::vector<std::filesystem::path>& folders)
{
    std::vector<DesktopEntry> entries;
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        // An error while walking a folder ends the walk of that folder without reporting it; files
        // found before the error are still used.
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        }
        // Files are sorted so that ids, and the order of entries, do not depend on the directory's
        // listing order.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            // "kde/foo.desktop" below the folder becomes the id "kde-foo".
            std::string id = std::filesystem::relative(file, folder, ec).replace_extension().string();
            if (ec) continue;
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is claimed before the file is read, so an unreadable file, a non-application
            // or a Hidden entry in an earlier folder still masks the same id in later folders.
            if (!seen.insert(id).second) continue; // an earlier folder has it
            const auto text = AtomicFile::read(file);
            if (!text) continue;
            if (auto entry = parse(id, *text); entry && !entry->hidden) entries.push_back(std::move(*entry));
        }
    }
    return DesktopEntries(std::move(entries));
}

const DesktopEntry* DesktopEntries::byId(std::string_view id) const
{
    for (const auto& e : entries_) {
        if (e.id == id) return &e;
    }
    for (const auto& e : entries_) {
        // Runs only after no exact match exists in any entry, so an exact id always takes
        // precedence over a case-only match.
        if (equalsIgnoringCase(e.id, id)) return &e;
    }
    return nullptr;
}

const DesktopEntry* DesktopEntries::byWindowClass(std::string_view wmClass) const
{
    // An empty class matches nothing, and entries are searched in load order.
    if (wmClass.empty()) return nullptr;
    for (const auto& e : entries_) {
        if (equalsIgnoringCase(e.startupWMClass, wmClass)) return &e;
    }
    for (const auto& e : entries_) {
        if (equalsIgnoringCase(e.id, wmClass)) return &e;
    }
    return nullptr;
}

const DesktopEntry* DesktopEntries::byExecutable(const std::filesystem::path& executable) const
{
    if (executable.empty()) return nullptr;
    // An interpreter or launcher runs many programs, so it names none.
    static const std::set<std::string> kLaunchers = {"sh", "bash", "python", "python3", "perl", "java", "node", "flatpak", "snap"};
    const auto matches = [&](const std::string& program) {
        // A program named after an interpreter or launcher never matches; only its file name is
        // checked, so "/usr/bin/python3" is excluded as well.
        if (program.empty() || kLaunchers.count(std::filesystem::path(program).filename().string())) return false;
        const std::filesystem::path p(program);
        // "/usr/bin/foo" must equal the executable exactly, while "foo" matches "/opt/x/foo" by
        // file name.
        return p.is_absolute() ? p == executable : p.filename() == executable.filename();
    };
    for (const auto& e : entries_) {
        if (matches(e.tryExec) || matches(e.program())) return &e;
    }
    return nullptr;
}

std::map<std::string, std::vector<std::string>> DesktopEntries::categoriesByCatalogueId() const
{
    std::map<std::string, std::vector<std::string>> categories;
    // `emplace` keeps the first entry that maps to each catalogue id.
    for (const auto& entry : entries_) categories.emplace(AppAliases::bundleIdFor(entry.id), entry.categories);
    return categories;
}

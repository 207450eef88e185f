/*
 * Derives a desktop id and a readable name for a window's program from window properties, /proc
 * texts and the desktop entries. Helpers parse the systemd unit names in a cgroup file and the
 * [Application] section of a Flatpak info file; desktopId tries each source in a fixed order and
 * returns the first hit; identify turns that id into a catalogue bundle id through AppAliases and
 * picks a name. Everything works on strings passed in, with no I/O.
 */
#include "platform/AppIdentityRules.h"

#include "platform/AppAliases.h"

#include <sstream>
#include <vector>

namespace AppIdentityRules {

namespace {

bool endsWith(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// systemd escapes a '-' inside a name as "\x2d" (and other bytes alike).
std::string unescapeUnit(std::string_view s)
{
    // Decodes each "\xHH" into one byte, e.g. "org.x\x2dy" becomes "org.x-y"; a backslash not
    // followed by that form is copied as is.
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            const std::string hex(s.substr(i + 2, 2));
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::vector<std::string_view> split(std::string_view s, char sep)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Runs one past the end so the last piece is emitted; empty pieces are kept, so "/a/b" splits
    // into "", "a" and "b".
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

bool isSandboxUnit(std::string_view unit)
{
    return unit.rfind("snap.", 0) == 0 || unit.rfind("app-flatpak-", 0) == 0;
}

std::optional<std::string> unitAppId(std::string_view unit)
{
    // Example: "snap.foo.bar-123.scope" loses "snap." and ".scope", splits into "foo" and
    // "bar-123", drops the tail after the last '-', and gives "foo_bar".
    if (unit.rfind("snap.", 0) == 0 && endsWith(unit, ".scope")) {
        const auto parts = split(unit.substr(5, unit.size() - 5 - 6), '.');
        if (parts.size() < 2 || parts[0].empty()) return std::nullopt;
        auto app = parts[1];
        app = app.substr(0, app.rfind('-')); // the random tail
        if (app.empty()) return std::nullopt;
        return std::string(parts[0]) + "_" + std::string(app);
    }
    if (unit.rfind("app-", 0) != 0) return std::nullopt;
    std::string_view id;
    if (endsWith(unit, ".scope")) {
        // app[-LAUNCHER]-ID-RANDOM.scope; a '-' inside ID is escaped.
        const auto parts = split(unit.substr(0, unit.size() - 6), '-');
        if (parts.size() < 3) return std::nullopt;
        // The id is the second-to-last piece whatever launcher precedes it:
        // "app-gnome-foo-1234.scope" gives "foo", "app-ID-N.scope" gives "ID". Splitting on '-'
        // works only because a '-' inside the id is escaped.
        id = parts[parts.size() - 2];
    } else if (endsWith(unit, ".service")) {
        // app[-LAUNCHER]-ID[@RANDOM].service
        auto name = unit.substr(0, unit.size() - 8);
        name = name.substr(0, name.find('@'));
        const auto parts = split(name, '-');
        if (parts.size() < 2) return std::nullopt;
        id = parts.back();
    } else {
        return std::nullopt;
    }
    if (id.empty()) return std::nullopt;
    return unescapeUnit(id);
}

std::optional<std::string> nonEmpty(const std::optional<std::string>& s)
{
    if (s && !s->empty()) return s;
    return std::nullopt;
}

std::string withoutDesktopSuffix(std::string id)
{
    if (endsWith(id, ".desktop")) id.resize(id.size() - 8);
    return id;
}

std::optional<std::string> appIdInCgroup(std::string_view cgroup, bool sandboxOnly)
{
    std::istringstream lines{std::string(cgroup)};
    std::string line;
    while (std::getline(lines, line)) {
        // "ID:CONTROLLERS:/user.slice/.../app-gnome-firefox-1234.scope": the
        // innermost unit of the path names the application.
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? std::string::npos : line.find(':', first + 1);
        // A line without two colons is skipped; a unified-hierarchy line reads "0::/path", so the
        // path starts right after the second colon.
        if (second == std::string::npos) continue;
        const auto path = std::string_view(line).substr(second + 1);
        const auto segments = split(path, '/');
        // Segments are tried innermost first; the empty one before the leading '/' and slices that
        // are not units yield nothing. In sandbox-only mode other units are passed over, not
        // treated as the end of the search.
        for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
            if (sandboxOnly && !isSandboxUnit(*it)) continue;
            if (auto id = unitAppId(*it)) return id;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> cgroupAppId(std::string_view cgroup) { return appIdInCgroup(cgroup, false); }

std::optional<std::string> sandboxAppId(std::string_view cgroup) { return appIdInCgroup(cgroup, true); }

std::optional<std::string> flatpakAppId(std::string_view flatpakInfo)
{
    std::istringstream lines{std::string(flatpakInfo)};
    std::string line;
    bool inApplication = false;
    while (std::getline(lines, line)) {
        // Any section header switches the state, so a name= line counts only between
        // "[Application]" and the next header; an empty "name=" is skipped.
        if (!line.empty() && line.front() == '[') {
            inApplication = line.rfind("[Application]", 0) == 0;
            continue;
        }
        if (inApplication && line.rfind("name=", 0) == 0 && line.size() > 5) return line.substr(5);
    }
    return std::nullopt;
}

std::optional<std::string> desktopId(const WindowClues& window, const ProcessClues& process, const DesktopEntries& entries)
{
    if (auto id = nonEmpty(window.gtkApplicationId)) return id;
    // A desktop file name may end in ".desktop"; it is cut so the id matches what the other
    // sources give.
    if (auto file = nonEmpty(window.kdeDesktopFile)) return withoutDesktopSuffix(*file);
    if (auto id = sandboxAppId(process.cgroup)) return id;
    if (process.flatpakInfo) {
        if (auto id = flatpakAppId(*process.flatpakInfo)) return id;
    }
    // The class string of WM_CLASS is tried before the instance string.
    for (const auto& wmClass : {window.wmClassClass, window.wmClassInstance}) {
        if (!wmClass) continue;
        if (const auto* entry = entries.byWindowClass(*wmClass)) return entry->id;
    }
    if (auto id = cgroupAppId(process.cgroup)) return id;
    if (process.executable) {
        if (const auto* entry = entries.byExecutable(*process.executable)) return entry->id;
    }
    return std::nullopt;
}

AppIdentity::Identity identify(const WindowClues& window, const ProcessClues& process, const DesktopEntries& entries)
{
    AppIdentity::Identity identity;
    const auto id = desktopId(window, process, entries);
    // When an entry is found, its own id rather than the raw one goes through AppAliases.
    const DesktopEntry* entry = id ? entries.byId(*id) : nullptr;
    if (id) identity.bundleId = AppAliases::bundleIdFor(entry ? entry->id : *id);
    // The name falls back from the entry's name to the WM_CLASS class to the process's command;
    // bundleId stays absent whenever no id was found.
    if (entry && !entry->name.empty()) identity.name = entry->name;
    else if (auto cls = nonEmpty(window.wmClassClass)) identity.name = cls;
    else if (auto command = nonEmpty(process.command)) identity.name = command;
    return identity;
}

} // namespace AppIdentityRules

/*
 * Serves WorkspaceSystem on a Linux desktop from two sources: desktop entries, read through a
 * cache that installedApps refreshes, and the live window stacking from WindowControl, which
 * owners groups by process for each bundle id. Catalogue, launch, open and iconName go through
 * entries and entryFor; every window operation first calls owners and then acts on the windows it
 * returns. The cache is the only state guarded by cacheLock_.
 */
#include "workspace/launch/LiveWorkspaceSystem.h"

#include "platform/AppAliases.h"
#include "platform/DesktopExec.h"
#include "platform/MimeApps.h"
#include "platform/Utf8Text.h"
#include "workspace/model/WorkspaceExclusions.h"
#include "workspace/model/WorkspaceURL.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

std::optional<std::string> variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool startDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const auto& argument : arguments) list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), list);
}

// TryExec: an absolute path that can run, or a name found on PATH.
bool runnable(const std::string& program)
{
    // An entry without TryExec has an empty value here and is treated as runnable.
    if (program.empty()) return true;
    if (program.front() == '/') return ::access(program.c_str(), X_OK) == 0;
    // When PATH is unset, a fixed list of standard folders is searched; empty PATH items are
    // skipped.
    std::istringstream path(variable("PATH").value_or("/usr/local/bin:/usr/bin:/bin"));
    std::string folder;
    while (std::getline(path, folder, ':')) {
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

std::vector<std::string> arguments(const DesktopEntry& entry, const std::optional<std::string>& address, std::string_view locale)
{
    auto list = DesktopExec::arguments(entry.exec, {address, entry.displayName(locale), entry.icon, {}});
    // A failed Exec expansion becomes an empty list, which every caller treats as a failed start.
    return list.value_or(std::vector<std::string>{});
}

} // namespace

LiveWorkspaceSystem::Options LiveWorkspaceSystem::Options::fromProcessEnvironment()
{
    Options options;
    options.applicationFolders = DesktopEntries::standardFolders(variable);
    options.mimeAppsFiles = MimeApps::files(variable);
    // Empty items are dropped, so "GNOME::X" gives the desktops GNOME and X.
    std::istringstream desktops(variable("XDG_CURRENT_DESKTOP").value_or(""));
    std::string desktop;
    while (std::getline(desktops, desktop, ':')) {
        if (!desktop.empty()) options.desktops.push_back(desktop);
    }
    // LC_ALL wins over LC_MESSAGES, which wins over LANG; with none of them set the locale is
    // empty.
    options.locale = variable("LC_ALL").value_or(variable("LC_MESSAGES").value_or(variable("LANG").value_or("")));
    options.ownPid = static_cast<std::int32_t>(::getpid());
    return options;
}

LiveWorkspaceSystem::LiveWorkspaceSystem(Options options, const AppIdentity& identity, WindowControl& windows, const Clock& clock, Starter start)
    : options_(std::move(options)), identity_(identity), windows_(windows), clock_(clock), start_(start ? std::move(start) : startDetached)
{
}

bool LiveWorkspaceSystem::usable(const DesktopEntry& entry) const
{
    return !entry.hidden && entry.shownIn(options_.desktops) && runnable(entry.tryExec) && !entry.exec.empty();
}

std::shared_ptr<const DesktopEntries> LiveWorkspaceSystem::entries()
{
    {
        const std::lock_guard guard(cacheLock_);
        // A fresh cache is returned under the lock; otherwise installedApps rebuilds it, and since
        // that always sets cache_, the second read finds it filled.
        if (cache_ && clock_.uptime() - cache_->at < kCatalogueAge) return cache_->entries;
    }
    installedApps();
    const std::lock_guard guard(cacheLock_);
    return cache_->entries;
}

std::vector<CatalogApp> LiveWorkspaceSystem::installedApps()
{
    {
        const std::lock_guard guard(cacheLock_);
        if (cache_ && clock_.uptime() - cache_->at < kCatalogueAge) return cache_->installed;
    }
    // Scanned outside the lock: two overlapping scans both finish and the
    // later one is kept.
    const MonoTime at = clock_.uptime();
    auto loaded = std::make_shared<const DesktopEntries>(DesktopEntries::load(options_.applicationFolders));
    std::map<std::string, CatalogApp> byId;
    for (const auto& entry : loaded->all()) {
        // NoDisplay entries stay out of the catalogue but remain in the cached entries, so
        // entryFor can still launch them.
        if (entry.noDisplay || !usable(entry)) continue;
        const auto bundleId = AppAliases::bundleIdFor(entry.id);
        byId.try_emplace(bundleId, CatalogApp{bundleId, entry.displayName(options_.locale), false}); // the first folder wins
    }
    // A running app replaces an installed entry with the same bundle id and brings its own name
    // and flag.
    for (auto& app : runningApps()) byId[app.bundleId] = std::move(app);
    std::vector<CatalogApp> installed;
    for (auto& [id, app] : byId) installed.push_back(std::move(app));
    // The sort is stable on lower-cased names, so two apps with the same name keep the bundle-id
    // order that the map gave them.
    std::stable_sort(installed.begin(), installed.end(),
        [](const CatalogApp& a, const CatalogApp& b) { return Utf8Text::lowercased(a.name) < Utf8Text::lowercased(b.name); });

    const std::lock_guard guard(cacheLock_);
    cache_ = Catalogue{at, std::move(loaded), installed};
    return installed;
}

const DesktopEntry* LiveWorkspaceSystem::entryFor(const DesktopEntries& entries, const std::string& bundleId) const
{
    // Entries are tried in load order, so the first usable entry that maps to this bundle id wins.
    for (const auto& entry : entries.all()) {
        if (AppAliases::bundleIdFor(entry.id) == bundleId && usable(entry)) return &entry;
    }
    return nullptr;
}

std::optional<std::string> LiveWorkspaceSystem::bundleIdOf(const WindowControl::WindowInfo& window) const
{
    // Windows with no valid pid, or owned by this program, are never attributed to any app.
    if (window.pid <= 0 || window.pid == options_.ownPid) return std::nullopt;
    return identity_.identify(window.pid, window.clues).bundleId;
}

bool LiveWorkspaceSystem::isHeadless(std::int32_t pid) const
{
    // A process whose arguments cannot be read is treated as not headless.
    const auto args = identity_.arguments(pid).value_or(std::vector<std::string>{});
    return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--headless" || a.starts_with("--headless="); });
}

std::vector<CatalogApp> LiveWorkspaceSystem::runningApps()
{
    std::vector<CatalogApp> out;
    std::set<std::string> seen;
    for (const auto& window : windows_.stacking()) {
        if (!window.normal) continue;
        // Windows of this program or with no valid pid get an empty identity and are skipped; each
        // bundle id appears once, at its topmost normal window.
        const auto identity = window.pid > 0 && window.pid != options_.ownPid ? identity_.identify(window.pid, window.clues)
                                                                                : AppIdentity::Identity{};
        if (!identity.bundleId || !identity.name || identity.name->empty()) continue;
        if (seen.insert(*identity.bundleId).second) out.push_back({*identity.bundleId, *identity.name, true});
    }
    return out;
}

std::vector<LiveWorkspaceSystem::Owner> LiveWorkspaceSystem::owners(const std::string& bundleId)
{
    std::vector<Owner> out;
    for (const auto& window : windows_.stacking()) {
        if (!window.normal || bundleIdOf(window) != bundleId) continue;
        auto found = std::find_if(out.begin(), out.end(), [&](const Owner& o) { return o.pid == window.pid; });
        if (found == out.end()) {
            // The headless check runs only when a pid first appears. A skipped pid is never added,
            // so each of its later windows is checked again. Every owner that is kept has at least
            // one window, which callers rely on when they take windows.front().
            if (isHeadless(window.pid)) continue;
            out.push_back({window.pid, {}});
            found = out.end() - 1;
        }
        found->windows.push_back(window);
    }
    return out;
}

std::optional<std::string> LiveWorkspaceSystem::defaultBrowserBundleId()
{
    const auto known = entries();
    // Only a handler that is among the known entries and is usable is accepted as the default.
    const auto id = MimeApps::defaultFor("x-scheme-handler/https", options_.mimeAppsFiles, [&](const std::string& desktopId) {
        const auto* entry = known->byId(desktopId);
        return entry != nullptr && usable(*entry);
    });
    if (!id) return std::nullopt;
    return AppAliases::bundleIdFor(known->byId(*id)->id);
}

std::optional<std::string> LiveWorkspaceSystem::frontmostBundleId()
{
    const auto active = windows_.activeWindow();
    if (!active) return std::nullopt;
    for (const auto& window : windows_.stacking()) {
        if (window.window == *active) return bundleIdOf(window);
    }
    return std::nullopt;
}

bool LiveWorkspaceSystem::launch(const std::string& bundleId)
{
    const auto known = entries();
    const auto* entry = entryFor(*known, bundleId);
    if (!entry) return false;
    // With no window owner the app is started from its Exec line, whose first element is the
    // program; otherwise its windows are shown and the first one is activated.
    if (owners(bundleId).empty()) {
        const auto args = arguments(*entry, std::nullopt, options_.locale);
        if (args.empty()) return false;
        return start_(args.front(), std::vector<std::string>(args.begin() + 1, args.end()));
    }
    unhide(bundleId);
    // Owners are read again after unhiding, because unhiding can change the windows' state.
    const auto again = owners(bundleId);
    return !again.empty() && windows_.activate(again.front().windows.front().window);
}

bool LiveWorkspaceSystem::open(const std::string& address, const std::optional<std::string>& browserBundleId)
{
    const auto handOff = WorkspaceURL::forHandOff(address);
    if (!handOff) return false;
    if (browserBundleId) {
        const auto known = entries();
        const auto* entry = entryFor(*known, *browserBundleId);
        // The chosen browser is started with the address only when its Exec line takes one; in
        // every other case the address goes to xdg-open.
        if (entry && DesktopExec::takesAddress(entry->exec)) {
            const auto args = arguments(*entry, *handOff, options_.locale);
            if (!args.empty()) return start_(args.front(), std::vector<std::string>(args.begin() + 1, args.end()));
        }
    }
    return start_("xdg-open", {*handOff});
}

std::vector<std::int32_t> LiveWorkspaceSystem::windowOwners(const std::string& bundleId)
{
    std::vector<std::int32_t> out;
    for (const auto& owner : owners(bundleId)) out.push_back(owner.pid);
    return out;
}

int LiveWorkspaceSystem::fullScreenWindowCount(const std::string& bundleId)
{
    const auto found = owners(bundleId);
    if (found.empty()) return 0;
    const auto& windows = found.front().windows;
    // Only the first owner's windows are counted.
    return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](const auto& w) { return w.fullScreen; }));
}

bool LiveWorkspaceSystem::leaveFullScreen(const std::string& bundleId)
{
    if (!WorkspaceExclusions::mayHide(bundleId)) return false;
    bool any = false;
    for (const auto& owner : owners(bundleId)) {
        for (const auto& window : owner.windows) {
            if (window.fullScreen && windows_.setFullScreen(window.window, false)) any = true;
        }
    }
    return any;
}

bool LiveWorkspaceSystem::enterFullScreen(const std::string& bundleId)
{
    const auto found = owners(bundleId);
    if (found.empty()) return false;
    const auto window = found.front().windows.front().window;
    // The window is activated before the full-screen request is made.
    windows_.activate(window);
    return windows_.setFullScreen(window, true);
}

bool LiveWorkspaceSystem::hide(const std::string& bundleId)
{
    if (!WorkspaceExclusions::mayHide(bundleId)) return false;
    for (const auto& owner : owners(bundleId)) {
        for (const auto& window : owner.windows) {
            if (!window.hidden) windows_.iconify(window.window);
        }
    }
    // The answer comes from checking again, so a window that did not iconify makes it false.
    return isHidden(bundleId);
}

bool LiveWorkspaceSystem::isHidden(const std::string& bundleId)
{
    const auto found = owners(bundleId);
    // An app with no windows is not reported as hidden.
    if (found.empty()) return false;
    return std::all_of(found.begin(), found.end(), [&](const Owner& owner) {
        return std::all_of(owner.windows.begin(), owner.windows.end(), [&](const auto& w) { return windows_.isHidden(w.window); });
    });
}

bool LiveWorkspaceSystem::unhide(const std::string& bundleId)
{
    bool any = false;
    for (const auto& owner : owners(bundleId)) {
        bool shown = true;
        // Bottom first, so the topmost window ends in front.
        for (auto it = owner.windows.rbegin(); it != owner.windows.rend(); ++it) {
            // An owner with no hidden windows counts as shown; the result is true when at least
            // one owner's hidden windows were all activated.
            if (it->hidden) shown = windows_.activate(it->window) && shown;
        }
        any = any || shown;
    }
    return any;
}

void LiveWorkspaceSystem::activate(const std::string& bundleId)
{
    const auto found = owners(bundleId);
    if (!found.empty()) windows_.activate(found.front().windows.front().window);
}

std::optional<std::string> LiveWorkspaceSystem::iconName(const std::string& bundleId)
{
    const auto all = entries();
    const auto* entry = all ? entryFor(*all, bundleId) : nullptr;
    // An entry with an empty Icon value gives no name.
    if (!entry || entry->icon.empty()) return std::nullopt;
    return entry->icon;
}

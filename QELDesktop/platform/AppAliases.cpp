/*
 * Maps the application ids a Linux desktop reports onto the identifiers the catalogues use, from
 * one fixed table of string literals. catalogueId scans the table for a case-insensitive match,
 * bundleIdFor falls back to the id it was given, and communicationsIds collects the catalogue ids
 * of the rows marked as communications. All three only read the same constant table, so they need
 * no call order and share no changing state.
 */
#include "platform/AppAliases.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <array>

namespace AppAliases {

namespace {

// Only rows that set communications explicitly feed communicationsIds; every other row keeps the
// default and serves naming alone.
enum class Role { other, communications };

// One table row. Both views point at string literals, so they, and any view handed out from them,
// stay valid for the whole run.
struct Alias {
    std::string_view linuxId;
    std::string_view catalogueId;
    // Mail, chat and meeting programs the catalogues cannot name are marked
    // here; those they name are known by their catalogue id.
    Role role = Role::other;
};

// Several Linux ids may share one catalogue id, and a row whose two ids are equal lets catalogueId
// recognise an id already in catalogue form. The scan stops at the first match, so a later row
// whose Linux id differs only in letter case from an earlier one would never be reached.
constexpr std::array kAliases = {
    Alias{"google-chrome", "com.google.Chrome"},
    Alias{"com.google.Chrome", "com.google.Chrome"},
    Alias{"google-chrome-beta", "com.google.Chrome.beta"},
    Alias{"google-chrome-unstable", "com.google.Chrome.canary"},
    Alias{"chromium", "org.chromium.Chromium"},
    Alias{"chromium-browser", "org.chromium.Chromium"},
    Alias{"chromium_chromium", "org.chromium.Chromium"},
    Alias{"org.chromium.Chromium", "org.chromium.Chromium"},
    Alias{"brave-browser", "com.brave.Browser"},
    Alias{"com.brave.Browser", "com.brave.Browser"},
    Alias{"brave-browser-beta", "com.brave.Browser.beta"},
    Alias{"brave-browser-nightly", "com.brave.Browser.nightly"},
    Alias{"microsoft-edge", "com.microsoft.edgemac"},
    Alias{"com.microsoft.Edge", "com.microsoft.edgemac"},
    Alias{"microsoft-edge-beta", "com.microsoft.edgemac.Beta"},
    Alias{"vivaldi-stable", "com.vivaldi.Vivaldi"},
    Alias{"com.vivaldi.Vivaldi", "com.vivaldi.Vivaldi"},
    Alias{"opera", "com.operasoftware.Opera"},
    Alias{"com.opera.Opera", "com.operasoftware.Opera"},
    Alias{"yandex-browser", "ru.yandex.desktop.yandex-browser"},
    Alias{"naver-whale", "com.naver.Whale"},
    Alias{"thorium-browser", "com.pushplaybang.Thorium"},
    Alias{"firefox", "org.mozilla.firefox"},
    Alias{"firefox-esr", "org.mozilla.firefox"},
    Alias{"firefox_firefox", "org.mozilla.firefox"},
    Alias{"org.mozilla.firefox", "org.mozilla.firefox"},
    Alias{"firefox-developer-edition", "org.mozilla.firefoxdeveloperedition"},
    Alias{"firefox-devedition", "org.mozilla.firefoxdeveloperedition"},
    Alias{"firefox-nightly", "org.mozilla.nightly"},
    Alias{"librewolf", "org.mozilla.librewolf"},
    Alias{"io.gitlab.librewolf-community", "org.mozilla.librewolf"},
    Alias{"floorp", "org.mozilla.floorp"},
    Alias{"one.ablaze.floorp", "org.mozilla.floorp"},
    Alias{"app.zen_browser.zen", "app.zen-browser.zen"},
    Alias{"waterfox", "net.waterfox.waterfox"},
    Alias{"torbrowser", "org.torproject.torbrowser"},
    Alias{"org.torproject.torbrowser-launcher", "org.torproject.torbrowser"},
    Alias{"slack", "com.tinyspeck.slackmacgap"},
    Alias{"com.slack.Slack", "com.tinyspeck.slackmacgap"},
    Alias{"discord", "com.hnc.Discord"},
    Alias{"com.discordapp.Discord", "com.hnc.Discord"},
    Alias{"signal-desktop", "org.whispersystems.signal-desktop"},
    Alias{"org.signal.Signal", "org.whispersystems.signal-desktop"},
    Alias{"org.telegram.desktop", "org.telegram.desktop"},
    Alias{"Zoom", "com.zoom.xos"},
    Alias{"us.zoom.Zoom", "com.zoom.xos"},
    Alias{"thunderbird", "org.mozilla.Thunderbird", Role::communications},
    Alias{"org.mozilla.Thunderbird", "org.mozilla.Thunderbird", Role::communications},
    Alias{"org.gnome.Evolution", "org.gnome.Evolution", Role::communications},
    Alias{"org.gnome.Geary", "org.gnome.Geary", Role::communications},
    Alias{"org.kde.kmail2", "org.kde.kmail2", Role::communications},
    Alias{"im.riot.Riot", "im.riot.Riot", Role::communications},
    Alias{"teams-for-linux", "com.microsoft.teams2"},
    Alias{"spotify", "com.spotify.client"},
    Alias{"com.spotify.Client", "com.spotify.client"},
    Alias{"steam", "com.valvesoftware.steam"},
    Alias{"com.valvesoftware.Steam", "com.valvesoftware.steam"},
    Alias{"code", "com.microsoft.VSCode"},
    Alias{"com.visualstudio.code", "com.microsoft.VSCode"},
    Alias{"code-insiders", "com.microsoft.VSCodeInsiders"},
    Alias{"sublime_text", "com.sublimetext.4"},
    Alias{"com.sublimetext.three", "com.sublimetext.4"},
    Alias{"dev.zed.Zed", "dev.zed.Zed"},
    Alias{"jetbrains-idea", "com.jetbrains.intellij"},
    Alias{"jetbrains-idea-ce", "com.jetbrains.intellij"},
    Alias{"org.keepassxc.KeePassXC", "org.keepassxc.keepassxc"},
    Alias{"1password", "com.1password.1password"},
    Alias{"bitwarden", "com.bitwarden.desktop"},
    Alias{"com.bitwarden.desktop", "com.bitwarden.desktop"},
    Alias{"enpass", "in.sinew.Enpass-Desktop"},
    Alias{"proton-pass", "me.proton.pass.electron"},
    Alias{"obsidian", "md.obsidian"},
    Alias{"md.obsidian.Obsidian", "md.obsidian"},
};

} // namespace

std::optional<std::string> catalogueId(std::string_view desktopId)
{
    // Linear scan, first hit wins; only ASCII letters are folded, so "Code" matches the row
    // "code".
    for (const auto& alias : kAliases) {
        if (AsciiText::equalsIgnoringCase(alias.linuxId, desktopId)) return std::string(alias.catalogueId);
    }
    return std::nullopt;
}

std::string bundleIdFor(std::string_view desktopId)
{
    // An id the table does not know passes through unchanged, so such a program is still named, by
    // its desktop id.
    if (auto alias = catalogueId(desktopId)) return *alias;
    return std::string(desktopId);
}

std::vector<std::string_view> communicationsIds()
{
    std::vector<std::string_view> ids;
    // Walks the table in order and keeps each catalogue id once: the six communications rows share
    // five catalogue ids, so the result has five entries, in table order.
    for (const auto& alias : kAliases)
        if (alias.role == Role::communications && std::find(ids.begin(), ids.end(), alias.catalogueId) == ids.end())
            ids.push_back(alias.catalogueId);
    return ids;
}

} // namespace AppAliases

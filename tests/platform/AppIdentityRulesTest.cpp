/*
 * Checks how a Linux window is mapped to an app identity. An alias table turns desktop ids into
 * catalogue bundle ids, and an app id can be read from a process's systemd cgroup unit or a
 * sandbox info file. identify works through window and process clues in a fixed precedence.
 * Desktop entries are loaded from the user's and system folders.
 */
#include "TempFolder.h"
#include "platform/AppAliases.h"
#include "platform/AppIdentityRules.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

TEST(AppIdentityRulesTest, AliasesGiveTheCatalogueNamesAndUnknownIdsStayThemselves)
{
    struct Case {
        const char* desktopId;
        const char* bundleId;
    } cases[] = {
        {"google-chrome", "com.google.Chrome"},
        {"google-chrome-unstable", "com.google.Chrome.canary"},
        {"chromium_chromium", "org.chromium.Chromium"},
        {"firefox-esr", "org.mozilla.firefox"},
        {"org.mozilla.firefox", "org.mozilla.firefox"},
        {"com.slack.Slack", "com.tinyspeck.slackmacgap"},
        {"org.telegram.desktop", "org.telegram.desktop"},
        {"signal-desktop", "org.whispersystems.signal-desktop"},
        {"zoom", "com.zoom.xos"}, // ignoring case; the communications table's key
        {"code", "com.microsoft.VSCode"},
        {"org.keepassxc.KeePassXC", "org.keepassxc.keepassxc"},
        {"org.gnome.TextEditor", "org.gnome.TextEditor"},
    };
    // Ids missing from the alias table come back unchanged, as the last row shows.
    for (const auto& c : cases) EXPECT_EQ(AppAliases::bundleIdFor(c.desktopId), c.bundleId) << c.desktopId;
}

TEST(AppIdentityRulesTest, TheSystemdUnitNamesTheApplication)
{
    struct Case {
        const char* cgroup;
        std::optional<std::string> id;
    } cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox-4242.scope\n", "firefox"},
        {"0::/user.slice/user@1000.service/app.slice/app-gnome-google\\x2dchrome-77.scope\n", "google-chrome"},
        {"0::/user.slice/user@1000.service/app.slice/app-org.kde.konsole@0a1b.service\n", "org.kde.konsole"},
        {"0::/user.slice/user@1000.service/app.slice/app-flatpak-com.slack.Slack-9.scope\n", "com.slack.Slack"},
        {"0::/user.slice/user@1000.service/app.slice/snap.firefox.firefox-1a2b.scope\n", "firefox_firefox"},
        {"12:pids:/\n1:name=systemd:/user.slice/user@1000.service/app.slice/app-gnome-org.gnome.Terminal-3.scope\n", "org.gnome.Terminal"},
        {"0::/user.slice/user@1000.service/session.slice/dbus-:1.2-org.a11y.Bus@0.service\n", std::nullopt},
        {"0::/user.slice/user@1000.service/app.slice/vte-spawn-0d1c.scope\n", std::nullopt},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
        {"", std::nullopt},
    };
    // The id is cut out of the app.slice unit name. The launcher or flatpak prefix and the
    // trailing instance number or @instance are dropped, and an escaped \x2d becomes a dash; a
    // snap unit gives its two parts joined by an underscore. A session.slice service, a vte-spawn
    // scope, a session scope and empty text give no id, and a matching line is found even when it
    // is not the first.
    for (const auto& c : cases) EXPECT_EQ(AppIdentityRules::cgroupAppId(c.cgroup), c.id) << c.cgroup;
    // Only the name key in the [Application] section counts; the same key under [Instance] gives
    // nothing.
    EXPECT_EQ(AppIdentityRules::flatpakAppId("[Application]\nname=org.signal.Signal\nruntime=x\n"), "org.signal.Signal");
    EXPECT_EQ(AppIdentityRules::flatpakAppId("[Instance]\nname=nope\n"), std::nullopt);
}

TEST(AppIdentityRulesTest, FirstHitWinsFromToolkitIdToExecutable)
{
    // These entries let identify match by desktop id, by StartupWMClass and by Exec, including a
    // quoted path with a space and a command run through env and an interpreter.
    const DesktopEntries entries({
        DesktopEntry{.id = "slack", .name = "Slack", .startupWMClass = "Slack", .exec = "/usr/bin/slack %U"},
        DesktopEntry{.id = "org.gnome.TextEditor", .name = "Text Editor", .exec = "gnome-text-editor %U"},
        DesktopEntry{.id = "sublime_text", .name = "Sublime Text", .exec = "\"/opt/sublime text/sublime_text\" %F"},
        DesktopEntry{.id = "tool", .name = "Tool", .exec = "env LANG=C python3 /opt/tool.py"},
    });
    using Identity = AppIdentity::Identity;
    struct Case {
        const char* name;
        WindowClues window;
        ProcessClues process;
        Identity expected;
    } cases[] = {
        {"toolkit id", {.gtkApplicationId = "org.gnome.TextEditor", .wmClassClass = "Slack"}, {}, {"org.gnome.TextEditor", "Text Editor"}},
        {"KDE desktop file", {.kdeDesktopFile = "org.kde.kate.desktop"}, {}, {"org.kde.kate", std::nullopt}},
        {"WM_CLASS before the unit it inherited", {.wmClassClass = "Slack"}, {.cgroup = "0::/app.slice/app-gnome-code-1.scope"}, {"com.tinyspeck.slackmacgap", "Slack"}},
        {"the unit when WM_CLASS matches nothing", {.wmClassClass = "Code"}, {.cgroup = "0::/app.slice/app-gnome-code-1.scope"}, {"com.microsoft.VSCode", "Code"}},
        {"a sandbox before WM_CLASS", {.wmClassClass = "Slack"}, {.cgroup = "0::/app.slice/app-flatpak-org.signal.Signal-2.scope"}, {"org.whispersystems.signal-desktop", "Slack"}},
        {"WM_CLASS against StartupWMClass, ignoring case", {.wmClassInstance = "x", .wmClassClass = "SLACK"}, {}, {"com.tinyspeck.slackmacgap", "Slack"}},
        {"WM_CLASS against the desktop id", {.wmClassInstance = "org.gnome.texteditor", .wmClassClass = "Unknown"}, {}, {"org.gnome.TextEditor", "Text Editor"}},
        {"executable against Exec with quotes", {.wmClassClass = "Subl"}, {.executable = "/opt/sublime text/sublime_text"}, {"com.sublimetext.4", "Sublime Text"}},
        {"an interpreter names nothing", {.wmClassClass = "Tk"}, {.executable = "/usr/bin/python3", .command = "python3"}, {std::nullopt, "Tk"}},
        {"nothing known keeps only a name", {}, {.command = "xclock"}, {std::nullopt, "xclock"}},
    };
    // Precedence shown: a toolkit id beats WM_CLASS, a flatpak unit beats WM_CLASS, and WM_CLASS
    // beats a plain systemd unit, which is used only when WM_CLASS matches no entry. Found ids go
    // through the aliases, and the name comes from a matched entry or else from WM_CLASS or the
    // command. An interpreter's executable identifies nothing.
    for (const auto& c : cases) EXPECT_EQ(AppIdentityRules::identify(c.window, c.process, entries), c.expected) << c.name;
}

TEST(AppIdentityRulesTest, DesktopEntriesLoadWithTheUsersEntryWinning)
{
    TempFolder home, system;
    std::filesystem::create_directories(home / "sub");
    ASSERT_TRUE(AtomicFile::write(home / "slack.desktop", "[Desktop Entry]\nType=Application\nName=My Slack\nExec=slack\n"));
    ASSERT_TRUE(AtomicFile::write(system / "slack.desktop", "[Desktop Entry]\nType=Application\nName=Slack\nExec=slack\n"));
    // A file in a subfolder gets an id joining folder and file name with a dash, so this one
    // becomes sub-app.
    ASSERT_TRUE(AtomicFile::write(home / "sub" / "app.desktop",
                                  "# comment\n[Desktop Entry]\nType=Application\nName=Two\\sWords\nMimeType=text/html;x-scheme-handler/https;\n"
                                  "[Desktop Action new]\nName=Not this\n"));
    ASSERT_TRUE(AtomicFile::write(system / "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\n"));
    ASSERT_TRUE(AtomicFile::write(system / "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n"));

    // The earlier folder wins on a duplicate id, so the home copy's name replaces the system one;
    // Type=Link and Hidden=true entries are skipped, leaving two.
    const auto entries = DesktopEntries::load({home.path(), system.path()});
    ASSERT_EQ(entries.all().size(), 2u);
    ASSERT_TRUE(entries.byId("slack"));
    EXPECT_EQ(entries.byId("slack")->name, "My Slack");
    ASSERT_TRUE(entries.byId("sub-app"));
    // \s in a value becomes a space, MimeType splits on semicolons with no empty last item, and
    // keys in a later [Desktop Action] group do not override the main entry's Name.
    EXPECT_EQ(entries.byId("sub-app")->name, "Two Words");
    EXPECT_EQ(entries.byId("sub-app")->mimeTypes, (std::vector<std::string>{"text/html", "x-scheme-handler/https"}));
}

TEST(AppIdentityRulesTest, StandardFoldersFollowTheXdgVariables)
{
    const auto folders = DesktopEntries::standardFolders([](const char* name) -> std::optional<std::string> {
        if (std::string(name) == "HOME") return "/home/u";
        if (std::string(name) == "XDG_DATA_DIRS") return "/a:relative:/b/";
        return std::nullopt;
    });
    // HOME gives .local/share/applications first, then each absolute XDG_DATA_DIRS entry gets
    // applications appended; the relative entry is dropped and a trailing slash does not double
    // up.
    EXPECT_EQ(folders, (std::vector<std::filesystem::path>{"/home/u/.local/share/applications", "/a/applications", "/b/applications"}));
}

/*
 * Tests four platform pieces without touching the real desktop: DesktopExec turning an Exec line
 * into an argument list, DesktopExec::isShell, DesktopEntries reading display keys, and MimeApps
 * choosing a default handler. DesktopExec::arguments takes the Exec text and a Fields value
 * holding an optional address, a name, an icon and an entry path; `%` codes expand from those
 * fields. MimeApps::files builds its search order from an injected environment lookup.
 * MimeApps::defaultFor walks that order with an injected "is it installed" test, so only the
 * temporary folders made here are read.
 */
#include "TempFolder.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopEntries.h"
#include "platform/DesktopExec.h"
#include "platform/MimeApps.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using Args = std::optional<std::vector<std::string>>;

// Each row pairs an Exec line with the fields to expand and the expected list; nullopt means
// arguments refuses the line. From the rows: spaces and tabs split words; `$`, `$(` and backticks
// are never expanded, so `$(touch x)` is simply two words; `%%` gives `%`, `%c` the name, `%k` the
// entry path, and `%i` two words, `--icon` and the icon. A line that runs a shell, quotes an
// address code, lacks an address code while an address is given, leaves a quote open or is blank
// yields nothing.
TEST(DesktopExecTest, ExecLinesBecomeArgumentLists)
{
    // No address, so `%u` and `%U` simply vanish (the "words" row drops `%U`), and a non-empty
    // icon lets `%i` expand.
    const DesktopExec::Fields plain{std::nullopt, "Notes", "notes-icon", "/apps/notes.desktop"};
    // The address carries `%24`, which the expected lists keep as it is: text put in for a code is
    // not scanned for codes again.
    const DesktopExec::Fields address{"https://example.test/?q=%24", "Browser", "", ""};
    struct Case {
        const char* name;
        const char* exec;
        DesktopExec::Fields fields;
        Args expected;
    } cases[] = {
        {"words", "notes  --new\t%U", plain, std::vector<std::string>{"notes", "--new"}},
        {"quotes group and escape", R"(run "a b" "say \"hi\" \\ \$HOME \`id\`")", plain,
            std::vector<std::string>{"run", "a b", R"(say "hi" \ $HOME `id`)"}},
        {"dollar and backticks stay text", "run $(touch x) `id` $HOME", plain,
            std::vector<std::string>{"run", "$(touch", "x)", "`id`", "$HOME"}},
        {"percent signs", "run 100%% %c %k %i", plain,
            std::vector<std::string>{"run", "100%", "Notes", "/apps/notes.desktop", "--icon", "notes-icon"}},
        {"the address is one argument", "browser --new-window %u", address,
            std::vector<std::string>{"browser", "--new-window", "https://example.test/?q=%24"}},
        {"inside a word", "browser --app=%u", address, std::vector<std::string>{"browser", "--app=https://example.test/?q=%24"}},
        {"only once", "browser %U %u", address, std::vector<std::string>{"browser", "https://example.test/?q=%24"}},
        {"deprecated codes vanish", "run %d %n %v file", plain, std::vector<std::string>{"run", "file"}},
        {"env prefix", "env A=1 prog %u", address, std::vector<std::string>{"env", "A=1", "prog", "https://example.test/?q=%24"}},
        {"a code in quotes takes no address", R"(browser "%u")", address, std::nullopt},
        {"a shell takes no address", "sh -c 'open %u'", address, std::nullopt},
        {"env shell takes no address", "/usr/bin/env LANG=C bash -c %u", address, std::nullopt},
        {"no address code", "browser --new-window", address, std::nullopt},
        {"open quote", R"(run "a)", plain, std::nullopt},
        {"empty", "   ", plain, std::nullopt},
    };
    // Streaming the row's name makes a failure say which case broke.
    for (const auto& c : cases) EXPECT_EQ(DesktopExec::arguments(c.exec, c.fields), c.expected) << c.name;
}

// Matching goes by the file name alone: a full path and a bare name both match, while a name that
// merely starts with "sh" does not.
TEST(DesktopExecTest, ShellsAreKnownByFileName)
{
    EXPECT_TRUE(DesktopExec::isShell("/bin/sh"));
    EXPECT_TRUE(DesktopExec::isShell("bash"));
    EXPECT_FALSE(DesktopExec::isShell("/usr/bin/shotwell"));
}

TEST(DesktopExecTest, EntriesKeepTheirDisplayKeys)
{
    // The entry has a plain Name, a language-only Name[de] and a Name[de_AT], so the three lookups
    // below each reach a different key.
    const auto entry = DesktopEntries::parse("org.example.Notes",
        "[Desktop Entry]\nType=Application\nName=Notes\nName[de]=Notizen\nName[de_AT]=Notizerl\nIcon=notes\n"
        "OnlyShowIn=GNOME;XFCE;\nNotShowIn=KDE;\nExec=notes %U\n");
    ASSERT_TRUE(entry);
    // The encoding suffix is dropped and de_AT matches exactly; de_CH has no key of its own and
    // falls back to Name[de]; "C" falls back to plain Name.
    EXPECT_EQ(entry->displayName("de_AT.UTF-8"), "Notizerl");
    EXPECT_EQ(entry->displayName("de_CH.UTF-8"), "Notizen");
    EXPECT_EQ(entry->displayName("C"), "Notes");
    EXPECT_EQ(entry->icon, "notes");
    // "gnome" matches the `GNOME` in OnlyShowIn, so the comparison ignores case. KDE is in
    // NotShowIn. An empty desktop list fails because OnlyShowIn is set.
    EXPECT_TRUE(entry->shownIn({"ubuntu", "gnome"}));
    EXPECT_FALSE(entry->shownIn({"KDE"}));
    EXPECT_FALSE(entry->shownIn({}));
}

TEST(MimeAppsTest, TheFirstFileThatNamesAnInstalledHandlerWins)
{
    // The three folders stand in for the user's config home, the user's data home and one system
    // data folder.
    TempFolder config, data, system;
    // This desktop-specific file comes first in the search, but it names a handler that is not
    // installed, so the search has to go on.
    AtomicFile::write(config / "gnome-mimeapps.list", "[Default Applications]\nx-scheme-handler/https=gone.desktop\n");
    // The Added Associations line does not become the default. In the default list the first id is
    // missing and the second is installed, so the second wins.
    AtomicFile::write(config / "mimeapps.list",
        "[Added Associations]\nx-scheme-handler/https=other.desktop\n[Default Applications]\n"
        "text/html=other.desktop\nx-scheme-handler/https=missing.desktop;firefox.desktop;\n");
    std::filesystem::create_directories(system / "applications");
    AtomicFile::write(system / "applications" / "mimeapps.list", "[Default Applications]\nx-scheme-handler/https=chromium.desktop\n");

    // Stands in for the environment. The relative XDG_CONFIG_DIRS value must be ignored.
    // XDG_CURRENT_DESKTOP "ubuntu:GNOME" yields one lower-cased file per desktop, in that order,
    // ahead of plain mimeapps.list.
    const auto env = [&](const char* name) -> std::optional<std::string> {
        const std::string key = name;
        if (key == "XDG_CONFIG_HOME") return config.path().string();
        if (key == "XDG_DATA_HOME") return data.path().string();
        if (key == "XDG_DATA_DIRS") return system.path().string();
        if (key == "XDG_CONFIG_DIRS") return "relative/ignored";
        if (key == "XDG_CURRENT_DESKTOP") return "ubuntu:GNOME";
        if (key == "HOME") return "/home/someone";
        return std::nullopt;
    };
    const auto files = MimeApps::files(env);
    // Only the first three entries and the last are pinned; the entries in between are not
    // checked.
    ASSERT_GE(files.size(), 5u);
    EXPECT_EQ(files[0], config / "ubuntu-mimeapps.list");
    EXPECT_EQ(files[1], config / "gnome-mimeapps.list");
    EXPECT_EQ(files[2], config / "mimeapps.list");
    EXPECT_EQ(files.back(), system / "applications" / "mimeapps.list");

    const auto installed = [](const std::string& id) { return id == "firefox" || id == "chromium"; };
    // Ids are compared without `.desktop`. The walk skips "gone" in the first file that exists,
    // then takes "firefox" from the second, before the system file is reached.
    EXPECT_EQ(MimeApps::defaultFor("x-scheme-handler/https", files, installed), "firefox");
    // With only "chromium" installed, no id in the config folder qualifies, so the answer comes
    // from the system file at the end of the list.
    EXPECT_EQ(MimeApps::defaultFor("x-scheme-handler/https", files, [](const std::string& id) { return id == "chromium"; }), "chromium");
    EXPECT_FALSE(MimeApps::defaultFor("x-scheme-handler/ftp", files, installed));
}

} // namespace

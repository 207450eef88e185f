#include "sensing/ActivityTitlePolicy.h"

#include <gtest/gtest.h>

namespace {

BrowserTab noHandlers() { return BrowserTab([] { return BrowserTab::Handlers{}; }); }

} // namespace

TEST(ActivityTitlePolicyTest, CommunicationsMatchAnEntryOrAnythingBelowItAfterADot)
{
    struct Case {
        const char* bundle;
        bool expected;
    } cases[] = {
        {"COM.APPLE.MAIL", true},                 // case is ignored
        {"com.apple.mail.compose", true},         // a helper of the same program
        {"com.apple.mailx", false},               // a letter appended is another program
        {"com.tinyspeck.slackmacgap", true},
        {"com.microsoft.VSCode", false},
        {"org.mozilla.Thunderbird", true},        // the same role on Linux
        {"com.zoom.xos", true},                   // what the alias table makes of Zoom
        {"org.gnome.Geary.helper", true},         // marked in the alias table, helpers too
    };
    for (const auto& c : cases) EXPECT_EQ(ActivityTitlePolicy::isCommunications(c.bundle), c.expected) << c.bundle;
}

TEST(ActivityTitlePolicyTest, TitleKeepsOnlyWhatMayLeaveForEachKindOfProgram)
{
    const auto browsers = noHandlers();
    const std::string longTitle(300, 'x');
    struct Case {
        const char* name;
        std::optional<std::string> bundle, host, appName, windowTitle, expected;
    } cases[] = {
        {"browser with a blank host gives its name", "com.apple.Safari", "  ", "Safari", "Secret page", "Safari"},
        {"browser with a host gives the host", "com.google.Chrome", " docs.example.org\n", "Chrome", "Secret page", "docs.example.org"},
        {"browser without host or name gives none", "org.mozilla.firefox", std::nullopt, std::nullopt, "Secret page", std::nullopt},
        {"chat program gives its name, never the window", "com.tinyspeck.slackmacgap", std::nullopt, "Slack", "DM with Ana", "Slack"},
        {"password manager gives its name, never the entry", "org.keepassxc.KeePassXC", std::nullopt, "KeePassXC", "bank.example - Vault", "KeePassXC"},
        {"editor gives its window title cut to 120", "com.microsoft.VSCode", std::nullopt, "Code", longTitle, std::string(120, 'x')},
        {"blank window title falls back to the name", "com.microsoft.VSCode", std::nullopt, " Code ", " \t", "Code"},
        {"blank title and blank name give none", "com.microsoft.VSCode", std::nullopt, " ", "\n", std::nullopt},
        {"no bundle uses the window title", std::nullopt, std::nullopt, "tool", "notes.txt", "notes.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActivityTitlePolicy::title(c.bundle, c.host, c.appName, c.windowTitle, browsers), c.expected) << c.name;
    }
}

TEST(ActivityTitlePolicyTest, CutCountsCharactersAsAPersonSeesThem)
{
    std::string accented;
    for (int i = 0; i < 130; ++i) accented += "e\xCC\x81"; // e + combining acute: one character
    const auto cut = ActivityTitlePolicy::cut(accented);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 120u * 3);
}

#include "FakeBrowserTabReader.h"
#include "FakeRunningApps.h"
#include "sensing/BrowserRoute.h"

#include <gtest/gtest.h>

using BrowserRoute::Process;
using BrowserRoute::Route;

namespace {

BrowserTab::Handlers someHandlers()
{
    BrowserTab::Handlers h;
    h.https = {"org.gnome.Epiphany", "com.example.Reader"};
    h.http = {"org.gnome.Epiphany"};
    h.html = {"org.gnome.Epiphany", "com.example.Reader"};
    return h;
}

AppInstance app(std::int32_t pid, std::string bundle, ActivationPolicy policy = ActivationPolicy::regular)
{
    return {pid, std::move(bundle), "name", std::nullopt, policy};
}

} // namespace

TEST(BrowserTabTest, BrowsersAreTheTablesAndWhatOpensHttpsAddresses)
{
    int asked = 0;
    BrowserTab browsers([&] {
        ++asked;
        return someHandlers();
    });
    EXPECT_TRUE(browsers.isBrowser("com.google.Chrome"));
    EXPECT_EQ(asked, 0); // the tables answer without asking the desktop
    EXPECT_TRUE(browsers.isBrowser("org.mozilla.firefox"));
    EXPECT_TRUE(browsers.isBrowser("com.example.Reader")); // opens https, in no table
    EXPECT_FALSE(browsers.isBrowser("com.microsoft.VSCode"));
    EXPECT_FALSE(browsers.isBrowser("com.google.chrome")); // exact comparison
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(browsers.webBrowsers().count("org.gnome.Epiphany"));
    EXPECT_FALSE(browsers.webBrowsers().count("com.example.Reader")); // no http handler
    EXPECT_TRUE(browsers.webBrowsers().count("com.apple.Safari"));
}

TEST(BrowserTabTest, HandlersComeFromDesktopEntriesUnderTheirCatalogueNames)
{
    DesktopEntry chrome{.id = "google-chrome", .mimeTypes = {"text/html", "x-scheme-handler/http", "x-scheme-handler/https"}};
    DesktopEntry viewer{.id = "org.example.Viewer", .mimeTypes = {"text/html"}};
    const auto handlers = BrowserTab::handlersFrom(DesktopEntries({chrome, viewer}));
    EXPECT_EQ(handlers.https, std::set<std::string>{"com.google.Chrome"});
    EXPECT_EQ(handlers.html, (std::set<std::string>{"com.google.Chrome", "org.example.Viewer"}));
}

TEST(BrowserTabTest, ReadableBrowserIsTheFirstRegularChromiumOrSafari)
{
    using Entry = std::pair<std::optional<std::string>, bool>;
    EXPECT_EQ(BrowserTab::pickReadable({Entry{std::nullopt, true}, Entry{"org.mozilla.firefox", true},
                                        Entry{"com.google.Chrome", false}, Entry{"com.brave.Browser", true},
                                        Entry{"com.apple.Safari", true}}),
              "com.brave.Browser");
    EXPECT_EQ(BrowserTab::pickReadable({Entry{"org.mozilla.firefox", true}}), std::nullopt);
}

TEST(BrowserTabTest, DecideReadsTheUsersInstanceOnlyWhenAHeadlessOneRunsBeside)
{
    struct Case {
        const char* name;
        std::vector<Process> processes;
        std::optional<std::int32_t> frontmost;
        Route expected;
    } cases[] = {
        {"no instance", {}, std::nullopt, Route::byName()},
        {"several regular instances", {{10, false, false}, {11, false, false}}, 11, Route::byName()},
        {"headless beside a regular one", {{10, true, false}, {11, false, false}}, std::nullopt, Route::toPid(11)},
        {"the frontmost regular one wins", {{10, true, false}, {11, false, false}, {12, false, false}}, 12, Route::toPid(12)},
        {"frontmost not a candidate", {{10, true, false}, {11, false, false}}, 10, Route::toPid(11)},
        {"only headless", {{10, true, false}}, 10, Route::unreadable()},
        {"headless and prohibited", {{10, true, false}, {11, false, true}}, 11, Route::unreadable()},
    };
    for (const auto& c : cases) EXPECT_EQ(BrowserRoute::decide(c.processes, c.frontmost), c.expected) << c.name;
}

class ActiveTabReaderTest : public ::testing::Test {
protected:
    FakeRunningApps apps;
    FakeBrowserTabReader reader;
    std::set<std::int32_t> headless;
    BrowserTab browsers{[] { return someHandlers(); }};
    ActiveTabReader tabs{browsers, apps, reader, [this](std::int32_t pid, std::optional<WallTime>) { return headless.count(pid) > 0; }};
};

TEST_F(ActiveTabReaderTest, EachBrowserFamilyTakesItsPath)
{
    reader.byName["com.google.Chrome"] = {"https://a.example", "A"};
    apps.add(app(10, "com.google.Chrome"));
    apps.add(app(11, "com.google.Chrome"));
    EXPECT_EQ(tabs.read("com.google.Chrome"), (BrowserTab::Tab{"https://a.example", "A"}));
    EXPECT_EQ(tabs.read("org.mozilla.firefox"), std::nullopt);  // never read
    EXPECT_EQ(tabs.read("com.example.Reader"), std::nullopt);   // by name, which no table can address
    EXPECT_EQ(reader.calls, std::vector<std::string>{"name:com.google.Chrome"});
}

TEST_F(ActiveTabReaderTest, AHeadlessInstanceSendsTheReadToTheUsersProcess)
{
    apps.add(app(10, "com.google.Chrome"));
    apps.add(app(11, "com.google.Chrome"));
    headless = {10};
    reader.byPid[11] = {"https://b.example", ""};
    EXPECT_EQ(tabs.read("com.google.Chrome"), (BrowserTab::Tab{"https://b.example", ""}));
    EXPECT_TRUE(tabs.close("com.google.Chrome", "https://b.example"));
    EXPECT_FALSE(tabs.close("com.google.Chrome", "https://moved-on.example")); // the user switched tabs
    EXPECT_EQ(reader.calls, (std::vector<std::string>{"pid:11", "close-pid:11", "close-pid:11"}));
}

TEST_F(ActiveTabReaderTest, OnlyHeadlessInstancesGiveNoTabAndAskNothing)
{
    apps.add(app(10, "com.google.Chrome"));
    headless = {10};
    EXPECT_EQ(tabs.read("com.google.Chrome"), std::nullopt);
    EXPECT_FALSE(tabs.close("com.google.Chrome", "https://a.example"));
    EXPECT_FALSE(tabs.close("org.mozilla.firefox", "https://a.example"));
    EXPECT_TRUE(reader.calls.empty());
}

TEST_F(ActiveTabReaderTest, AWorkspaceIsOfferedTheFirstReadableBrowsersPageWithAHost)
{
    apps.add(app(5, "org.mozilla.firefox"));
    EXPECT_EQ(tabs.currentBrowserTab(), std::nullopt); // the Gecko family is never chosen
    apps.add(app(6, "com.brave.Browser"));
    reader.byName["com.brave.Browser"] = {"", "Untitled"};
    EXPECT_EQ(tabs.currentBrowserTab(), std::nullopt); // a tab without an address has no host
    reader.byName["com.brave.Browser"] = {"https://www.Docs.example/a", "Docs"};
    EXPECT_EQ(tabs.currentBrowserTab(), (ActiveTabReader::OfferedTab{"docs.example", "https://www.Docs.example/a", "com.brave.Browser"}));
}

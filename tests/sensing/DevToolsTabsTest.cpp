#include "sensing/DevToolsTabs.h"

#include <gtest/gtest.h>

using DevToolsTabs::Page;

TEST(DevToolsTabsTest, PageTitleIsTheWindowTitleLessItsBrowserPart)
{
    struct Case {
        const char* windowTitle;
        std::optional<std::string> page;
    } cases[] = {
        {"Inbox - Google Chrome", "Inbox"},
        {"A - B - Chromium", "A - B"},                    // only the last part is the browser's
        {" - Brave", ""},                                 // an untitled page
        {"Inbox - Google Chrome (Incognito)", std::nullopt},
        {"Inbox - Microsoft Edge InPrivate", std::nullopt},
        {"Inbox - Private with Tor - Brave", "Inbox - Private with Tor"}, // the page's own words don't count
        {"Inbox - Brave Private", std::nullopt},
        {"Inbox - Google Chrome (Guest)", std::nullopt},
        {"Inbox", std::nullopt},                          // privacy cannot be told
        {"Inbox - ", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DevToolsTabs::pageTitleOf(c.windowTitle), c.page) << c.windowTitle;
}

TEST(DevToolsTabsTest, OnlyABrowserTheUserSeesIsRead)
{
    EXPECT_TRUE(DevToolsTabs::isUserBrowser(R"({"Browser":"Chrome/120.0.6099.109","Protocol-Version":"1.3"})"));
    EXPECT_FALSE(DevToolsTabs::isUserBrowser(R"({"Browser":"HeadlessChrome/120.0.6099.109"})"));
    EXPECT_FALSE(DevToolsTabs::isUserBrowser(R"({"Browser":""})"));
    EXPECT_FALSE(DevToolsTabs::isUserBrowser(R"(["Chrome/1"])"));
    EXPECT_FALSE(DevToolsTabs::isUserBrowser("<html>hello</html>"));
}

TEST(DevToolsTabsTest, TheActivePageIsTheOneTitledAsTheWindow)
{
    const auto list = DevToolsTabs::pages(R"([
        {"id":"A1","type":"page","title":"Inbox","url":"https://mail.example.com/"},
        {"id":"W1","type":"service_worker","title":"Docs","url":"https://docs.example.com/sw.js"},
        {"id":"D1","type":"page","title":"Docs","url":"https://docs.example.com/1"},
        {"id":"D2","type":"page","title":"Docs","url":"https://docs.example.com/2"},
        {"type":"page","title":"No id","url":"https://x.example"},
        {"id":"N1","type":"page","title":7,"url":null},
        "junk"
    ])");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(DevToolsTabs::activePage(list, "Inbox"), (Page{"A1", "https://mail.example.com/", "Inbox"}));
    EXPECT_EQ(DevToolsTabs::activePage(list, "Docs"), std::nullopt); // two tabs: ambiguous
    EXPECT_EQ(DevToolsTabs::activePage(list, "Elsewhere"), std::nullopt);
    EXPECT_EQ(DevToolsTabs::activePage(list, ""), (Page{"N1", "", ""}));
    EXPECT_TRUE(DevToolsTabs::pages("{not json").empty());
}

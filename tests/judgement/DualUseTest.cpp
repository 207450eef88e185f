/*
 * Tests for the dual-use site reader: `DualUse::read` maps an address to a page kind, optional
 * search query, canonical site and display label, or to nothing when the address is not on a known
 * dual-use site. Further tests cover mapping hosts to sites, spotting a site named in free text,
 * filtering lists by whether a task text names their dual-use sites, and the page-kind raw values.
 * The table cases double as a specification of which paths count as feed, home, search, item,
 * listing or other.
 */
#include "platform/Utf8Text.h"
#include "records/DualUse.h"

#include <gtest/gtest.h>

using DualUse::Page;

// Each case gives the expected page kind and decoded query, or no page for addresses outside the
// dual-use sites or not parsable as a URL with scheme and host.
TEST(DualUseTest, PageKindByAddress)
{
    struct Case {
        const char* url;
        std::optional<Page> page; // none: not a dual-use page
        // Most cases carry no query; only search pages with non-blank search text set one.
        std::optional<std::string> query = std::nullopt;
    } cases[] = {
        // the video site
        {"https://www.youtube.com", Page::home},
        {"https://www.youtube.com/", Page::home},
        {"https://m.youtube.com/feed/subscriptions", Page::feed},
        {"https://www.youtube.com/shorts/abc", Page::feed},
        {"https://www.youtube.com/results?search_query=rust+borrow%20checker+", Page::search, "rust borrow checker"},
        {"https://www.youtube.com/results?q=fallback", Page::search, "fallback"},
        {"https://www.youtube.com/results?search_query=+++", Page::home},
        {"https://www.youtube.com/results?Search_Query=cats", Page::home}, // query keys are matched exactly
        {"https://www.youtube.com/results?search_query=%ZZ", Page::home}, // an invalid escape is no query
        {"https://WWW.YouTube.COM/WATCH?v=Ab1", Page::item},
        {"https://www.youtube.com/live/xyz", Page::item},
        {"https://www.youtube.com/@SomeChannel/videos", Page::listing},
        {"https://www.youtube.com/playlist?list=1", Page::listing},
        {"https://www.youtube.com/account", Page::other},
        {"https://youtu.be/dQw4w9WgXcQ", Page::item},
        {"https://youtu.be/", Page::home},
        {"https://studio.youtube.com/channel/1", std::nullopt}, // the work area
        {"https://music.youtube.com/watch?v=1", std::nullopt}, // a distraction of its own
        // the forum
        {"https://www.reddit.com/", Page::home},
        {"https://www.reddit.com/hot/", Page::feed},
        {"https://www.reddit.com/search/?q=cmake+presets", Page::search, "cmake presets"},
        {"https://www.reddit.com/search/", Page::home},
        {"https://www.reddit.com/r/popular", Page::feed},
        {"https://www.reddit.com/r/All/top", Page::feed},
        {"https://www.reddit.com/r/cpp", Page::listing},
        {"https://www.reddit.com/r/cpp/search?q=modules", Page::search, "modules"},
        {"https://www.reddit.com/r/cpp/search", Page::listing}, // a community search without text
        {"https://old.reddit.com/r/cpp/comments/1/x/", Page::item},
        {"https://www.reddit.com/r/cpp/wiki", Page::listing},
        {"https://www.reddit.com/u/someone", Page::listing},
        {"https://www.reddit.com/r", Page::other},
        {"https://www.reddit.com/settings", Page::other},
        // the short-post social site
        {"https://x.com", Page::home},
        {"https://twitter.com/home", Page::feed},
        {"https://x.com/i/bookmarks", Page::feed},
        {"https://x.com/search?q=%23cpp&src=typed", Page::search, "#cpp"},
        {"https://x.com/search?src=typed", Page::home},
        {"https://x.com/messages/1", Page::other},
        {"https://x.com/someone", Page::listing},
        {"https://x.com/someone/likes", Page::other},
        {"https://x.com/someone/status/123", Page::item},
        {"https://x.com/someone/lists/9", Page::other},
        // not dual-use at all
        {"https://notyoutube.com/", std::nullopt},
        {"https://docs.python.org/3/", std::nullopt},
        {"youtube.com/watch?v=1", std::nullopt}, // no scheme, no host
        {"not a url", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = DualUse::read(c.url);
        // Presence must match before the page and query are compared, so a missing reading stops
        // that case instead of dereferencing an empty optional.
        ASSERT_EQ(read.has_value(), c.page.has_value()) << c.url;
        if (!read) continue;
        EXPECT_EQ(read->page, *c.page) << c.url;
        EXPECT_EQ(read->query, c.query) << c.url;
    }
}

// The site is the canonical domain, with old and mobile subdomains folded in, and the label is the
// display name.
TEST(DualUseTest, ReadCarriesTheSiteAndItsLabel)
{
    const auto read = DualUse::read("https://old.reddit.com/r/cpp");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->site, "reddit.com");
    EXPECT_EQ(read->label, "Reddit");
    EXPECT_EQ(DualUse::read("https://mobile.youtube.com/")->label, "YouTube");
}

TEST(DualUseTest, QueryIsAlwaysValidText)
{
    // A percent escape may spell bytes that are no UTF-8; the query travels
    // to the page judge as JSON, so it must come out as valid text.
    const auto read = DualUse::read("https://www.youtube.com/results?search_query=caf%C3%A9+%FF");
    // The expected value holds the decoded valid bytes and a replacement sequence where the
    // invalid byte was.
    ASSERT_TRUE(read && read->query);
    EXPECT_TRUE(Utf8Text::isValid(*read->query));
    EXPECT_EQ(*read->query, "caf\xC3\xA9 \xEF\xBF\xBD");
}

// Aliases fold to one site: the short link host to the video site, the old host to the social
// site, forum subdomains to the forum; excluded subdomains and unknown hosts give none.
TEST(DualUseTest, SiteOfAHost)
{
    EXPECT_EQ(DualUse::site("WWW.YOUTUBE.COM"), "youtube.com");
    EXPECT_EQ(DualUse::site("youtu.be"), "youtube.com");
    EXPECT_EQ(DualUse::site("twitter.com"), "x.com");
    EXPECT_EQ(DualUse::site("old.reddit.com"), "reddit.com");
    EXPECT_EQ(DualUse::site("np.reddit.com"), "reddit.com");
    EXPECT_EQ(DualUse::site("studio.youtube.com"), std::nullopt);
    EXPECT_EQ(DualUse::site("music.youtube.com"), std::nullopt);
    EXPECT_EQ(DualUse::site("box.com"), std::nullopt);
}

// Names must stand as whole words: "youtuber", "XML", "X-ray", "a.X" and a lowercase "x axis"
// miss, while "r/" at the start or after a space, alternate names and their post words count.
TEST(DualUseTest, NamedInText)
{
    struct Case {
        const char* site;
        const char* text;
        bool named;
    } cases[] = {
        {"youtube.com", "find a YouTube tutorial", true},
        {"youtube.com", "the youtu.be link", true},
        {"youtube.com", "youtuber tips", false},
        {"reddit.com", "ask on REDDIT", true},
        {"reddit.com", "see r/cpp for that", true},
        {"reddit.com", "r/cpp at the start", true},
        {"reddit.com", "bar/cpp is a path", false},
        {"reddit.com", "a forum thread", false},
        {"x.com", "I read it on X yesterday", true},
        {"x.com", "X", true},
        {"x.com", "(X) said", true},
        {"x.com", "XML parsing", false},
        {"x.com", "an X-ray", false},
        {"x.com", "a.X thing", false},
        {"x.com", "the x axis", false},
        {"x.com", "post it on x.com", true},
        {"x.com", "old Twitter threads", true},
        {"x.com", "a few Tweets", true},
        {"x.com", "retweets", false},
        {"docs.python.org", "docs.python.org", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DualUse::named(c.site, c.text), c.named) << c.site << ": " << c.text;
}

// Only entries whose site is dual-use and not named in the text are dropped; other entries, such
// as the documentation host and the word "Xcode", always stay, and their order is kept.
TEST(DualUseTest, WithoutUnnamedDropsOnlyUnmentionedDualUseSites)
{
    const std::vector<std::string> list{"https://www.reddit.com/r/cpp", "docs.python.org", "Xcode", "youtube", "https://x.com/a"};
    EXPECT_EQ(DualUse::withoutUnnamed(list, "write the parser"), (std::vector<std::string>{"docs.python.org", "Xcode"}));
    EXPECT_EQ(DualUse::withoutUnnamed(list, "check r/cpp and a YouTube talk"),
        (std::vector<std::string>{"https://www.reddit.com/r/cpp", "docs.python.org", "Xcode", "youtube"}));
    // `bareName` trims whitespace and maps a bare site name or alias to its site, or gives none
    // for unknown names.
    EXPECT_EQ(DualUse::bareName("  Twitter\t"), "x.com");
    EXPECT_EQ(DualUse::bareName("X"), "x.com");
    EXPECT_EQ(DualUse::bareName("vimeo"), std::nullopt);
}

TEST(DualUseTest, PageRawValues)
{
    // Every page kind must round-trip through its raw string; parsing is case-sensitive.
    for (auto page : {Page::feed, Page::home, Page::search, Page::item, Page::listing, Page::other})
        EXPECT_EQ(DualUse::page(DualUse::rawValue(page)), page);
    EXPECT_EQ(DualUse::page("Feed"), std::nullopt);
}

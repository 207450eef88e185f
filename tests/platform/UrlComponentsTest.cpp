/*
 * Tests a URL parser that lowercases the scheme but keeps the host's case, decodes escapes in the
 * host but leaves them in the path, and gives no host at all without //. Spaces, control
 * characters, a scheme starting with a digit, a non-numeric or out-of-range port, an unclosed IPv6
 * bracket and a broken host escape all yield nothing. Query values are looked up by exact key,
 * first match winning, with + and escapes decoded. Serialising reproduces valid input and escapes
 * what may not appear raw.
 */
#include "platform/UrlComponents.h"

#include <gtest/gtest.h>

TEST(UrlComponentsTest, SplitsTheParts)
{
    const auto url = UrlComponents::parse("HTTPS://user:pw@WWW.Example.com:8443/a/b%20c?x=1&y#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->host, "WWW.Example.com");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/a/b%20c");
    EXPECT_EQ(url->query, "x=1&y");
    EXPECT_EQ(url->fragment, "top");

    EXPECT_EQ(UrlComponents::parse("http://[::1]:80/")->host, "::1");
    // An empty authority after // gives an empty host, which differs from the absent host of
    // mailto.
    EXPECT_EQ(UrlComponents::parse("file:///etc/hosts")->host, "");
    EXPECT_EQ(UrlComponents::parse("mailto:a@b.c")->host, std::nullopt);
    EXPECT_EQ(UrlComponents::parse("example.com/path")->host, std::nullopt); // no scheme: all path
    EXPECT_EQ(UrlComponents::parse("https://ex%41mple.com")->host, "exAmple.com");
}

TEST(UrlComponentsTest, RejectsWhatCannotBeAUrl)
{
    for (const char* text : {"https://a b.com/", "https://a.com/\n", "1http://a.com", "https://a.com:x/", "https://[::1/",
             "https://a.com:123456/", "https://ex%zzmple.com/"})
        EXPECT_FALSE(UrlComponents::parse(text)) << text;
}

TEST(UrlComponentsTest, QueryValues)
{
    const auto url = UrlComponents::parse("https://a.com/?q=a+b%2Bc&Q=upper&empty=&flag&bad=%G1&q=second");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->queryValue("q"), "a b+c"); // the first item wins
    EXPECT_EQ(url->queryValue("Q"), "upper");
    EXPECT_EQ(url->queryValue("empty"), "");
    // A key with no = has no value at all, unlike empty=, whose value is the empty string.
    EXPECT_EQ(url->queryValue("flag"), std::nullopt);
    EXPECT_EQ(url->queryValue("bad"), std::nullopt);
    EXPECT_EQ(url->queryValue("missing"), std::nullopt);
    EXPECT_EQ(UrlComponents::parse("https://a.com/")->queryValue("q"), std::nullopt);
}

TEST(UrlComponentsTest, UserInformationAndSerialising)
{
    const auto both = UrlComponents::parse("https://me:pw@a.com/");
    EXPECT_EQ(both->user, "me");
    EXPECT_EQ(both->password, "pw");
    EXPECT_EQ(UrlComponents::parse("https://me@a.com/")->password, std::nullopt);
    EXPECT_EQ(UrlComponents::parse("https://@a.com/")->user, "");
    // An @ after the path's first / belongs to the path, so there is no user information.
    EXPECT_EQ(UrlComponents::parse("https://a.com/x@y")->user, std::nullopt);

    for (const char* same : {"https://me:pw@a.com:8443/a/b%20c?x=1&y#top", "http://[::1]:80/", "file:///etc/hosts",
             "mailto:a@b.c", "https://a.com"})
        EXPECT_EQ(UrlComponents::parse(same)->serialized(), same);
    // What RFC 3986 does not allow raw is escaped on the way out.
    EXPECT_EQ(UrlComponents::parse("https://ex%41mple.com/caf\u00e9?q=\"x\"")->serialized(),
        "https://exAmple.com/caf%C3%A9?q=%22x%22");
}

/*
 * Checks two small helpers: the feedback mailto link, parsed back into scheme, address and query
 * values with the body's version-and-system footer, and the funnel event properties, which always
 * carry the time-zone offset and carry a beat only when it is named.
 */
#include "app/Funnel.h"
#include "app/Links.h"
#include "platform/PercentEncoding.h"
#include "platform/UrlComponents.h"

#include <gtest/gtest.h>

TEST(LinksTest, FeedbackMailGoesToSupportWithSubjectAndAFooterNamingThisSystem)
{
    // The system string contains a slash and parentheses, so the round trip through the parser
    // shows the body is encoded and decoded intact.
    const auto link = Links::feedbackMailto("1.4.2", "Debian GNU/Linux 13 (trixie)");
    ASSERT_TRUE(link);
    const auto url = UrlComponents::parse(*link);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "mailto");
    EXPECT_EQ(url->path, Links::kSupportAddress);
    EXPECT_EQ(url->queryValue("subject"), "Zelkor for Mac feedback");
    EXPECT_EQ(url->queryValue("body"), "\n\n---\nZelkor for Mac 1.4.2, Debian GNU/Linux 13 (trixie)");
    // The subject parameter comes before body in the raw link.
    EXPECT_LT(link->find("subject"), link->find("body"));
}

TEST(FunnelTest, PropsCarryTheOffsetAndOnlyANamedBeat)
{
    EXPECT_EQ(Funnel::props(std::nullopt, 120), (nlohmann::json{{"tz", 120}}));
    // An empty beat is treated like no beat at all and is left out.
    EXPECT_EQ(Funnel::props(std::string(), 120), (nlohmann::json{{"tz", 120}}));
    EXPECT_EQ(Funnel::props(std::string("welcome"), 120), (nlohmann::json{{"tz", 120}, {"beat", "welcome"}}));
    // Seconds become minutes by truncating division: −12,600 s gives −210, and −59 s gives 0, not
    // −1.
    EXPECT_EQ(Funnel::tzOffsetMinutes(-(3 * 3600 + 30 * 60)), -210);
    EXPECT_EQ(Funnel::tzOffsetMinutes(-59), 0); // the remainder is dropped, toward zero
}

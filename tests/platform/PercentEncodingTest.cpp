/*
 * Table tests check that encode leaves only letters, digits and -._~ as they are and writes every
 * other byte as % with two uppercase hex digits, and that decode turns each encoding back into its
 * value. A second test checks that decode gives nothing for a cut-off or non-hex escape, accepts
 * lowercase hex and leaves + alone.
 */
#include "platform/PercentEncoding.h"

#include <gtest/gtest.h>

struct EncodingCase {
    const char* name;
    std::string value;
    std::string encoded;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

class PercentEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(PercentEncodingTest, EncodesOnlyUnreservedAsIsAndRoundTrips)
{
    const auto& c = GetParam();
    EXPECT_EQ(PercentEncoding::encode(c.value), c.encoded);
    EXPECT_EQ(PercentEncoding::decode(c.encoded), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, PercentEncodingTest,
    ::testing::Values(
        EncodingCase{"Empty", "", ""},
        EncodingCase{"Unreserved", "AZaz09-._~", "AZaz09-._~"},
        EncodingCase{"FilterInjection", "&x=eq.1,)#+ ", "%26x%3Deq.1%2C%29%23%2B%20"},
        EncodingCase{"ReservedDelimiters", "a/b?c:d@e!$'()*;", "a%2Fb%3Fc%3Ad%40e%21%24%27%28%29%2A%3B"},
        EncodingCase{"PercentItself", "100%", "100%25"},
        EncodingCase{"Quotes", "\"a\\b\"", "%22a%5Cb%22"},
        EncodingCase{"Utf8", "caf\xC3\xA9 \xF0\x9F\x98\x80", "caf%C3%A9%20%F0%9F%98%80"},
        EncodingCase{"ControlAndNul", std::string("a\nb\0c", 5), "a%0Ab%00c"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PercentDecodingTest, RejectsBrokenEscapesAndKeepsPlus)
{
    EXPECT_FALSE(PercentEncoding::decode("%"));
    EXPECT_FALSE(PercentEncoding::decode("%4"));
    EXPECT_FALSE(PercentEncoding::decode("%zz"));
    // + stays a literal plus: decode does not read it as a space the way form encoding does.
    EXPECT_EQ(PercentEncoding::decode("a+b"), "a+b");
    EXPECT_EQ(PercentEncoding::decode("%2b%2B"), "++");
}

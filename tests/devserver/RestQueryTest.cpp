/*
 * Unit tests of RestQuery::parse, which reads a query string into select items, filters, order
 * terms, limit and on_conflict. Anything outside the accepted grammar, or past one of its count
 * limits, must throw ApiError with status 400 and a body holding a code. No server is involved;
 * each test parses text and inspects the result or the error.
 */
#include "http/ApiError.h"
#include "rest/RestQuery.h"

#include <gtest/gtest.h>

TEST(RestQueryTest, ReadsTheClientsSelectWithAliasesAndNestedPaths)
{
    // The arrows may arrive raw or percent-encoded.
    const auto query = RestQuery::parse("select=id,witness:data-%3Econtract-%3E%3EwitnessName,apps:data->expectedApps,status&limit=200");
    ASSERT_EQ(query.select.size(), 4u);
    // Without an alias the key is the column name.
    EXPECT_EQ(query.select[0].key(), "id");
    EXPECT_FALSE(query.select[0].ref.isPath());
    EXPECT_EQ(query.select[1].key(), "witness");
    EXPECT_EQ(query.select[1].ref.column, "data");
    EXPECT_EQ(query.select[1].ref.path, (std::vector<std::string>{"contract", "witnessName"}));
    EXPECT_TRUE(query.select[1].ref.asText);
    EXPECT_EQ(query.select[2].key(), "apps");
    EXPECT_FALSE(query.select[2].ref.asText);
    EXPECT_EQ(query.limit, 200);
}

TEST(RestQueryTest, ReadsFiltersWithDecodedValuesAndNegations)
{
    // Percent escapes in values are decoded, e.g. %3A becomes ':' and %2B becomes '+'. A "not."
    // prefix sets negated, and the rest is read as an ordinary operator and value. A quoted list
    // item keeps its comma, and the filter on data->>evaporatedAt has the path evaporatedAt.
    const auto query = RestQuery::parse(
        "id=eq.abc&updated_at=eq.2026-03-03T10%3A00%3A00.123%2B01%3A00&state=not.in.(completed,progressed)&data->>evaporatedAt=not.is.null"
        "&id=in.(\"a,b\",c)&since=gte.2026-03-01T08:15:00+01:00");
    ASSERT_EQ(query.filters.size(), 6u);
    EXPECT_EQ(query.filters[0].op, "eq");
    EXPECT_EQ(query.filters[1].value, "2026-03-03T10:00:00.123+01:00");
    EXPECT_TRUE(query.filters[2].negated);
    EXPECT_EQ(query.filters[2].list, (std::vector<std::string>{"completed", "progressed"}));
    EXPECT_TRUE(query.filters[3].negated);
    EXPECT_EQ(query.filters[3].op, "is");
    EXPECT_EQ(query.filters[3].ref.path, std::vector<std::string>{"evaporatedAt"});
    EXPECT_EQ(query.filters[4].list, (std::vector<std::string>{"a,b", "c"}));
    EXPECT_EQ(query.filters[5].value, "2026-03-01T08:15:00+01:00") << "a raw '+' is not a blank";
}

TEST(RestQueryTest, ReadsMultiColumnOrderAndConflictTarget)
{
    // Each term is column, direction and an optional nulls placement. on_conflict is a
    // comma-separated list of columns.
    const auto query = RestQuery::parse("order=at.desc,seq.desc,name.asc.nullsfirst&on_conflict=user_id,ext_id");
    ASSERT_EQ(query.order.size(), 3u);
    EXPECT_TRUE(query.order[0].descending);
    EXPECT_EQ(query.order[1].ref.column, "seq");
    EXPECT_FALSE(query.order[2].descending);
    EXPECT_EQ(query.order[2].nullsFirst, true);
    EXPECT_EQ(query.onConflict, (std::vector<std::string>{"user_id", "ext_id"}));
}

TEST(RestQueryTest, RefusesWhatItDoesNotSpeakWith400)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"embedded resource", "select=id,owner(name)"},
        {"cast", "select=id::text"},
        {"text step in the middle", "select=data->>a->b"},
        {"empty path step", "select=data->"},
        {"column with a quote", "select=id\"x"},
        {"unknown operator", "id=like.a*"},
        {"operator without value", "id=eq"},
        {"is with a word", "id=is.maybe"},
        {"in without parentheses", "id=in.a,b"},
        {"unclosed quote in list", "id=in.(\"a,b)"},
        {"limit too large", "limit=2001"},
        {"negative limit", "limit=-1"},
        {"limit not a number", "limit=ten"},
        {"bad escape", "id=eq.%zz"},
        {"conflict target with a space", "on_conflict=user_id, ext_id"},
        {"semicolon in a name", "select=id;drop"},
    };
    for (const auto& [name, text] : cases) {
        try {
            RestQuery::parse(text);
            ADD_FAILURE() << name << ": accepted";
        } catch (const ApiError& error) {
            EXPECT_EQ(error.status(), 400) << name;
            // Every refusal must carry a "code" field in its body, not only the status.
            EXPECT_TRUE(error.body().contains("code")) << name;
        }
    }
}

TEST(RestQueryTest, QuotedListItemsTakeBackslashEscapes)
{
    // Once %22 and %5C are decoded into '"' and '\', the first item reads "c\"2\\" and yields
    // c"2\. Quotes also protect a comma and parentheses, and "" yields an empty item.
    const auto query = RestQuery::parse("id=in.(%22c%5C%222%5C%5C%22,%22a,(b)%22,plain,%22%22)");
    ASSERT_EQ(query.filters.size(), 1u);
    EXPECT_EQ(query.filters[0].list, (std::vector<std::string>{"c\"2\\", "a,(b)", "plain", ""}));
    // The first text has characters after a closing quote. In the second, the escaped quote leaves
    // the item unterminated.
    EXPECT_THROW(RestQuery::parse("id=in.(%22a%22b)"), ApiError) << "text after a closing quote";
    EXPECT_THROW(RestQuery::parse("id=in.(%22a%5C%22)"), ApiError) << "an escaped quote does not close the item";
}

TEST(RestQueryTest, ARequestPastAnyCountLimitIs400NamingTheLimit)
{
    // Joins `count` pieces, each suffixed with its index, e.g. ("c", 3, ",") gives "c0,c1,c2".
    auto repeated = [](const std::string& piece, size_t count, const std::string& separator) {
        std::string out;
        for (size_t i = 0; i < count; ++i) out += (i ? separator : "") + piece + std::to_string(i);
        return out;
    };
    std::string deepPath = "select=data";
    // Adds kMaxPathSteps + 1 "->k" steps, one more than allowed.
    for (size_t i = 0; i <= RestQuery::kMaxPathSteps; ++i) deepPath += "->k";
    // Each case is exactly one past its limit, and the error body must name the number in words
    // such as "at most 50 filters".
    const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
        {"filters", repeated("id=eq.", RestQuery::kMaxFilters + 1, "&"), "at most 50 filters"},
        {"select items", "select=" + repeated("c", RestQuery::kMaxSelectItems + 1, ","), "at most 100 items"},
        {"in items", "id=in.(" + repeated("v", RestQuery::kMaxListItems + 1, ",") + ")", "at most 300 items"},
        {"order terms", "order=" + repeated("c", RestQuery::kMaxOrderTerms + 1, ","), "at most 10 columns"},
        {"path steps", deepPath, "at most 16 steps"},
    };
    for (const auto& [name, text, limit] : cases) {
        try {
            RestQuery::parse(text);
            ADD_FAILURE() << name << ": accepted";
        } catch (const ApiError& error) {
            EXPECT_EQ(error.status(), 400) << name;
            EXPECT_NE(error.body().dump().find(limit), std::string::npos) << name << ": " << error.body().dump();
        }
    }
    // Exactly kMaxFilters filters still parse, so the limit itself is inclusive.
    EXPECT_NO_THROW(RestQuery::parse(repeated("id=eq.", RestQuery::kMaxFilters, "&"))) << "the limit itself is allowed";
}

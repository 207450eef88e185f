#include "http/ApiError.h"
#include "rest/RestQuery.h"

#include <gtest/gtest.h>

TEST(RestQueryTest, ReadsTheClientsSelectWithAliasesAndNestedPaths)
{
    // The arrows may arrive raw or percent-encoded.
    const auto query = RestQuery::parse("select=id,witness:data-%3Econtract-%3E%3EwitnessName,apps:data->expectedApps,status&limit=200");
    ASSERT_EQ(query.select.size(), 4u);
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
            EXPECT_TRUE(error.body().contains("code")) << name;
        }
    }
}

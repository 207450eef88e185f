#include "TempFolder.h"
#include "db/Database.h"
#include "db/Migrations.h"
#include "rest/RestQuery.h"
#include "rest/RestSql.h"
#include "rest/TableCatalog.h"

#include <gtest/gtest.h>

namespace {

constexpr std::int64_t kMinute = 60'000;

class ActivityWindowSqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Migrations::apply(db);
        // u1: short stretches every minute from minute 0 to 99, and one long
        // stretch from minute -500 to minute 50. u2's far longer stretch
        // must not widen u1's reads, and must not show in them.
        for (int m = 0; m < 100; ++m) insert("u1", "m" + std::to_string(m), m * kMinute, m * kMinute + 30'000);
        insert("u1", "long", -500 * kMinute, 50 * kMinute);
        insert("u2", "other", -100'000 * kMinute, 100'000 * kMinute);
    }

    void insert(const std::string& user, const std::string& extId, std::int64_t start, std::int64_t end)
    {
        db.prepare("INSERT INTO activity_events (user_id, ext_id, device, started_at, ended_at, created_at, updated_at) VALUES (?, ?, 'mac', ?, ?, 0, 0)")
            .bindAll({user, extId, start, end})
            .run();
    }

    std::string sql(const std::string& query, std::vector<DbValue>& params) const
    {
        const RestSql rest(*TableCatalog::find("activity_events"));
        const auto parsed = RestQuery::parse(query);
        auto where = rest.where("u1", parsed.filters);
        params = where.params;
        return "SELECT ext_id FROM activity_events WHERE " + where.sql + " ORDER BY started_at";
    }

    std::vector<std::string> read(const std::string& query)
    {
        std::vector<DbValue> params;
        auto statement = db.prepare(sql(query, params));
        statement.bindAll(params);
        std::vector<std::string> ids;
        while (statement.step()) ids.push_back(statement.text(0));
        return ids;
    }

    static std::string iso(int minute, int second = 0)
    {
        char text[40];
        std::snprintf(text, sizeof text, "1970-01-01T%02d:%02d:%02d.000Z", minute / 60, minute % 60, second);
        return text;
    }

    TempFolder folder;
    Database db{folder / "db.sqlite3"};
};

} // namespace

TEST_F(ActivityWindowSqlTest, TheWindowReadFindsEveryOverlapIncludingTheLongestStretch)
{
    struct Case {
        std::string filters;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // The long stretch began long before the window and still overlaps it.
        {"started_at=lt." + iso(11) + "&ended_at=gt." + iso(10), {"long", "m10"}},
        // It ends at minute 50: "gt" leaves it out, "gte" keeps it.
        {"started_at=lt." + iso(51) + "&ended_at=gt." + iso(50), {"m50"}},
        {"started_at=lt." + iso(51) + "&ended_at=gte." + iso(50), {"long", "m50"}},
        // A stretch ending exactly at the window's start is not in it.
        {"started_at=lt." + iso(62) + "&ended_at=gt." + iso(60, 30), {"m61"}},
        // Negated, the end filter bounds nothing and is read as written.
        {"started_at=lt." + iso(2) + "&ended_at=not.gt." + iso(1), {"m0"}},
        {"started_at=lt." + iso(200) + "&ended_at=gt." + iso(150), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.filters), c.expected) << c.filters;
}

TEST_F(ActivityWindowSqlTest, TheWindowReadWalksTheStartIndexBetweenTwoBounds)
{
    std::vector<DbValue> params;
    auto plan = db.prepare("EXPLAIN QUERY PLAN " + sql("device=eq.mac&started_at=lt." + iso(11) + "&ended_at=gt." + iso(10), params));
    plan.bindAll(params);
    std::string steps;
    while (plan.step()) steps += plan.text(3) + "\n";
    // Bounded on both sides, the read costs the rows of the window, not the
    // user's history before it; the longest stretch is one index descent.
    EXPECT_NE(steps.find("activity_time (user_id=? AND started_at>? AND started_at<?)"), std::string::npos) << steps;
    EXPECT_NE(steps.find("USING INDEX activity_length (user_id=?)"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("SCAN"), std::string::npos) << steps;
}

/*
 * Table-driven checks that PanelReports::weekly and PanelReports::monthly turn a parsed JSON reply
 * into an optional report, each row pairing a reply with the exact expected value or no value.
 * Weekly rows show that an empty or non-string top-level text yields nothing, and that report
 * counts accept only integral numbers: 3.0 counts as 3, while 3.5 and a quoted "3" leave the field
 * at its default. stated and split are read from the top level, not from inside report. Monthly
 * rows give a result only when emittable is true and the record's done list is non-empty.
 */
#include "panel/PanelReports.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

TEST(PanelReportsTest, WeeklyReadsEachFieldStrictly)
{
    struct Row {
        const char* name;
        const char* reply;
        std::optional<PanelWeekly> expected;
    };
    const Row rows[] = {
        {"only sessions", R"({"text":"Good week","report":{"sessions":4}})", PanelWeekly{"Good week", 4}},
        {"empty text", R"({"text":"","report":{"sessions":4,"moved":2}})", std::nullopt},
        {"text a number", R"({"text":5,"report":{"sessions":4}})", std::nullopt},
        {"stated inside the report", R"({"text":"W","report":{"stated":"x"}})", PanelWeekly{"W"}},
        {"3.0 is 3", R"({"text":"W","report":{"made":3.0}})", PanelWeekly{.text = "W", .made = 3}},
        {"3.5 is 0", R"({"text":"W","report":{"made":3.5}})", PanelWeekly{"W"}},
        {"\"3\" is 0", R"({"text":"W","report":{"made":"3"}})", PanelWeekly{"W"}},
        {"top-level texts", R"({"text":"W","stated":"s","split":"p","report":{"focusLabel":"Deep","kept":2}})",
            PanelWeekly{.text = "W", .focusLabel = "Deep", .stated = "s", .split = "p", .kept = 2}},
    };
    // The row name is streamed into each failure, so a mismatch points at its case.
    for (const auto& row : rows) EXPECT_EQ(PanelReports::weekly(json::parse(row.reply)), row.expected) << row.name;
}

TEST(PanelReportsTest, MonthlyNeedsAnEmittableRecordWithWorkDone)
{
    struct Row {
        const char* name;
        const char* reply;
        std::optional<PanelMonthly> expected;
    };
    const Row rows[] = {
        {"whole", R"({"emittable":true,"split":"a","estimate":"b","record":{"monthLabel":"March","done":["Essay"],"made":2,"finished":1.0}})",
            PanelMonthly{"March", {"Essay"}, "a", "b", 2, 1}},
        {"not emittable", R"({"emittable":false,"record":{"done":["Essay"]}})", std::nullopt},
        {"emittable missing", R"({"record":{"done":["Essay"]}})", std::nullopt},
        {"nothing done", R"({"emittable":true,"record":{"done":[]}})", std::nullopt},
        {"split inside the record", R"({"emittable":true,"record":{"done":["E"],"split":"x"}})", PanelMonthly{.done = {"E"}}},
    };
    for (const auto& row : rows) EXPECT_EQ(PanelReports::monthly(json::parse(row.reply)), row.expected) << row.name;
}

} // namespace

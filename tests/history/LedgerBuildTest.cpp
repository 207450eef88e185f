/*
 * Tests LedgerBuild, which works in two steps. First, entries turns history, evaporated and
 * set-aside rows, plus an optional map of commitment titles, into ledger entries. Then compose
 * groups those entries into local-zone days with Today or Yesterday labels, an order and counts.
 * Each test pins the time zone with TimeZoneGuard, so day keys and labels do not depend on the
 * machine. The noon and readMs parsers and the outcome filters are also checked on their own.
 */
#include "TimeZoneGuard.h"
#include "history/LedgerBuild.h"
#include "history/LedgerOutcomeFilter.h"
#include "platform/ISO.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The parse result is dereferenced without a check, so at only takes literals that are known to
// parse.
WallTime at(const char* iso) { return *ISO::date(iso); }

// Builds a session entry whose id also serves as its title.
LedgerData::Entry session(const std::string& id, WallTime when, const std::string& outcome = "completed")
{
    return LedgerData::Entry{.id = id, .title = id, .kind = LedgerData::Entry::Session{outcome}, .at = when};
}

// The defaults give a completed row for commitment c1, which is the only commitment with a title
// in the map.
SupabaseClient::HistorySession historyRow(const std::string& id, std::optional<std::string> start, std::optional<std::string> outcome,
    std::optional<std::string> commitment = "c1", std::string state = "completed")
{
    SupabaseClient::HistorySession row;
    row.id = id;
    row.state = std::move(state);
    row.outcome = std::move(outcome);
    row.actual_start_ms = std::move(start);
    row.commitment_id = std::move(commitment);
    return row;
}

TEST(LedgerBuildTest, RowsBecomeEntriesByTheirRules)
{
    TimeZoneGuard zone("UTC0");
    LedgerBuild::Rows rows;
    // Only s1, deleted and no commitment become entries. A start that is missing, empty, contains
    // a letter or begins with a space drops its row.
    rows.history = {
        historyRow("s1", "1772618400000", "completed"),
        historyRow("no start", std::nullopt, "completed"),
        historyRow("empty start", "", "completed"),
        historyRow("letter", "17726x", "completed"),
        historyRow("blank before", " 1772618400000", "completed"),
        historyRow("deleted", "1772618400000", "", "gone", "abandoned"),
        historyRow("no commitment", "1772618400000", "missed", std::nullopt),
    };
    rows.titles = std::map<std::string, std::string>{{"c1", "Essay"}};
    // Only rows with a readable start or date survive: evap_c2 with the fallback title Commitment,
    // and aside_c4 titled by its third field. c3, c5 and c6 are dropped. In the output, history
    // entries come first, then evaporated ones, then set-aside ones.
    rows.evaporated = {{"c2", std::nullopt, "", "1772618400000"}, {"c3", "Taxes", std::nullopt, std::nullopt}};
    rows.setAside = {{"c4", "Garden", "Plant", "2026-03-04"}, {"c5", "x", std::nullopt, std::nullopt}, {"c6", "x", std::nullopt, "2026-03-x4"}};
    const auto entries = LedgerBuild::entries(rows);
    std::vector<std::string> made;
    for (const auto& entry : entries) made.push_back(entry.id + "=" + entry.title + (entry.commitmentGone ? " (gone)" : ""));
    EXPECT_EQ(made, (std::vector<std::string>{"s1=Essay", "deleted=Deleted commitment (gone)", "no commitment=Deleted commitment (gone)",
                        "evap_c2=Commitment", "aside_c4=Plant"}));
    EXPECT_EQ(*entries[1].outcome(), "abandoned") << "an empty outcome gives the state";
    // A set-aside row has only a date, so it is placed at noon of that day and marked with
    // timeKnown false.
    EXPECT_FALSE(entries[4].timeKnown);
    EXPECT_EQ(entries[4].at, at("2026-03-04T12:00:00Z"));

    // The title map is optional. Clearing it stands for a failed read, and entries[1] is again the
    // deleted row.
    rows.titles.reset();
    EXPECT_EQ(LedgerBuild::entries(rows)[1].title, "Commitment") << "a failed title read names none gone";
    EXPECT_FALSE(LedgerBuild::entries(rows)[1].commitmentGone);
}

TEST(LedgerBuildTest, DaysAreGroupedInTheLocalZoneAndOrdered)
{
    // This zone is UTC+2. So 21:50Z falls on Mar 4, while 22:10Z is 00:10 on Mar 5. Now is 12:00
    // local on Mar 10.
    TimeZoneGuard zone("<+02>-2");
    const WallTime now = at("2026-03-10T10:00:00Z");
    auto aside = LedgerData::Entry{.id = "aside", .title = "a", .kind = LedgerData::Entry::SetAside{}, .at = at("2026-03-04T21:00:00Z"), .timeKnown = false};
    const auto data = LedgerBuild::compose(
        {session("late", at("2026-03-04T21:50:00Z")), // 23:50 local
            session("after midnight", at("2026-03-04T22:10:00Z")), aside, session("early", at("2026-03-04T08:00:00Z"), "Completed"),
            session("same start 1", at("2026-03-09T08:00:00Z")), session("same start 2", at("2026-03-09T08:00:00Z")),
            session("today", at("2026-03-10T07:00:00Z"), "meaningful_progress")},
        now);
    std::vector<std::string> keys;
    for (const auto& day : data.days) keys.push_back(day.key + " " + day.label);
    // Days run newest first. Mar 5 holds only the entry from just after midnight.
    EXPECT_EQ(keys, (std::vector<std::string>{"2026-03-10 Today", "2026-03-09 Yesterday", "2026-03-05 Thu, Mar 5", "2026-03-04 Wed, Mar 4"}));
    // Two entries with the same start keep their input order.
    EXPECT_EQ(data.days[1].entries[0].id, "same start 1");
    const auto& fourth = data.days[3];
    EXPECT_EQ(fourth.entries.back().id, "aside") << "untimed after timed, even when later";
    // Within a day, timed entries run newest first, so 23:50 comes before 10:00.
    EXPECT_EQ(fourth.entries[0].id, "late");
    // The set-aside entry is not counted as a session. Only late's lowercase "completed" counts as
    // done.
    EXPECT_EQ(fourth.sessionCount, 2);
    EXPECT_EQ(fourth.doneCount, 1) << "\"Completed\" is another code";
    // No entries give no days, not empty ones.
    EXPECT_TRUE(LedgerBuild::compose({}, now).days.empty());
}

TEST(LedgerBuildTest, YesterdayIsADaysSpanBackAcrossAClockChange)
{
    TimeZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 29 March 2026 has 23 hours; early on the 30th, a day back is the 28th.
    const WallTime now = at("2026-03-29T22:30:00Z"); // 00:30 CEST on the 30th
    // Entry a is at 23:00 CET on the 28th and b at 12:00 CEST on the 29th. Stepping 24 hours back
    // from now reaches 23:30 on the 28th. So the 28th is labelled Yesterday, and the 29th gets its
    // date.
    const auto data = LedgerBuild::compose({session("a", at("2026-03-28T22:00:00Z")), session("b", at("2026-03-29T10:00:00Z"))}, now);
    ASSERT_EQ(data.days.size(), 2u);
    EXPECT_EQ(data.days[0].key, "2026-03-29");
    EXPECT_EQ(data.days[0].label, "Sun, Mar 29") << "the calendar's previous day is not yesterday here";
    EXPECT_EQ(data.days[1].label, "Yesterday");
}

TEST(LedgerBuildTest, NoonAndTheFilters)
{
    TimeZoneGuard zone("UTC0");
    // noon accepts only a ten-character date whose parts read as integers. Anything else,
    // including no date, gives nullopt.
    EXPECT_EQ(LedgerBuild::noon("2026-3-04"), std::nullopt) << "nine characters";
    EXPECT_EQ(LedgerBuild::noon("2026-03-xx"), std::nullopt) << "two integers";
    EXPECT_EQ(LedgerBuild::noon(std::nullopt), std::nullopt);
    // readMs accepts floating-point text such as 1.5e3 but rejects trailing characters, even a
    // space.
    EXPECT_EQ(LedgerBuild::readMs(std::string("1.5e3")), 1500.0);
    EXPECT_EQ(LedgerBuild::readMs(std::string("15 ")), std::nullopt);
    struct Row {
        const char* outcome;
        bool done;
        bool progress;
        bool rest;
    };
    // Only the exact lowercase "completed" is done, and only "meaningful_progress" is progress.
    // "Completed" and "small_progress" fall to rest.
    const Row rows[] = {{"completed", true, false, false}, {"Completed", false, false, true}, {"meaningful_progress", false, true, false},
        {"small_progress", false, false, true}};
    for (const auto& row : rows) {
        const auto entry = session("s", WallTime{}, row.outcome);
        EXPECT_EQ(LedgerOutcomeFilters::matches(LedgerOutcomeFilter::done, entry), row.done) << row.outcome;
        EXPECT_EQ(LedgerOutcomeFilters::matches(LedgerOutcomeFilter::progress, entry), row.progress) << row.outcome;
        EXPECT_EQ(LedgerOutcomeFilters::matches(LedgerOutcomeFilter::rest, entry), row.rest) << row.outcome;
    }
    // An entry that is not a session, such as an evaporated one, matches rest.
    EXPECT_TRUE(LedgerOutcomeFilters::matches(LedgerOutcomeFilter::rest, LedgerData::Entry{.kind = LedgerData::Entry::Evaporated{}}));
}

} // namespace

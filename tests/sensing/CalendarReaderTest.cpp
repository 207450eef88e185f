#include "FakeCalendarSource.h"
#include "TestMainQueue.h"
#include "sensing/CalendarReader.h"

#include <date/tz.h>
#include <gtest/gtest.h>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

const date::time_zone* berlin() { return date::locate_zone("Europe/Berlin"); }

// A local time on 2026-03-10 (or a day offset) in Berlin.
WallTime at(int hour, int minute, int dayOffset = 0)
{
    const auto day = date::local_days{date::year{2026} / 3 / 10} + date::days(dayOffset);
    return time_point_cast<WallTime::duration>(berlin()->to_sys(day + hours(hour) + minutes(minute)));
}

CalendarSpan span(WallTime start, WallTime end, bool allDay = false) { return {start, end, allDay}; }

CalendarEdge busy(WallTime t) { return {CalendarEdge::Kind::busyUntil, t}; }
CalendarEdge clear(WallTime t) { return {CalendarEdge::Kind::clearUntil, t}; }

} // namespace

class CalendarReaderTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeCalendarSource source;
    CalendarReader reader{source, queue, [] { return berlin(); }};
};

TEST_F(CalendarReaderTest, EdgeJoinsMeetingsThatTouchAndStopsAtAnyGap)
{
    struct Case {
        const char* name;
        std::vector<CalendarSpan> spans;
        WallTime now;
        std::optional<CalendarEdge> expected;
    } cases[] = {
        {"back to back", {span(at(10, 0), at(11, 0)), span(at(11, 0), at(11, 30))}, at(10, 15), busy(at(11, 30))},
        {"a minute apart", {span(at(10, 0), at(11, 0)), span(at(11, 1), at(11, 30))}, at(10, 15), busy(at(11, 0))},
        {"now at the end is outside", {span(at(10, 0), at(11, 0))}, at(11, 0), std::nullopt},
        {"now at the start is inside", {span(at(10, 0), at(11, 0))}, at(10, 0), busy(at(11, 0))},
        {"began yesterday", {span(at(22, 0, -1), at(9, 0))}, at(8, 0), busy(at(9, 0))},
        {"chain listed out of order",
         {span(at(10, 0), at(11, 0)), span(at(11, 30), at(12, 0)), span(at(11, 0), at(11, 30))}, at(10, 15), busy(at(12, 0))},
        {"two current, then an overlap",
         {span(at(10, 0), at(10, 30)), span(at(10, 0), at(10, 45)), span(at(10, 40), at(11, 0))}, at(10, 15), busy(at(11, 0))},
        {"free until the next", {span(at(14, 0), at(15, 0)), span(at(12, 0), at(13, 0))}, at(10, 15), clear(at(12, 0))},
        {"zero length never counts", {span(at(10, 30), at(10, 30)), span(at(10, 0), at(10, 30))}, at(10, 15), busy(at(10, 30))},
        {"only all-day", {span(at(0, 0), at(0, 0, 1), true)}, at(10, 15), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CalendarReader::edge(c.spans, c.now), c.expected) << c.name;
}

TEST_F(CalendarReaderTest, EdgeLooksOnlyAsFarAsTheDaysHorizon)
{
    source.spans = {span(at(9, 0, 1), at(10, 0, 1))}; // tomorrow morning
    EXPECT_EQ(reader.edge(at(22, 0)), std::nullopt);
    source.spans.push_back(span(at(23, 0), at(23, 30)));
    EXPECT_EQ(reader.edge(at(22, 0)), clear(at(23, 0)));
}

TEST_F(CalendarReaderTest, BoundaryMinutesNeedsAnEventStartingStrictlyAfterTheMinute)
{
    source.spans = {span(at(9, 30), at(10, 30)), span(at(10, 0), at(10, 20)), span(at(14, 0), at(15, 0)),
                    span(at(0, 0), at(0, 0, 1), true)};
    EXPECT_EQ(reader.boundaryMinutes(at(12, 0), 600, berlin()), 840);
    EXPECT_EQ(reader.boundaryMinutes(at(12, 0), 900, berlin()), std::nullopt);
    source.spans.push_back(span(at(16, 0), at(16, 0))); // zero length counts here
    EXPECT_EQ(reader.boundaryMinutes(at(12, 0), 900, berlin()), 960);
}

TEST_F(CalendarReaderTest, SpansRunToTheEndOfTheDayAllDayIncluded)
{
    const auto allDay = span(at(0, 0), at(0, 0, 1), true);
    source.spans = {allDay, span(at(15, 0), at(16, 0)), span(at(9, 0, 1), at(10, 0, 1))};
    EXPECT_EQ(reader.spans(at(8, 0), at(12, 0), berlin()), (std::vector<CalendarSpan>{allDay, span(at(15, 0), at(16, 0))}));
    EXPECT_EQ(reader.spans(at(8, 0), at(0, 0, 1), berlin()), std::vector<CalendarSpan>{});
}

TEST_F(CalendarReaderTest, TodayEventsAreTheEarliestRemainingTimedOnes)
{
    for (int i = 11; i >= 0; --i) source.spans.push_back(span(at(11, i * 4), at(11, i * 4 + 2))); // twelve, listed latest first
    source.spans.push_back(span(at(9, 0), at(10, 0)));   // over by now
    source.spans.push_back(span(at(10, 30), at(11, 0))); // running: kept
    source.spans.push_back(span(at(0, 0), at(0, 0, 1), true));
    const auto events = reader.todayEvents(at(10, 45), 8);
    ASSERT_EQ(events.size(), 8u);
    const auto ms = [](WallTime t) { return duration<double, std::milli>(t.time_since_epoch()).count(); };
    EXPECT_EQ(events[0].startMs, ms(at(10, 30)));
    EXPECT_EQ(events[1].startMs, ms(at(11, 0)));
    EXPECT_EQ(events[7].startMs, ms(at(11, 24)));
    EXPECT_TRUE(reader.todayEvents(at(10, 45), 0).empty());
}

TEST_F(CalendarReaderTest, WithoutFullAccessNothingIsFetched)
{
    source.spans = {span(at(10, 0), at(11, 0))};
    for (auto status : {CalendarAuthorization::notDetermined, CalendarAuthorization::denied, CalendarAuthorization::writeOnly}) {
        source.status = status;
        EXPECT_EQ(reader.edge(at(10, 15)), std::nullopt);
        EXPECT_EQ(reader.boundaryMinutes(at(8, 0), 0, berlin()), std::nullopt);
        EXPECT_EQ(reader.spans(at(8, 0), at(8, 0), berlin()), std::nullopt);
        EXPECT_TRUE(reader.todayEvents(at(8, 0), 8).empty());
    }
    EXPECT_EQ(source.fetches, 0);
}

TEST_F(CalendarReaderTest, TheDaysHorizonIsAFixed86400SecondsOnADayTheClocksChange)
{
    // 2026-03-29: Berlin springs forward, so the day has 23 hours and the
    // horizon lies at 01:00 the next day.
    const auto day = date::local_days{date::year{2026} / 3 / 29};
    const auto local = [&](int dayOffset, int hour) {
        return time_point_cast<WallTime::duration>(berlin()->to_sys(day + date::days(dayOffset) + hours(hour)));
    };
    source.spans = {span(local(1, 0) + 30min, local(1, 1))};
    EXPECT_EQ(reader.edge(local(0, 20)), clear(local(1, 0) + 30min));
    source.spans = {span(local(1, 1) + 30min, local(1, 2))};
    EXPECT_EQ(reader.edge(local(0, 20)), std::nullopt);
}

TEST_F(CalendarReaderTest, TheAccessAnswerArrivesOnTheMainQueue)
{
    std::optional<bool> answer;
    reader.requestAccess([&](bool granted) { answer = granted; });
    source.answer(true);
    EXPECT_FALSE(answer); // not inside the source's own call
    queue.runUntilIdle();
    EXPECT_EQ(answer, true);
}

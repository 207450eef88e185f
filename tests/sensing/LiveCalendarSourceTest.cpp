#include "FakeUserDefaults.h"
#include "InlineSerialQueue.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "platform/AtomicFile.h"
#include "sensing/LiveCalendarSource.h"

#include <algorithm>
#include <date/tz.h>
#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

const date::time_zone* berlin() { return date::locate_zone("Europe/Berlin"); }

WallTime at(int day, int hour, int minute = 0)
{
    return time_point_cast<WallTime::duration>(berlin()->to_sys(date::local_days{date::year{2026} / 3 / day} + hours(hour) + minutes(minute)));
}

std::string calendar(const std::string& events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

std::string event(const std::string& lines) { return "BEGIN:VEVENT\r\n" + lines + "SUMMARY:Private matter\r\nEND:VEVENT\r\n"; }

} // namespace

class LiveCalendarSourceTest : public ::testing::Test {
protected:
    TempFolder folder;
    FakeUserDefaults defaults;
    TestMainQueue queue;
    InlineSerialQueue files;
    LiveCalendarSource source{defaults, queue.clock(), queue, files, {folder.path()}, [] { return berlin(); }};
    int changes = 0;
    Subscription changed = source.onChanged([this] { ++changes; });

    // The answer once the reading the question asks for has come back.
    std::vector<CalendarSpan> events(WallTime from, WallTime to)
    {
        source.events(from, to);
        queue.runUntilIdle();
        return source.events(from, to);
    }
    std::vector<CalendarSpan> day10() { return events(at(10, 0), at(11, 0)); }
    CalendarAuthorization authorization()
    {
        source.authorization();
        queue.runUntilIdle();
        return source.authorization();
    }
};

TEST_F(LiveCalendarSourceTest, AccessIsTheUsersAgreementWithSomethingReadable)
{
    EXPECT_EQ(authorization(), CalendarAuthorization::notDetermined);
    std::optional<bool> granted;
    source.requestAccess([&](bool g) { granted = g; });
    queue.runUntilIdle();
    EXPECT_EQ(granted, false); // agreed, but no calendar to read
    EXPECT_EQ(source.authorization(), CalendarAuthorization::denied);

    std::filesystem::create_directories(folder / "work");
    ASSERT_TRUE(AtomicFile::write(folder / "work" / "calendar.ics", calendar(event("UID:a\r\nDTSTART:20260310T080000Z\r\nDTEND:20260310T090000Z\r\n"))));
    EXPECT_EQ(authorization(), CalendarAuthorization::fullAccess);
    EXPECT_EQ(day10(), (std::vector<CalendarSpan>{{at(10, 9), at(10, 10), false}}));
}

TEST_F(LiveCalendarSourceTest, EveryKindOfTimeBecomesTheRightSpan)
{
    defaults.set(LiveCalendarSource::kAgreedKey, true);
    const std::string zones =
        "BEGIN:VTIMEZONE\r\nTZID:Custom/Plus3\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:+0300\r\n"
        "TZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    ASSERT_TRUE(AtomicFile::write(folder / "a.ics",
                                  calendar(zones + event("UID:zoned\r\nDTSTART;TZID=Europe/Berlin:20260310T090000\r\nDTEND;TZID=Europe/Berlin:20260310T100000\r\n")
                                           + event("UID:own-zone\r\nDTSTART;TZID=Custom/Plus3:20260310T120000\r\nDURATION:PT30M\r\n")
                                           + event("UID:floating\r\nDTSTART:20260310T140000\r\nDTEND:20260310T150000\r\n")
                                           + event("UID:allday\r\nDTSTART;VALUE=DATE:20260310\r\nDTEND;VALUE=DATE:20260311\r\n")
                                           + event("UID:instant\r\nDTSTART:20260310T160000Z\r\n")
                                           + event("UID:elsewhere\r\nDTSTART:20260312T160000Z\r\nDTEND:20260312T170000Z\r\n"))));
    auto spans = day10();
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    EXPECT_EQ(spans, (std::vector<CalendarSpan>{
                         {at(10, 0), at(11, 0), true},
                         {at(10, 9), at(10, 10), false},
                         {at(10, 10), at(10, 10, 30), false}, // 12:00 at +03:00
                         {at(10, 14), at(10, 15), false},     // a floating time is the user's wall time
                         {at(10, 17), at(10, 17), false},
                     }));
}

TEST_F(LiveCalendarSourceTest, RecurrencesSkipExceptionsAndTakeMovedInstancesOnce)
{
    defaults.set(LiveCalendarSource::kAgreedKey, true);
    ASSERT_TRUE(AtomicFile::write(
        folder / "weekly.ics",
        calendar(event("UID:standup\r\nDTSTART;TZID=Europe/Berlin:20260309T093000\r\nDTEND;TZID=Europe/Berlin:20260309T094500\r\n"
                       "RRULE:FREQ=DAILY;COUNT=5\r\nEXDATE;TZID=Europe/Berlin:20260311T093000\r\n")
                 + event("UID:standup\r\nRECURRENCE-ID;TZID=Europe/Berlin:20260312T093000\r\n"
                         "DTSTART;TZID=Europe/Berlin:20260312T110000\r\nDTEND;TZID=Europe/Berlin:20260312T111500\r\n"))));
    auto spans = events(at(10, 0), at(14, 0));
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    EXPECT_EQ(spans, (std::vector<CalendarSpan>{
                         {at(10, 9, 30), at(10, 9, 45), false},
                         {at(12, 11), at(12, 11, 15), false},
                         {at(13, 9, 30), at(13, 9, 45), false},
                     }));
}

TEST_F(LiveCalendarSourceTest, AChangedFileIsReadAgainAndNamedFilesCountToo)
{
    defaults.set(LiveCalendarSource::kAgreedKey, true);
    TempFolder elsewhere;
    const auto named = elsewhere / "exported.ics";
    defaults.set(LiveCalendarSource::kFilesKey, named.string());
    ASSERT_TRUE(AtomicFile::write(named, calendar(event("UID:x\r\nDTSTART:20260310T080000Z\r\nDTEND:20260310T090000Z\r\n"))));
    EXPECT_EQ(day10().size(), 1u);
    ASSERT_TRUE(AtomicFile::write(named, calendar(event("UID:x\r\nDTSTART:20260310T080000Z\r\nDTEND:20260310T090000Z\r\n")
                                                  + event("UID:y\r\nDTSTART:20260310T100000Z\r\nDTEND:20260310T110000Z\r\n"))));
    EXPECT_EQ(day10().size(), 2u);
    ASSERT_TRUE(AtomicFile::write(named, "not a calendar"));
    EXPECT_EQ(authorization(), CalendarAuthorization::denied);
    EXPECT_TRUE(day10().empty());
}

TEST_F(LiveCalendarSourceTest, TheDialogListsTheFilesFoundAndTakesAnAddedOneOnce)
{
    std::filesystem::create_directories(folder / "work");
    ASSERT_TRUE(AtomicFile::write(folder / "work" / "calendar.ics", calendar(event("UID:a\r\nDTSTART:20260310T080000Z\r\nDTEND:20260310T090000Z\r\n"))));
    std::vector<CalendarSource::File> listed;
    source.listFiles([&](std::vector<CalendarSource::File> files) { listed = std::move(files); });
    queue.runUntilIdle();
    EXPECT_EQ(listed, (std::vector<CalendarSource::File>{{(folder / "work" / "calendar.ics").string(), true, false}}));

    TempFolder elsewhere;
    const auto added = elsewhere / "exported.ics";
    ASSERT_TRUE(AtomicFile::write(added, calendar("")));
    source.addFile(added.string());
    source.addFile(added.string()); // once
    source.addFile("relative.ics"); // only absolute paths
    EXPECT_EQ(defaults.string(LiveCalendarSource::kFilesKey), added.string());
    source.listFiles([&](std::vector<CalendarSource::File> files) { listed = std::move(files); });
    queue.runUntilIdle();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const auto& file) { return file.path == added.string() && file.named; }));
}

TEST_F(LiveCalendarSourceTest, TheMainThreadAnswersFromTheLastReadingAndQuestionsMeanwhileMakeOneMore)
{
    defaults.set(LiveCalendarSource::kAgreedKey, true);
    ASSERT_TRUE(AtomicFile::write(folder / "a.ics", calendar(event("UID:a\r\nDTSTART:20260310T080000Z\r\nDTEND:20260310T090000Z\r\n"))));
    files.held = true;
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(source.events(at(10, 0), at(11, 0)).empty()) << "a file was read on the main thread";
    EXPECT_EQ(source.authorization(), CalendarAuthorization::denied);
    EXPECT_EQ(files.waiting(), 1u);
    files.release();
    queue.runUntilIdle();
    EXPECT_EQ(files.waiting(), 0u);
    EXPECT_EQ(source.events(at(10, 0), at(11, 0)), (std::vector<CalendarSpan>{{at(10, 9), at(10, 10), false}}));
    EXPECT_EQ(source.authorization(), CalendarAuthorization::fullAccess);
    EXPECT_EQ(changes, 1);
    queue.runUntilIdle();
    EXPECT_EQ(changes, 1) << "an unchanged reading told of a change";

    ASSERT_TRUE(AtomicFile::write(folder / "a.ics", "not a calendar"));
    EXPECT_EQ(authorization(), CalendarAuthorization::denied);
    EXPECT_EQ(changes, 2);
}

TEST(CalendarFileReaderTest, AnOversizedFileOrAnEndlessRuleCostsABoundedAmount)
{
    TempFolder folder;
    CalendarFileReader reader({folder.path()}, [] { return berlin(); });
    const CalendarFileReader::Window week{at(8, 0), at(15, 0)};
    std::string big = calendar(event("UID:big\r\nDTSTART:20260310T080000Z\r\nDTEND:20260310T090000Z\r\n"));
    big.insert(big.size() - std::string("END:VCALENDAR\r\n").size(),
               std::string(CalendarFileReader::kMaxFileBytes, 'x').insert(0, "X-PADDING:").append("\r\n"));
    ASSERT_TRUE(AtomicFile::write(folder / "big.ics", big));
    EXPECT_FALSE(reader.read({}, week).readable);

    // Two rules twice a minute hand over more instances than are looked at; a
    // count from 1900 on would take seconds to reach today and is left out.
    const std::string twiceAMinute = "DTSTART:20260310T080000Z\r\nDURATION:PT1S\r\nRRULE:FREQ=MINUTELY;BYSECOND=0,30\r\n";
    const std::string fromLongAgo = "UID:old\r\nDTSTART:19000310T080000Z\r\nDURATION:PT1S\r\nRRULE:FREQ=HOURLY;COUNT=2000000000\r\n";
    ASSERT_TRUE(AtomicFile::write(folder / "big.ics", calendar(event("UID:m1\r\n" + twiceAMinute) + event("UID:m2\r\n" + twiceAMinute))));
    const auto capped = reader.read({}, week).spans.size(); // 26,640 without the cap
    EXPECT_LE(capped, CalendarFileReader::kMaxSpans);
    EXPECT_GT(capped, CalendarFileReader::kMaxSpans / 2);
    ASSERT_TRUE(AtomicFile::write(folder / "big.ics", calendar(event(fromLongAgo))));
    const auto reading = reader.read({}, week);
    EXPECT_TRUE(reading.readable);
    EXPECT_TRUE(reading.spans.empty());
}

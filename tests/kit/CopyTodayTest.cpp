/*
 * Checks the wording Copy builds for the Today screen, the first session, history headings, clock
 * readouts and the account monogram, each as a call compared with a literal string. The history
 * tests pass a FakeLocaleFormats, so the weekday and month names in headings are fixed English
 * names the expectations can spell out.
 */
#include "kit/Copy.h"

#include "FakeLocaleFormats.h"

#include <gtest/gtest.h>

TEST(CopyTodayTest, GreetingByHourAndFirstName)
{
    // Hours 5 to 11 are morning and 12 to 16 afternoon. Hour 17 onward, and anything before 5 such
    // as hour 4, is evening.
    EXPECT_EQ(Copy::greeting(4, std::nullopt), "Good evening.");
    EXPECT_EQ(Copy::greeting(5, std::nullopt), "Good morning.");
    EXPECT_EQ(Copy::greeting(11, std::nullopt), "Good morning.");
    EXPECT_EQ(Copy::greeting(12, std::nullopt), "Good afternoon.");
    EXPECT_EQ(Copy::greeting(16, std::nullopt), "Good afternoon.");
    EXPECT_EQ(Copy::greeting(17, std::nullopt), "Good evening.");
    // Only the first word of the trimmed name is used. A name that is all whitespace drops the
    // comma form entirely.
    EXPECT_EQ(Copy::greeting(9, std::string("  Ada  Lovelace ")), "Good morning, Ada.");
    EXPECT_EQ(Copy::greeting(13, std::string(" \n ")), "Good afternoon.");
    EXPECT_EQ(Copy::firstName(std::string("")), std::nullopt);
}

TEST(CopyTodayTest, TodayAndPlateLines)
{
    EXPECT_EQ(Copy::todayPlannedLine(0, 3), "0 commitments planned \u00B7 3 slots available");
    EXPECT_EQ(Copy::todayPlannedLine(1, 1), "1 commitment planned \u00B7 1 slot available");
    // Nouns follow the counts, and a free count of zero or below reads today is full.
    EXPECT_EQ(Copy::todayPlannedLine(2, 0), "2 commitments planned \u00B7 today is full");
    EXPECT_EQ(Copy::todayPlannedLine(2, -1), "2 commitments planned \u00B7 today is full");
    EXPECT_EQ(Copy::todayAllFinished(3, 3), "3 of 3 finished. That is everything you put on today.");
    EXPECT_EQ(Copy::driftsCaught(1), "1 drift caught");
    EXPECT_EQ(Copy::driftsCaught(0), "0 drifts caught");
    EXPECT_EQ(Copy::sessionRevealLine(true), "It is in History, it moved your tree, and Insights counted it.");
    // Without the flag, a second sentence with the pattern threshold is appended.
    EXPECT_EQ(Copy::sessionRevealLine(false),
              "It is in History, it moved your tree, and Insights counted it. Zelkor looks for 5 sessions across 3 "
              "different days before it calls something a pattern.");
}

TEST(CopyTodayTest, FirstSessionLines)
{
    EXPECT_EQ(Copy::firstSessionNames({}), "");
    EXPECT_EQ(Copy::firstSessionNames({"Figma"}), "Figma");
    EXPECT_EQ(Copy::firstSessionNames({"Figma", "Notes"}), "Figma and Notes");
    // Three or more names are joined with commas and a final and, with no comma before the and.
    EXPECT_EQ(Copy::firstSessionNames({"Figma", "Safari", "Notes"}), "Figma, Safari and Notes");
    EXPECT_EQ(Copy::firstSessionReassurance({}), "Nothing gets closed. Zelkor only asks when something isn\u2019t this work.");
    EXPECT_EQ(Copy::firstSessionReassurance({"Figma", "Notes"}),
              "Figma and Notes open. Everything else is hidden, not closed, and comes back when you finish.");
    const std::string base = "Press I\u2019m stuck. Zelkor helps you find one small move, and the clock holds while you find it.";
    EXPECT_EQ(Copy::hintStuckBody(0), base);
    EXPECT_EQ(Copy::hintStuckBody(std::nullopt), base);
    // Zero minutes and no minutes both leave out the overrun sentence. A positive count adds it
    // with the number.
    EXPECT_EQ(Copy::hintStuckBody(25), base + " If you go past 25 minutes, it asks once and never stops you.");
    const std::string first =
        "Arc doesn't share its tabs with other apps, so I go by the page title there and can miss a site. ";
    EXPECT_EQ(Copy::permissionsBrowserUnreadable("Arc", {"Safari"}), first + "In Safari I see the exact site.");
    // The readable browsers are joined with or after the fixed first sentence.
    EXPECT_EQ(Copy::permissionsBrowserUnreadable("Arc", {"Safari", "Chrome"}), first + "In Safari or Chrome I see the exact site.");
}

TEST(CopyTodayTest, HistoryRecord)
{
    const FakeLocaleFormats english;
    // A zero done count is left out, and the session noun follows the total.
    EXPECT_EQ(Copy::historyDaySummary(0, 1), "1 session");
    EXPECT_EQ(Copy::historyDaySummary(2, 3), "2 done \u00B7 3 sessions");
    EXPECT_EQ(Copy::historyDayHeading("Today", "2026-03-03", english), "TODAY \u00B7 MARCH 3");
    EXPECT_EQ(Copy::historyDayHeading("Yesterday", "2026-03-03", english), "YESTERDAY \u00B7 MARCH 3");
    // Only the labels Today and Yesterday, matched with their case, are kept. Any other label,
    // even lowercase today, is replaced by the weekday of the date. A date that does not parse as
    // a real day, such as February 30 or one with trailing characters, leaves just the uppercased
    // label.
    EXPECT_EQ(Copy::historyDayHeading("Tue, Mar 3", "2026-03-03", english), "TUESDAY \u00B7 MARCH 3");
    EXPECT_EQ(Copy::historyDayHeading("today", "2026-12-25", english), "FRIDAY \u00B7 DECEMBER 25");
    EXPECT_EQ(Copy::historyDayHeading("Someday", "2026-02-30", english), "SOMEDAY");
    EXPECT_EQ(Copy::historyDayHeading("Someday", "not a day", english), "SOMEDAY");
    EXPECT_EQ(Copy::historyDayHeading("Someday", "2026-03-03x", english), "SOMEDAY");
    // Under 60 the length reads in minutes and whole hours read N h, while 90 gives 1 h 30.
    // Negatives read 0 min.
    EXPECT_EQ(Copy::heldLength(59), "59 min");
    EXPECT_EQ(Copy::heldLength(60), "1 h");
    EXPECT_EQ(Copy::heldLength(90), "1 h 30");
    EXPECT_EQ(Copy::heldLength(-5), "0 min");
}

TEST(CopyTodayTest, ClocksInWords)
{
    // Zero minutes has its own wording. Hours use hr, with leftover minutes after them.
    EXPECT_EQ(Copy::clockTimeIn(0), "Just started");
    EXPECT_EQ(Copy::clockTimeIn(59), "59 min in");
    EXPECT_EQ(Copy::clockTimeIn(60), "1 hr in");
    EXPECT_EQ(Copy::clockTimeIn(61), "1 hr 1 min in");
    EXPECT_EQ(Copy::flipMinutesInWords(1), "1 minute");
    EXPECT_EQ(Copy::flipMinutesInWords(0), "0 minutes");
    EXPECT_EQ(Copy::flipMinutesInWords(61), "1 hour 1 minute");
    EXPECT_EQ(Copy::flipMinutesInWords(120), "2 hours");
    EXPECT_EQ(Copy::flipMinutesInWords(135), "2 hours 15 minutes");

    // The caption decides the spoken state. Paused and held readings name that state and then the
    // caption they were held from, so a held reading from over with 3 minutes reads clock held, 3
    // minutes over. Times up ignores minutes.
    FlipReading running{.minutes = 25, .caption = FlipReading::Caption::left};
    EXPECT_EQ(Copy::flipTimerAccessibility(running), "Flip timer, 25 minutes left. Opens the coach.");
    FlipReading paused{.minutes = 12, .caption = FlipReading::Caption::paused, .light = FlipReading::Light::paused,
                       .heldFrom = FlipReading::Caption::left};
    EXPECT_EQ(Copy::flipTimerAccessibility(paused), "Flip timer, paused, 12 minutes left. Opens the coach.");
    FlipReading held{.over = true, .minutes = 3, .caption = FlipReading::Caption::held, .light = FlipReading::Light::paused,
                     .heldFrom = FlipReading::Caption::over};
    EXPECT_EQ(Copy::flipTimerAccessibility(held), "Flip timer, clock held, 3 minutes over. Opens the coach.");
    FlipReading up{.minutes = 0, .caption = FlipReading::Caption::timesUp, .light = FlipReading::Light::over};
    EXPECT_EQ(Copy::flipTimerAccessibility(up), "Flip timer, time's up. Opens the coach.");
}

TEST(CopyTodayTest, MonogramFromNameOrAddress)
{
    // Initials are the first letters of the first two words, uppercased, including accented
    // letters. A blank or missing name falls back to the address's first character after leading
    // spaces, uppercased, so g gives G and 7 stays 7. An underscore, a line break or an empty
    // address gives Z.
    EXPECT_EQ(Copy::monogram(std::string("ada king lovelace"), "x@y.z"), "AK");
    EXPECT_EQ(Copy::monogram(std::string(" cher "), "x@y.z"), "C");
    EXPECT_EQ(Copy::monogram(std::string("\u00E9mile zola"), ""), "\u00C9Z");
    EXPECT_EQ(Copy::monogram(std::string("  "), "grace@example.com"), "G");
    EXPECT_EQ(Copy::monogram(std::nullopt, " 7up@example.com"), "7");
    EXPECT_EQ(Copy::monogram(std::nullopt, "_grace@example.com"), "Z");
    EXPECT_EQ(Copy::monogram(std::nullopt, "\ngrace@example.com"), "Z"); // a line break is not trimmed here
    EXPECT_EQ(Copy::monogram(std::nullopt, ""), "Z");
}

TEST(CopyTodayTest, LoopConstants)
{
    EXPECT_EQ(Copy::loopDemoTitles(), (std::array<std::string_view, 4>{"Commit", "Protect", "Recover", "Improve"}));
    EXPECT_EQ(Copy::loop[1].icon, "checkmark.shield");
}

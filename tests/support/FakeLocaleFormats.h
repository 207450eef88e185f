/*
 * Formats times, dates and relative spans in fixed English, applying a constant UTC offset given
 * at construction. Day keys, clock times and abbreviated dates all add that offset before
 * splitting a time into days, so the local day boundary moves with it. Relative times take their
 * count and unit from the base class's span and only put them into words.
 */
#pragma once

#include "kit/LocaleFormats.h"

#include <array>
#include <chrono>
#include <cstdio>

// English names, a 12-hour clock ("2:30 PM") and a fixed offset from UTC
// (none unless told), so texts that depend on the user's locale and time
// zone are the same on every machine.
class FakeLocaleFormats final : public LocaleFormats {
public:
    explicit FakeLocaleFormats(std::chrono::minutes utcOffset = std::chrono::minutes(0)) : offset_(utcOffset) {}

    std::string shortTime(int hour, int minute) const override
    {
        // Maps the 24-hour hour onto a 12-hour dial: 0 gives 12 AM, 12 gives 12 PM, and 13 gives 1
        // PM.
        const int twelve = hour % 12 == 0 ? 12 : hour % 12;
        char text[16];
        std::snprintf(text, sizeof text, "%d:%02d %s", twelve, minute, hour < 12 ? "AM" : "PM");
        return text;
    }

    std::string monthName(int month) const override
    {
        static constexpr std::array<const char*, 12> names{"January", "February", "March", "April", "May", "June",
                                                           "July", "August", "September", "October", "November", "December"};
        // Months are numbered from 1; any number outside 1 to 12 yields an empty string.
        return month >= 1 && month <= 12 ? names[static_cast<std::size_t>(month - 1)] : "";
    }

    std::string weekdayName(int isoWeekday) const override
    {
        static constexpr std::array<const char*, 7> names{"Monday", "Tuesday", "Wednesday", "Thursday",
                                                          "Friday", "Saturday", "Sunday"};
        // ISO numbering: 1 is Monday and 7 is Sunday; anything else yields an empty string.
        return isoWeekday >= 1 && isoWeekday <= 7 ? names[static_cast<std::size_t>(isoWeekday - 1)] : "";
    }

    // The first three letters of the full name, so 1 gives "Mon"; an out-of-range day stays empty.
    std::string shortWeekdayName(int isoWeekday) const override { return weekdayName(isoWeekday).substr(0, 3); }

    std::string dayKey(WallTime time) const override
    {
        // The offset is added before flooring to days, so with a +60 minute offset a time of 23:30
        // UTC falls on the next local day.
        const auto local = std::chrono::floor<std::chrono::days>(time + offset_);
        const std::chrono::year_month_day day{local};
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                      static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
        return text;
    }

    std::string timeOf(WallTime time) const override
    {
        const auto local = time + offset_;
        // Minutes since local midnight: 14:30 is 870 minutes, which splits into hour 14 and minute
        // 30 and prints as "2:30 PM".
        const auto sinceMidnight = std::chrono::floor<std::chrono::minutes>(local - std::chrono::floor<std::chrono::days>(local));
        return shortTime(static_cast<int>(sinceMidnight.count() / 60), static_cast<int>(sinceMidnight.count() % 60));
    }

    std::string abbreviatedDate(WallTime time) const override
    {
        const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(time + offset_)};
        // The month's name is cut to its first three letters and followed by the unpadded day and
        // the four-digit year.
        const std::string month = monthName(static_cast<int>(static_cast<unsigned>(day.month()))).substr(0, 3);
        char text[32];
        std::snprintf(text, sizeof text, "%s %u, %04d", month.c_str(), static_cast<unsigned>(day.day()), static_cast<int>(day.year()));
        return text;
    }

    std::string abbreviatedDateTime(WallTime time) const override { return abbreviatedDate(time) + ", " + timeOf(time); }

    std::string relativeTime(WallTime time, WallTime now) const override
    {
        static constexpr std::array<const char*, 7> units{"second", "minute", "hour", "day", "week", "month", "year"};
        const auto span = LocaleFormats::span(time, now);
        // A negative count means the time lies in the past; only its size is printed, with "s"
        // added unless it is 1. So a count of -3 minutes gives "3 minutes ago" and a count of 1
        // hour gives "in 1 hour". The span's unit indexes the names in the order second to year.
        const long long size = span.count < 0 ? -span.count : span.count;
        std::string words = std::to_string(size) + " " + units[static_cast<std::size_t>(span.unit)] + (size == 1 ? "" : "s");
        return span.count < 0 ? words + " ago" : "in " + words;
    }

private:
    std::chrono::minutes offset_;
};

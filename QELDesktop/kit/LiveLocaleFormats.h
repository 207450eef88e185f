#pragma once

#include "kit/LocaleFormats.h"

// Locale formats of the user's system locale and local time zone, read at
// each call so a changed locale or zone applies at once.
class LiveLocaleFormats final : public LocaleFormats {
public:
    std::string shortTime(int hour, int minute) const override;
    std::string monthName(int month) const override;
    std::string weekdayName(int isoWeekday) const override;
    std::string shortWeekdayName(int isoWeekday) const override;
    std::string dayKey(WallTime time) const override;
    std::string timeOf(WallTime time) const override;
    std::string abbreviatedDate(WallTime time) const override;
    std::string abbreviatedDateTime(WallTime time) const override;
    std::string relativeTime(WallTime time, WallTime now) const override;
};

#pragma once

#include "platform/Clock.h"

#include <memory>
#include <string>
#include <string_view>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

// A moment's day and abbreviated month in a locale's order for that pair
// ("Mar 2", "2 Mar"), from ICU's pattern generator for "d MMM". Made once
// and only read afterwards, so every trend chart shares one. An empty
// locale or zone is the process's own (the user's). Main thread.
class DayMonthFormat {
public:
    explicit DayMonthFormat(std::string_view locale = {}, std::string_view zone = {});
    ~DayMonthFormat();
    DayMonthFormat(const DayMonthFormat&) = delete;
    DayMonthFormat& operator=(const DayMonthFormat&) = delete;

    std::string format(WallTime time) const;

private:
    std::unique_ptr<icu::DateFormat> format_;
};

#include "platform/ISO.h"

#include <cstdio>

using namespace std::chrono;

namespace ISO {

namespace {

std::string format(WallTime time, bool withMilliseconds)
{
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day ymd{day};
    const hh_mm_ss hms{ms - day};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", int(ymd.year()), unsigned(ymd.month()),
        unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count()));
    std::string out = buffer;
    if (withMilliseconds) {
        std::snprintf(buffer, sizeof buffer, ".%03d", int(hms.subseconds().count()));
        out += buffer;
    }
    return out + "Z";
}

} // namespace

std::string fmt(WallTime time)
{
    return format(time, true);
}

std::string fmtPlain(WallTime time)
{
    return format(time, false);
}

namespace {

class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool digits(int count, int& out)
    {
        out = 0;
        for (int i = 0; i < count; ++i) {
            if (pos_ >= text_.size() || text_[pos_] < '0' || text_[pos_] > '9') return false;
            out = out * 10 + (text_[pos_++] - '0');
        }
        return true;
    }
    bool literal(char c)
    {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    std::optional<char> peek() const
    {
        if (pos_ >= text_.size()) return std::nullopt;
        return text_[pos_];
    }
    bool atEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

enum class Fraction { required, forbidden };

std::optional<WallTime> parse(std::string_view text, Fraction fraction)
{
    Cursor in(text);
    int y, mo, d, h, mi, s;
    if (!(in.digits(4, y) && in.literal('-') && in.digits(2, mo) && in.literal('-') && in.digits(2, d) && in.literal('T')
            && in.digits(2, h) && in.literal(':') && in.digits(2, mi) && in.literal(':') && in.digits(2, s)))
        return std::nullopt;

    nanoseconds sub{0};
    if (in.peek() == '.') {
        if (fraction == Fraction::forbidden) return std::nullopt;
        in.literal('.');
        int count = 0;
        long long value = 0;
        while (in.peek() && *in.peek() >= '0' && *in.peek() <= '9') {
            int digit;
            in.digits(1, digit);
            if (count < 9) {
                value = value * 10 + digit;
                ++count;
            }
        }
        if (count == 0) return std::nullopt;
        for (int i = count; i < 9; ++i) value *= 10;
        sub = nanoseconds(value);
    } else if (fraction == Fraction::required) {
        return std::nullopt;
    }

    minutes offset{0};
    if (in.literal('Z')) {
    } else if (in.peek() == '+' || in.peek() == '-') {
        const bool negative = *in.peek() == '-';
        in.literal(*in.peek());
        int oh, om;
        if (!(in.digits(2, oh) && in.literal(':') && in.digits(2, om)) || oh > 23 || om > 59) return std::nullopt;
        offset = minutes((negative ? -1 : 1) * (oh * 60 + om));
    } else {
        return std::nullopt;
    }
    if (!in.atEnd()) return std::nullopt;

    const year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    if (!ymd.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
    // A date the wall clock's type cannot hold (past 2262 in nanoseconds) would overflow.
    const sys_days day{ymd};
    if (day <= floor<days>(WallTime::min()) || day >= floor<days>(WallTime::max())) return std::nullopt;
    const auto local = day + hours{h} + minutes{mi} + seconds{s} + sub;
    return time_point_cast<system_clock::duration>(local - offset);
}

} // namespace

std::optional<WallTime> date(std::string_view text)
{
    if (auto withFraction = parse(text, Fraction::required)) return withFraction;
    return parse(text, Fraction::forbidden);
}

std::optional<WallTime> datePlain(std::string_view text)
{
    return parse(text, Fraction::forbidden);
}

} // namespace ISO

// The day as the main window shows it, the record of past days, a new
// user's first session, clocks, names and initials, and the product's loop.
#include "kit/Copy.h"

#include "kit/LocaleFormats.h"
#include "platform/Utf8Text.h"

#include <charconv>
#include <chrono>

namespace Copy {

namespace {

// Pieces of a text split at the blank character, empty pieces dropped.
std::vector<std::string> blankSeparated(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // The loop runs while start is at most the size, so the last piece is kept. When no blank is
    // left, find's npos is clamped to the size, and start then passes the end. Only the plain
    // blank splits, so "Ada  Lovelace" gives two pieces and tabs stay inside a piece.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        if (end > start) pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::optional<int> number(std::string_view digits, std::size_t maxLength)
{
    // The length bound is a maximum, not an exact width, so "2024-3-5" is accepted while a
    // five-digit year is not.
    if (digits.empty() || digits.size() > maxLength) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing characters after the digits reject the piece, so "05x" gives nothing.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// A "yyyy-MM-dd" day key as a calendar date; none when it is not one.
std::optional<std::chrono::year_month_day> dayOfKey(std::string_view key)
{
    const std::size_t first = key.find('-');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = key.find('-', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto y = number(key.substr(0, first), 4);
    const auto m = number(key.substr(first + 1, second - first - 1), 2);
    const auto d = number(key.substr(second + 1), 2);
    if (!y || !m || !d) return std::nullopt;
    const std::chrono::year_month_day day{std::chrono::year(*y), std::chrono::month(static_cast<unsigned>(*m)),
                                          std::chrono::day(static_cast<unsigned>(*d))};
    // ok() rejects days that do not exist, such as the 30th of February, and months outside 1 to
    // 12.
    if (!day.ok()) return std::nullopt;
    return day;
}

} // namespace

std::array<std::string_view, 4> loopDemoTitles()
{
    // The first four entries of loop, in order.
    return {loop[0].title, loop[1].title, loop[2].title, loop[3].title};
}

std::string greeting(int hour, const std::optional<std::string>& name)
{
    std::string base;
    // Hours 5 to 11 are morning and 12 to 16 afternoon; every other hour, including 0 to 4, is
    // evening.
    if (hour >= 5 && hour <= 11) {
        base = "Good morning.";
    } else if (hour >= 12 && hour <= 16) {
        base = "Good afternoon.";
    } else {
        base = "Good evening.";
    }
    const auto first = firstName(name);
    if (!first) return base;
    base.pop_back(); // the full stop moves after the name
    // For example, hour 9 with the name "Ada Lovelace" gives "Good morning, Ada."
    return base + ", " + *first + ".";
}

std::optional<std::string> firstName(const std::optional<std::string>& name)
{
    if (!name) return std::nullopt;
    // The first name is the first blank-separated piece of the trimmed name. An all-blank name
    // gives none, so greeting falls back to the bare greeting.
    const auto pieces = blankSeparated(Utf8Text::trimmed(*name));
    if (pieces.empty()) return std::nullopt;
    return pieces.front();
}

std::string todayPlannedLine(int planned, int slots)
{
    std::string line = planned == 1 ? std::string("1 commitment planned") : std::to_string(planned) + " commitments planned";
    if (slots == 1) return line + " \u00B7 1 slot available";
    // Zero or negative slots read as a full day.
    if (slots < 1) return line + " \u00B7 today is full";
    return line + " \u00B7 " + std::to_string(slots) + " slots available";
}

std::string todayAllFinished(int done, int of)
{
    return std::to_string(done) + " of " + std::to_string(of) + " finished. That is everything you put on today.";
}

std::string driftsCaught(int count)
{
    if (count == 1) return "1 drift caught";
    return std::to_string(count) + " drifts caught";
}

std::string sessionRevealLine(bool barMet)
{
    std::string line = "It is in History, it moved your tree, and Insights counted it.";
    if (!barMet) {
        // The threshold sentence is added only when the bar is not met.
        line += " Zelkor looks for " + std::to_string(5) + " sessions across " + std::to_string(3) +
                " different days before it calls something a pattern.";
    }
    return line;
}

std::string firstSessionNames(const std::vector<std::string>& names)
{
    if (names.empty()) return {};
    // Names are joined with commas and "and" before the last, so three names read "A, B and C".
    if (names.size() == 1) return names.front();
    std::string out;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += names[i];
    }
    return out + " and " + names.back();
}

std::string firstSessionReassurance(const std::vector<std::string>& preparedApps)
{
    if (preparedApps.empty()) return "Nothing gets closed. Zelkor only asks when something isn\u2019t this work.";
    return firstSessionNames(preparedApps) + " open. Everything else is hidden, not closed, and comes back when you finish.";
}

std::string hintStuckBody(std::optional<int> minutes)
{
    std::string base = "Press I\u2019m stuck. Zelkor helps you find one small move, and the clock holds while you find it.";
    // An absent limit, or one below a minute, leaves out the sentence about going over time.
    if (!minutes || *minutes < 1) return base;
    return base + " If you go past " + std::to_string(*minutes) + " minutes, it asks once and never stops you.";
}

std::string permissionsBrowserUnreadable(std::string_view name, const std::vector<std::string>& suggest)
{
    std::string browsers;
    // Suggested browsers are joined with "or", so two read "A or B".
    for (std::size_t i = 0; i < suggest.size(); ++i) {
        if (i > 0) browsers += " or ";
        browsers += suggest[i];
    }
    return std::string(name) + " doesn't share its tabs with other apps, so I go by the page title there and can miss a site. " +
           "In " + browsers + " I see the exact site.";
}

std::string historyDaySummary(int done, int sessions)
{
    const std::string s = sessions == 1 ? std::string("1 session") : std::to_string(sessions) + " sessions";
    // With no completed items only the session count is shown.
    if (done < 1) return s;
    return std::to_string(done) + " done \u00B7 " + s;
}

std::string historyDayHeading(std::string_view label, std::string_view key, const LocaleFormats& locale)
{
    const auto day = dayOfKey(key);
    // A key that is not a valid date falls back to the label alone, uppercased.
    if (!day) return Utf8Text::uppercased(label);
    // The month number 1 to 12 is passed to the locale for its name; the day is written as a plain
    // number.
    const std::string datePart = Utf8Text::uppercased(locale.monthName(static_cast<int>(static_cast<unsigned>(day->month()))) +
                                                      " " + std::to_string(static_cast<unsigned>(day->day())));
    // Only the literal labels "Today" and "Yesterday" are kept; any other label is replaced by the
    // weekday name.
    if (label == "Today" || label == "Yesterday") return Utf8Text::uppercased(label) + " \u00B7 " + datePart;
    const std::chrono::weekday weekday{std::chrono::sys_days(*day)};
    // iso_encoding numbers Monday as 1 through Sunday as 7, and the locale turns that number into
    // the weekday name.
    return Utf8Text::uppercased(locale.weekdayName(static_cast<int>(weekday.iso_encoding()))) + " \u00B7 " + datePart;
}

std::string heldLength(int minutes)
{
    // Negative lengths read as 0 min.
    const int m = std::max(minutes, 0);
    if (m < 60) return std::to_string(m) + " min";
    const int h = m / 60;
    const int r = m % 60;
    // The remainder carries no unit, so 90 reads "1 h 30" and 120 reads "2 h".
    if (r != 0) return std::to_string(h) + " h " + std::to_string(r);
    return std::to_string(h) + " h";
}

std::string clockTimeIn(int minutes)
{
    if (minutes < 1) return "Just started";
    if (minutes < 60) return std::to_string(minutes) + " min in";
    const int h = minutes / 60;
    const int r = minutes % 60;
    // 90 reads "1 hr 30 min in", and 120 reads "2 hr in".
    if (r != 0) return std::to_string(h) + " hr " + std::to_string(r) + " min in";
    return std::to_string(h) + " hr in";
}

std::string flipMinutesInWords(int minutes)
{
    const int r = minutes % 60; // C++ keeps the sign of `minutes`, as the words want
    const std::string w = r == 1 ? std::string("1 minute") : std::to_string(r) + " minutes";
    // The hour branch starts at 60, so 60 reads "1 hour", 61 "1 hour 1 minute" and 125 "2 hours 5
    // minutes".
    if (minutes <= 59) return w;
    std::string hours = minutes < 120 ? std::string("1 hour") : std::to_string(minutes / 60) + " hours";
    if (r != 0) hours += " " + w;
    return hours;
}

std::string flipTimerAccessibility(const FlipReading& reading)
{
    const std::string w = flipMinutesInWords(reading.minutes);
    auto say = [&w](FlipReading::Caption caption) -> std::string {
        switch (caption) {
        case FlipReading::Caption::left: return w + " left";
        case FlipReading::Caption::timesUp: return "time's up";
        case FlipReading::Caption::over: return w + " over";
        case FlipReading::Caption::soFar: return w + " so far";
        case FlipReading::Caption::paused: return "paused";
        case FlipReading::Caption::held: return "clock held";
        }
        return {};
    };
    std::string state = say(reading.caption);
    // A paused or held clock also reads the caption it stopped from. For example, paused from left
    // with 5 minutes gives "Flip timer, paused, 5 minutes left. Opens the coach."
    const bool stopped = reading.caption == FlipReading::Caption::paused || reading.caption == FlipReading::Caption::held;
    if (stopped && reading.heldFrom) state += ", " + say(*reading.heldFrom);
    return "Flip timer, " + state + ". Opens the coach.";
}

std::string monogram(const std::optional<std::string>& name, std::string_view email)
{
    if (name) {
        const auto pieces = blankSeparated(Utf8Text::trimmed(*name));
        if (!pieces.empty()) {
            std::string initials;
            // Initials are the first character of each of the first two blank-separated pieces, so
            // "ada mae lovelace" gives "AM".
            for (std::size_t i = 0; i < pieces.size() && i < 2; ++i) initials += Utf8Text::prefix(pieces[i], 1);
            return Utf8Text::uppercased(initials);
        }
    }
    // With no usable name, the first character of the email is used, after blanks are trimmed, but
    // only if it is a letter or a number.
    const std::string first = Utf8Text::prefix(Utf8Text::trimmedBlanks(email), 1);
    if (Utf8Text::startsWithLetterOrNumber(first)) return Utf8Text::uppercased(first);
    return "Z"; // the product's initial
}

} // namespace Copy

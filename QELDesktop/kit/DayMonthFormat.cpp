/*
 * Builds one ICU date formatter for a day plus an abbreviated month in the locale's preferred
 * order, then renders moments with it. The constructor asks ICU's pattern generator for the best
 * pattern for the skeleton "dMMM" and falls back to the literal "d MMM" when the generator can't
 * be made or fails. If the formatter itself can't be built, format_ stays null and format returns
 * an empty string.
 */
#include "kit/DayMonthFormat.h"

#include <chrono>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

DayMonthFormat::DayMonthFormat(std::string_view locale, std::string_view zone)
{
    // An empty locale falls back to ICU's default locale.
    const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(where, status));
    icu::UnicodeString pattern("d MMM");
    if (U_SUCCESS(status) && generator) {
        const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString("dMMM"), status);
        if (U_SUCCESS(status)) pattern = best;
    }
    // The status is reset because ICU calls return at once when handed a status that already holds
    // a failure, so a failed generator would otherwise also stop the formatter from being built.
    status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, where, status);
    if (U_FAILURE(status)) return; // formats nothing rather than something wrong
    // The formatter takes ownership of the created zone. An empty zone leaves the formatter with
    // its default zone.
    if (!zone.empty()) format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(std::string(zone))));
    format_ = std::move(format);
}

DayMonthFormat::~DayMonthFormat() = default;

std::string DayMonthFormat::format(WallTime time) const
{
    if (!format_) return {};
    // UDate counts milliseconds since the epoch, so anything finer than a millisecond is cut off
    // here.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    icu::UnicodeString text;
    format_->format(static_cast<UDate>(ms), text);
    std::string out;
    return text.toUTF8String(out);
}

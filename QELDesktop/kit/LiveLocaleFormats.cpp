/*
 * Implements `LocaleFormats` with `QLocale::system()` and the local time zone, both looked up on
 * every call. Each `WallTime` is turned into milliseconds since the epoch and then into a local
 * `QDateTime`. The one exception is `relativeTime`: it takes the count and unit from
 * `LocaleFormats::span` and words them with ICU's relative date formatter, using the system
 * locale's name.
 */
#include "kit/LiveLocaleFormats.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <chrono>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

std::string LiveLocaleFormats::shortTime(int hour, int minute) const
{
    // An hour or minute out of range, such as 25:00, gives an invalid time and therefore an empty
    // string.
    const QDateTime today(QDate::currentDate(), QTime(hour, minute));
    if (!today.isValid()) return {};
    return QLocale::system().toString(today.time(), QLocale::ShortFormat).toStdString();
}

std::string LiveLocaleFormats::monthName(int month) const
{
    // A month outside 1 to 12 gives an empty string, as does a weekday outside 1 to 7 below.
    if (month < 1 || month > 12) return {};
    return QLocale::system().monthName(month, QLocale::LongFormat).toStdString();
}

std::string LiveLocaleFormats::weekdayName(int isoWeekday) const
{
    if (isoWeekday < 1 || isoWeekday > 7) return {};
    return QLocale::system().dayName(isoWeekday, QLocale::LongFormat).toStdString();
}

std::string LiveLocaleFormats::shortWeekdayName(int isoWeekday) const
{
    if (isoWeekday < 1 || isoWeekday > 7) return {};
    return QLocale::system().dayName(isoWeekday, QLocale::ShortFormat).toStdString();
}

std::string LiveLocaleFormats::dayKey(WallTime time) const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // The fixed `yyyy-MM-dd` pattern ignores the locale, so keys from different moments compare
    // and sort as plain text.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

namespace {

QDateTime liveLocalMoment(WallTime time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

// The locale's long date pattern with the month abbreviated and the weekday
// left out: Qt has no medium date style of its own.
QString liveAbbreviatedPattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    // The pattern removes `dddd` together with an optional comma or period and the spaces after
    // it; for example, "dddd, MMMM d, yyyy" becomes "MMM d, yyyy".
    static const QRegularExpression weekday(QStringLiteral("dddd[,.]?\\s*"));
    pattern.remove(weekday);
    return pattern.trimmed();
}

} // namespace

std::string LiveLocaleFormats::timeOf(WallTime time) const
{
    return QLocale::system().toString(liveLocalMoment(time).time(), QLocale::ShortFormat).toStdString();
}

std::string LiveLocaleFormats::abbreviatedDate(WallTime time) const
{
    const QLocale locale = QLocale::system();
    return locale.toString(liveLocalMoment(time).date(), liveAbbreviatedPattern(locale)).toStdString();
}

std::string LiveLocaleFormats::abbreviatedDateTime(WallTime time) const
{
    const QLocale locale = QLocale::system();
    const QDateTime moment = liveLocalMoment(time);
    return (locale.toString(moment.date(), liveAbbreviatedPattern(locale)) + QStringLiteral(", ")
        + locale.toString(moment.time(), QLocale::ShortFormat)).toStdString();
}

std::string LiveLocaleFormats::relativeTime(WallTime time, WallTime now) const
{
    // The order matches `LocaleFormats::Unit`, because the unit's integer value is used as the
    // index.
    static constexpr URelativeDateTimeUnit kIcuUnits[] = {UDAT_REL_UNIT_SECOND, UDAT_REL_UNIT_MINUTE, UDAT_REL_UNIT_HOUR, UDAT_REL_UNIT_DAY,
        UDAT_REL_UNIT_WEEK, UDAT_REL_UNIT_MONTH, UDAT_REL_UNIT_YEAR};
    const auto span = LocaleFormats::span(time, now);
    UErrorCode status = U_ZERO_ERROR;
    // The ICU locale is built from Qt's locale name, such as "en_US".
    const icu::Locale locale(QLocale::system().name().toStdString().c_str());
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString words;
    // A negative count words the past and a positive one the future; the numeric form always
    // states the number, so it says "1 day ago" rather than a word like "yesterday".
    formatter.formatNumeric(static_cast<double>(span.count), kIcuUnits[static_cast<int>(span.unit)], words, status);
    // Any ICU failure, in building the formatter or in formatting, gives an empty string.
    if (U_FAILURE(status)) return {};
    std::string out;
    words.toUTF8String(out);
    return out;
}

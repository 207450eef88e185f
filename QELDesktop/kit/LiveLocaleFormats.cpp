#include "kit/LiveLocaleFormats.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <chrono>

std::string LiveLocaleFormats::shortTime(int hour, int minute) const
{
    const QDateTime today(QDate::currentDate(), QTime(hour, minute));
    if (!today.isValid()) return {};
    return QLocale::system().toString(today.time(), QLocale::ShortFormat).toStdString();
}

std::string LiveLocaleFormats::monthName(int month) const
{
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

#include "kit/LiveLocaleFormats.h"

#include <QDateTime>
#include <QLocale>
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

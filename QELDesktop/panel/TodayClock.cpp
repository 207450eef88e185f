/*
 * Builds the date and time strings from the injected clock and locale, stores them, and draws them
 * again at each minute boundary through the main queue. redraw is the only writer of the two
 * strings and schedules its own next call, so the single call from the constructor starts the
 * chain. sizeHint and paintEvent measure and draw the stored strings with the same fonts and gap.
 */
#include "panel/TodayClock.h"

#include "kit/KitStyle.h"
#include "kit/LocaleFormats.h"
#include "panel/FixedDigits.h"
#include "platform/LocalTime.h"
#include "platform/MainQueue.h"

#include <QFontMetricsF>
#include <QPainter>
#include <chrono>
#include <cmath>

namespace {
constexpr int kClockLineGap = 2;

// Each call builds the font for this widget, so sizeHint and paintEvent measure and draw with the
// same fonts.
QFont clockDateFont(const QWidget* widget) { return KitStyle::systemFont(11, Type::Weight::semibold, widget); }
QFont clockTimeFont(const QWidget* widget) { return KitStyle::systemFont(12, Type::Weight::regular, widget); }
} // namespace

TodayClock::TodayClock(const Clock& clock, MainQueue& queue, const LocaleFormats& locale, QWidget* parent)
    : QWidget(parent)
    , clock_(clock)
    , queue_(queue)
    , locale_(locale)
{
    setObjectName("todayClock");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    redraw();
}

QString TodayClock::dateLine(WallTime time, const LocaleFormats& locale)
{
    using namespace std::chrono;
    // The day key is split at fixed positions into year (0–3), month (5–6) and day (8–9).
    const std::string key = LocalTime::dayKey(time); // yyyy-MM-dd
    const int y = std::stoi(key.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(key.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(key.substr(8, 2)));
    const year_month_day day{year{y}, month{m}, std::chrono::day{d}};
    // iso_encoding numbers Monday as 1 through Sunday as 7; that is the index weekdayName
    // receives.
    const weekday wd{sys_days{day}};
    return QString::fromStdString(locale.weekdayName(static_cast<int>(wd.iso_encoding())) + ", " + locale.monthName(static_cast<int>(m)) + " " +
                                  std::to_string(d));
}

QString TodayClock::timeLine(WallTime time, const LocaleFormats& locale)
{
    const int minutes = LocalTime::minutesFromMidnight(time);
    // Example: 615 minutes past midnight gives hour 10 and minute 15.
    return QString::fromStdString(locale.shortTime(minutes / 60, minutes % 60));
}

void TodayClock::redraw()
{
    const WallTime now = clock_.now();
    date_ = dateLine(now, locale_);
    time_ = timeLine(now, locale_);
    setAccessibleName(date_ + QStringLiteral(", ") + time_);
    // Counts every pass, the constructor's included, so callers can tell how often the minute
    // timer fired.
    ++redraws_;
    // A longer date or time string can widen the size hint, so the geometry is announced before
    // the repaint.
    updateGeometry();
    update();
    // Woken at the next minute boundary; the timer is a member, so the
    // callback may use this.
    const auto sinceMinute = now.time_since_epoch() % std::chrono::minutes(1);
    // The remainder is negative for times before the epoch, and adding a minute brings it into
    // range. Example: 12.5 s past the minute waits 47.5 s before the cast to the queue's Seconds.
    const auto toNext = std::chrono::minutes(1) - (sinceMinute < WallTime::duration::zero() ? sinceMinute + std::chrono::minutes(1) : sinceMinute);
    // Each pass schedules the next one, so the chain runs for as long as the widget and next_
    // live.
    next_ = queue_.after(std::chrono::duration_cast<Seconds>(toNext), [this] { redraw(); });
}

QSize TodayClock::sizeHint() const
{
    const QFontMetricsF date(clockDateFont(this));
    const QFontMetricsF time(clockTimeFont(this));
    // The width is the wider of the two lines. The time is measured with FixedDigits, so changing
    // digits do not change the size; one pixel is added after rounding up.
    const double width = std::max(date.horizontalAdvance(date_), FixedDigits::width(time_, clockTimeFont(this)));
    return {static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(date.height() + kClockLineGap + time.height()))};
}

void TodayClock::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(KitStyle::color(Palette::Color::text3, this));
    const QFont dateFont = clockDateFont(this);
    const QFont timeFont = clockTimeFont(this);
    const QFontMetricsF date(dateFont);
    const QFontMetricsF time(timeFont);
    painter.setFont(dateFont);
    // Both lines are right-aligned by subtracting their advance from the widget width. The time's
    // baseline sits below the date line's height plus the 2-pixel gap.
    painter.drawText(QPointF(width() - date.horizontalAdvance(date_), date.ascent()), date_);
    FixedDigits::draw(painter, QPointF(width() - FixedDigits::width(time_, timeFont), date.height() + kClockLineGap + time.ascent()), time_, timeFont);
}

#pragma once

#include "platform/Clock.h"
#include "platform/TimerHandle.h"

#include <QWidget>

class LocaleFormats;
class MainQueue;

// Today's date and the time, right-aligned on two lines: the weekday, month
// and day in semibold 11 points, the short time in 12 points with digits in
// fixed cells. Neither line can change between two minute boundaries, so it
// is drawn again only at each one, woken by the main queue against the
// wall clock. Main thread; the timer is a member and ends with the view.
class TodayClock final : public QWidget {
    Q_OBJECT
public:
    TodayClock(const Clock& clock, MainQueue& queue, const LocaleFormats& locale, QWidget* parent = nullptr);

    // The two lines for a moment, in the process's time zone.
    static QString dateLine(WallTime time, const LocaleFormats& locale);
    static QString timeLine(WallTime time, const LocaleFormats& locale);

    QString shownDate() const { return date_; }
    QString shownTime() const { return time_; }
    int redraws() const { return redraws_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();

    const Clock& clock_;
    MainQueue& queue_;
    const LocaleFormats& locale_;
    QString date_;
    QString time_;
    int redraws_ = 0;
    TimerHandle next_;
};

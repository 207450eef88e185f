#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/TimerHandle.h"
#include "records/SessionView.h"
#include "today/SessionPlateLook.h"

#include <QWidget>
#include <optional>

class KitLabel;
class SessionRing;
class QHBoxLayout;

// The live session plate's clock row: the ring of the time left, the
// reading with its word, the time in and, once a whole minute past the
// plan, the overtime note. While the session runs it re-reads the clock
// every second and redraws only what changed; while it is paused (by state
// or an open pause span) it is drawn once and holds still. Main thread;
// the tick is a member, so destroying the row stops it.
class SessionClockRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr Seconds kTick{1.0};

    SessionClockRow(const Clock& clock, MainQueue& queue, QWidget* parent = nullptr);
    ~SessionClockRow() override;

    // A new reading of the live session: drawn at once, and the tick starts
    // afresh when the session changed.
    void setActive(const SessionView::Active& active);
    // Reads the clock now and redraws what changed.
    void tick();

    const SessionPlateLook::Clock& shown() const { return shown_; }
    bool ticking() const { return timer_.pending(); }
    QString readingText() const;

private:
    void apply(const SessionPlateLook::Clock& look);

    const Clock& clock_;
    MainQueue& queue_;
    std::optional<SessionView::Active> active_;
    SessionPlateLook::Clock shown_;
    bool drawn_ = false;
    QHBoxLayout* top_ = nullptr;
    SessionRing* ring_ = nullptr;
    QWidget* reading_ = nullptr;
    KitLabel* word_ = nullptr;
    KitLabel* timeIn_ = nullptr;
    KitLabel* note_ = nullptr;
    TimerHandle timer_; // the tick; captures this
};

#pragma once

#include "platform/MainQueue.h"

#include <QObject>

// The main queue on the Qt event loop of the thread that creates it (the
// main thread). Timers are QTimers owned by their handles.
class LiveMainQueue final : public MainQueue {
public:
    LiveMainQueue();
    ~LiveMainQueue() override;

    void post(Work work) override;
    [[nodiscard]] TimerHandle after(Seconds delay, Work work) override;
    [[nodiscard]] TimerHandle every(Seconds interval, Work work) override;

private:
    TimerHandle schedule(Seconds interval, bool repeating, Work work);

    QObject context_;
};

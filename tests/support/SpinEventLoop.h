#pragma once

#include <QEventLoop>
#include <QTimer>
#include <functional>

// For tests of live code on the real Qt event loop: runs the loop until
// `done` answers true, or until `limitMs` have passed (a safety net, not a
// measurement).
inline void spinUntil(const std::function<bool()>& done, int limitMs = 10000)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    if (!done()) loop.exec();
}

// For live code that posts to a virtual-time queue: spins the real event
// loop, running what the queue has due on every turn, until `done` answers
// true or `limitMs` have passed. Answers `done()`.
template <typename Queue>
bool settleWith(Queue& queue, const std::function<bool()>& done, int limitMs = 5000)
{
    spinUntil([&] {
        queue.runUntilIdle();
        return done();
    }, limitMs);
    return done();
}

// Lets a bus deliver what is in flight: `ms` of real time, the queue kept
// running meanwhile.
template <typename Queue>
void drainWith(Queue& queue, int ms = 150)
{
    bool later = false;
    QTimer::singleShot(ms, [&] { later = true; });
    settleWith(queue, [&] { return later; });
}

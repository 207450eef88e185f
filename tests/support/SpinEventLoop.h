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

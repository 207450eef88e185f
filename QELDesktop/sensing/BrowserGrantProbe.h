#pragma once

#include "platform/WeakGuard.h"
#include "records/BrowserGrant.h"

#include <functional>

class ActiveTabReader;
class RunningApps;

// Keeps the browser permission current without the main thread ever
// waiting on a browser: `probe` starts one read off the main thread (the
// debugging endpoint, then the accessibility bus) and the answer lands in
// `last` on the main queue. One read at a time: a probe asked while one is
// on its way is dropped, as that answer is fresh enough. Main thread;
// destruction drops an answer still on its way.
class BrowserGrantProbe {
public:
    BrowserGrantProbe(const RunningApps& apps, ActiveTabReader& tabs) : apps_(apps), tabs_(tabs) {}
    BrowserGrantProbe(const BrowserGrantProbe&) = delete;
    BrowserGrantProbe& operator=(const BrowserGrantProbe&) = delete;

    void probe();
    // No browser until the first answer.
    const BrowserGrant& last() const { return last_; }
    bool reading() const { return reading_; }

    // Each answer, changed or not.
    std::function<void(const BrowserGrant&)> onAnswer;

private:
    void settle(BrowserGrant grant);

    const RunningApps& apps_;
    ActiveTabReader& tabs_;
    BrowserGrant last_;
    bool reading_ = false;
    LifetimeToken lifetime_; // last: an answer after destruction is dropped
};

#pragma once

#include "platform/PowerEvents.h"

// Sleep, wake and lock played by the test. sleep() answers whether every
// observer has let go of the hold by the time it returns.
class FakePowerEvents final : public PowerEvents {
public:
    bool sleep()
    {
        auto hold = std::make_shared<int>(0);
        std::weak_ptr<int> watch = hold;
        notifyWillSleep(hold);
        hold.reset();
        return watch.expired();
    }
    void wake() { notifyDidWake(); }
    void lock() { notifyLocked(); }
    void unlock() { notifyUnlocked(); }
};

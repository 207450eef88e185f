/*
 * Builds the pick-up flow, the daily loop and the due reminders as one set and passes each entry
 * straight to the one service that handles it. Members are initialised in declaration order, so
 * `pickups` exists before `loop` is built from `*pickups`; reordering the three fields would hand
 * the loop an empty pointer. `expireStalePickups` reads the current time from the held clock, so
 * the clock must outlive this object.
 */
#pragma once

#include "commitments/DailyLoop.h"
#include "commitments/DueReminders.h"
#include "commitments/PickupFlow.h"

#include <memory>

// The daily loop, the pick-up flow and the due reminders, made together
// because each reaches the others, under the entry names the tick, wake,
// sign-in and session-change steps call.
class DailyLoopServices {
public:
    DailyLoopServices(SessionStore& store, Notifier& notifier, const CalendarReader& calendar, const FeatureFlags& flags, const LocaleFormats& locale,
        const Clock& clock, const std::function<ZoneDay::Zone()>& zone)
        : pickups(std::make_shared<PickupFlow>(store, notifier, calendar, flags, locale, clock, zone)),
          loop(std::make_shared<DailyLoop>(store, notifier, *pickups, calendar, flags, locale, clock, zone)),
          reminders(std::make_shared<DueReminders>(store, notifier, locale, clock, zone)),
          clock_(clock)
    {
    }

    void refreshDailyLoop(bool force, bool afterConclude) { loop->refresh(force, afterConclude); }
    void recordFirstOpenOfDay() { loop->recordFirstOpenOfDay(); }
    void sweepDayBoundary() { loop->sweepDayBoundary(); }
    void checkSchedule() { reminders->checkSchedule(); }
    void armDueReminders(bool force) { reminders->arm(force); }
    void tickPickups() { pickups->tick(); }
    void expireStalePickups() { pickups->expireStalePickups(clock_.now()); }
    void refreshPickups() { pickups->refreshPickups(); }
    void pickupsSessionChanged() { pickups->sessionChanged(); }
    void pickupsSignedOut() { pickups->signedOut(); }

    // Keep this declaration before `loop`: the constructor dereferences `pickups` while it builds
    // `loop`.
    const std::shared_ptr<PickupFlow> pickups;
    const std::shared_ptr<DailyLoop> loop;
    const std::shared_ptr<DueReminders> reminders;

private:
    const Clock& clock_;
};

#pragma once

// Stands in until the service is built: does nothing and answers the
// empty value of its type.
// Commitments' daily loop, pick-ups and reminders.
class StandInDailyLoop {
public:
    void refreshDailyLoop(bool /*force*/, bool /*afterConclude*/) {}
    void recordFirstOpenOfDay() {}
    void sweepDayBoundary() {}
    void checkSchedule() {}
    void armDueReminders(bool /*force*/) {}
    void tickPickups() {}
    void expireStalePickups() {}
    void refreshPickups() {}
    void pickupsSessionChanged() {}
    void pickupsSignedOut() {}
};

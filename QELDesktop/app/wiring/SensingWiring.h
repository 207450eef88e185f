#pragma once

#include "app/wiring/UnitGuard.h"
#include "platform/Signal.h"
#include "sensing/CalendarReader.h"

#include <memory>

struct AppSeams;
class AccountWiring;
class ActiveTabReader;
class ActivityHealth;
class ActivityTracker;
class BackendWiring;
class BrowserTab;
class FocusContext;
class InputClocks;
class InputWitness;
class SessionStore;
class WindowText;

// Activity sensing: the input witness and clocks, the browser tables, the
// active-tab reader, the readers over the accessibility bus (none without
// one), the tracker and the calendar reader, and the calendar's edge.
// Nothing is read before launch; at launch the tracker hands its rows to
// the upload queue and the presence beat reads the input clocks. Main
// thread; every hook holds this unit weakly.
class SensingWiring {
public:
    SensingWiring(AppSeams& seams, BackendWiring& backend);
    ~SensingWiring();
    SensingWiring(const SensingWiring&) = delete;
    SensingWiring& operator=(const SensingWiring&) = delete;

    // Launch: the tracker's hooks, then the presence beat's reads.
    void wireTracker(AccountWiring& account);
    void wireAccount(AccountWiring& account);

    // The tracker, made on first use: it fixes the device id.
    ActivityTracker& tracker();
    // The tracker when it has been made, else null.
    ActivityTracker* trackerIfMade() const { return tracker_.get(); }
    // The zone calendar days are read in: the desktop's, else UTC.
    static CalendarReader::Zone localZone();
    // At most one of the two dates is set: free until the next meeting
    // starts, or busy until the run of meetings on now ends. No access, or
    // nothing timed ahead today, clears both.
    void refreshCalendarEdge();
    // The calendars are read off the main thread: each new reading that
    // differs (the first comes just after launch) sets the edge again.
    void watchCalendar();
    const std::optional<WallTime>& nextCalendarBoundary() const { return nextCalendarBoundary_; }
    const std::optional<WallTime>& nextCalendarBusyUntil() const { return nextCalendarBusyUntil_; }

    // In dependency order: destruction runs in reverse.
    const std::shared_ptr<InputWitness> witness;
    const std::unique_ptr<InputClocks> inputClocks;
    const std::unique_ptr<BrowserTab> browsers;
    const std::unique_ptr<ActiveTabReader> tabs;
    std::unique_ptr<FocusContext> focusContext; // before the tracker, whose focus samples read it
    std::unique_ptr<WindowText> windowText;
    // Made at launch, once the delegate can answer its hooks.
    std::unique_ptr<ActivityHealth> health;
    const std::unique_ptr<CalendarReader> calendarReader;

private:
    AppSeams& seams_;
    BackendWiring& backend_;
    SessionStore& store_;
    std::optional<WallTime> nextCalendarBoundary_;
    std::optional<WallTime> nextCalendarBusyUntil_;
    Subscription calendarChanged_;
    std::unique_ptr<ActivityTracker> tracker_; // after what its focus samples read
    UnitGuard guard_; // last: its callbacks stop first
};

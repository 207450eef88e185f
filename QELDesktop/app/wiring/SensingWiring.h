#pragma once

#include "sensing/CalendarReader.h"

#include <memory>

struct AppSeams;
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
// one), the tracker and the calendar reader. Nothing is read before
// launch. Main thread.
class SensingWiring {
public:
    SensingWiring(AppSeams& seams, BackendWiring& backend);
    ~SensingWiring();
    SensingWiring(const SensingWiring&) = delete;
    SensingWiring& operator=(const SensingWiring&) = delete;

    // The tracker, made on first use: it fixes the device id.
    ActivityTracker& tracker();
    // The tracker when it has been made, else null.
    ActivityTracker* trackerIfMade() const { return tracker_.get(); }
    // The zone calendar days are read in: the desktop's, else UTC.
    static CalendarReader::Zone localZone();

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
    SessionStore& store_;
    std::unique_ptr<ActivityTracker> tracker_; // last: its focus samples read `focusContext`
};

#pragma once

#include "commitments/Scheduler.h"
#include "platform/Clock.h"
#include "records/ZoneDay.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LocaleFormats;
class Notifier;
class SessionStore;

// Keeps the scheduled due reminders equal to what today's plan asks for,
// runs the notifications switch, and announces a planned start in the
// coach panel once when its time comes. Owned by the delegate through a
// shared_ptr; main thread.
class DueReminders : public std::enable_shared_from_this<DueReminders> {
public:
    using Zone = ZoneDay::Zone;

    struct Hooks {
        std::function<bool()> signedIn;
        // Today's upcoming commitments, and the live session's commitment.
        std::function<std::vector<Scheduler::Upcoming>()> upcoming;
        std::function<std::optional<std::string>()> runningCommitment;
        // Something else is on screen or running: no announcement now.
        std::function<bool()> busy;
        std::function<bool()> coachPanelOpen;
        // Opens the coach panel and hands it the planned start.
        std::function<void(const Scheduler::Due&)> announce;
        // The switch's other effects.
        std::function<void()> refreshDailyLoop;
        std::function<void()> refreshPickups;
        std::function<void()> withdrawAllPickups;
        std::function<void()> panelRefresh;
    };

    DueReminders(SessionStore& store, Notifier& notifier, const LocaleFormats& locale, const Clock& clock, std::function<Zone()> zone);

    Hooks hooks;

    void arm(bool force);
    void setNotifications(bool on);
    void checkSchedule();

    const std::map<std::string, std::string>& armed() const { return armed_; }

private:
    bool signedIn() const { return hooks.signedIn && hooks.signedIn(); }

    SessionStore& store_;
    Notifier& notifier_;
    const LocaleFormats& locale_;
    const Clock& clock_;
    std::function<Zone()> zone_;

    std::map<std::string, std::string> armed_; // id → signature
    bool swept_ = false;
    bool off_ = false;
};

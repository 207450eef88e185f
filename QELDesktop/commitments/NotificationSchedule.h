#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/PowerEvents.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// The notifications this program keeps for itself, for a desktop whose
// notification server only shows things now: the requests waiting for
// their minute, and which shown notification is which on the server. Both
// live in one file (user-only, written atomically; a damaged one is set
// aside and reads as empty), so a pick-up ask survives a restart.
//
// A request comes due at the start of its local minute. Timers stop during a
// suspend and the wall clock can jump, so besides a timer at each minute's
// start it checks at creation (on the queue, not inside the constructor) and
// on every wake. A request overdue on its own day is delivered once; one
// whose day has passed is dropped and logged. Main thread; destruction
// cancels the timers.
class NotificationSchedule {
public:
    struct Pending {
        std::string id;
        std::string title;
        std::string body;
        std::optional<std::string> category;
        NotificationTrigger trigger;

        bool operator==(const Pending&) const = default;
    };

    // A notification on screen: the id the server gave it, on which server
    // (its unique bus name) and on which bus, since a restarted server's or
    // another login's ids mean nothing.
    struct Shown {
        std::string id;
        std::uint32_t serverId = 0;
        std::string server;
        std::string bus;

        bool operator==(const Shown&) const = default;
    };

    struct Record {
        std::vector<Pending> pending;
        std::vector<Shown> shown;

        bool operator==(const Record&) const = default;
    };

    using Deliver = std::function<void(const NotificationRequest&)>;

    NotificationSchedule(MainQueue& queue, const Clock& clock, PowerEvents& power, std::filesystem::path file,
                         Deliver deliver);

    // Keeps a request with a trigger, replacing a pending one with its id.
    void add(const NotificationRequest& request);
    void removePending(const std::vector<std::string>& ids);
    std::vector<std::string> pendingIds() const;

    void setShown(const Shown& shown);
    const Shown* shown(const std::string& id) const;
    const Shown* shownByServerId(const std::string& server, std::uint32_t serverId) const;
    // Forgets shown notifications, by our id, by a server's id or by every
    // server but the one given (the owner changed).
    void forgetShown(const std::vector<std::string>& ids);
    void forgetShown(const std::string& server, std::uint32_t serverId);
    void keepShownOnlyFrom(const std::string& server, const std::string& bus);
    std::vector<std::string> shownIds() const;

    // Delivers what is due now and arms the next minute.
    void check();

private:
    void save();
    void arm();

    MainQueue& queue_;
    const Clock& clock_;
    std::filesystem::path file_;
    Deliver deliver_;
    Record record_;
    bool damaged_ = false;
    // Members: destroying this object cancels them, so they may capture `this`.
    TimerHandle timer_;
    Subscription wake_;
};

void to_json(nlohmann::ordered_json& j, const NotificationSchedule::Record& record);
void from_json(const nlohmann::ordered_json& j, NotificationSchedule::Record& record);

#pragma once

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program's one door to local notifications: pick-up asks, due
// reminders, the daily loop's invitations and the notices other parts post
// at once. It keeps the three gates that decide whether anything may be
// shown (permission, the user's switch, a reachable centre), knows which ids
// may be scheduled and never reports failure: callers that must know read
// the gates. Owned by the delegate through a shared_ptr and handed to each
// user; main thread only. `authorized` changes only on the main queue.
class Notifier : public std::enable_shared_from_this<Notifier> {
public:
    static constexpr std::string_view kPickupPrefix = "zelkor.pickup.";
    static constexpr std::string_view kDuePrefix = "zelkor.due.";
    static constexpr std::string_view kMorning = "zelkor.morning";
    static constexpr std::string_view kEvening = "zelkor.evening";
    static constexpr std::string_view kNext = "zelkor.next";
    // Posted even with the switch off: the user must learn that sensing stopped.
    static constexpr std::string_view kAxDegraded = "ax-degraded";

    static constexpr std::string_view kPickupCategory = "zelkor.pickup";
    static constexpr std::string_view kStartAction = "start";
    static constexpr std::string_view kNotTodayAction = "not_today";

    using Ids = std::function<void(std::vector<std::string>)>;

    // `usable` is read from the centre once, here.
    Notifier(MainQueue& queue, NotificationCenter& center);

    // The fixed ids, a due reminder's or a pick-up's id with something
    // after its prefix; nothing else may be scheduled.
    static bool isSchedulable(std::string_view id);
    // `id` starts with `prefix` and goes on past it.
    static bool hasPrefix(std::string_view id, std::string_view prefix);

    bool authorized() const { return authorized_; }
    bool enabled() const { return enabled_; }
    bool usable() const { return usable_; }
    void setEnabled(bool on) { enabled_ = on; }

    // Reads the permission and asks the user when it was never decided.
    void requestAuthorization();
    // Reads the permission; never asks.
    void refreshAuthorization();
    // Replaces the centre's categories with the pick-up category.
    void registerCategories();

    // Shows the notification at the start of the local minute of `at`
    // (seconds dropped; a minute already past is handed over unchanged).
    void schedule(const std::string& id, const std::string& title, const std::string& body, WallTime at,
                  std::optional<std::string> category = std::nullopt);
    // Shows the notification now. Any id.
    void post(const std::string& id, const std::string& title, const std::string& body);
    // Removes pending and shown notifications with these ids, whatever the
    // switch and the permission say.
    void cancel(const std::vector<std::string>& ids);

    // Every pick-up id the centre holds, pending or shown, each once, in no
    // set order. On the main queue; at once with none when not usable.
    void pickupIds(Ids completion);
    // The pending due reminders' ids, in the centre's order; on the main
    // queue, at once with none when not usable.
    void pendingDueIds(Ids completion);

private:
    bool mayShow() const { return enabled_ && authorized_ && usable_; }
    void setAuthorized(bool granted);

    MainQueue& queue_;
    NotificationCenter& center_;
    bool authorized_ = false;
    bool enabled_ = true;
    const bool usable_;
};

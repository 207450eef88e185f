/*
 * Wraps the notification centre behind three gates: the user's switch, the authorization flag and
 * the centre's usability, which is read once at construction. Scheduling and posting check those
 * gates and drop the request silently when one is closed, while cancelling checks only usability.
 * Authorization comes from asynchronous centre queries, and every answer reaches the flag through
 * setAuthorized on the main queue. The id queries chain centre calls, filter by prefix and hand
 * the result back on the main queue; every method using shared_from_this needs the object to be
 * owned by a shared_ptr.
 */
#include "commitments/Notifier.h"

#include "platform/LocalTime.h"
#include "platform/WeakGuard.h"

#include <algorithm>
#include <set>

Notifier::Notifier(MainQueue& queue, NotificationCenter& center)
    : queue_(queue), center_(center), usable_(center.usable())
{
}

bool Notifier::hasPrefix(std::string_view id, std::string_view prefix)
{
    // The strict length test means a bare prefix such as "zelkor.pickup." is rejected, while
    // "zelkor.pickup.c1" passes.
    return id.size() > prefix.size() && id.starts_with(prefix);
}

bool Notifier::isSchedulable(std::string_view id)
{
    return id == kMorning || id == kEvening || id == kNext || hasPrefix(id, kDuePrefix) || hasPrefix(id, kPickupPrefix);
}

void Notifier::setAuthorized(bool granted)
{
    // The centre may answer on its own terms; the flag changes on the main queue.
    queue_.post(weakGuard(shared_from_this(), [granted](Notifier& self) { self.authorized_ = granted; }));
}

void Notifier::requestAuthorization()
{
    if (!usable_) return;
    // Only an undecided permission leads to a prompt; the granted answer then goes through
    // setAuthorized like every other status.
    center_.authorization(weakGuard(shared_from_this(), [](Notifier& self, NotificationCenter::Authorization status) {
        using Status = NotificationCenter::Authorization;
        switch (status) {
        case Status::authorized:
        case Status::provisional:
            self.setAuthorized(true);
            return;
        case Status::notDetermined:
            self.center_.requestAuthorization(
                weakGuard(self.shared_from_this(), [](Notifier& me, bool granted) { me.setAuthorized(granted); }));
            return;
        case Status::denied:
            self.setAuthorized(false);
            return;
        }
    }));
}

void Notifier::refreshAuthorization()
{
    if (!usable_) return;
    center_.authorization(weakGuard(shared_from_this(), [](Notifier& self, NotificationCenter::Authorization status) {
        using Status = NotificationCenter::Authorization;
        // Undecided and denied both read as not authorized here, since no prompt is shown.
        self.setAuthorized(status == Status::authorized || status == Status::provisional);
    }));
}

void Notifier::registerCategories()
{
    if (!usable_) return;
    // Start brings the program to the foreground and Not today does not; any categories set
    // earlier are replaced by this single one.
    center_.setCategories({NotificationCategory{std::string(kPickupCategory),
                                                {{std::string(kStartAction), "Start", /*foreground=*/true},
                                                 {std::string(kNotTodayAction), "Not today", /*foreground=*/false}}}});
}

void Notifier::schedule(const std::string& id, const std::string& title, const std::string& body, WallTime at,
                        std::optional<std::string> category)
{
    if (!isSchedulable(id)) return;
    // Both checks drop the request without telling the caller; callers read the gates instead.
    if (!mayShow()) return;
    // The trigger keeps only a day key and minutes after midnight, so the seconds are lost:
    // 14:07:50 becomes minute 847 of that day.
    center_.add({id, title, body, std::move(category),
                 NotificationTrigger{LocalTime::dayKey(at), LocalTime::minutesFromMidnight(at)}});
}

void Notifier::post(const std::string& id, const std::string& title, const std::string& body)
{
    // The degraded-sensing notice bypasses only the switch; it still needs permission and a usable
    // centre.
    const bool switchAllows = enabled_ || id == kAxDegraded;
    if (!(switchAllows && authorized_ && usable_)) return;
    // No trigger means the centre shows it at once.
    center_.add({id, title, body, std::nullopt, std::nullopt});
}

void Notifier::cancel(const std::vector<std::string>& ids)
{
    // An empty list skips both centre calls.
    if (!usable_ || ids.empty()) return;
    center_.removePending(ids);
    center_.removeDelivered(ids);
}

void Notifier::pickupIds(Ids completion)
{
    if (!usable_) {
        completion({});
        return;
    }
    // The completion is shared through a pointer so that the nested callbacks and the posted task
    // all reach one callable.
    auto done = std::make_shared<Ids>(std::move(completion));
    center_.pendingIds(weakGuard(shared_from_this(), [done](Notifier& self, std::vector<std::string> pending) {
        self.center_.deliveredIds(weakGuard(self.shared_from_this(), [done, pending = std::move(pending)](
                                                                          Notifier& me, std::vector<std::string> shown) {
            // An id that is both pending and shown collapses to one entry here.
            std::set<std::string> unique;
            for (const auto& id : pending) {
                if (hasPrefix(id, kPickupPrefix)) unique.insert(id);
            }
            for (const auto& id : shown) {
                if (hasPrefix(id, kPickupPrefix)) unique.insert(id);
            }
            // The result is handed back on the main queue whatever thread the centre answered on.
            me.queue_.post([done, ids = std::vector<std::string>(unique.begin(), unique.end())] { (*done)(ids); });
        }));
    }));
}

void Notifier::pendingDueIds(Ids completion)
{
    if (!usable_) {
        completion({});
        return;
    }
    center_.pendingIds(weakGuard(shared_from_this(), [completion = std::move(completion)](Notifier& self, std::vector<std::string> pending) {
        // Keeps only ids that carry the due prefix with something after it.
        std::erase_if(pending, [](const std::string& id) { return !hasPrefix(id, kDuePrefix); });
        self.queue_.post([completion, ids = std::move(pending)] { completion(ids); });
    }));
}

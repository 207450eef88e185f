#pragma once

#include "commitments/NotificationRouter.h"
#include "commitments/PickupRule.h"
#include "platform/Clock.h"
#include "records/PickupAsk.h"
#include "records/PickupLedger.h"
#include "records/SessionView.h"
#include "records/ZoneDay.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class CalendarReader;
class FeatureFlags;
class LocaleFormats;
class MainQueue;
class Notifier;
class SessionStore;

// Pick-up asks: after work on a commitment stops part-way, one
// notification later the same day invites the user to pick it back up.
// An ask lives in three places at once, kept in step here: the account's
// ledger of the day (pickups.json), the local notification, and the record
// on the server, which hears of register, withdraw and answer and never of
// expiry or sign-out. Owned by the delegate through a shared_ptr; main
// thread; replies hold the flow weakly.
class PickupFlow : public std::enable_shared_from_this<PickupFlow> {
public:
    using Zone = ZoneDay::Zone;
    using Facts = std::pair<std::optional<std::vector<PickupAsk::Ended>>, std::optional<std::map<std::string, PickupAsk::Commitment>>>;

    // What the flow reaches beyond its services.
    struct Hooks {
        std::function<std::optional<std::string>()> userId; // nothing while signed out
        // The session reader's active session, any state.
        std::function<std::optional<SessionView::Active>()> activeSession;
        // The planning function: the reply when it is a JSON object, else nothing.
        std::function<void(const std::string& action, const nlohmann::json& extra, std::function<void(std::optional<nlohmann::json>)>)> brain;
        // The server's facts since `sinceISO`; completion on the main queue,
        // (nothing, nothing) without a token or on a failure.
        std::function<void(const std::string& sinceISO, const std::vector<std::string>& alsoIds, std::function<void(Facts)>)> fetchFacts;
        std::function<void(const std::string& commitmentId)> startSessionFromMac;
        std::function<void()> showToday; // the main window, on Today
        std::function<void()> requestComposerFocus;
    };

    PickupFlow(SessionStore& store, Notifier& notifier, const CalendarReader& calendar, const FeatureFlags& flags, const LocaleFormats& locale,
        const Clock& clock, std::function<Zone()> zone);

    Hooks hooks;

    // The working day, minutes after local midnight; the daily loop measures it.
    int measuredDayStart = 540;
    int measuredDayEnd = 1080;
    // The first scan after launch or sign-in has been started.
    bool launchScanned = false;

    // The signed-in user's ledger for today; a new day retires yesterday's
    // (its armed asks cancelled and withdrawn with yesterday's key).
    std::optional<PickupLedger> pickupLedger();
    std::optional<PickupRule::Ask> planPickup(const std::string& commitmentId, WallTime stoppedAt, WallTime now, Zone zone);
    void considerPickup(const std::string& commitmentId, WallTime stoppedAt, const std::string& title, const std::optional<std::string>& move);
    void armPickup(const PickupLedger::Entry& entry, bool reregister, Zone zone);

    void withdrawPickup(const std::string& commitmentId);
    void withdrawAllPickups();
    void expireStalePickups(WallTime now);
    void answerPickup(const std::string& commitmentId, bool start);
    // The notification router's routes.
    void route(const NotificationRouter::Route& route);
    // While the session is still held.
    void signedOut();

    void tick();
    void sessionChanged();
    void refreshPickups();
    void settleFacts(const std::vector<PickupAsk::Ended>& ended, const std::map<std::string, PickupAsk::Commitment>& commitments);
    void replan(WallTime now, Zone zone);
    // Asks on, signed in, and the notifier enabled and authorized.
    bool live() const;

    // A session in none of the paused or finished states.
    static bool isLive(const SessionView::Active& session);

private:
    bool signedIn() const { return userId().has_value(); }
    std::optional<std::string> userId() const { return hooks.userId ? hooks.userId() : std::nullopt; }
    std::optional<SessionView::Active> active() const { return hooks.activeSession ? hooks.activeSession() : std::nullopt; }
    void save(const std::string& uid, const PickupLedger& ledger);
    // Reads the ledger afresh, lets `edit` change it and saves when it says so.
    template <typename Edit>
    void editLedger(Edit edit);
    void send(const std::string& action, nlohmann::json extra, std::function<void(std::optional<nlohmann::json>)> reply = {});
    void withdrawOnServer(const std::string& commitmentId, const std::string& dayKey);
    void sweepPickupNotifications();
    void onRegistered(const PickupLedger::Entry& registered, const std::optional<nlohmann::json>& reply);
    static std::string notificationId(const std::string& commitmentId);

    SessionStore& store_;
    Notifier& notifier_;
    const CalendarReader& calendar_;
    const FeatureFlags& flags_;
    const LocaleFormats& locale_;
    const Clock& clock_;
    std::function<Zone()> zone_;

    std::optional<std::pair<std::string, PickupLedger>> cache_;
    std::optional<std::pair<std::string, std::string>> lastLive_; // session id, commitment id
    bool scanInFlight_ = false;
    bool rescan_ = false;
    std::uint64_t scanGeneration_ = 0; // a scan of an older generation settles nothing
};

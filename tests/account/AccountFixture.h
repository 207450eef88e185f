/*
 * Test fixture that builds the account services on the gate, backend client, queue and store used
 * below, and records each hook the account service calls as a string in steps, so tests can assert
 * the order of side effects. The fake HTTP transport answers from routes, searched newest first,
 * with defaults registered in SetUp. Helpers add routes, sign in, list the actions sent to the
 * brain function, queue activity rows and read the store's files.
 */
#pragma once

#include "FakeHttpTransport.h"
#include "FakeIdentityTokenProvider.h"
#include "FakeKeychain.h"
#include "FakeUserDefaults.h"
#include "FakeWebSocketTransport.h"
#include "GateFixture.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "account/AccountService.h"
#include "account/AccountSettings.h"
#include "account/DayFeed.h"
#include "account/GatedCalls.h"
#include "account/LiveIdentityTokenProvider.h"
#include "sensing/ActivityUploadQueue.h"
#include "InlineSerialQueue.h"
#include "StoredActivityQueue.h"
#include "account/PresenceBeat.h"
#include "account/TokenGate.h"
#include "account/UploadFlush.h"
#include "backend/SupabaseClient.h"
#include "platform/AtomicFile.h"
#include "store/ActivityEvent.h"
#include "store/SessionStore.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Every account service wired together the way the application delegate
// wires them, with the neighbours' hooks recorded in `steps`, and a fake
// backend that answers by route (unrouted requests wait for the test).
class AccountFixture : public GateFixture {
protected:
    // A route matches when the method is equal and the request path starts with pathPrefix; a set
    // action narrows it to one brain action.
    struct Route {
        std::string method;
        std::string pathPrefix;
        std::optional<std::string> action; // the planning function's action, when it matters
        HttpResult result;
    };

    FakeIdentityTokenProvider identity{queue};
    FakeUserDefaults defaults;
    FakeWebSocketTransport sockets{queue};
    InlineSerialQueue files;
    // Members initialise in declaration order, so pending is built before flush. Its loss callback
    // dereferences flush only when it runs, after construction.
    ActivityUploadQueue pending{store, queue.clock(), queue, files, {nullptr, [this](std::int64_t overflow, std::int64_t deadLettered) { flush->reportQueueLoss(overflow, deadLettered); }}};
    // calls and flush come before account and settings, which take references to them; moving
    // these members down would hand over references to objects not yet built.
    std::shared_ptr<GatedCalls> calls = std::make_shared<GatedCalls>(*gate, *supa, queue, queue.clock());
    std::shared_ptr<UploadFlush> flush = std::make_shared<UploadFlush>(*gate, *supa, pending, store);
    std::shared_ptr<AccountService> account = std::make_shared<AccountService>(*gate, *supa, store, *calls, *flush, identity, queue, queue.clock());
    // The image stub rejects the text "not a picture" and otherwise prefixes "jpeg:", so tests can
    // reach both the failure path and the sent value.
    std::shared_ptr<AccountSettings> settings = std::make_shared<AccountSettings>(*gate, *supa, store, *calls, *account, [](const std::string& image) {
        return image == "not a picture" ? std::nullopt : std::optional<std::string>("jpeg:" + image);
    });
    std::shared_ptr<PresenceBeat> presence = std::make_shared<PresenceBeat>(*gate, *supa, defaults, queue, queue.clock());
    std::shared_ptr<DayFeed> feed = std::make_shared<DayFeed>(*gate, *supa, BackendConfig{kBase, "pk_test"}, sockets, queue, queue.clock(), [] { return 42u; });

    std::vector<Route> routes;
    std::vector<std::string> steps; // the neighbours' hooks, in the order called
    bool onboardingShown = false;

    void SetUp() override
    {
        http.responder = [this](const HttpRequest& request) -> std::optional<HttpResult> {
            std::optional<std::string> action;
            // Only brain requests get an action. For any other request it stays empty, so a route
            // that names an action never matches it.
            if (pathOf(request) == "/functions/v1/brain") action = bodyOf(request).value("action", "");
            // The newest route wins, so a test can override the defaults.
            for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
                // rfind at position 0 is a prefix test, so "/rest/v1/" answers every GET under
                // that path that no newer route claims.
                if (it->method != request.method || pathOf(request).rfind(it->pathPrefix, 0) != 0) continue;
                if (it->action && it->action != action) continue;
                return it->result;
            }
            return std::nullopt;
        };
        route("POST", "/rest/v1/device_presence", 201);
        route("POST", "/rest/v1/profiles", 201);
        route("POST", "/rest/v1/events", 201);
        route("POST", "/rest/v1/activity_events", 201);
        route("PATCH", "/rest/v1/remote_actions", 204);
        route("GET", "/rest/v1/", 200, "[]");
        route("POST", "/functions/v1/brain", 200, "{}");

        gate->onSessionRejected = [this] { account->signOutInner(); };

        auto& h = account->hooks;
        // Stands in for the delegate's tracking update. The feed follows the sign-in state, and
        // presence beats run only while tracking is allowed.
        h.updateTracking = [this] {
            steps.push_back("updateTracking");
            feed->update(account->signedIn());
            if (account->trackingAllowed()) {
                presence->start();
            } else {
                presence->stop();
            }
        };
        h.showWindow = note("showWindow");
        h.closeStatusMenu = note("closeStatusMenu");
        h.panelRefresh = note("panelRefresh");
        h.panelReset = note("panelReset");
        h.onboardingActive = [this] { return onboardingShown; };
        h.setOnboardingActive = [this](bool on) {
            onboardingShown = on;
            steps.push_back(std::string("onboardingActive=") + (on ? "true" : "false"));
        };
        h.setSignInRequested = [this](bool on) { steps.push_back(std::string("signInRequested=") + (on ? "true" : "false")); };
        // Seeds are logged cut to int. growthSeedFrom returns the user id's length, so "u1" gives
        // growthSeed=2 and no user gives 0.
        h.setGrowthSeed = [this](double seed) { steps.push_back("growthSeed=" + std::to_string(static_cast<int>(seed))); };
        h.growthSeedFrom = [](const std::optional<std::string>& userId) { return static_cast<double>(userId ? userId->size() : 0); };
        h.setDisplayName = [this](const std::string& name) { steps.push_back("displayName=" + name); };
        h.refreshAlways = note("refreshAlways");
        h.resetDriftsToday = [this](const std::string& day) { steps.push_back("driftsToday=0 " + day); };
        // Both flags give "refreshDailyLoop force after"; neither gives "refreshDailyLoop " with a
        // trailing space.
        h.refreshDailyLoop = [this](bool force, bool after) { steps.push_back(std::string("refreshDailyLoop ") + (force ? "force" : "") + (after ? " after" : "")); };
        h.pickupsSignedOut = note("pickupsSignedOut");
        h.migrateOnboardProfile = note("migrateOnboardProfile");
        h.seedPhoneInvite = note("seedPhoneInvite");
        h.closeTidyUpHint = note("closeTidyUpHint");
        h.clearZelkorDid = note("clearZelkorDid");
        h.timeZone = [] { return AccountService::TimeZoneReading{"Europe/Berlin", 60}; };
    }

    std::function<void()> note(std::string step)
    {
        // The step name is moved into the lambda, so each hook keeps its own copy.
        return [this, step = std::move(step)] { steps.push_back(step); };
    }

    void route(const std::string& method, const std::string& pathPrefix, int status, std::string body = "", std::optional<std::string> action = std::nullopt)
    {
        // Appends, so a later call with the same method and prefix overrides an earlier one.
        routes.push_back({method, pathPrefix, std::move(action), FakeHttpTransport::response(status, std::move(body))});
    }
    void routeBrain(const std::string& action, int status, std::string body) { route("POST", "/functions/v1/brain", status, std::move(body), action); }
    void routeFailure(const std::string& method, const std::string& pathPrefix)
    {
        // Answers with a network error instead of any status.
        routes.push_back({method, pathPrefix, std::nullopt, FakeHttpTransport::networkError()});
    }

    // Signs in as `userId` with a fresh session and lets the sign-in's work run.
    void signInAs(const std::string& userId)
    {
        // The access token is built from the user id, so each user's requests can be told apart.
        // runUntilIdle drains the queue so the work sign-in starts has finished before the test
        // checks.
        account->adoptSession(sessionFor(userId, 3600, userId + "-access"));
        queue.runUntilIdle();
    }

    std::vector<std::string> brainActions() const
    {
        std::vector<std::string> out;
        for (const auto& request : http.requests()) {
            // In request order; a brain body without an action counts as "".
            if (pathOf(request) == "/functions/v1/brain") out.push_back(bodyOf(request).value("action", ""));
        }
        return out;
    }

    // A queued activity row, as the tracker writes it.
    static nlohmann::json queuedRow(const std::string& extId, const std::optional<std::string>& userId)
    {
        ActivityEvent event;
        event.ext_id = extId;
        event.device = "mac";
        event.started_at = "2026-01-01T08:00:00.000Z";
        event.ended_at = "2026-01-01T08:01:00.000Z";
        nlohmann::json row = event;
        // user_id is added after the conversion, as JSON null when there is no user.
        row["user_id"] = userId ? nlohmann::json(*userId) : nlohmann::json(nullptr);
        return row;
    }
    void queueRows(const nlohmann::json& rows)
    {
        // Each row is converted to QueuedActivity before it is enqueued.
        for (const auto& row : rows) pending.enqueue(row.get<QueuedActivity>());
        queue.runUntilIdle(); // the queue's file has been read
    }
    nlohmann::json readFile(const std::string& name) const
    {
        auto text = AtomicFile::read(store.dir() / name);
        // A file that read returns nothing for gives null JSON instead of a parse.
        return text ? nlohmann::json::parse(*text) : nlohmann::json();
    }
};

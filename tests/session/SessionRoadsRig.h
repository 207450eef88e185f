/*
 * Shared fixture for the session road tests: a SessionController on a scripted FakeSessionBackend
 * over a fake transport driven by TestMainQueue, with every controller callback written as a
 * string into log. The constructor gives default successful answers for four backend calls; a test
 * can re-answer any of them before it acts. Helpers build a running session view, and flatten
 * recorded apply_events rows and did-log kinds into plain values for comparison.
 */
#pragma once

#include "FakeSessionBackend.h"
#include "TestMainQueue.h"
#include "backend/SupabaseClient.h"
#include "platform/UnixTime.h"
#include "records/SessionView.h"
#include "session/SessionController.h"
#include "store/ZelkorDidLog.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the session's roads stand on in their tests: the controller on a
// scripted backend with its hooks writing into one log, the session's did
// log, and a live session the test sets by hand.
struct SessionRoadsRig {
    SessionRoadsRig()
    {
        // Answers synchronously with the token member, which is "tok" unless a test changes it.
        controller->tokenProvider = [this](auto answer) { answer(token); };
        // Each hook appends a line such as "will s1 paused", so a test compares the order of calls
        // as a single vector.
        controller->onWillAuthor = [this](const std::string& id, const std::string& state) { log.push_back("will " + id + " " + state); };
        controller->onAuthored = [this](const std::string& id, const std::string& state) { log.push_back("authored " + id + " " + state); };
        controller->onFailed = [this](const std::string& id) { log.push_back("failed " + id); };
        controller->onError = [this](const std::string& message) { log.push_back("error " + message); };
        // Every call succeeds by default with an empty body; tests re-answer a call to script a
        // failure.
        backend.answer(FakeSessionBackend::Call::applyEvents, 200, "{}");
        backend.answer(FakeSessionBackend::Call::maxMacSeq, 200, "[]");
        backend.answer(FakeSessionBackend::Call::insertEvent, 201, "");
        backend.answer(FakeSessionBackend::Call::refreshContext, 200, "{}");
    }

    // A running session from `start`, planned for `minutes`.
    static SessionView::Active running(const std::string& id, WallTime start, int minutes = 25, std::string state = "active")
    {
        SessionView::Active a;
        a.sessionId = id;
        // The commitment id is c- plus the session id, so s1 gives c-s1.
        a.commitmentId = "c-" + id;
        a.outcome = "Draft the essay";
        a.mode = "guard";
        a.state = std::move(state);
        a.actualStart = start;
        a.plannedStart = start;
        // With the default 25 minutes, plannedEnd lies 25 minutes after start.
        a.plannedEnd = start + std::chrono::minutes(minutes);
        a.plannedMinutes = minutes;
        return a;
    }

    // The rows of every "apply_events" call, in order.
    std::vector<nlohmann::json> appliedEvents() const
    {
        std::vector<nlohmann::json> out;
        for (const auto& request : backend.requestsOf(FakeSessionBackend::Call::applyEvents)) {
            const nlohmann::json body = FakeSessionBackend::bodyOf(request);
            for (const auto& row : body["events"]) {
                nlohmann::json event = row["event"];
                // Each event's at field is removed, so comparisons need not match timestamps.
                event.erase("at");
                out.push_back(event);
            }
        }
        return out;
    }

    std::vector<std::string> didKinds() const
    {
        std::vector<std::string> out;
        // Kinds come out as raw strings, in entry order.
        for (const auto& e : did.record().entries) out.emplace_back(ZelkorDid::rawValue(e.kind));
        return out;
    }

    TestMainQueue queue; // first: outlives everything that posts to it
    FakeHttpTransport http{queue};
    FakeSessionBackend backend{http};
    // Shares the queue's clock, the same clock the controller and did log are given.
    std::shared_ptr<SupabaseClient> supa = std::make_shared<SupabaseClient>(BackendConfig{"https://backend.test", "pk_test"}, http, queue, queue.clock());
    std::shared_ptr<SessionController> controller = std::make_shared<SessionController>(supa, queue, queue.clock());
    ZelkorDidLog did{[] { return std::nullopt; }, [](const ZelkorDid&) {}, queue.clock()};
    std::optional<std::string> token = "tok";
    std::optional<SessionView::Active> live;
    std::vector<std::string> log;
};

/*
 * A test fixture that builds the application delegate on fakes for every seam, all posting to one
 * test main queue whose virtual clock the tests advance. The constructor makes the fake backend
 * answer the known reads with an empty array and event inserts with 201, then wraps the HTTP
 * responder so brain-function calls get {"ok":true} and the drift monitor's own session reads get
 * monitorSessions. seamsOn gathers the fakes into an AppSeams, makeOn builds the delegate on it
 * and records each step it reports, and launch builds one if needed, starts it and drains the
 * queue. Other helpers seed the store folder and the backend before launch and inspect sockets and
 * requests afterwards.
 */
#pragma once

#include "FakeAccessibilityReader.h"
#include "FakeAccessibilityTrust.h"
#include "FakeBrowserTabReader.h"
#include "FakeCalendarSource.h"
#include "FakeDisplayOptions.h"
#include "FakeHttpStream.h"
#include "FakeHttpTransport.h"
#include "FakeIdentityTokenProvider.h"
#include "FakeInputActivity.h"
#include "FakeKeychain.h"
#include "FakeModifierEvents.h"
#include "FakeNotificationCenter.h"
#include "FakePathMonitor.h"
#include "FakePowerEvents.h"
#include "FakeRunningApps.h"
#include "FakeSessionBackend.h"
#include "FakeShareSheet.h"
#include "FakeStatusItemHost.h"
#include "FakeScreenInfo.h"
#include "FakeAlertPresenter.h"
#include "FakeBrowserWindows.h"
#include "FakeWorkspaceSystem.h"
#include "InlineSerialQueue.h"
#include "FakeUserDefaults.h"
#include "FakeWindowControl.h"
#include "FakeWebSocketTransport.h"
#include "TempFolder.h"
#include "InlineSerialQueue.h"
#include "TestMainQueue.h"
#include "account/AccountService.h"
#include "account/TokenGate.h"
#include "app/AppDelegate.h"
#include "drift/DriftMonitor.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceRecipeStore.h"
#include "workspace/launch/WorkspaceWaitOverlay.h"
#include "platform/AtomicFile.h"
#include "sensing/QueuedActivity.h"
#include "store/SessionStore.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The application delegate on fakes of every seam and virtual time, with a
// fake backend that answers every call it is not told about with an empty
// success. `steps` logs what the delegate reports doing.
class DelegateRig : public ::testing::Test {
protected:
    using Call = FakeSessionBackend::Call;
    // requestsTo matches request URLs that start with this base followed by a path.
    static constexpr const char* kBase = "https://backend.test";

    TestMainQueue queue; // first: outlives everything that posts to it
    InlineSerialQueue files;
    FakeHttpTransport http{queue};
    FakeHttpStream streams{queue};
    // Its answers are served through http's responder, which the constructor wraps.
    FakeSessionBackend backend{http};
    FakeWebSocketTransport sockets{queue};
    FakePathMonitor paths;
    FakeKeychain keychain;
    FakeIdentityTokenProvider identity{queue};
    FakeRunningApps apps;
    FakePowerEvents power;
    FakeInputActivity input;
    FakeAccessibilityTrust trust;
    FakeBrowserTabReader tabReader;
    FakeCalendarSource calendar;
    FakeDisplayOptions display;
    FakeNotificationCenter notifications;
    FakeShareSheet share;
    FakeScreenInfo screens;
    FakeAlertPresenter alerts;
    FakeUserDefaults defaults;
    AccessibilityReader* accessibility = nullptr; // none: nothing is read over the bus
    FakeStatusItemHost statusItem;
    FakeModifierEvents modifiers;
    FakeWindowControl windowControl;
    FakeWorkspaceSystem workspaceSystem;
    FakeBrowserWindows browserWindows;
    InlineSerialQueue workspaceWork; // workspace steps run at once; their answers come back through `queue`
    // Each pause the workspace steps request, in seconds and in order; workspacePause also adds it
    // to workspaceSystem.elapsed, so the fake system sees time pass while the queue's clock stays
    // put.
    std::vector<double> workspacePauses;
    std::vector<std::string> openedURLs;
    LaunchArguments arguments;
    TempFolder folder;
    // Counts terminate requests instead of ending the test process.
    int quitRequests = 0;
    std::vector<std::string> steps;
    // Null until make or makeOn runs.
    std::shared_ptr<AppDelegate> delegate;
    // Replaced by liveSession; otherwise it stays an empty array, so the monitor finds no live
    // session.
    std::string monitorSessions = "[]"; // what the drift monitor's read of the live session finds

    DelegateRig()
    {
        // Each listed read answers 200 with an empty array, so by default a launch finds no
        // session and no commitments; liveSession later replaces the session and detail answers.
        for (Call call : {Call::currentSession, Call::commitmentDetail, Call::openCommitments, Call::recentSessions, Call::commitmentTitles, Call::firstSession,
                 Call::latestEvent, Call::stuckSpan, Call::maxMacSeq, Call::other})
            backend.answer(call, 200, "[]");
        // Event inserts succeed with 201 and an empty body.
        backend.answer(Call::insertEvent, 201, "");
        // The planning function answers an object to every other action.
        http.responder = [this, serve = http.responder](const HttpRequest& request) -> std::optional<HttpResult> {
            // This check runs before falling through, so a brain-function call gets {"ok":true}
            // instead of the [] set above for Call::other.
            if (FakeSessionBackend::classify(request) == Call::other && request.url.find("/functions/v1/brain") != std::string::npos)
                return FakeHttpTransport::response(200, R"({"ok":true})");
            // The drift monitor reads the live session on its own.
            if (request.url.find("/rest/v1/sessions?") != std::string::npos && request.url.find("owner_device") != std::string::npos)
                return FakeHttpTransport::response(200, monitorSessions);
            // serve is a copy of the responder taken when the wrapper was built, so the
            // fall-through reaches the answers set above and the wrapper never calls itself.
            return serve(request);
        };
    }

    // The folder holding the saved session and the files that writeFile and readFile touch; it is
    // also the storeFolder handed to the delegate.
    std::filesystem::path storeFolder() const { return folder / "QELDesktop"; }

    // The default backend is the fake http and streams at kBase.
    void make() { makeOn(http, streams, BackendConfig{kBase, "pk_test"}); }

    // Every seam on its fake, the backend reached through `transport`; a
    // wiring test builds the units it needs on them.
    AppSeams seamsOn(HttpTransport& transport, HttpStream& stream, BackendConfig backend)
    {
        // Designated initializers must follow AppSeams' member order, so a new seam has to be
        // placed where it is declared.
        return AppSeams{
            .clock = queue.clock(),
            .queue = queue,
            .files = files,
            .defaults = defaults,
            .http = transport,
            .streams = stream,
            .sockets = sockets,
            .paths = paths,
            .keychain = keychain,
            .identity = identity,
            .apps = apps,
            .power = power,
            .input = input,
            .trust = trust,
            .accessibility = accessibility,
            .categoriesOf = [](const std::string&) { return std::vector<std::string>(); },
            .words = nullptr,
            .tabReader = tabReader,
            .calendar = calendar,
            .display = display,
            .notifications = notifications,
            .share = share,
            .screens = screens,
            .alerts = alerts,
            .backend = std::move(backend),
            .storeFolder = storeFolder(),
            .productFolder = folder / "Zelkor",
            .ownBundleId = "com.halvek.qel.desktop",
            .arguments = arguments,
            .encodeAvatar = [](const std::string& image) { return std::optional<std::string>(image); },
            .terminate = [this] { ++quitRequests; },
            .waitAtQuit = [this](const std::function<bool()>& done, Seconds limit) {
                // Virtual time advances in tenths of a second until done() holds or the limit
                // passes; a 2-second limit, for example, allows at most 20 steps.
                const auto until = queue.uptime() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit);
                while (!done() && queue.uptime() < until) queue.advanceBy(Seconds(0.1));
            },
            .statusItem = &statusItem,
            .modifiers = &modifiers,
            .windowControl = &windowControl,
            .openURL = [this](const std::string& url) { openedURLs.push_back(url); },
            .workspaceSystem = workspaceSystem,
            .browserWindows = browserWindows,
            .workspaceWork = &workspaceWork,
            .workspacePause = [this](Seconds s) {
                workspacePauses.push_back(s.count());
                workspaceSystem.elapsed += s;
            },
        };
    }

    // The delegate on another backend, reached through `transport`.
    void makeOn(HttpTransport& transport, HttpStream& stream, BackendConfig backend)
    {
        // Assigning replaces any earlier delegate; onStep is set only after construction, so steps
        // are recorded from then on.
        delegate = std::make_shared<AppDelegate>(seamsOn(transport, stream, std::move(backend)));
        delegate->onStep = [this](const std::string& step) { steps.push_back(step); };
    }

    void launch()
    {
        // A delegate built earlier with make or makeOn is kept, so a test can pick another backend
        // before launching.
        if (!delegate) make();
        delegate->applicationDidFinishLaunching();
        // Draining the queue lets the work posted during launch run before the test checks
        // anything.
        queue.runUntilIdle();
    }

    // Virtual now as seconds since the epoch, the scale savedSession uses for the session's
    // expiry.
    double nowSeconds() const { return std::chrono::duration<double>(queue.now().time_since_epoch()).count(); }

    // A saved session that the launch restores.
    void savedSession(const std::string& userId = "user-1", double secondsLeft = 3600)
    {
        // Written on the same store folder, keychain and clock handed to the delegate; the expiry
        // is nowSeconds() plus secondsLeft, so the default of 3600 expires one virtual hour from
        // now.
        SessionStore store("auth-session", storeFolder(), keychain, queue.clock());
        ASSERT_TRUE(store.saveSession(AuthSession{userId + "-access", userId + "-refresh", nowSeconds() + secondsLeft, userId, userId + "@example.com"}));
    }

    // The upload queue's file with one row of `userId`'s.
    static std::string queuedRow(const std::string& extId, const std::string& userId)
    {
        QueuedActivity row;
        row.event.ext_id = extId;
        row.event.device = "mac";
        row.event.started_at = "2026-01-01T08:00:00.000Z";
        row.event.ended_at = "2026-01-01T08:01:00.000Z";
        row.userId = userId;
        // One row serialized as a one-element JSON array, the shape of the upload queue's file.
        return nlohmann::json::array({nlohmann::json(row)}).dump();
    }

    void writeFile(const std::string& name, const std::string& text)
    {
        // The store folder need not exist before launch, so it is created first.
        std::filesystem::create_directories(storeFolder());
        ASSERT_TRUE(AtomicFile::write(storeFolder() / name, text));
    }
    nlohmann::json readFile(const std::string& name) const
    {
        auto text = AtomicFile::read(storeFolder() / name);
        // A missing file gives null JSON; text that does not parse gives a discarded value rather
        // than throwing, because the third argument turns exceptions off.
        return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    }

    // The reader's next reads show a live session in `state`.
    void liveSession(const std::string& state = "active", const std::string& plannedEnd = "2026-01-01T10:00:00.000Z")
    {
        nlohmann::json row = {{"id", "s1"}, {"commitment_id", "c1"}, {"state", state}, {"mode", "guard"}, {"planned_start", "2026-01-01T09:00:00.000Z"},
            {"planned_end", plannedEnd}, {"actual_start_ms", "1767258000000"}};
        // The same row goes to the session reader and, through monitorSessions, to the drift
        // monitor, so both see one live session.
        backend.answer(Call::currentSession, 200, nlohmann::json::array({row}).dump());
        monitorSessions = nlohmann::json::array({row}).dump();
        // The commitment behind the live session answers with its outcome.
        backend.answer(Call::commitmentDetail, 200, R"([{"outcome":"Ship it"}])");
    }

    bool feedConnected() const
    {
        const auto socket = sockets.last();
        // False before any socket is opened, and once the last socket has been closed by the
        // client or destroyed.
        return socket && !socket->closedByClient && !socket->destroyed;
    }

    std::size_t requestsTo(const std::string& pathPrefix, const std::string& method = "POST") const
    {
        std::size_t n = 0;
        for (const auto& request : http.requests())
            if (request.method == method && request.url.rfind(std::string(kBase) + pathPrefix, 0) == 0) ++n;
        return n;
    }
};

#pragma once

#include "FakeHttpTransport.h"
#include "FakeNotificationCenter.h"
#include "FakeOverlayPanelFactory.h"
#include "FakeRunningApps.h"
#include "FakeScreenInfo.h"
#include "FakeUserDefaults.h"
#include "FakeWindowControl.h"
#include "InlineSerialQueue.h"
#include "TestMainQueue.h"
#include "TrackerRig.h"
#include "backend/SupabaseClient.h"
#include "commitments/Notifier.h"
#include "drift/DriftMonitor.h"
#include "interventions/BlockOverlay.h"
#include "judgement/PageJudge.h"
#include "platform/ISO.h"
#include "store/FeatureFlags.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

// The drift monitor on virtual time over a scripted desktop and a fake
// backend. Foregrounds come through the tracker's fake running applications
// and tab reader, input ages through the fake input counters; the live
// session and its lists are what the fake server answers to the monitor's
// own reads. Recorders stand for the drift card's host.
struct DriftRig {
    static inline const AppInstance kNotes{101, "org.example.Notes", "Notes"};
    static inline const AppInstance kSpotify{102, "com.spotify.client", "Spotify"};
    static inline const AppInstance kChrome{103, "com.google.Chrome", "Google Chrome"};
    static inline const AppInstance kGame{104, "org.example.Puzzle", "Puzzle"};

    // A backend of the test's own (the local backend), in place of the fake server.
    struct Backend {
        BackendConfig config;
        HttpTransport& transport;
    };

    // Over `desktop` when given (a real window manager), else over the
    // rig's own scripted applications.
    // `adjust` may add the services a test needs (a window text reader, the
    // desktop entries' categories) before the monitor is made.
    explicit DriftRig(TestMainQueue& q, RunningApps* desktop = nullptr, std::optional<Backend> backend = std::nullopt,
                      const std::function<void(DriftMonitor::Services&)>& adjust = {})
        : queue(q), running(desktop ? *desktop : apps),
          supa(backend ? std::make_shared<SupabaseClient>(backend->config, backend->transport, q, q.clock())
                       : std::make_shared<SupabaseClient>(BackendConfig{"http://127.0.0.1:9", "pk"}, http, q, q.clock()))
    {
        session = {{"id", "s1"}, {"commitment_id", "c1"}, {"state", "active"}, {"mode", "guard"}};
        context = {{"session_id", "s1"}, {"restrict_list", nlohmann::json::array()}, {"allow_list", nlohmann::json::array()},
            {"allow_terms", nlohmann::json::array()}, {"topic_sites", nlohmann::json::array()}};
        http.responder = [this](const HttpRequest& request) { return answer(request); };
        center.status = NotificationCenter::Authorization::authorized;
        notifier->refreshAuthorization();
        DriftMonitor::Services services{
            .queue = queue,
            .clock = queue.clock(),
            .supa = *supa,
            .tracker = [this]() -> ActivityTracker& { return rig.tracker; },
            .store = rig.store,
            .block = block,
            .notifier = *notifier,
            .classifier = *classifier,
            .pageJudge = *pageJudge,
            .apps = running,
            .trust = rig.trust,
            .browsers = rig.browsers,
            .input = rig.clocks,
            .trace = trace,
            .flags = flags,
            .background = inlineQueue,
            .ownBundleId = "com.halvek.qel.desktop",
            .tabs = &rig.tabs,
            .windows = &windows,
            .defaults = &defaults,
        };
        if (adjust) adjust(services);
        monitor = std::make_shared<DriftMonitor>(services);
        monitor->init();
        monitor->tokenProvider = [](std::function<void(std::optional<std::string>)> give) { give("token"); };
        monitor->userIdProvider = [] { return std::optional<std::string>("user-1"); };
        monitor->showDrift = [this](const DriftOffer&, const std::string& reason, const std::string&) {
            cards.push_back({reason, std::min(monitor->openDrift() ? monitor->openDrift()->index : -1, 2)});
            cardShowing = hostShows;
            return hostShows;
        };
        monitor->hideDrift = [this] {
            ++hides;
            cardShowing = false;
        };
        monitor->showingDrift = [this] {
            ++passes;
            return cardShowing;
        };
        monitor->onStateChange = [this] { ++stateChanges; };
        monitor->onBackOnTask = [this] { ++backOnTask; };
        monitor->playTap = [this] { ++taps; };
        monitor->onDid = [this](ZelkorDid::Kind kind, const std::string& detail) { did.emplace_back(kind, detail); };
        monitor->onHidApp = [this](const std::string& bundle, const std::string&) { hidApps.push_back(bundle); };
    }

    // Starts the tracker and the monitor with Notes in front, lets the
    // session's reads arrive, and waits out the session's settling.
    void begin(Seconds settle = Seconds(13.0))
    {
        apps.setFrontmost(kNotes);
        apps.add(kNotes);
        rig.tracker.start();
        monitor->start();
        queue.runUntilIdle();
        queue.advanceBy(settle);
    }

    void show(const AppInstance& app, std::optional<PageTab> tab = std::nullopt)
    {
        if (tab) {
            rig.reader.byPid[app.pid] = *tab;
            rig.reader.byName[*app.bundleId] = *tab;
        } else {
            rig.reader.byPid.erase(app.pid);
            rig.reader.byName.erase(*app.bundleId);
        }
        apps.activate(app);
    }

    void showPage(const std::string& url, const std::string& title) { show(kChrome, PageTab{url, title}); }

    // Time since the key or any input, as the system counters say.
    void keyAgo(double seconds) { rig.input.key = seconds; }
    void idleFor(double seconds) { rig.input.any = seconds; }

    std::vector<std::string> traceLines() const
    {
        std::ifstream in(rig.folder.path() / "trace.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find(' ') + 1));
        return lines;
    }

    std::optional<HttpResult> answer(const HttpRequest& request)
    {
        const auto& url = request.url;
        const auto has = [&url](std::string_view part) { return url.find(part) != std::string::npos; };
        if (!holdRequests.empty() && has(holdRequests)) return std::nullopt; // the test answers
        if (intercept) {
            if (auto result = intercept(request)) return result;
        }
        if (has("/functions/v1/brain")) {
            const auto action = nlohmann::json::parse(request.body).value("action", "");
            const auto it = brain.find(action);
            if (it == brain.end()) return FakeHttpTransport::response(500, "{}");
            return FakeHttpTransport::response(200, it->second.dump());
        }
        if (has("/rest/v1/profiles")) return FakeHttpTransport::response(200, "[" + profile.dump() + "]");
        if (has("/rest/v1/sessions?")) return FakeHttpTransport::response(200, live ? "[" + session.dump() + "]" : "[]");
        if (has("/rest/v1/session_events")) return FakeHttpTransport::response(200, latestEvent.is_null() ? "[]" : "[" + latestEvent.dump() + "]");
        if (has("/rest/v1/session_context")) return FakeHttpTransport::response(200, context.is_null() ? "[]" : "[" + context.dump() + "]");
        if (has("/rest/v1/commitments")) return FakeHttpTransport::response(200, face.is_null() ? "[]" : "[" + face.dump() + "]");
        if (has("/rest/v1/drift_events") && request.method == "POST") {
            const auto body = nlohmann::json::parse(request.body);
            inserts.push_back(body.is_array() ? body.at(0) : body);
            if (failInserts > 0) return --failInserts, FakeHttpTransport::response(500, "{}");
            if (holdInserts) return std::nullopt; // the test answers
            return FakeHttpTransport::response(201, R"([{"id":"d)" + std::to_string(inserts.size()) + R"("}])");
        }
        if (has("/rest/v1/drift_events")) {
            closes.push_back(nlohmann::json::parse(request.body));
            closeUrls.push_back(url);
            if (failCloses > 0) return --failCloses, FakeHttpTransport::response(500, "{}");
            return FakeHttpTransport::response(204, "");
        }
        return std::nullopt;
    }

    TestMainQueue& queue;
    FakeRunningApps apps;
    RunningApps& running;
    TrackerRig rig{queue, running, "mac-TEST"};
    FakeHttpTransport http{queue};
    std::shared_ptr<SupabaseClient> supa;
    FakeScreenInfo screens;
    FakeOverlayPanelFactory plates;
    BlockOverlay block{screens, plates};
    FakeNotificationCenter center;
    std::shared_ptr<Notifier> notifier = std::make_shared<Notifier>(queue, center);
    InlineSerialQueue inlineQueue;
    std::shared_ptr<ForegroundClassifier> classifier = std::make_shared<ForegroundClassifier>(queue, queue.clock(),
        ForegroundClassifier::LocalScore{[] { return true; }, [](const WorkRelevance::Work&, const WorkRelevance::Foreground&) {
                                             return std::optional<double>();
                                         }},
        inlineQueue);
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    std::shared_ptr<PageJudge> pageJudge = std::make_shared<PageJudge>(queue, [this] { return flags.pageJudgeLive(); },
        [this] { return flags.pageJudgeRescueLive(); }, [](const std::string&) {});
    WorkspaceTrace trace{queue.clock(), rig.folder.path() / "trace.log"};
    std::shared_ptr<DriftMonitor> monitor;

    // The fake server's live session and context row.
    bool live = true;
    nlohmann::json session;
    nlohmann::json context;
    nlohmann::json face = {{"outcome", "Ship the draft"}}; // the commitment row; null: none
    nlohmann::json latestEvent; // the session's newest event; null: none
    nlohmann::json profile = nlohmann::json::object(); // app_state lists of the older reads
    std::map<std::string, nlohmann::json> brain; // replies by action; others fail
    std::function<std::optional<HttpResult>(const HttpRequest&)> intercept;
    std::string holdRequests; // requests to this address wait for the test
    std::vector<nlohmann::json> inserts;
    std::vector<nlohmann::json> closes;
    std::vector<std::string> closeUrls;
    int failInserts = 0;
    int failCloses = 0;
    bool holdInserts = false;
    FakeWindowControl windows;
    int taps = 0;
    std::vector<std::pair<ZelkorDid::Kind, std::string>> did;
    std::vector<std::string> hidApps;

    // The drift card's host.
    struct Card {
        std::string reason;
        int level = 0; // the rung, 2 for every rung above
    };
    std::vector<Card> cards;
    bool hostShows = true;
    bool cardShowing = false;
    int hides = 0;
    int stateChanges = 0;
    int backOnTask = 0;
    int passes = 0; // guard checks that got past the session test
};

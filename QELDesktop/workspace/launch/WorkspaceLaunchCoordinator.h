#pragma once

#include "platform/Clock.h"
#include "records/ActiveWorkspaceSession.h"
#include "records/CatalogApp.h"
#include "records/HiddenApp.h"
#include "store/ZelkorDid.h"
#include "workspace/launch/WorkspaceLaunchRecipe.h"
#include "workspace/launch/WorkspacePreflight.h"
#include "workspace/launch/WorkspacePrepareResult.h"
#include "workspace/model/NamedWorkspace.h"
#include "workspace/model/WorkspaceMemberState.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class BrowserAutomation;
class BrowserCatalog;
class FeatureFlags;
class Latency;
class MainQueue;
class SerialQueue;
class WorkspaceRecipeStore;
class WorkspaceSystem;
class WorkspaceTrace;

// The one owner of a commitment's workspace for a work session: the
// preflight before a start, the preparation at the start (recorded in
// workspace-active.json before anything opens or hides), the answers about
// membership while the session runs, the restore or keep afterwards, and
// the memory learnt from every start.
//
// Published state (`active`, `preparing`, `lastResult`), the hooks and the
// kept cache are touched only on the main thread, and `onChange` follows
// every change of them. Everything that touches other applications runs on
// the serial work queue the delegate hands in (labelled
// "com.halvek.qel.desktop.workspace"), where every wait is the injected
// `pause`; its results hop back through the main queue and are dropped
// when the coordinator is gone. Owned through a shared_ptr.
class WorkspaceLaunchCoordinator : public std::enable_shared_from_this<WorkspaceLaunchCoordinator> {
public:
    using Pause = std::function<void(Seconds)>;
    using SubjectSet = std::unordered_set<WorkspaceSubject, WorkspaceSubject::Hash>;

    struct HideCandidate {
        std::string bundleId;
        std::string displayName;
        bool wasFullScreen = false;

        bool operator==(const HideCandidate&) const = default;
    };

    struct RestoreCounts {
        int shown = 0;      // hidden apps shown again
        int closed = 0;     // owned windows closed (or already gone)
        int leftOpen = 0;   // owned windows whose close failed
        int restored = 0;   // minimised windows brought back

        bool operator==(const RestoreCounts&) const = default;
    };

    struct Note {
        ZelkorDid::Kind kind;
        std::optional<std::string> detail;

        bool operator==(const Note&) const = default;
    };

    struct Parts {
        WorkspaceSystem& system;
        BrowserAutomation& browser;
        const BrowserCatalog& browsers;
        WorkspaceRecipeStore& store;
        const WorkspaceMemberRules& rules;
        const FeatureFlags& flags;
        Latency& latency;
        WorkspaceTrace& trace;
        MainQueue& main;
        SerialQueue& work;
        const Clock& clock;
        Pause pause;
    };

    static constexpr Seconds kLaunchStep{0.25};
    static constexpr Seconds kLaunchWait{5.0};
    static constexpr std::size_t kMaxFingerprints = 12;
    static constexpr std::size_t kMaxPromoted = 24;

    explicit WorkspaceLaunchCoordinator(Parts parts);

    // ---- Published state and hooks (main thread)
    const std::optional<ActiveWorkspaceSession>& active() const { return active_; }
    bool preparing() const { return preparing_; }
    const std::optional<WorkspacePrepareResult>& lastResult() const { return lastResult_; }
    int lastRestoreKeptForTabs() const { return lastRestoreKeptForTabs_; }

    std::function<void()> onChange;
    std::function<std::vector<std::string>()> alwaysKeep = [] { return std::vector<std::string>{}; };
    std::function<void(ZelkorDid::Kind, const std::optional<std::string>&)> onDid;

    // ---- Before a start
    struct PreflightRequest {
        std::string commitmentId;
        std::string title;
        std::vector<std::string> apps;
        std::vector<std::string> sites;
        std::vector<CatalogApp> catalog;
        std::string definitionOfDone;
        std::string minimumProgress;
        std::optional<std::string> firstAction;
        std::optional<std::int64_t> plannedMinutes;
        bool allowEmptyWorkspace = false;
        std::optional<std::string> preferWorkspaceId;
    };
    std::optional<WorkspacePreflight> preflight(const PreflightRequest& request) const;

    // ---- At a start
    // Records the planned subjects without opening or hiding anything.
    void registerPlanned(const WorkspacePreflight& preflight, const std::optional<std::string>& sessionId,
        const std::optional<std::vector<WorkspaceMemberState>>& states = std::nullopt);
    // Returns at once; `done` runs later on the main thread, never once the
    // coordinator is gone.
    void prepare(const WorkspacePreflight& preflight, const std::optional<std::string>& sessionId, WorkspaceMode mode,
        const std::optional<std::vector<WorkspaceMemberState>>& states, std::function<void(const WorkspacePrepareResult&)> done);

    // ---- While a session runs
    bool isWorkspaceSite(const std::string& host) const;
    bool isWorkspaceApp(const std::string& name) const;
    bool mayReturnTo(const std::string& bundleId) const;
    void recordEnforcementHide(const std::string& bundleId, const std::string& displayName);

    // ---- After a session
    void restore(std::function<void(RestoreCounts)> done);
    void keep();
    std::optional<ActiveWorkspaceSession> keptForToday();
    bool hasKeptForToday() { return keptForToday().has_value(); }
    std::optional<ActiveWorkspaceSession> unfinishedFromLastRun();
    void restoreKept(std::function<void(RestoreCounts)> done);
    static ActiveWorkspaceSession merge(const ActiveWorkspaceSession& kept, ActiveWorkspaceSession into);

    // ---- Memory per commitment
    std::optional<NamedWorkspace> rememberStart(const WorkspacePreflight& preflight,
        const std::optional<std::vector<WorkspaceMemberState>>& states, const std::optional<NamedWorkspace>& chosen,
        const std::function<std::string()>& newId = {});
    static NamedWorkspace learn(NamedWorkspace workspace, const std::vector<WorkspaceLaunchResource>& members, const SubjectSet& planned);
    void remember(WorkspaceMode mode, const WorkspacePreflight& preflight);
    void rememberDestination(const std::optional<std::string>& address, const std::string& resourceId, const std::string& commitmentId);
    void noteRemovedFromWork(const std::vector<WorkspaceSubject>& subjects, const std::string& commitmentId);
    void clearRemovedFromWork(const std::vector<WorkspaceSubject>& subjects, const std::string& commitmentId);

    // ---- Rules of their own
    static std::vector<HiddenApp> settleHides(const std::vector<HideCandidate>& candidates, WorkspaceSystem& system,
        const Pause& pause, WallTime now);
    static bool appName(std::string_view name, const std::vector<std::string>& candidates);
    static std::vector<WorkspaceLaunchResource> promotable(const std::vector<WorkspaceLaunchResource>& resources,
        const SubjectSet& before, const SubjectSet& kept);
    static std::pair<std::vector<WorkspaceSubject>, std::vector<std::string>> plannedAndOpened(const std::vector<WorkspaceMemberState>& states);
    static std::vector<Note> didNotes(const std::vector<std::string>& opened, const std::vector<std::string>& hidden, int minimizedWindows);
    static std::vector<WorkspaceMemberState> dedupeByApp(const std::vector<WorkspaceMemberState>& states);
    // The default browser when it is a known browser; else a running one of
    // the Chromium table; else any running browser.
    std::optional<std::string> preferredBrowser() const;

private:
    struct PreparePlan;
    struct PrepareOutcome;

    static PrepareOutcome prepareOnWorkQueue(const PreparePlan& plan, WorkspaceSystem& system, BrowserAutomation& browser,
        const Pause& pause);
    void finishPrepare(const PreparePlan& plan, PrepareOutcome outcome, const std::function<void(const WorkspacePrepareResult&)>& done);

    // The published record, else the one on disk.
    std::optional<ActiveWorkspaceSession> currentRecord() const;
    void publish(std::optional<ActiveWorkspaceSession> record);
    void changed() const;
    WorkspaceLaunchRecipe recipeOrNew(const std::string& commitmentId) const;

    WorkspaceSystem& system_;
    BrowserAutomation& browser_;
    const BrowserCatalog& browsers_;
    WorkspaceRecipeStore& store_;
    const WorkspaceMemberRules& rules_;
    const FeatureFlags& flags_;
    Latency& latency_;
    WorkspaceTrace& trace_;
    MainQueue& main_;
    SerialQueue& work_;
    const Clock& clock_;
    Pause pause_;

    std::optional<ActiveWorkspaceSession> active_;
    bool preparing_ = false;
    std::optional<WorkspacePrepareResult> lastResult_;
    int lastRestoreKeptForTabs_ = 0;
    std::optional<ActiveWorkspaceSession> keptCache_;
    bool keptLoaded_ = false;
};

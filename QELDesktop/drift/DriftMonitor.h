#pragma once

#include "backend/SupabaseClient.h"
#include "backend/TokenProvider.h"
#include "drift/Ladder.h"
#include "interventions/BlockOverlay.h"
#include "interventions/DriftOffer.h"
#include "judgement/AlwaysAllow.h"
#include "judgement/AlwaysAllowListener.h"
#include "judgement/Distractor.h"
#include "judgement/ForegroundClassifier.h"
#include "judgement/JudgedTimeline.h"
#include "judgement/NotADestination.h"
#include "judgement/WorkRelevance.h"
#include "platform/Clock.h"
#include "platform/TimerHandle.h"
#include "records/DualUse.h"
#include "records/GuardState.h"
#include "sensing/FocusEvents.h"
#include "session/SessionChangeHub.h"
#include "session/SessionMutes.h"
#include "store/Correctable.h"
#include "store/ZelkorDid.h"

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AccessibilityTrust;
class ActiveTabReader;
class ActivityTracker;
class BrowserCatalog;
class FeatureFlags;
class FocusContext;
class InputClocks;
class MainQueue;
class Notifier;
class PageJudge;
class RelevanceShadow;
class RunningApps;
class SerialQueue;
class SessionStore;
class UserDefaults;
class WindowText;
class WindowControl;
class WorkspaceTrace;

// The engine of a live guarded session. It follows the live session, reads
// and judges what is in front on a tick (10 s, 2 s while a stretch away
// from the work is timed) and 0.2 s after every focus change, times the
// stretch, opens a drift episode after its class's dwell and climbs the
// ladder from the drift card to the block, crediting holds on the way.
//
// Main thread only. Owned through a shared_ptr by the delegate; every
// callback it hands out (timers, the re-check, the judges' hooks, backend
// completions) holds it weakly and does nothing once it is gone. Stopping
// cancels both timers and the focus listener; destruction does too.
class DriftMonitor final : public std::enable_shared_from_this<DriftMonitor>,
                           public SessionChangeHub::DriftMonitor,
                           public AlwaysAllowListener {
public:
    using GuardState = ::GuardState;

    static constexpr Seconds kRefreshEvery{300.0};
    static constexpr Seconds kSlowTick{10.0};
    static constexpr Seconds kFastTick{2.0};
    // How often the block's time line is looked at while the block is up, as
    // often as the window and the tray count their minutes.
    static constexpr Seconds kBlockClockTick{1.0};
    static constexpr Seconds kSessionSettle{12.0};
    static constexpr Seconds kWorkspaceSettle{20.0};
    static constexpr Seconds kFiveLeft{300.0};
    static constexpr Seconds kFloorForgiven{900.0};
    static constexpr Seconds kAsideBack{8.0};
    static constexpr Seconds kWorkspaceAskFreeze{60.0};
    static constexpr Seconds kQuietStretch{720.0};
    static constexpr double kQuietTypingMs = 20000;
    static constexpr double kQuietChars = 40;
    static constexpr Seconds kSearchRemembered{900.0};

    // What the monitor is built on. Focus context and window text are
    // absent without an accessibility reader.
    struct Services {
        MainQueue& queue;
        const Clock& clock;
        SupabaseClient& supa;
        // The activity tracker, which its owner makes on first use.
        std::function<ActivityTracker&()> tracker;
        SessionStore& store;
        BlockOverlay& block;
        Notifier& notifier;
        ForegroundClassifier& classifier;
        PageJudge& pageJudge;
        RunningApps& apps;
        const AccessibilityTrust& trust;
        const BrowserCatalog& browsers;
        const InputClocks& input;
        WorkspaceTrace& trace;
        const FeatureFlags& flags;
        FocusContext* focus = nullptr;
        WindowText* windowText = nullptr;
        // The focused page's text read now, within a bound, for the page
        // judge's question; none without it.
        std::function<std::optional<std::string>(std::int32_t pid, const std::string& bundle)> pageExcerptNow;
        // Desktop entry categories of an application (terminals, games).
        std::function<std::vector<std::string>(const std::string& bundle)> categoriesOf;
        // Where the shadow score runs, what scores, and where it is logged.
        SerialQueue& background;
        std::function<std::optional<double>(const WorkRelevance::Work&, const WorkRelevance::Foreground&)> shadowScore;
        RelevanceShadow* shadowLog = nullptr;
        std::string ownBundleId;
        // Back: the caught tab is closed through the reader, applications
        // are iconified and brought forward through the window manager;
        // none: nothing is closed, hidden or brought forward.
        ActiveTabReader* tabs = nullptr;
        WindowControl* windows = nullptr;
        // Where the last announced phone start is remembered; none: nothing is.
        UserDefaults* defaults = nullptr;
    };

    // One judged reading of what is in front.
    struct Foreground {
        std::string bundle;
        std::string appName; // the bundle identifier when the application has no name
        std::optional<PageTab> tab;
        std::string subject;
        std::optional<std::string> reason; // why it is caught; none when nothing caught it
        std::optional<Ladder::CatchClass> kind;
        std::optional<DualUse::Read> dual;
        std::optional<Distractor::Rescue> rescue;
        bool awaitingJudge = false;
        std::optional<std::string> titleScope;
        bool allowed = false;

        bool operator==(const Foreground&) const = default;
    };

    // The last foreground other than the program itself.
    struct WorkspaceForeground {
        std::string subject;
        std::string label;
        std::string entry;
        bool isSite = false;

        bool operator==(const WorkspaceForeground&) const = default;
    };

    // The open drift episode.
    struct OpenDrift {
        std::optional<std::string> id; // the stored row's id, once the insert answered
        std::string clientId;          // the id the episode's row is inserted under
        WallTime began;
        int index = 0;
        int maxIndex = 0;
        std::string bundle;
        std::string subject;
        std::string label;
        std::string appName;
        Ladder::CatchClass kind = Ladder::CatchClass::inferred;
        std::optional<std::string> pageKey;
        std::optional<DualUse::Page> pageKind;
        bool surfaced = false;

        bool operator==(const OpenDrift&) const = default;
    };

    // An episode's close waiting for the episode's row id.
    struct PendingClose {
        WallTime began;
        WallTime ended;
        std::int64_t dur = 0;
        std::int64_t level = 0;
        std::string outcome;
        std::optional<Distractor::Rescue> rescue;
    };

    explicit DriftMonitor(Services services);
    ~DriftMonitor() override;
    DriftMonitor(const DriftMonitor&) = delete;
    DriftMonitor& operator=(const DriftMonitor&) = delete;

    // Must run once after construction through make_shared: installs the
    // judges' hooks, which hold the monitor weakly.
    void init();

    // ---- Hooks the delegate fills at launch; each has its default.
    std::function<bool(const DriftOffer&, const std::string& reason, const std::string& typed)> showDrift =
        [](const DriftOffer&, const std::string&, const std::string&) { return true; };
    std::function<void()> hideDrift = [] {};
    std::function<std::string()> driftText = [] { return std::string(); };
    bool enforcementEnabled = true;
    TokenProvider tokenProvider;
    std::function<std::optional<std::string>()> userIdProvider;
    std::function<void()> onStateChange;
    std::function<void()> onDriftCaught;
    std::function<void()> onBackOnTask;
    std::function<void(ZelkorDid::Kind, const std::string&)> onDid;
    std::function<bool()> flipTimerShowing = [] { return false; };
    // The live session's time left now, read from the same session and clock
    // as the status item and the window; none: the remainder the last session
    // change left, else the planned end.
    std::function<std::optional<double>()> sessionRemainingMs;
    std::function<void()> onIntentChange;
    std::function<void(const std::string& sessionId)> onGuardSessionStarted;
    std::function<bool()> showingDrift = [] { return false; };
    std::function<void(const std::string& bundle, const std::string& appName)> onHidApp;
    std::function<bool(const std::string& bundle)> mayReturnTo;
    std::function<std::vector<std::string>()> workspaceAllowances;
    // Keys of what the user turned down for the live workspace; the
    // session's recap counts them as rejected.
    std::function<std::vector<std::string>()> workspaceRejections;
    std::function<void(const std::string& entry, const std::string& label, const std::string& bundle, bool isSite,
        const std::optional<ForegroundClassifier::Outcome>&)> onForegroundObserved;
    std::function<bool()> workspacePreparing;
    std::function<std::optional<WallTime>()> workspaceAskOpenSince;
    std::function<void()> clearWorkspaceAsk = [] {};
    std::function<std::optional<std::string>()> liveHandle;
    std::function<bool()> summonedCardInUse;
    std::function<bool(const std::string& appName)> isWorkspaceApp;
    std::function<bool(const std::string& host)> isWorkspaceSite;
    // The tap cue of a sure catch's card.
    std::function<void()> playTap = [] {};
    std::function<bool()> readWindowText; // set by the constructor to the ZelkorReadWindowText switch

    // ---- Lifecycle
    void start();
    void stop();
    bool running() const { return started_; }

    // ---- The live session
    // Reads the live session from the server and applies it.
    void refreshSession();
    // Loads the user's always-allow list and, for the live session, the
    // subjects that may be offered.
    void refreshAlways();
    // SessionChangeHub::DriftMonitor
    void setCommittedRemainingMs(std::optional<double> milliseconds) override { committedRemainingMs_ = milliseconds; }
    // The close-out shows this session: its end posts no "block-done".
    void setRecapShownFor(std::optional<std::string> sessionId) { facts_.recapShownFor = std::move(sessionId); }
    // The account signed out: parked and retried closes are dropped.
    void signedOut();
    // A "refresh_context" reply: the four lists, only for `sessionId`.
    struct ContextLists {
        std::vector<std::string> restrict, allow, terms, topicSites;
    };
    static std::optional<ContextLists> contextReply(std::string_view data, const std::string& sessionId);

    // ---- Always-allow (AlwaysAllowListener)
    void noteAlwaysAnswered(const std::string& subject, bool allowed, bool browser) override;
    void noteAlwaysRemoved(const std::string& subject) override;
    std::optional<AlwaysAllow::Offer> alwaysOffer(DriftChoice::Kind choice);
    std::vector<std::string> alwaysKeepNames() const;

    // ---- Answers to a drift
    void answerDrift(DriftChoice::Kind choice);
    void allow(Mute::Reason reason, std::optional<std::string> pageKey = std::nullopt);
    void keepForWork(bool wholeSite, const std::string& reason);
    void allowDriftSubject(const std::string& reason);
    // What the user said about the drift: its first 400 characters.
    void setDriftReason(const std::string& text);
    std::optional<Correctable> rejectable() const;
    // The "drift" part of a coach turn while a talk hold runs.
    std::optional<nlohmann::json> driftTurnContext() const;
    void revokeMute(const std::string& subject, const std::optional<std::string>& pageKey);
    // The stall offer answered: yes or no takes it off; no keeps it off.
    void answerStall(bool yes);

    // ---- Back to the work
    // Closes the caught tab or hides the caught application; true when
    // something was closed or hidden, or nothing needed it.
    bool dismissDistractor();
    // Brings the last window judged work forward; never a window of the
    // application the back action just hid.
    void returnToWork();
    bool hideApp(const std::string& bundle);
    std::optional<std::string> timeLeftLine() const;

    // ---- One pass of the guard check
    void check();
    // One reading of what is in front; nothing without a current segment.
    std::optional<Foreground> readForeground();
    // The user says this foreground is not part of the work.
    void correct(const Correctable& correctable);
    // Takes back "not for this work" for a subject of the live commitment.
    void undoCorrection(const std::string& subject);
    // What the user took out of the live commitment's work, named as it was
    // when taken out (the subject itself when that name is not known).
    std::vector<Correctable> corrections() const;
    bool isAllowed(const std::optional<Foreground>& foreground, WallTime now) const;
    // The user began talking on the drift card, or typed or spoke on it:
    // the talk hold freezes the ladder's clock while the user stays active.
    void beginDriftHold();
    void noteDriftActivity();
    // The session's workspace finished opening: a short settling follows.
    void noteWorkspaceSettled() { facts_.workspaceSettledAt = now(); }

    // ---- Read by the status, the panel and tests
    GuardState guardState() const { return guardState_; }
    const std::optional<SupabaseClient::LiveSession>& liveSession() const { return facts_.session; }
    std::optional<std::string> liveSessionId() const;
    std::optional<std::string> activeBlockLabel() const;
    std::optional<WallTime> sessionEndsAt() const { return facts_.sessionEndsAt; }
    const std::optional<std::string>& sessionLabel() const { return facts_.sessionLabel; }
    bool stallOffer() const { return counters_.stallOffer; }
    bool overtime() const { return counters_.overtime; }
    std::int64_t episodesThisSession() const { return counters_.episodesThisSession; }
    std::int64_t slipsThisSession() const { return counters_.slipsThisSession; }
    int rungFloor() const { return counters_.rungFloor; }
    const std::optional<OpenDrift>& openDrift() const { return openDrift_; }
    std::vector<Mute> mutes(WallTime now) const { return mutes_.live(now); }
    const SessionMutes& sessionMutes() const { return mutes_; }
    std::optional<Correctable> correctable() const;
    const std::optional<Foreground>& lastForeground() const { return reading_.lastForeground; }
    const std::optional<WorkspaceForeground>& lastWorkspaceForeground() const { return reading_.lastWorkspaceForeground; }
    const JudgedTimeline& judgedTimeline() const { return judged_.timeline; }
    const NotADestination::Timeline& betweenTimeline() const { return between_.timeline; }
    // The sessions the two timelines belong to.
    const std::string& judgedSessionId() const { return judged_.sessionId; }
    const std::string& betweenSessionId() const { return between_.sessionId; }
    std::vector<std::string> liveAllowList() const;
    std::vector<std::string> alwaysListedSubjects() const;
    const std::string& driftReason() const { return stretch_.driftReason; }
    bool driftTalking() const { return stretch_.driftTalking; }
    const std::optional<DriftHold>& driftHold() const { return stretch_.driftHold; }
    std::size_t pendingCloseCount() const { return pendingCloses_.size(); }
    const std::vector<std::string>& sessionAllow() const { return lists_.allow; }
    const std::vector<std::string>& sessionRestrict() const { return lists_.restrict; }
    const std::string& sessionBlockCopy() const { return facts_.sessionBlockCopy; }
    // "2 of 3", or empty: the live session's place in its series.
    const std::string& sessionSeries() const { return facts_.sessionSeries; }
    const std::vector<std::string>& alwaysRemovedHere() const { return always_.removedHere; }
    const std::vector<std::string>& alwaysHere() const { return always_.here; }
    bool stallDismissed() const { return counters_.stallDismissed; }

    // ---- Static rules
    static bool isGuardable(const std::optional<SupabaseClient::LiveSession>& live);
    static bool asksClassifier(const Distractor::Judgement& judgement, bool systemSurface, std::optional<NotADestination::Kind> kind);
    static std::vector<std::string> withoutRemoved(const std::vector<std::string>& list, const std::vector<std::string>& removed);
    static std::vector<std::string> effectiveAllowList(const std::vector<std::string>& sessionAllow, const std::vector<std::string>& sessionAdditions);
    // The more recent of the two clean work sightings; the application on a tie.
    static std::optional<std::string> returnTarget(const std::optional<std::pair<std::string, WallTime>>& workApp,
        const std::optional<std::pair<std::string, WallTime>>& workPage);

private:
    // The facts of the live session.
    struct SessionFacts {
        std::optional<SupabaseClient::LiveSession> session;
        std::string sessionKey;
        std::string guardStartedKey;
        std::optional<WallTime> sessionEndsAt;
        std::optional<WallTime> sessionBeganAt;
        std::optional<WallTime> workspaceSettledAt;
        std::optional<std::string> sessionLabel;
        std::optional<std::string> currentBlockLabel;
        std::string sessionHandle;
        std::string sessionWitness;
        std::string sessionSeries;
        std::string sessionBlockCopy;
        std::optional<std::string> freshContextSession;
        std::optional<std::string> recapShownFor;
    };

    // The always-allow list as the monitor holds it.
    struct AlwaysState {
        std::optional<AlwaysAllow::Candidates> candidates;
        std::set<std::string> offered;
        std::vector<AlwaysAllow::Row> listed;
        std::vector<std::string> here;
        std::vector<std::string> removedHere;
    };

    // The stretch away from the work and its holds.
    struct Stretch {
        std::optional<WallTime> stretchStart;
        std::optional<WallTime> lastCheckAt;
        std::optional<WallTime> rungClock;
        std::optional<DriftHold> driftHold;
        EpisodeHoldBudget holdBudget;
        bool driftTalking = false;
        std::string driftReason;
        bool questionAside = false;
        bool episodeSurfaced = false;
    };

    // Where the user was last seen on the work.
    struct CleanWindow {
        std::string bundle;
        std::uint32_t window = 0;
    };
    struct CleanSightings {
        std::optional<std::string> lastCleanBundle;
        std::optional<CleanWindow> lastCleanWindow; // the window in front at the last clean reading
        std::optional<std::string> lastCleanWorkBundle;
        std::optional<WallTime> lastCleanWorkBundleAt;
        std::optional<std::pair<std::string, WallTime>> lastCleanWorkPage;
    };

    // Per-session counters and clocks.
    struct SessionCounters {
        std::int64_t episodesThisSession = 0;
        std::int64_t slipsThisSession = 0;
        int rungFloor = 0;
        std::optional<WallTime> cleanSince;
        bool fiveLeftWarned = false;
        std::optional<WallTime> quietSince;
        std::optional<std::pair<double, double>> quietEffortBase; // typing ms, characters
        int stallOffersMade = 0;
        bool stallDismissed = false;
        bool stallOffer = false;
        bool overtime = false;
    };

    struct DualSearch {
        std::string site;
        std::string query;
        WallTime at;
    };

    // What the reads remember between passes.
    struct ReadingMemory {
        std::optional<Foreground> lastForeground;
        std::optional<WorkspaceForeground> lastWorkspaceForeground;
        std::optional<std::string> lastShadowSubject;
        std::optional<DualSearch> lastDualSearch;
    };

    template <typename Timeline>
    struct SessionTimeline {
        std::string sessionId;
        Timeline timeline;
    };

    WallTime now() const;
    ActivityTracker& tracker() const { return s_.tracker(); }
    std::function<void()> recheck();
    void changeGuardState(GuardState state);
    void setTick(bool fast);
    void syncTick();

    // The check's parts.
    bool isSettling(WallTime now) const;
    bool hasWorkContext() const;
    void noteQuietStretch(WallTime now);
    void warnFiveLeft(WallTime now);
    enum class QuietStretch { note, skip };
    void returnToWork(const std::optional<Foreground>& fg, WallTime now, QuietStretch quiet = QuietStretch::note);
    void cleanBookkeeping(const Foreground& fg, WallTime now);
    void timeStretch(const Foreground& fg, WallTime now, std::optional<Seconds> gap);
    void bringCardBack(const Foreground& fg);
    void moveClock(Seconds by);

    // The ladder.
    void startEpisode(const Foreground& fg, WallTime now);
    void escalateEpisode(const Foreground& fg);
    bool render(const Foreground& fg);
    bool endEpisode(const std::string& outcome, std::optional<Distractor::Rescue> rescue);
    void noteSurfaced(bool shown);
    void traceRung(Ladder::CatchClass kind, int rung, bool fired, WallTime began, WallTime now);
    std::optional<std::string> episodePageKey(const Foreground& fg) const;

    // Judging.
    Distractor::Judgement judgePage(Distractor::Judgement judgement, const std::string& bundle, const std::optional<PageTab>& tab);
    std::optional<std::string> classifierReason(const std::string& subject, const std::string& bundle, std::int32_t pid,
        const std::optional<std::string>& appName, const std::optional<PageTab>& tab, const std::optional<std::string>& windowTitle,
        const std::optional<std::string>& ruleReason);
    void scoreShadow(const std::string& subject, bool flagged, const std::optional<PageTab>& tab,
        const std::optional<std::string>& windowTitle, const std::optional<std::string>& appName);
    std::string commitmentId() const;
    std::vector<std::string> restrictedList(const std::string& commitmentId) const;

    // The outputs: the drift card, the block, episodes on the backend.
    bool showDriftCard(const std::string& reason, const std::string& intentLabel, int level);
    void showBlock(const std::string& reason, const std::string& intentLabel);
    // Inserts the episode's row under its client id, so a retried insert
    // never makes a second row; tried at most four times.
    void insertEpisode(SupabaseClient::DriftInsert row, WallTime began, int attempt);
    void sendClose(const std::string& id, const PendingClose& close, int attempt = 0);
    void insertFailed(const std::string& clientId, const std::string& why, int attempt, std::function<void()> retry);
    void blockAction(BlockOverlay::Action action);
    // The status line under the block's headline: the series, the time left.
    std::string blockContext() const;
    void refreshBlockContext();
    void endTalk();
    void onDidEpisode(ZelkorDid::Kind kind, const OpenDrift& episode);
    // The account that is signed in now; a reply asked for another is dropped.
    std::optional<std::string> account() const;
    void resolveOpenDrift(const std::string& outcome, std::optional<Distractor::Rescue> rescue);
    void markSurfaced();
    void persistMutes();

    // The live session.
    void applySession(std::optional<SupabaseClient::LiveSession> live);
    void refreshSessionContext();
    void askRefreshContext();
    void refreshLegacySessionContext(const std::string& uid, const std::string& token);
    bool contextIsCurrent() const;
    // A fresh context for `sessionId`; false (nothing changed) when that session is no longer live.
    bool applyFreshContext(const ContextLists& lists, const std::string& sessionId);
    void announceStart(const std::string& commitmentId, bool narrate, std::optional<WallTime> plannedEnd);
    void postIfShown(const std::string& id, const std::string& title, const std::string& body);

    Services s_;
    std::unique_ptr<FocusEvents> focusEvents_;

    GuardState guardState_ = GuardState::idle;
    SessionFacts facts_;
    std::optional<double> committedRemainingMs_;
    Distractor::SessionLists lists_; // restrict, allow, allow terms, topic sites
    AlwaysState always_;
    Stretch stretch_;
    CleanSightings clean_;
    SessionCounters counters_;
    ReadingMemory reading_;
    SessionMutes mutes_;
    std::optional<OpenDrift> openDrift_;
    std::map<std::string, PendingClose> pendingCloses_; // by the episode's client id
    std::map<std::string, TimerHandle> retries_;       // a retried insert or close, by client id
    std::map<std::string, std::string> correctedNames_; // subject → its name when taken out
    std::optional<std::string> hiddenByBack_;          // what the back action just hid; never brought back by it
    std::uint64_t refreshAsked_ = 0;                   // numbers the live-session reads
    std::uint64_t refreshApplied_ = 0;
    SessionTimeline<JudgedTimeline> judged_;
    SessionTimeline<NotADestination::Timeline> between_;
    bool fastTick_ = false;
    bool started_ = false;

    // Members: destroying the monitor cancels them, so their work may
    // capture `this`.
    TimerHandle refreshTimer_;
    TimerHandle blockClock_; // while the block is up: its time line follows the clock
    TimerHandle checkTimer_;
};

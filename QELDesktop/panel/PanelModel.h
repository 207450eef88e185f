#pragma once

#include "backend/SupabaseClient.h"
#include "coach/Learn.h"
#include "drift/StuckFlow.h"
#include "history/InsightsData.h"
#include "history/LedgerData.h"
#include "kit/Palette.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"
#include "panel/UpdatePhase.h"
#include "onboarding/flow/OnboardingActions.h"
#include "panel/PanelActions.h"
#include "panel/PanelReports.h"
#include "panel/SettingsTab.h"
#include "panel/UpdatePhase.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Signal.h"
#include "platform/TimerHandle.h"
#include "platform/WeakGuard.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"
#include "records/WorkspaceSubject.h"
#include "records/MoveLoop.h"
#include "session/SessionChangeHub.h"
#include "records/AccountPrefs.h"
#include "records/Growth.h"
#include "records/GrowthEngine.h"
#include "settings/SettingsActions.h"
#include "shaping/DayDumpTurn.h"
#include "shaping/ShapedProposal.h"
#include "store/MacStatus.h"
#include "workspace/launch/WorkspacePreflight.h"
#include "workspace/model/NamedWorkspace.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Reachability;
class UserDefaults;

// The main window's model: what its panes show and the hooks through which
// they reach the program. The application delegate creates the one
// instance and fills its hooks and action tables at launch. Published
// values announce a real change through `changed`; setting a value equal
// to the one held announces nothing.
//
// Main thread. Hook answers may come from anywhere: each hops to the main
// queue before it touches the model, and does nothing once the model is
// gone. The heartbeat timer, the notice clears and the identity retry are
// members: destroying the model cancels them.
class PanelModel final : public SessionChangeHub::PanelModel {
public:
    enum class Section { today, dump, history, insights, settings };
    enum class ProfileAsk { bestTime, pulledAwayBy };
    enum class Mood { calm, userPaused, noAccess, guarding, drifting, sessionPaused };

    using Weekly = PanelWeekly;
    using Monthly = PanelMonthly;
    using Learned = PanelLearned;
    using Policies = std::vector<Learn::LearnedPolicy>;

    // Proposals the coach hands to the Today composer; the dashboard adopts
    // each id once, so two hand-offs are the same when their ids are.
    struct CoachHandoff {
        std::string id;
        std::vector<ShapedProposal> proposals;
        std::string sourceText;
        std::vector<std::string> observed;
        bool operator==(const CoachHandoff& other) const { return id == other.id; }
    };

    struct Badge {
        std::string label;
        Palette::Color color = Palette::Color::accentInk;
        bool operator==(const Badge&) const = default;
    };

    // How recently a phone's beat must have come for it to count as online.
    static constexpr Seconds kPhoneOnline{300.0};
    static constexpr Seconds kHeartbeat{1.0};
    static constexpr Seconds kNoticeFor{4.0};
    static constexpr Seconds kWorkspaceNoteFor{6.0};
    static constexpr Seconds kWeeklyFresh{1800.0};
    static constexpr Seconds kMonthlyFresh{3600.0};
    // A failed identity read is asked again after this, doubling up to the cap.
    static constexpr Seconds kIdentityRetryFirst{30.0};
    static constexpr Seconds kIdentityRetryCap{900.0};
    static constexpr const char* kRecapPlaceholder = "\u2026";
    static constexpr const char* kNoRecap = "No desktop activity was tracked for this session.";

    // The sidebar's sections: `dump` only while the day-dump switch is on,
    // read at each call.
    static std::vector<Section> nav(const UserDefaults& defaults);
    static std::vector<Section> numbered(const UserDefaults& defaults);
    static std::string rawValue(Section section);
    static std::optional<Section> sectionFrom(std::string_view raw);
    static std::string rawValue(ProfileAsk ask);

    PanelModel(const Clock& clock, MainQueue& queue, const UserDefaults& defaults);

    // ---- Hooks and tables, filled at launch
    std::function<MacStatus()> snapshot;
    std::function<bool()> isCatchUp;
    std::function<void()> axJustGranted;
    std::function<void(bool)> persistCommitmentsDense;
    std::function<void()> dismissRhythmReveal;
    std::function<void()> dismissSessionReveal;
    std::function<void()> dismissSummonReveal;
    std::function<void(ProfileAsk, const std::optional<std::string>& answer)> answerProfileAsk;
    // Whether the program is registered to open at login, and the notifier's
    // fresh read of the notification authorisation.
    std::function<bool()> loginItemEnabled;
    std::function<void()> refreshNotificationAuthorization;
    // The loaders. A failed read answers nothing, which keeps what is shown;
    // an empty answer is a real empty.
    std::function<void(std::function<void(std::optional<Weekly>)>)> loadWeeklyData;
    std::function<void(std::function<void(std::optional<Monthly>)>)> loadMonthlyData;
    std::function<void(std::function<void(std::optional<Learned>)>)> loadLearnData;
    std::function<void(const std::string& insightId, const std::string& response, std::function<void(std::optional<Policies>)>)> answerInsight;
    std::function<void(const std::string& policyId, bool enabled, std::function<void(std::optional<Policies>)>)> setPolicyEnabled;
    std::function<void(std::function<void(std::optional<std::vector<SupabaseClient::CommitmentRow>>)>)> loadCommitmentsData;
    std::function<void(std::function<void(std::optional<InsightsData>)>)> loadInsightsData;
    std::function<void(std::function<void(std::optional<LedgerData>)>)> loadLedgerData;
    std::function<void(const LedgerData::Entry&, std::function<void(std::optional<std::string>)>)> loadLedgerRecap;
    PanelActions actions;
    // The stuck control that the live-session plate and the coach's card share.
    std::shared_ptr<StuckFlow> stuck = std::make_shared<StuckFlow>();
    OnboardingActions onboarding;
    SettingsActions settings;

    // Announced after any published value changed.
    Signal<> changed;

    // ---- Heartbeat, visibility, notices, moves, reset
    // Pulls a fresh snapshot and publishes it when it differs; a trust that
    // turns from false to true calls axJustGranted. Every 5th call while the
    // window is visible re-reads the notification authorisation, every 10th
    // reloads the selected section.
    void refresh() override;
    void setStartingCommitmentId(std::optional<std::string> commitmentId) override;
    // A surface became visible or hidden; the heartbeat runs while any is.
    void setActive(bool visible);
    // Mirrors the network path into `online`, keeping any handler set before.
    void watchReachability(Reachability& reachability);
    void notice(std::string text);
    void requestComposerFocus();
    void publishDump(DayDumpTurn dump, bool authored);
    void completeMove(const MoveLoop::Standing& standing);
    void askForNextMove();
    // Back to a signed-out model: account-bound values forgotten.
    void reset();

    // ---- Reloads
    void reloadCommitments();
    void reloadInsights();
    void reloadLedger();
    void reloadWeekly(bool force);
    void reloadMonthly(bool force);
    void beginProse();
    void reloadLearn();
    void respond(const std::string& insightId, const std::string& response);
    void togglePolicy(const std::string& policyId, bool enabled);
    void revealLedgerRecap(const LedgerData::Entry& entry);
    void refreshPrefs();
    // Asks for the device presence and publishes the phone's part of it.
    void refreshPresence();
    void loadIdentityIfNeeded();
    void setAvatar(std::string image, std::function<void(std::optional<std::string>)> completion);
    bool windowInFront() const { return appActive_ && windowKey_ && windowVisible_ && !windowOccluded_; }

    // ---- Status words and receipts
    Mood mood() const;
    Badge badge() const;
    std::string headline() const;
    std::string detail() const;
    static std::string protectingDetail(const std::optional<SessionView::Active>& active, WallTime now);
    // The program's version, "–" when the build carries none.
    static std::string appVersion();

    // ---- Published values
    const MacStatus& status() const { return status_; }
    bool openAtLogin() const { return openAtLogin_; }
    void setOpenAtLogin(bool on) { publish(openAtLogin_, on); }
    // How many people hold a witness link, as last loaded.
    int witnessCount() const { return witnessCount_; }
    void setWitnessCount(int count) { publish(witnessCount_, count); }
    Section section() const { return section_; }
    void setSection(Section section) { publish(section_, section); }
    SettingsTab settingsTab() const { return settingsTab_; }
    void setSettingsTab(SettingsTab tab) { publish(settingsTab_, tab); }
    bool showingHelp() const { return showingHelp_; }
    void setShowingHelp(bool on) { publish(showingHelp_, on); }
    bool showingProfile() const { return showingProfile_; }
    void setShowingProfile(bool on) { publish(showingProfile_, on); }
    bool online() const { return online_; }
    ThemePref theme() const { return theme_; }
    void setTheme(ThemePref theme) { publish(theme_, theme); }
    TextSizePref textSize() const { return textSize_; }
    void setTextSize(TextSizePref size) { publish(textSize_, size); }
    bool commitmentsDense() const { return commitmentsDense_; }
    void setCommitmentsDense(bool dense) { publish(commitmentsDense_, dense); }
    double growthSeed() const { return growthSeed_; }
    void setGrowthSeed(double seed) { publish(growthSeed_, seed); }
    // The signed-in user's growth, once read; none for no user.
    const std::optional<Growth>& growth() const { return growth_; }
    void setGrowth(std::optional<Growth> growth) { publish(growth_, std::move(growth)); }
    bool ambientEnabled() const { return ambientEnabled_; }
    void setAmbientEnabled(bool on) { publish(ambientEnabled_, on); }
    bool windowVisible() const { return windowVisible_; }
    void setWindowVisible(bool visible) { publish(windowVisible_, visible); }
    // Visible surfaces counted by setActive, and whether the heartbeat runs.
    int visibleCount() const { return visibleCount_; }
    bool heartbeatRunning() const { return timer_.pending(); }
    std::int64_t heavyTick() const { return heavyTick_; }

    const std::optional<std::string>& displayName() const { return displayName_; }
    void setDisplayName(std::optional<std::string> name) { publish(displayName_, std::move(name)); }
    // The picture as encoded bytes; views decode it.
    const std::optional<std::string>& avatar() const { return avatar_; }
    const AccountPrefs& prefs() const { return prefs_; }
    void setPrefs(AccountPrefs prefs) { publish(prefs_, prefs); }
    bool onboardingActive() const { return onboardingActive_; }
    void setOnboardingActive(bool on) { publish(onboardingActive_, on); }
    bool signInRequested() const { return signInRequested_; }
    void setSignInRequested(bool on) { publish(signInRequested_, on); }
    bool phoneOnline() const { return phoneOnline_; }
    bool phoneEverSeen() const { return phoneEverSeen_; }
    void setPhoneEverSeen(bool on) { publish(phoneEverSeen_, on); }
    bool phoneInviteDismissed() const { return phoneInviteDismissed_; }
    void setPhoneInviteDismissed(bool on) { publish(phoneInviteDismissed_, on); }

    const std::vector<SupabaseClient::CommitmentRow>& commitments() const { return commitments_; }
    bool loadingCommitments() const { return loadingCommitments_; }
    const std::string& commitmentQuery() const { return commitmentQuery_; }
    void setCommitmentQuery(std::string query) { publish(commitmentQuery_, std::move(query)); }
    const std::optional<std::string>& startingCommitmentId() const { return startingCommitmentId_; }
    const std::optional<std::string>& repeatingCommitmentId() const { return repeatingCommitmentId_; }
    void setRepeatingCommitmentId(std::optional<std::string> id) { publish(repeatingCommitmentId_, std::move(id)); }
    const std::optional<std::string>& commitmentNotice() const { return commitmentNotice_; }
    const std::optional<std::string>& editRequestId() const { return editRequestId_; }
    std::int64_t editRequestNonce() const { return editRequestNonce_; }
    void requestEdit(std::string commitmentId);
    // The last edit request a pane took up, so a request raised before the
    // History pane shows is taken once and an old one never reopens.
    std::int64_t handledEditNonce() const { return handledEditNonce_; }
    void markEditHandled(std::int64_t nonce) { handledEditNonce_ = nonce; }

    const std::optional<Weekly>& weekly() const { return weekly_; }
    const std::optional<Monthly>& monthly() const { return monthly_; }
    const std::optional<Learn::Recommendation>& recommendation() const { return recommendation_; }
    const Policies& policies() const { return policies_; }
    bool answeringInsight() const { return answeringInsight_; }
    bool loadingProse() const { return loadingProse_; }
    const std::optional<InsightsData>& insights() const { return insights_; }
    bool loadingInsights() const { return loadingInsights_; }
    const std::optional<LedgerData>& ledger() const { return ledger_; }
    bool loadingLedger() const { return loadingLedger_; }
    // Raised by writers that reload the record themselves (a close-out).
    void setLoadingLedger(bool on) { publish(loadingLedger_, on); }
    const std::map<std::string, std::string>& ledgerRecaps() const { return ledgerRecaps_; }
    const std::optional<std::string>& weekLine() const { return weekLine_; }
    void setWeekLine(std::optional<std::string> line) { publish(weekLine_, std::move(line)); }
    const std::optional<std::string>& learnedShaping() const { return learnedShaping_; }
    void setLearnedShaping(std::optional<std::string> line) { publish(learnedShaping_, std::move(line)); }
    const std::optional<std::string>& learnedCloseout() const { return learnedCloseout_; }
    void setLearnedCloseout(std::optional<std::string> line) { publish(learnedCloseout_, std::move(line)); }
    const std::optional<std::string>& learnedRhythm() const { return learnedRhythm_; }
    void setLearnedRhythm(std::optional<std::string> line) { publish(learnedRhythm_, std::move(line)); }

    bool rhythmRevealPending() const { return rhythmRevealPending_; }
    void setRhythmRevealPending(bool on) { publish(rhythmRevealPending_, on); }
    bool sessionRevealPending() const { return sessionRevealPending_; }
    void setSessionRevealPending(bool on) { publish(sessionRevealPending_, on); }
    bool summonRevealPending() const { return summonRevealPending_; }
    void setSummonRevealPending(bool on) { publish(summonRevealPending_, on); }
    const std::optional<ProfileAsk>& profileAsk() const { return profileAsk_; }
    void setProfileAsk(std::optional<ProfileAsk> ask) { publish(profileAsk_, ask); }
    bool sessionRevealBarMet = false;

    // A close-out is open; the panel's wall card was dismissed.
    bool recapOpen() const { return recapOpen_; }
    void setRecapOpen(bool on) { publish(recapOpen_, on); }
    bool wallDismissed() const { return wallDismissed_; }
    void setWallDismissed(bool on) { publish(wallDismissed_, on); }

    bool completingMove() const { return completingMove_; }
    const std::optional<std::string>& moveNotice() const { return moveNotice_; }

    std::int64_t composerFocusRequest() const { return composerFocusRequest_; }
    bool composerFocusPending() const { return composerFocusPending_; }
    void setComposerFocusPending(bool on) { publish(composerFocusPending_, on); }
    const std::optional<std::string>& composerSeed() const { return composerSeed_; }
    void setComposerSeed(std::optional<std::string> seed) { publish(composerSeed_, std::move(seed)); }
    const std::optional<CoachHandoff>& handoff() const { return handoff_; }
    void setHandoff(std::optional<CoachHandoff> handoff);
    std::int64_t dumpRefreshRequest() const { return dumpRefreshRequest_; }
    void requestDumpRefresh() { publish(dumpRefreshRequest_, dumpRefreshRequest_ + 1); }
    // Today's dump as last handed over, whether it was authored here, and a
    // revision that moves with every hand-over (the dump pane watches it,
    // so the same dump handed twice is seen twice).
    const std::optional<DayDumpTurn>& dump() const { return dump_; }
    bool dumpAuthored() const { return dumpAuthored_; }
    std::int64_t dumpRevision() const { return dumpRevision_; }

    // The main window's occlusion and key state and the application's
    // active state, as the window reports them.
    bool windowOccluded() const { return windowOccluded_; }
    void setWindowOccluded(bool on) { publish(windowOccluded_, on); }
    bool appActive() const { return appActive_; }
    void setAppActive(bool on) { publish(appActive_, on); }
    bool windowKey() const { return windowKey_; }
    void setWindowKey(bool on) { publish(windowKey_, on); }
    // The update row's phase, and what pressing the row does: the restart
    // row installs through `installUpdate`, the download row opens the
    // download page.
    const UpdatePhase& updatePhase() const { return updatePhase_; }
    void setUpdatePhase(UpdatePhase phase) { publish(updatePhase_, std::move(phase)); }
    std::function<void()> installUpdate;
    std::function<void()> openDownloadPage;
    void pressUpdateRow();

    // Plain values of the reloads, for the views and the tests.
    bool identityLoaded() const { return identityLoaded_; }
    bool prefsLoaded() const { return prefsLoaded_; }
    const std::optional<WallTime>& weeklyFetchedAt() const { return weeklyFetchedAt_; }
    const std::optional<WallTime>& monthlyFetchedAt() const { return monthlyFetchedAt_; }
    int proseAnswered() const { return proseAnswered_; }

    // ---- Workspaces
    // The session's workspace as the launch coordinator last reported it,
    // or a workspace an earlier run left behind, offered for putting back.
    struct WorkspaceLive {
        WorkspaceMode mode = WorkspaceMode::launch;
        std::vector<std::string> planned;
        std::vector<std::string> addedThisSession;
        std::vector<std::string> hidden;
        int ownedWindows = 0;
        bool preparing = false;
        int minimizedWindows = 0;
        std::vector<std::string> failed;
        std::optional<std::string> degradedReason;
        std::vector<std::string> unavailable;
        std::vector<std::string> opened;
        std::vector<std::string> alreadyOpen;
        std::vector<std::string> restricted;
        std::vector<std::string> skipped;

        bool operator==(const WorkspaceLive&) const = default;
        // What preparing did, one line per kind, and a closing line when
        // any is present.
        std::vector<std::string> receipt() const;
        // The hidden names the user has not added back (compared lower-cased).
        static std::vector<std::string> stillHidden(const std::vector<std::string>& hidden, const std::vector<std::string>& added);
    };
    // The application or site in front, offered for adding to the session.
    struct WorkspaceAddable {
        std::string label;
        std::string entry;
        WorkspaceSubject subject;

        bool operator==(const WorkspaceAddable&) const = default;
    };

    const std::optional<WorkspaceLive>& workspaceLive() const { return workspaceLive_; }
    void setWorkspaceLive(std::optional<WorkspaceLive> live) { publish(workspaceLive_, std::move(live)); }
    const std::optional<WorkspaceAddable>& workspaceAddable() const { return workspaceAddable_; }
    void setWorkspaceAddable(std::optional<WorkspaceAddable> addable) { publish(workspaceAddable_, std::move(addable)); }
    const std::optional<WorkspaceLive>& workspaceRecovery() const { return workspaceRecovery_; }
    void setWorkspaceRecovery(std::optional<WorkspaceLive> offer) { publish(workspaceRecovery_, std::move(offer)); }
    // The start sheet shows while a preflight is set.
    const std::optional<WorkspacePreflight>& startSheet() const { return startSheet_; }
    void setStartSheet(std::optional<WorkspacePreflight> preflight) { publish(startSheet_, std::move(preflight)); }
    // A short workspace notice, cleared `kWorkspaceNoteFor` after it was
    // set unless a newer one replaced it.
    const std::optional<std::string>& workspaceNote() const { return workspaceNotice_; }
    void setWorkspaceNote(std::string note);
    // The named workspaces, for the start sheet and the workspace editor.
    std::function<void(const NamedWorkspace&)> saveWorkspace = [](const NamedWorkspace&) {};
    std::function<void(const std::string& workspaceId)> forgetWorkspace = [](const std::string&) {};
    std::function<std::vector<NamedWorkspace>()> listWorkspaces = [] { return std::vector<NamedWorkspace>{}; };

private:
    template <typename T, typename V>
    void publish(T& field, V&& value)
    {
        if (field == value) return;
        field = std::forward<V>(value);
        changed.notify();
    }
    // A hook's answer runs on the main queue, once, and only while the
    // model lives.
    template <typename... Args, typename Fn>
    std::function<void(Args...)> onMain(Fn fn);
    struct LoadOrder;
    // One load of a kind: raises its flag, and publishes the answer unless
    // it failed or a newer one was published first.
    template <typename Value, typename Publish>
    void loadInOrder(const std::function<void(std::function<void(std::optional<Value>)>)>& hook, LoadOrder& order, bool& loading, Publish publishValue);
    void proseAnswer(std::uint64_t cycle);
    std::uint64_t proseLoadStarted();
    void sectionReload();
    void scheduleIdentityRetry();
    void finishMove(std::optional<std::string> line);

    // The order of loads of one kind: an answer older than the one last
    // published is dropped, and the loading flag stays up until the newest
    // answers.
    struct LoadOrder {
        std::uint64_t started = 0;
        std::uint64_t published = 0;
    };

    const Clock& clock_;
    MainQueue& queue_;
    const UserDefaults& defaults_;
    MacStatus status_;
    bool openAtLogin_ = false;
    int witnessCount_ = 0;
    Section section_ = Section::today;
    SettingsTab settingsTab_ = SettingsTab::general;
    bool showingHelp_ = false;
    bool showingProfile_ = false;
    bool online_ = true;
    ThemePref theme_ = ThemePref::system;
    TextSizePref textSize_ = TextSizePref::standard;
    bool commitmentsDense_ = false;
    double growthSeed_ = GrowthEngine::seedFrom(std::nullopt);
    std::optional<Growth> growth_;
    bool ambientEnabled_ = true;
    bool windowVisible_ = false;
    std::optional<std::string> displayName_;
    std::optional<std::string> avatar_;
    AccountPrefs prefs_;
    bool onboardingActive_ = false;
    bool signInRequested_ = false;
    bool phoneOnline_ = false;
    bool phoneEverSeen_ = false;
    bool phoneInviteDismissed_ = true;
    std::vector<SupabaseClient::CommitmentRow> commitments_;
    bool loadingCommitments_ = false;
    std::string commitmentQuery_;
    std::optional<std::string> startingCommitmentId_;
    std::optional<std::string> repeatingCommitmentId_;
    std::optional<std::string> commitmentNotice_;
    std::optional<std::string> editRequestId_;
    std::int64_t editRequestNonce_ = 0;
    std::int64_t handledEditNonce_ = 0;
    std::optional<Weekly> weekly_;
    std::optional<Monthly> monthly_;
    std::optional<Learn::Recommendation> recommendation_;
    Policies policies_;
    bool answeringInsight_ = false;
    bool loadingProse_ = false;
    std::optional<InsightsData> insights_;
    bool loadingInsights_ = false;
    std::optional<LedgerData> ledger_;
    bool loadingLedger_ = false;
    std::map<std::string, std::string> ledgerRecaps_;
    std::optional<std::string> weekLine_;
    std::optional<std::string> learnedShaping_;
    std::optional<std::string> learnedCloseout_;
    std::optional<std::string> learnedRhythm_;
    bool rhythmRevealPending_ = false;
    bool sessionRevealPending_ = false;
    bool summonRevealPending_ = false;
    std::optional<ProfileAsk> profileAsk_;
    bool recapOpen_ = false;
    bool wallDismissed_ = false;
    bool completingMove_ = false;
    std::optional<std::string> moveNotice_;
    std::int64_t composerFocusRequest_ = 0;
    bool composerFocusPending_ = false;
    std::optional<std::string> composerSeed_;
    std::optional<CoachHandoff> handoff_;
    std::int64_t dumpRefreshRequest_ = 0;
    std::optional<DayDumpTurn> dump_;
    bool dumpAuthored_ = false;
    std::int64_t dumpRevision_ = 0;
    bool windowOccluded_ = false;
    bool appActive_ = false;
    bool windowKey_ = false;
    UpdatePhase updatePhase_;
    std::optional<WorkspaceLive> workspaceLive_;
    std::optional<WorkspaceAddable> workspaceAddable_;
    std::optional<WorkspaceLive> workspaceRecovery_;
    std::optional<WorkspacePreflight> startSheet_;
    std::optional<std::string> workspaceNotice_;

    // Plain state.
    bool identityLoaded_ = false;
    std::int64_t noticeToken_ = 0;
    std::int64_t workspaceNoticeToken_ = 0;
    bool prefsLoaded_ = false;
    std::optional<WallTime> weeklyFetchedAt_;
    std::optional<WallTime> monthlyFetchedAt_;
    int proseAnswered_ = 0;
    int proseExpected_ = 0;
    std::uint64_t proseCycle_ = 0;
    LoadOrder commitmentsOrder_;
    LoadOrder insightsOrder_;
    LoadOrder ledgerOrder_;
    LoadOrder learnOrder_;
    std::uint64_t policyRevision_ = 0;
    std::uint64_t accountEpoch_ = 0; // raised by reset: answers from before it are dropped
    int visibleCount_ = 0;
    std::int64_t heavyTick_ = 0;
    Seconds identityRetryDelay_ = kIdentityRetryFirst;
    TimerHandle timer_;
    TimerHandle noticeClear_;
    TimerHandle workspaceNoticeClear_;
    TimerHandle identityRetry_;
    LifetimeToken lifetime_; // last: late answers check it before touching the model
};

template <typename... Args, typename Fn>
std::function<void(Args...)> PanelModel::onMain(Fn fn)
{
    auto once = std::make_shared<bool>(false);
    return [once, &queue = queue_, fn = lifetime_.guard(std::move(fn))](Args... args) mutable {
        if (*once) return;
        *once = true;
        queue.post([fn, ... args = std::move(args)]() mutable { fn(std::move(args)...); });
    };
}

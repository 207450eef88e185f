#pragma once

#include "drift/StuckFlow.h"
#include "onboarding/flow/OnboardingActions.h"
#include "panel/PanelActions.h"
#include "panel/SettingsTab.h"
#include "panel/UpdatePhase.h"
#include "platform/Clock.h"
#include "platform/Signal.h"
#include "platform/WeakGuard.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"
#include "records/WorkspaceSubject.h"
#include "session/SessionChangeHub.h"
#include "settings/SettingsActions.h"
#include "shaping/DayDumpTurn.h"
#include "store/MacStatus.h"
#include "workspace/launch/WorkspacePreflight.h"
#include "workspace/model/NamedWorkspace.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The main window's model: what its panes show and the hooks through which
// they reach the program. The application delegate creates the one
// instance and fills its hooks and action tables at launch. Published
// values announce a real change through `changed`; setting a value equal
// to the one held announces nothing. Main thread.
class PanelModel final : public SessionChangeHub::PanelModel {
public:
    enum class Section { today, dump, history, insights, settings };

    // How recently a phone's beat must have come for it to count as online.
    static constexpr Seconds kPhoneOnline{300.0};

    explicit PanelModel(const Clock& clock) : clock_(clock) {}

    // ---- Hooks and tables, filled at launch
    std::function<MacStatus()> snapshot;
    std::function<bool()> isCatchUp;
    std::function<void()> axJustGranted;
    std::function<void(bool)> persistCommitmentsDense;
    std::function<void()> dismissRhythmReveal;
    std::function<void()> dismissSessionReveal;
    std::function<void()> dismissSummonReveal;
    PanelActions actions;
    // The stuck control that the live-session plate and the coach's card share.
    std::shared_ptr<StuckFlow> stuck = std::make_shared<StuckFlow>();
    OnboardingActions onboarding;
    SettingsActions settings;

    // Announced after any published value changed.
    Signal<> changed;

    // The heartbeat: pulls a fresh snapshot and publishes it when it
    // differs; a trust that turns from false to true calls axJustGranted.
    void refresh() override;
    void setStartingCommitmentId(std::optional<std::string> commitmentId) override;
    // Asks for the device presence and publishes the phone's part of it.
    void refreshPresence();
    // The window came to the front or left it.
    void setActive(bool active);

    // ---- Published values
    const MacStatus& status() const { return status_; }
    Section section() const { return section_; }
    void setSection(Section section) { publish(section_, section); }
    SettingsTab settingsTab() const { return settingsTab_; }
    void setSettingsTab(SettingsTab tab) { publish(settingsTab_, tab); }
    bool showingHelp() const { return showingHelp_; }
    void setShowingHelp(bool on) { publish(showingHelp_, on); }
    ThemePref theme() const { return theme_; }
    void setTheme(ThemePref theme) { publish(theme_, theme); }
    TextSizePref textSize() const { return textSize_; }
    void setTextSize(TextSizePref size) { publish(textSize_, size); }
    bool commitmentsDense() const { return commitmentsDense_; }
    void setCommitmentsDense(bool dense) { publish(commitmentsDense_, dense); }
    double growthSeed() const { return growthSeed_; }
    void setGrowthSeed(double seed) { publish(growthSeed_, seed); }
    bool ambientEnabled() const { return ambientEnabled_; }
    void setAmbientEnabled(bool on) { publish(ambientEnabled_, on); }
    bool windowVisible() const { return windowVisible_; }
    void setWindowVisible(bool visible) { publish(windowVisible_, visible); }
    bool active() const { return active_; }
    bool phoneOnline() const { return phoneOnline_; }
    bool phoneEverSeen() const { return phoneEverSeen_; }
    bool onboardingActive() const { return onboardingActive_; }
    void setOnboardingActive(bool on) { publish(onboardingActive_, on); }
    bool signInRequested() const { return signInRequested_; }
    void setSignInRequested(bool on) { publish(signInRequested_, on); }
    const std::string& displayName() const { return displayName_; }
    void setDisplayName(std::string name) { publish(displayName_, std::move(name)); }
    const std::optional<std::string>& startingCommitmentId() const { return startingCommitmentId_; }
    bool rhythmRevealPending() const { return rhythmRevealPending_; }
    void setRhythmRevealPending(bool on) { publish(rhythmRevealPending_, on); }
    bool sessionRevealPending() const { return sessionRevealPending_; }
    void setSessionRevealPending(bool on) { publish(sessionRevealPending_, on); }
    bool summonRevealPending() const { return summonRevealPending_; }
    void setSummonRevealPending(bool on) { publish(summonRevealPending_, on); }
    std::int64_t dumpRefreshRequest() const { return dumpRefreshRequest_; }
    void requestDumpRefresh() { publish(dumpRefreshRequest_, dumpRefreshRequest_ + 1); }
    // Today's dump as last handed over, whether the coach's own edit made
    // it, and a revision that moves with every hand-over (the dump pane
    // watches it, so the same dump handed twice is seen twice).
    const std::optional<DayDumpTurn>& dump() const { return dump_; }
    bool dumpAuthored() const { return dumpAuthored_; }
    std::int64_t dumpRevision() const { return dumpRevision_; }
    void publishDump(DayDumpTurn dump, bool authored);
    // The main window's search text, its occlusion and key state, and the
    // application's active state, as the window reports them.
    const std::string& commitmentQuery() const { return commitmentQuery_; }
    void setCommitmentQuery(std::string query) { publish(commitmentQuery_, std::move(query)); }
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

    // Back to a signed-out model: account-bound values forgotten.
    void reset();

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
    };
    // The application or site in front, offered for adding to the session.
    struct WorkspaceAddable {
        std::string label;
        std::string entry;
        WorkspaceSubject subject;

        bool operator==(const WorkspaceAddable&) const = default;
    };
    static constexpr Seconds kWorkspaceNoteFor{6.0};

    const std::optional<WorkspaceLive>& workspaceLive() const { return workspaceLive_; }
    void setWorkspaceLive(std::optional<WorkspaceLive> live) { publish(workspaceLive_, std::move(live)); }
    const std::optional<WorkspaceAddable>& workspaceAddable() const { return workspaceAddable_; }
    void setWorkspaceAddable(std::optional<WorkspaceAddable> addable) { publish(workspaceAddable_, std::move(addable)); }
    const std::optional<WorkspaceLive>& workspaceRecovery() const { return workspaceRecovery_; }
    void setWorkspaceRecovery(std::optional<WorkspaceLive> offer) { publish(workspaceRecovery_, std::move(offer)); }
    // Set by the view that draws the start sheet. Until one does, a start
    // that would open the sheet starts at once instead, its workspace
    // registered but not opened, so no start waits on a sheet nobody sees.
    bool startSheetShown = false;
    // The start sheet shows while a preflight is set.
    const std::optional<WorkspacePreflight>& startSheet() const { return startSheet_; }
    void setStartSheet(std::optional<WorkspacePreflight> preflight) { publish(startSheet_, std::move(preflight)); }
    // A short workspace notice; a newer one replaces it, and it counts as
    // gone `kWorkspaceNoteFor` after it was set.
    std::optional<std::string> workspaceNote() const;
    void setWorkspaceNote(std::string note);
    // The named workspaces, for the start sheet and the workspace editor.
    std::function<void(const NamedWorkspace&)> saveWorkspace;
    std::function<void(const std::string& workspaceId)> forgetWorkspace;
    std::function<std::vector<NamedWorkspace>()> listWorkspaces;

private:
    template <typename T, typename V>
    void publish(T& field, V&& value)
    {
        if (field == value) return;
        field = std::forward<V>(value);
        changed.notify();
    }

    const Clock& clock_;
    MacStatus status_;
    Section section_ = Section::today;
    SettingsTab settingsTab_ = SettingsTab::general;
    bool showingHelp_ = false;
    ThemePref theme_ = ThemePref::system;
    TextSizePref textSize_ = TextSizePref::standard;
    bool commitmentsDense_ = false;
    double growthSeed_ = 0;
    bool ambientEnabled_ = true;
    bool windowVisible_ = false;
    bool active_ = false;
    bool phoneOnline_ = false;
    bool phoneEverSeen_ = false;
    bool onboardingActive_ = false;
    bool signInRequested_ = false;
    std::string displayName_;
    std::optional<std::string> startingCommitmentId_;
    bool rhythmRevealPending_ = false;
    bool sessionRevealPending_ = false;
    bool summonRevealPending_ = false;
    std::int64_t dumpRefreshRequest_ = 0;
    std::optional<DayDumpTurn> dump_;
    bool dumpAuthored_ = false;
    std::int64_t dumpRevision_ = 0;
    std::string commitmentQuery_;
    bool windowOccluded_ = false;
    bool appActive_ = false;
    bool windowKey_ = false;
    UpdatePhase updatePhase_;
    std::optional<WorkspaceLive> workspaceLive_;
    std::optional<WorkspaceAddable> workspaceAddable_;
    std::optional<WorkspaceLive> workspaceRecovery_;
    std::optional<WorkspacePreflight> startSheet_;
    std::optional<std::pair<std::string, WallTime>> workspaceNote_;
    LifetimeToken lifetime_; // last: late answers check it before touching the model
};

/*
 * Offers back a workspace that the last run left unfinished, and routes the user's answer to the
 * workspace coordinator. The offer goes to the panel model's workspace recovery or onto a floating
 * card anchored where a session finished. wire sets the finish road's offer hook, and
 * offerAtLaunch makes the launch offer; when signed in it holds that offer until the session
 * reader has read, and sessionRead replays it. offerFor builds every offer from the coordinator's
 * unfinished record. fillActions fills the panel's and coach's slots, whose restores end in
 * noteRestore joining the coordinator's counts into one note.
 */
#include "app/wiring/PutBackWiring.h"

#include "app/FloatingCardHost.h"
#include "app/FloatingWindow.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CoachWiring.h"
#include "app/wiring/JudgementWiring.h"
#include "app/wiring/KitWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/ShellHooks.h"
#include "app/wiring/WorkspaceWiring.h"
#include "coach/AssistantActions.h"
#include "coach/AssistantPanel.h"
#include "kit/Copy.h"
#include "session/FinishRoad.h"
#include "session/SessionReader.h"
#include "store/FeatureFlags.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/launch/WorkspaceTrace.h"
#include "workspace/views/WorkspaceRestorePrompt.h"

namespace {

// Keys of the planned subjects, in the record's order; no subjects gives an empty list.
std::vector<std::string> putBackKeys(const std::vector<WorkspaceSubject>& subjects)
{
    std::vector<std::string> out;
    for (const auto& subject : subjects) out.push_back(subject.key);
    return out;
}

// Display names of the apps the record hid, in the record's order.
std::vector<std::string> putBackHiddenNames(const ActiveWorkspaceSession& record)
{
    std::vector<std::string> out;
    for (const auto& app : record.hiddenApps) out.push_back(app.displayName);
    return out;
}

} // namespace

// The card is sized and styled from the kit's text scale and appearance and logs to the judgement
// trace; parts_ is a copy of a struct of references, so every referenced unit must outlive this
// one.
PutBackWiring::PutBackWiring(const FeatureFlags& flags, Parts parts)
    : card(std::make_shared<FloatingCardHost>(parts.kit.textScale, parts.kit.appearance, *parts.judgement.trace)), flags_(flags), parts_(parts)
{
}

PutBackWiring::~PutBackWiring() = default;

void PutBackWiring::wire()
{
    // The concluded session's id is passed on so that its own workspace is offered even while the
    // live view may still show that session; with a floating anchor the card is used, else the
    // panel holds the offer and the main window is shown.
    parts_.sessions.finishRoad->hooks.offerPutBack = guard_([this](const std::string& concluded, const FinishPlace& place) {
        auto offer = offerFor(concluded);
        if (!offer) return;
        if (place.floating) return present(*offer, *place.floating);
        parts_.panelModel.setWorkspaceRecovery(std::move(offer));
        parts_.shell.showWindow();
    });
}

// A workspace still in use by the running session is never offered back.
// Until the session reader's first answer that cannot be told (its view is
// empty before it), so a signed-in launch waits for that answer.
void PutBackWiring::offerAtLaunch()
{
    // Example: signed in with no read yet, awaitsReader_ becomes true and nothing is offered;
    // signed out, it is false and the offer is made at once.
    awaitsReader_ = parts_.backend.signedIn() && !parts_.sessions.sessionReader->hasRead();
    if (awaitsReader_) return;
    // No concluded session here, so a record whose session is still live is held back.
    if (auto offer = offerFor(std::nullopt)) {
        parts_.judgement.trace->log("workspace", "put-back offered at launch: {} hidden app(s), {} window(s) to close",
            static_cast<int>(offer->hidden.size()), offer->ownedWindows);
        parts_.panelModel.setWorkspaceRecovery(std::move(offer));
    }
}

void PutBackWiring::sessionRead()
{
    // Only a held offer is replayed; offerAtLaunch then finds hasRead true and clears
    // awaitsReader_, so later reads do nothing.
    if (awaitsReader_ && parts_.sessions.sessionReader->hasRead()) offerAtLaunch();
}

std::optional<PanelModel::WorkspaceLive> PutBackWiring::offerFor(const std::optional<std::string>& concluded)
{
    if (!flags_.workspaceLaunch()) return std::nullopt;
    const auto record = parts_.workspaces.coordinator->unfinishedFromLastRun();
    if (!record) return std::nullopt;
    // A record without a session id is always offered, as is one naming the concluded session.
    // Example: record "s1", concluded "s1" gives an offer; concluded empty and live "s1" gives
    // none.
    if (record->sessionId && record->sessionId != concluded) {
        const auto live = parts_.sessions.live();
        if (live && live->sessionId == *record->sessionId) return std::nullopt;
    }
    PanelModel::WorkspaceLive offer;
    offer.mode = record->mode;
    offer.planned = putBackKeys(record->plannedSubjects);
    offer.hidden = putBackHiddenNames(*record);
    // Window counts are the record's list sizes cast to int.
    offer.ownedWindows = static_cast<int>(record->ownedWindows.size());
    offer.minimizedWindows = static_cast<int>(record->minimizedWindows.size());
    return offer;
}

void PutBackWiring::present(const PanelModel::WorkspaceLive& offer, const FinishPlace::Anchor& at)
{
    // Only an open coach panel is hidden.
    auto& coachPanel = parts_.coach.panel;
    if (coachPanel && coachPanel->isOpen()) coachPanel->hide();
    // Either choice closes the card without its close hook, then acts as
    // the main window's prompt would.
    auto choose = [this](bool restore) {
        // Each choice is guarded, and a slot the panel has left unset is skipped.
        return guard_([this, restore] {
            card->close(false);
            auto& actions = parts_.panelModel.actions;
            if (restore && actions.restoreWorkspace) actions.restoreWorkspace();
            if (!restore && actions.keepWorkspace) actions.keepWorkspace();
        });
    };
    // The offer is captured by value because the factory runs after present returns, when the
    // offer reference may no longer be valid.
    card->show([offer, restore = choose(true), keep = choose(false)] { return new WorkspaceRestorePrompt(offer, restore, keep); }, at,
        WorkspaceRestorePrompt::kTitle);
}

void PutBackWiring::noteRestore(int left)
{
    std::vector<std::string> lines;
    // Each count adds a line only when it is 1 or more. Example: kept 2, left 0 gives one line;
    // both set gives the two lines joined by a space; neither shows no note.
    if (const int kept = parts_.workspaces.coordinator->lastRestoreKeptForTabs(); kept >= 1) lines.push_back(Copy::workspaceRestoreKeptTabs(kept));
    if (left >= 1) lines.push_back(Copy::workspaceRestoreLeft(left));
    if (lines.empty()) return;
    std::string note = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i) note += " " + lines[i];
    parts_.workspaces.showNote(std::move(note));
}

void PutBackWiring::restore()
{
    // Only leftOpen from the counts reaches the note; the kept count is read back from the
    // coordinator.
    parts_.workspaces.coordinator->restore(guard_([this](WorkspaceLaunchCoordinator::RestoreCounts counts) { noteRestore(counts.leftOpen); }));
}

void PutBackWiring::fillActions()
{
    auto& p = parts_.panelModel.actions;
    // Restoring and keeping first clear the panel's offer so it is not shown again, then ask the
    // coordinator.
    p.restoreWorkspace = guard_([this] {
        parts_.panelModel.setWorkspaceRecovery(std::nullopt);
        restore();
    });
    p.keepWorkspace = guard_([this] {
        parts_.panelModel.setWorkspaceRecovery(std::nullopt);
        parts_.workspaces.coordinator->keep();
    });
    // Gated by the flag like the assistant's restore below; this one does not touch the panel's
    // offer.
    p.restoreKeptWorkspace = guard_([this] {
        if (!flags_.workspaceLaunch()) return;
        parts_.workspaces.coordinator->restoreKept(guard_([this](WorkspaceLaunchCoordinator::RestoreCounts counts) { noteRestore(counts.leftOpen); }));
    });
    parts_.assistantActions.restoreWorkspace = guard_([this] {
        if (flags_.workspaceLaunch()) restore();
    });
}

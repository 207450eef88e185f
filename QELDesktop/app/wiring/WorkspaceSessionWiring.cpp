/*
 * Connects the live session's workspace to the drift monitor, the dynamic workspace controller,
 * the coach and the main window's actions. wire hangs guarded hooks on the drift monitor and the
 * dynamic controller, so drift checks see what the workspace allows, rejects and hides.
 * fillActions gives the panel and the coach their add, reject, answer and stop actions. Foreground
 * sightings go through foregroundObserved, which watches a subject until WorkspaceSuggestion lets
 * the controller ask about it. The controller's changes come back through onChange to
 * refreshAddable and mirrorQuestion, which keep the panel's add offer and the coach's question in
 * step.
 */
#include "app/wiring/WorkspaceSessionWiring.h"

#include "app/AppSeams.h"
#include "app/wiring/BackendWiring.h"
#include "app/wiring/CoachWiring.h"
#include "app/wiring/DriftWiring.h"
#include "app/wiring/InterventionsWiring.h"
#include "app/wiring/JudgementWiring.h"
#include "app/wiring/SensingWiring.h"
#include "app/wiring/SessionWiring.h"
#include "app/wiring/WorkspaceWiring.h"
#include "coach/AssistantActions.h"
#include "coach/AssistantModel.h"
#include "coach/AssistantPanel.h"
#include "coach/AssistantTurnBody.h"
#include "drift/DriftMonitor.h"
#include "interventions/BlockOverlay.h"
#include "judgement/WorkspaceTruth.h"
#include "panel/PanelModel.h"
#include "platform/Utf8Text.h"
#include "sensing/InputClocks.h"
#include "store/FeatureFlags.h"
#include "store/SessionStore.h"
#include "store/ZelkorDidLog.h"
#include "workspace/launch/DynamicWorkspaceController.h"
#include "workspace/launch/WorkspaceLaunchCoordinator.h"
#include "workspace/model/WorkspaceSuggestion.h"

namespace {

// Keys are kept in the subjects' order, one per subject, duplicates included.
std::vector<std::string> sessionWorkspaceKeys(const std::vector<WorkspaceSubject>& subjects)
{
    std::vector<std::string> out;
    out.reserve(subjects.size());
    for (const auto& subject : subjects) out.push_back(subject.key);
    return out;
}

// Membership uses WorkspaceSubject's equality, so kind and key both have to match.
bool sessionWorkspaceHolds(const std::vector<WorkspaceSubject>& list, const WorkspaceSubject& subject)
{
    return std::find(list.begin(), list.end(), subject) != list.end();
}

} // namespace

WorkspaceSessionWiring::WorkspaceSessionWiring(AppSeams& seams, const FeatureFlags& flags, Parts parts)
    : seams_(seams), flags_(flags), parts_(parts)
{
}

// A site is reduced to its normalized host, and a text with no host gives no subject. Any other
// entry is parsed by ofEntry, which may also give none.
std::optional<WorkspaceSubject> WorkspaceSessionWiring::subjectOf(const std::string& text, bool isSite)
{
    if (!isSite) return WorkspaceSubject::ofEntry(text);
    auto host = WorkspaceSubject::normalizedHost(text);
    if (!host) return std::nullopt;
    return WorkspaceSubject{WorkspaceSubject::Kind::website, *host};
}

void WorkspaceSessionWiring::wire()
{
    auto& d = *parts_.drift.monitor;
    auto& w = *parts_.workspaces.dynamic;
    auto& coach = parts_.coach;
    // The handle is the live session's title, or its outcome when it has no title.
    d.liveHandle = guard_([this]() -> std::optional<std::string> {
        const auto live = parts_.sessions.live();
        if (!live) return std::nullopt;
        return live->title.value_or(live->outcome);
    });
    // The coach's turns say what the live workspace opened and put away.
    coach.workspaceFacts = guard_([this](AssistantSessionFacts& facts) {
        // Without an active workspace the facts are left untouched, so the coach's turn says
        // nothing about a workspace.
        const auto& active = parts_.workspaces.coordinator->active();
        if (!active) return;
        facts.workspaceLive = true;
        for (const auto& subject : active->plannedSubjects) facts.workspaceOpen.push_back(subject.key);
        facts.hiddenApps = static_cast<int>(active->hiddenApps.size());
        facts.minimizedWindows = static_cast<int>(active->minimizedWindows.size());
    });
    d.workspaceAskOpenSince = guard_([&coach] { return coach.assistant->workspaceAskAt(); });
    d.clearWorkspaceAsk = guard_([this, &coach] {
        // When no ask is open this does nothing, so the controller's question is only cleared
        // together with the coach's ask.
        if (!coach.assistant->workspaceAsk()) return;
        parts_.workspaces.dynamic->clearQuestion();
        coach.assistant->clearWorkspaceAsk();
    });
    // A hidden app is recorded twice: in the coordinator for enforcement and in the did log for
    // the user.
    d.onHidApp = guard_([this](const std::string& bundle, const std::string& name) {
        parts_.workspaces.coordinator->recordEnforcementHide(bundle, name);
        parts_.sessions.zelkorDid->note(ZelkorDid::Kind::hidApp, name);
    });
    d.onDid = guard_([this](ZelkorDid::Kind kind, const std::string& detail) {
        // An empty detail is logged as no detail at all.
        parts_.sessions.zelkorDid->note(kind, detail.empty() ? std::nullopt : std::optional(detail));
    });
    w.onChange = guard_([this] {
        // The state is mirrored first, so the add offer and the question below read the
        // controller's new state.
        parts_.workspaces.mirrorState();
        refreshAddable();
        mirrorQuestion();
    });
    d.workspaceAllowances = guard_([this] { return allowances(); });
    d.workspaceRejections = guard_([this] {
        const auto& record = parts_.workspaces.dynamic->active();
        // Without an active record there are no rejections.
        return record ? sessionWorkspaceKeys(record->rejectedSubjects) : std::vector<std::string>();
    });
    w.restrictForCommitment = guard_([this](const std::string& commitmentId, const std::string& key) {
        // The restriction is stored before the monitor refreshes, so the refresh sees it.
        parts_.backend.store->restrict(commitmentId, key);
        parts_.drift.monitor->refreshSession();
    });
    w.onAllowanceChanged = guard_([this](const WorkspaceSubject& subject) {
        // Only with a live session: the classifier forgets its judgement of that subject under the
        // live commitment, so the next sighting is judged again.
        if (const auto live = parts_.sessions.live()) parts_.judgement.classifier->forget(subject, live->commitmentId);
    });
    d.onForegroundObserved = guard_([this](const std::string& entry, const std::string& label, const std::string& bundle, bool isSite,
                                        const std::optional<ForegroundClassifier::Outcome>& outcome) {
        foregroundObserved(entry, label, bundle, isSite, outcome);
    });
    d.isWorkspaceSite = guard_([this](const std::string& host) { return isWorkspaceSite(host); });
    d.isWorkspaceApp = guard_([this](const std::string& name) { return isWorkspaceApp(name); });
}

std::vector<std::string> WorkspaceSessionWiring::allowances() const
{
    // Session allowances come first, then the planned subject keys and opened host keys of the
    // record WorkspaceTruth picks for the live commitment. Repeats are not removed.
    std::vector<std::string> out = parts_.workspaces.dynamic->sessionAllowances();
    const auto& session = parts_.drift.monitor->liveSession();
    const auto record = WorkspaceTruth::record(parts_.workspaces.coordinator->active(), session ? session->commitment_id : std::nullopt);
    if (!record) return out;
    for (const auto& subject : record->plannedSubjects) out.push_back(subject.key);
    out.insert(out.end(), record->openedHostKeys.begin(), record->openedHostKeys.end());
    return out;
}

bool WorkspaceSessionWiring::isWorkspaceSite(const std::string& host) const
{
    // The coordinator's answer wins; the live session's expected sites are consulted only when it
    // says no.
    if (parts_.workspaces.coordinator->isWorkspaceSite(host)) return true;
    const auto live = parts_.sessions.live();
    if (!live) return false;
    const auto bare = [](std::string text) {
        text = Utf8Text::lowercased(text);
        for (auto at = text.find("www."); at != std::string::npos; at = text.find("www.")) text.erase(at, 4);
        return text;
    };
    const auto mine = bare(host);
    for (const auto& expected : live->expectedSites) {
        const auto site = bare(expected);
        // Expected sites shorter than four characters after stripping are skipped.
        if (site.size() < 4) continue;
        // The expected site "example.com" matches "example.com" and "mail.example.com", but not
        // "myexample.com", because a longer host must end in a dot followed by the site.
        if (mine == site || (mine.size() > site.size() && mine.ends_with("." + site))) return true;
    }
    return false;
}

bool WorkspaceSessionWiring::isWorkspaceApp(const std::string& name) const
{
    if (parts_.workspaces.coordinator->isWorkspaceApp(name)) return true;
    const auto live = parts_.sessions.live();
    if (!live) return false;
    std::vector<std::string> expected;
    // The expected apps are lowercased, and the observed name is passed to appName as given.
    for (const auto& app : live->expectedApps) expected.push_back(Utf8Text::lowercased(app));
    return WorkspaceLaunchCoordinator::appName(name, expected);
}

void WorkspaceSessionWiring::foregroundObserved(const std::string& entry, const std::string& label, const std::string& bundle, bool isSite,
    const std::optional<ForegroundClassifier::Outcome>& outcome)
{
    // Dynamic workspaces are off unless the explicit flag is set.
    if (!flags_.workspaceDynamicExplicit()) return;
    const auto subject = subjectOf(entry, isSite);
    if (!subject) return;
    const auto& panel = parts_.panelModel;
    const auto& coachPanel = parts_.coach.panel;
    // The surface counts as busy while the start sheet, workspace recovery, a drift prompt, the
    // block overlay or the open coach panel is in front.
    const bool busy = panel.startSheet().has_value() || panel.workspaceRecovery().has_value() || parts_.drift.monitor->showingDrift()
        || parts_.interventions.block->isVisible() || (coachPanel && coachPanel->isOpen());
    const Seconds idle = parts_.sensing.inputClocks->secondsSinceAnyInput();
    const WallTime now = seams_.clock.now();
    auto& dynamic = *parts_.workspaces.dynamic;
    // A new subject starts a watch with first and last seen both set to now, and nothing is asked.
    // Only a later sighting of the same subject goes on.
    if (!dynamic.watching || dynamic.watching->subject != *subject) {
        dynamic.watching = WorkspaceCandidate{*subject, label, now, now};
        return;
    }
    dynamic.watching->lastSeenAt = now;
    const auto& record = dynamic.active();
    WorkspaceSuggestion::Input input;
    input.subject = *subject;
    input.bundleId = bundle.empty() ? std::nullopt : std::optional(bundle);
    // A subject first seen at t and seen again at t+45 s has a dwell of 45 seconds.
    input.dwell = dynamic.watching->lastSeenAt - dynamic.watching->firstSeenAt;
    // Any input within the last 60 seconds counts as active.
    input.userActive = idle < Seconds(60);
    input.alreadyPresent = dynamic.isAlreadyPresent(*subject);
    input.alreadyAsked = record && sessionWorkspaceHolds(record->askedSubjects, *subject);
    input.rejected = record && sessionWorkspaceHolds(record->rejectedSubjects, *subject);
    input.promptCount = record ? record->proactivePromptCount : 0;
    // The time since the last prompt is set only when the record holds one.
    if (record && record->lastPromptAt) input.sinceLastPrompt = now - *record->lastPromptAt;
    input.surfaceBusy = busy;
    input.outcome = outcome;
    if (WorkspaceSuggestion::refuse(input)) return;
    // The explicit flag is already known to be true here, so the prompts flag decides whether to
    // ask.
    if (flags_.workspaceDynamicExplicit() && flags_.workspaceDynamicPrompts()) dynamic.ask(*dynamic.watching, now);
}

void WorkspaceSessionWiring::refreshAddable()
{
    auto& panel = parts_.panelModel;
    const auto& foreground = parts_.drift.monitor->lastWorkspaceForeground();
    const auto& record = parts_.workspaces.dynamic->active();
    // The offer is cleared when the feature is off, when no workspace record is active, or when
    // there is no foreground to offer.
    if (!flags_.workspaceDynamicExplicit() || !record || !foreground) return panel.setWorkspaceAddable(std::nullopt);
    auto subject = subjectOf(foreground->entry, foreground->isSite);
    // A subject already present or rejected this session clears the offer as well.
    if (!subject || parts_.workspaces.dynamic->isAlreadyPresent(*subject) || sessionWorkspaceHolds(record->rejectedSubjects, *subject))
        return panel.setWorkspaceAddable(std::nullopt);
    panel.setWorkspaceAddable(PanelModel::WorkspaceAddable{foreground->label, foreground->entry, std::move(*subject)});
}

void WorkspaceSessionWiring::mirrorQuestion()
{
    auto& assistant = *parts_.coach.assistant;
    const auto& coachPanel = parts_.coach.panel;
    const auto& question = parts_.workspaces.dynamic->question();
    const auto live = parts_.sessions.live();
    // The coach is told only when a question, a live session with an outcome, and neither an open
    // ask nor an open coach panel all hold; the panel is then shown.
    if (question && live && !live->outcome.empty()) {
        if (assistant.workspaceAsk() || (coachPanel && coachPanel->isOpen())) return;
        assistant.announceWorkspaceAsk(question->label, live->outcome);
        if (coachPanel) coachPanel->show();
        return;
    }
    // Any other case clears a leftover ask, so the coach never shows a question the controller no
    // longer has.
    if (assistant.workspaceAsk()) assistant.clearWorkspaceAsk();
}

void WorkspaceSessionWiring::answerQuestion(WorkspaceCandidateDecision decision)
{
    const auto live = parts_.sessions.live();
    if (!live) return;
    // The answer goes under the live commitment; the guarded callback shows any notice and updates
    // the offer and question afterwards.
    parts_.workspaces.dynamic->answer(decision, live->commitmentId, guard_([this](WorkspaceAddOutcome outcome) {
        if (auto note = outcome.notice(WorkspaceAddOutcome::Via::question)) parts_.workspaces.showNote(std::move(*note));
        refreshAddable();
        mirrorQuestion();
    }));
}

void WorkspaceSessionWiring::addCurrent(bool keep)
{
    auto& ws = parts_.workspaces;
    const auto& foreground = parts_.drift.monitor->lastWorkspaceForeground();
    const auto subject = foreground ? subjectOf(foreground->entry, foreground->isSite) : std::nullopt;
    // Without a usable foreground subject the user gets a note, whether or not a session is live.
    if (!subject) return ws.showNote("Nothing in front of you to add.");
    const auto live = parts_.sessions.live();
    if (!live) return;
    // Adding for the session only is immediate, and its note depends on whether anything changed.
    if (!keep) {
        const auto outcome = ws.dynamic->addForSession(*subject, foreground->label);
        ws.showNote(outcome.kind == WorkspaceAddOutcome::Kind::unchanged ? "Already part of this work." : "Counted for this session.");
        return refreshAddable();
    }
    // A durable add finishes in the guarded callback, which shows its notice and refreshes the
    // offer.
    ws.dynamic->addDurably(*subject, foreground->entry, foreground->label, live->commitmentId, guard_([this](WorkspaceAddOutcome outcome) {
        if (auto note = outcome.notice(WorkspaceAddOutcome::Via::mainWindow)) parts_.workspaces.showNote(std::move(*note));
        refreshAddable();
    }));
}

void WorkspaceSessionWiring::fillActions()
{
    auto& p = parts_.panelModel.actions;
    p.addCurrentToWorkspace = guard_([this](bool keep) { addCurrent(keep); });
    p.rejectCurrentForWorkspace = guard_([this] {
        const auto& foreground = parts_.drift.monitor->lastWorkspaceForeground();
        const auto subject = foreground ? subjectOf(foreground->entry, foreground->isSite) : std::nullopt;
        if (!subject) return;
        const auto live = parts_.sessions.live();
        // Without a live session the rejection is passed an empty commitment id.
        parts_.workspaces.dynamic->reject(*subject, live ? live->commitmentId : std::string());
        refreshAddable();
    });
    p.answerWorkspaceQuestion = guard_([this](WorkspaceCandidateDecision decision) { answerQuestion(decision); });
    p.stopAskingWorkspace = guard_([this] {
        parts_.workspaces.dynamic->stopAsking();
        mirrorQuestion();
    });

    auto& a = parts_.assistantActions;
    // The coach shares the panel's answer and stop functions, so both surfaces behave the same.
    a.answerWorkspaceAsk = p.answerWorkspaceQuestion;
    a.stopAskingWorkspace = p.stopAskingWorkspace;
    a.addToWorkspace = guard_([this](const std::string& entry) {
        // Coach edits depend on the launch flag, not on the dynamic-workspace flag.
        if (!flags_.workspaceLaunch()) return;
        const auto subject = WorkspaceSubject::ofEntry(entry);
        if (!subject) return;
        parts_.workspaces.dynamic->addForSession(*subject, subject->display());
        parts_.drift.monitor->refreshSession();
    });
    a.removeFromWorkspace = guard_([this](const std::string& entry) {
        const auto live = parts_.sessions.live();
        const auto subject = WorkspaceSubject::ofEntry(entry);
        if (!flags_.workspaceLaunch() || !live || !subject) return;
        // Removal restricts the entry under the live commitment, then has the monitor reread the
        // session.
        parts_.backend.store->restrict(live->commitmentId, subject->key);
        parts_.drift.monitor->refreshSession();
    });
}

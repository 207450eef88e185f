/*
 * Holds the start sheet's editable state and derives everything the widgets show from it. The
 * constructor copies the preflight's session texts and workspace into editable fields, and
 * rebuilds each resource row with a fresh intent. The derived queries (action, fixCount, the shows
 * flags, and the primary button's title, style and explanation) are recomputed from the rows and
 * flags on each call, so they reflect the latest edit. The start methods bundle the current texts,
 * the non-removed row names and the workspace draft into a Start value for the owner. setPicker
 * fills in candidate apps once the catalogue arrives.
 */
#include "start_closeout/StartSheetState.h"

#include "kit/Copy.h"
#include "records/WorkspaceReadinessCensus.h"
#include "workspace/model/WorkspaceArtifact.h"
#include "workspace/model/WorkspaceResolverRules.h"

#include <algorithm>
#include <cmath>

StartSheetState::StartSheetState(WorkspacePreflight seed, Offers given, std::string ownBundle)
    : preflight(std::move(seed))
    , offers(given)
    , ownBundleId(std::move(ownBundle))
{
    done = preflight.definitionOfDone;
    minimum = preflight.minimumProgress;
    first = preflight.firstAction.value_or(std::string());
    minutes = preflight.plannedMinutes;
    // The session section opens when either text is missing. For example, a definition of done
    // "ship it" with an empty minimum gives true.
    showSession = preflight.definitionOfDone.empty() || preflight.minimumProgress.empty();
    workspaceDraft = preflight.workspace;
    // Only a workspace that came with the preflight counts as stored, and editorOffersForget
    // depends on this flag.
    workspacePersisted = preflight.workspace.has_value();
    const WorkspaceResolverRules rules;
    for (const auto& member : preflight.effectiveStates(rules)) {
        // The preflight's rows carry no intent; judged again here, so a row
        // that needs a document still needs it when it is put back.
        auto row = WorkspaceResolverRules::resourceState(member);
        row.intent = WorkspaceArtifact::intent(row.resource.displayName, preflight.firstAction, preflight.definitionOfDone);
        states.push_back(std::move(row));
    }
}

WorkspacePrimaryAction StartSheetState::action() const
{
    const auto census = WorkspaceReadinessCensus::of(states);
    // Precedence matters here. One row that can open (ready or browser) makes the action a start,
    // even if other rows need fixing. Fixing is asked only when nothing opens. For example, 0
    // ready, 0 browser and 2 fixable rows give fix with count 2, while 0 fixable rows give asIs.
    if (census.ready + census.browser > 0) return {WorkspacePrimaryAction::Kind::start, choice, 0};
    if (const int n = census.fixable(); n > 0) return {WorkspacePrimaryAction::Kind::fix, choice, n};
    return {WorkspacePrimaryAction::Kind::asIs, choice, 0};
}

bool StartSheetState::sessionIncomplete() const { return done.empty() || minimum.empty(); }

int StartSheetState::fixCount() const
{
    const int rows = WorkspaceReadinessCensus::of(states).fixable();
    // An unfinished session counts as one extra fix only when the preflight prepares a session and
    // needs attention. For example, 2 fixable rows plus an empty minimum give 3.
    const bool session = preflight.preparesSession && preflight.needsAttention() && sessionIncomplete();
    return rows + (session ? 1 : 0);
}

std::vector<std::string> StartSheetState::opening() const
{
    std::vector<std::string> out;
    for (const auto& row : states) {
        // Names come in row order, and only rows that are ready or browser are listed.
        if (row.readiness == WorkspaceReadiness::ready || row.readiness == WorkspaceReadiness::browser) out.push_back(row.resource.displayName);
    }
    return out;
}

// Rounds half away from zero. For example, a factor of 1.15 gives 620 × 1.15 = 713, and 1.0 gives
// 620.
int StartSheetState::width(double textFactor) { return static_cast<int>(std::lround(kBaseWidth * textFactor)); }

std::string StartSheetState::status() const { return Copy::startSheetStatus(fixCount()); }

bool StartSheetState::showsWorkspaceSection() const
{
    // With nothing to fix and the section folded, the receipt stands in its place, because
    // showsReceipt is the exact opposite of this first test.
    if (fixCount() == 0 && !expanded) return false;
    return !states.empty() || canAdd();
}

bool StartSheetState::showsAsIsLink() const
{
    return action().kind == WorkspacePrimaryAction::Kind::start && fixCount() == 0 && !expanded && !preflight.firstSession;
}

bool StartSheetState::showsAsIsRow() const { return action().kind != WorkspacePrimaryAction::Kind::asIs; }

bool StartSheetState::showsNothingOpensNote() const
{
    // An empty row list shows no note: the note applies only when rows exist and none of them
    // opens.
    if (states.empty()) return false;
    const auto census = WorkspaceReadinessCensus::of(states);
    return census.ready + census.browser == 0;
}

bool StartSheetState::prepareTipEligible() const
{
    return preflight.prepareTip && action().kind == WorkspacePrimaryAction::Kind::start && preflight.canHide;
}

std::string StartSheetState::prepareTipText() const
{
    std::string out(Copy::startSheetTip);
    // The change suffix is appended only when nothing needs fixing.
    if (fixCount() == 0) out += Copy::startSheetTipChange;
    return out;
}

std::string StartSheetState::primaryTitle() const
{
    const auto now = action();
    switch (now.kind) {
    case WorkspacePrimaryAction::Kind::start: return std::string(Copy::startSheetFocusAndStart);
    case WorkspacePrimaryAction::Kind::fix:
        // In a first session, a fix action is labelled as starting as-is, matching press, which
        // then starts without a mode instead of returning nothing.
        return preflight.firstSession ? std::string(Copy::startSheetAsIs) : Copy::workspaceFixItems(now.count);
    case WorkspacePrimaryAction::Kind::asIs: break;
    }
    return std::string(Copy::startSheetAsIs);
}

StartSheetState::PrimaryStyle StartSheetState::primaryStyle() const
{
    return action().kind == WorkspacePrimaryAction::Kind::fix && !preflight.firstSession ? PrimaryStyle::primary : PrimaryStyle::live;
}

std::optional<std::string> StartSheetState::primaryWhy() const
{
    switch (action().kind) {
    case WorkspacePrimaryAction::Kind::start:
        // Four texts, chosen by whether the preflight can hide other windows and whether it can
        // own a window.
        if (preflight.canHide) return std::string(preflight.canOwnWindow ? Copy::startSheetWhyHideOwnWindow : Copy::startSheetWhyHide);
        return std::string(preflight.canOwnWindow ? Copy::startSheetWhyOwnWindow : Copy::startSheetWhyJustOpen);
    case WorkspacePrimaryAction::Kind::fix:
        // Outside a first session, fix has no explanation. In a first session it falls through to
        // the change-nothing text, like asIs.
        if (!preflight.firstSession) return std::nullopt;
        break;
    case WorkspacePrimaryAction::Kind::asIs: break;
    }
    return std::string(Copy::startSheetChangeNothing);
}

// ---------------------------------------------------------------- starting

SessionPreparationDraft StartSheetState::draft(std::optional<WorkspaceMode> mode) const
{
    SessionPreparationDraft out;
    out.definitionOfDone = done;
    out.minimumProgress = minimum;
    // An empty first action stays unset rather than being stored as an empty string.
    if (!first.empty()) out.firstAction = first;
    out.plannedMinutes = minutes;
    for (const auto& row : states) {
        // Removed rows are left out of the draft. Every other row goes to apps when its subject is
        // an app, and to sites otherwise.
        if (row.readiness == WorkspaceReadiness::removed) continue;
        auto& names = row.resource.subject.kind == WorkspaceSubject::Kind::app ? out.apps : out.sites;
        names.push_back(row.resource.displayName);
    }
    out.fingerprint = preflight.semanticFingerprint;
    out.mode = mode;
    return out;
}

std::optional<StartSheetState::Start> StartSheetState::press() const
{
    const auto now = action();
    if (now.kind == WorkspacePrimaryAction::Kind::fix && !preflight.firstSession) return std::nullopt; // fixed through the remedies
    // Only a start carries a mode. A fix in a first session and an asIs both start without one.
    const auto mode = now.kind == WorkspacePrimaryAction::Kind::start ? std::optional(choice) : std::nullopt;
    return Start{mode, remember, draft(mode), states, workspaceDraft};
}

StartSheetState::Start StartSheetState::startAsIs() const { return Start{std::nullopt, remember, draft(std::nullopt), states, workspaceDraft}; }

StartSheetState::Start StartSheetState::startWith(WorkspaceMode mode)
{
    // Storing the mode first means later action() results carry it as their mode.
    choice = mode;
    return Start{mode, remember, draft(mode), states, workspaceDraft};
}

// ---------------------------------------------------------------- picker

void StartSheetState::clearPicker() { picker = {}; }

void StartSheetState::setPicker(std::vector<CatalogApp> catalog, std::optional<WorkspaceTabRef> tab)
{
    picker.catalog = std::move(catalog);
    picker.tab = std::move(tab);
    // The preflight carries rows without their candidate apps: a row that
    // needs a choice gets them from the catalogue once it arrives.
    for (auto& row : states) {
        // Only rows that need a choice and still have no candidates are filled; rows that already
        // have candidates keep them.
        if (row.readiness == WorkspaceReadiness::needsChoice && row.candidates.empty())
            row.candidates = WorkspaceResolver::candidates(row.resource.semanticEntry, picker.catalog);
    }
}

// ---------------------------------------------------------------- helpers

WorkspaceResourceState* StartSheetState::row(const std::string& rowId)
{
    // Returns the first row with that id, or null. The pointer points into states, so adding or
    // removing rows can invalidate it.
    const auto found = std::find_if(states.begin(), states.end(), [&](const WorkspaceResourceState& state) { return state.resource.id == rowId; });
    return found == states.end() ? nullptr : &*found;
}

WorkspaceResourceState StartSheetState::resolved(const WorkspaceLaunchResource& resource, const std::optional<std::string>& settled) const
{
    // The intent is judged the same way as in the constructor, so a resolved row keeps the intent
    // its first-built row had.
    const auto intent = WorkspaceArtifact::intent(resource.displayName, preflight.firstAction, preflight.definitionOfDone);
    return WorkspaceResolver::readiness(resource, picker.catalog, {}, intent, settled);
}

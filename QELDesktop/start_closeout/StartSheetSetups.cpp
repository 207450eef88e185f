// The start sheet's setups: the chooser's values and items, and the hand-off
// to the workspace editor and back.
#include "start_closeout/StartSheetState.h"

#include "coach_panel/AssistantWorkspaces.h"
#include "kit/Copy.h"

#include <algorithm>
#include <set>

std::vector<NamedWorkspace> StartSheetState::otherWorkspaces(const std::vector<NamedWorkspace>& listed) const
{
    // The loaded setup and setups with no resources are left out.
    std::vector<NamedWorkspace> out;
    for (const auto& workspace : listed) {
        if (workspaceDraft && workspace.id == workspaceDraft->id) continue;
        if (workspace.resources.empty()) continue;
        out.push_back(workspace);
    }
    return out;
}

bool StartSheetState::hasChooser(const std::vector<NamedWorkspace>& listed) const
{
    // A chooser appears while a setup is loaded or when some other non-empty setup exists.
    return workspaceDraft.has_value() || !otherWorkspaces(listed).empty();
}

std::map<std::string, std::string> StartSheetState::setupLabels(const std::vector<NamedWorkspace>& listed) const
{
    // The loaded setup comes first, then the others, so duplicate numbering follows that order.
    std::vector<NamedWorkspace> offered;
    if (workspaceDraft) offered.push_back(*workspaceDraft);
    for (auto& other : otherWorkspaces(listed)) offered.push_back(std::move(other));
    auto labels = AssistantWorkspaces::labels(offered);
    // Setups that still share a label (unnamed ones with one place each)
    // are told apart by a number, in list order.
    std::set<std::string> taken;
    for (const auto& workspace : offered) {
        auto& label = labels[workspace.id];
        const std::string plain = label;
        // The first holder keeps the plain label, and later ones get the next free number. For
        // example, three setups labelled "Mail" read "Mail", "Mail 2" and "Mail 3". An id missing
        // from labels starts from an empty label.
        for (int n = 2; !taken.insert(label).second; ++n) label = plain + " " + std::to_string(n);
    }
    return labels;
}

std::string StartSheetState::setupLabel(const NamedWorkspace& workspace, const std::vector<NamedWorkspace>& listed) const
{
    const auto labels = setupLabels(listed);
    const auto found = labels.find(workspace.id);
    // The whole label map is rebuilt on each call. An id not in it falls back to the setup's
    // display name.
    return found == labels.end() ? workspace.displayName() : found->second;
}

std::string StartSheetState::chooserTitle(const std::vector<NamedWorkspace>& listed) const
{
    return workspaceDraft ? setupLabel(*workspaceDraft, listed) : std::string(Copy::startSheetJustTheseApps);
}

std::vector<StartSheetState::SetupItem> StartSheetState::setupItems(const std::vector<NamedWorkspace>& listed) const
{
    std::vector<SetupItem> out;
    // The order is the loaded setup, then the others. After that come a divider and Just these
    // apps, then edit, then forget. The items after the setups appear only with a loaded setup,
    // edit and forget only when saving is offered, and forget only for a stored setup when
    // forgetting is offered.
    if (!hasChooser(listed)) return out;
    const auto labels = setupLabels(listed);
    const auto labelOf = [&](const NamedWorkspace& workspace) {
        const auto found = labels.find(workspace.id);
        return found == labels.end() ? workspace.displayName() : found->second;
    };
    if (workspaceDraft) out.push_back({SetupItem::Kind::setup, labelOf(*workspaceDraft), workspaceDraft->id, true});
    for (const auto& other : otherWorkspaces(listed)) out.push_back({SetupItem::Kind::setup, labelOf(other), other.id, false});
    if (!workspaceDraft) return out;
    out.push_back({SetupItem::Kind::divider, {}, {}, false});
    out.push_back({SetupItem::Kind::justTheseApps, std::string(Copy::startSheetJustTheseApps), {}, false});
    if (!offers.saveWorkspace) return out;
    const auto label = labelOf(*workspaceDraft);
    out.push_back({SetupItem::Kind::divider, {}, {}, false});
    out.push_back({SetupItem::Kind::edit, Copy::startSheetEdit(label), workspaceDraft->id, false});
    if (offers.forgetWorkspace && workspacePersisted) out.push_back({SetupItem::Kind::forget, Copy::startSheetForget(label), workspaceDraft->id, false});
    return out;
}

void StartSheetState::openEditor(WallTime now, const IdMaker& newId)
{
    // Starts from a copy of the loaded setup, or from a fresh one with a new id and every time
    // stamp set to now.
    NamedWorkspace draft;
    if (workspaceDraft) {
        draft = *workspaceDraft;
    } else {
        draft.version = 1;
        draft.id = newId();
        draft.createdAt = now;
        draft.updatedAt = now;
        draft.lastUsedAt = now;
    }
    std::vector<const WorkspaceResourceState*> live;
    for (const auto& state : states) {
        if (state.readiness != WorkspaceReadiness::removed) live.push_back(&state);
    }
    // An unsaved draft's members are replaced by the live rows, including guesses. A stored setup
    // only gains user-placed rows whose subject it lacks.
    if (workspacePersisted) {
        // A stored setup keeps its members and takes what the user put in
        // the rows, never the resolver's guesses.
        for (const auto* state : live) {
            if (state->resource.source == WorkspaceResourceSource::resolvedGuess) continue;
            const bool held = std::any_of(draft.resources.begin(), draft.resources.end(),
                [&](const WorkspaceLaunchResource& resource) { return resource.subject == state->resource.subject; });
            if (!held) draft.resources.push_back(state->resource);
        }
    } else {
        draft.resources.clear();
        for (const auto* state : live) draft.resources.push_back(state->resource);
    }
    // Destinations are copied from every row that has one, removed rows included.
    for (const auto& state : states) {
        if (state.destination) draft.destinations[state.resource.id] = *state.destination;
    }
    // The draft becomes the loaded setup and also the one being edited.
    workspaceDraft = draft;
    editing = std::move(draft);
}

NamedWorkspace StartSheetState::commitWorkspace(const NamedWorkspace& named)
{
    editing.reset();
    forgotten = false;
    workspaceDraft = named;
    workspacePersisted = true;
    // Rows are rebuilt from the saved members and their stored destinations. Removed rows whose
    // subject is not among them are kept so they can still be put back. Other rows outside the
    // setup are dropped.
    std::vector<WorkspaceResourceState> rebuilt;
    for (const auto& resource : named.resources) {
        const auto settled = named.destinations.find(resource.id);
        rebuilt.push_back(resolved(resource, settled == named.destinations.end() ? std::nullopt : std::optional(settled->second)));
    }
    for (const auto& previous : states) {
        if (previous.readiness != WorkspaceReadiness::removed) continue;
        const bool back = std::any_of(rebuilt.begin(), rebuilt.end(),
            [&](const WorkspaceResourceState& state) { return state.resource.subject == previous.resource.subject; });
        if (!back) rebuilt.push_back(previous);
    }
    states = std::move(rebuilt);
    return named;
}

std::string StartSheetState::forgetThisWorkspace(const std::string& id)
{
    // The rows stay; only the setup is let go. The id is handed back for the caller.
    editing.reset();
    workspaceDraft.reset();
    workspacePersisted = false;
    forgotten = true;
    return id;
}

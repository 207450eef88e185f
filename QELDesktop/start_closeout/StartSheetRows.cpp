// The start sheet's workspace rows: setups adopted, rows taken out and put
// back, their remedies and what can be added.
#include "start_closeout/StartSheetState.h"

#include "judgement/Distractor.h"
#include "kit/Copy.h"
#include "platform/Utf8Text.h"
#include "records/WorkspaceReadinessCensus.h"
#include "workspace/model/WorkspaceURL.h"

#include <algorithm>

namespace {

// Bundle ids match only when both are present and non-empty, ignoring case. Two rows with an empty
// or missing id never count as the same app.
bool startSheetSameBundle(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    return a && b && !a->empty() && Utf8Text::lowercased(*a) == Utf8Text::lowercased(*b);
}

} // namespace

// Offering to remember needs every one of these: saving is offered, no setup is loaded, there is
// at least one row, the learned note is not up, and this is not the first session.
bool StartSheetState::canRemember() const
{
    return offers.saveWorkspace && !workspaceDraft && !states.empty() && !learnedNoteShowing() && !preflight.firstSession;
}

bool StartSheetState::learnedNoteShowing() const
{
    // The note shows only when the preflight will discover a workspace, no setup is loaded, saving
    // is offered and the user has not dismissed it.
    return preflight.willDiscoverWorkspace && !workspaceDraft && !learnedDismissed && offers.saveWorkspace;
}

bool StartSheetState::showsNameThisSetup() const
{
    // Asks for a name only for a loaded setup whose trimmed name is blank and that has been used
    // at least twice.
    return offers.saveWorkspace && workspaceDraft && Utf8Text::trimmed(workspaceDraft->name).empty() && workspaceDraft->useCount >= 2;
}

bool StartSheetState::fromWork(const WorkspaceResourceState& state) const
{
    // A row counts as from work when its subject is among the preflight's own subjects.
    const auto& own = preflight.ownSubjects;
    return std::find(own.begin(), own.end(), state.resource.subject) != own.end();
}

std::optional<std::string> StartSheetState::rowOrigin(const WorkspaceResourceState& state) const
{
    // Origin labels appear only while a non-empty setup is loaded. A work subject wins over setup
    // membership, so a row in both reads as from work.
    if (!workspaceDraft || workspaceDraft->resources.empty()) return std::nullopt;
    if (fromWork(state)) return std::string(Copy::startSheetFromWork);
    const auto& held = workspaceDraft->resources;
    const bool fromSetup = std::any_of(held.begin(), held.end(), [&](const WorkspaceLaunchResource& r) { return r.subject == state.resource.subject; });
    if (fromSetup) return std::string(Copy::startSheetFromSetup);
    return std::nullopt;
}

void StartSheetState::adopt(const NamedWorkspace& named)
{
    workspaceDraft = named;
    workspacePersisted = true;
    forgotten = false;
    // The subjects on the sheet are taken once, before the loop. Members whose subject already has
    // a row are skipped rather than doubled, and each added member gets its stored destination
    // when the setup holds one for its id.
    const auto seen = present();
    for (const auto& resource : named.resources) {
        if (seen.contains(resource.subject)) continue;
        const auto settled = named.destinations.find(resource.id);
        states.push_back(resolved(resource, settled == named.destinations.end() ? std::nullopt : std::optional(settled->second)));
    }
}

void StartSheetState::justTheseApps()
{
    // Only the setup is let go; the rows stay as they are.
    workspaceDraft.reset();
    workspacePersisted = false;
}

void StartSheetState::remove(const std::string& rowId)
{
    // The row is marked, not erased, so Put back can restore it. An unknown id does nothing.
    if (auto* found = row(rowId)) found->readiness = WorkspaceReadiness::removed;
}

void StartSheetState::restore(const std::string& rowId)
{
    auto* found = row(rowId);
    if (!found) return;
    // The row's own intent and destination: a row that needed a document
    // comes back needing it, not ready.
    auto judged = WorkspaceResolver::readiness(found->resource, found->candidates, {}, found->intent, found->destination).readiness;
    // An unavailable row that still has a web home comes back as a browser row rather than
    // unavailable.
    if (judged == WorkspaceReadiness::unavailable && found->webHome) judged = WorkspaceReadiness::browser;
    found->readiness = judged;
}

void StartSheetState::hoverLeave(const std::string& rowId)
{
    // Clears only when the row left is the one hovered, so a late leave from an earlier row keeps
    // the newer hover.
    if (hoveringRow == rowId) hoveringRow.reset();
}

// ---------------------------------------------------------------- remedies

std::vector<StartSheetState::RemedyChip> StartSheetState::remedies(const WorkspaceResourceState& state) const
{
    // Chips come in display order. For example, a row needing a destination while the picker has a
    // tab on some host yields three: use that tab, point at, open as is. Ready and browser rows
    // get none.
    std::vector<RemedyChip> out;
    switch (state.readiness) {
    case WorkspaceReadiness::ready:
    case WorkspaceReadiness::browser: break;
    case WorkspaceReadiness::removed: out.push_back({Remedy::putBack, std::string(Copy::startSheetPutBack), false}); break;
    case WorkspaceReadiness::needsDestination:
        if (picker.tab) out.push_back({Remedy::useTab, std::string(Copy::startSheetUse) + picker.tab->host, false});
        out.push_back({Remedy::pointAt, std::string(Copy::startSheetPointAt), true});
        out.push_back({Remedy::openAsIs, std::string(Copy::startSheetOpenAsIs), true});
        break;
    case WorkspaceReadiness::needsChoice:
    case WorkspaceReadiness::unavailable:
        // A resource with a browser home is offered in the browser; one without is offered a
        // pasted link instead. Choose app is added only when there are candidate apps.
        if (WorkspaceResolver::browserHome(state.resource.semanticEntry))
            out.push_back({Remedy::openInBrowser, std::string(Copy::startSheetOpenInBrowser), false});
        else
            out.push_back({Remedy::pasteLink, std::string(Copy::startSheetPasteLink), true});
        if (!state.candidates.empty()) out.push_back({Remedy::chooseApp, std::string(Copy::startSheetChooseApp), false});
        break;
    }
    return out;
}

void StartSheetState::toggleChooser(const std::string& rowId)
{
    // Only one row's chooser is open at a time; a second press on the same row closes it.
    if (choosingFor == rowId)
        choosingFor.reset();
    else
        choosingFor = rowId;
}

void StartSheetState::choose(const CatalogApp& app, const std::string& rowId)
{
    // The chooser closes even when the row is no longer there.
    choosingFor.reset();
    auto* found = row(rowId);
    if (!found) return;
    found->readiness = WorkspaceReadiness::ready;
    found->resource.bundleId = app.bundleId;
    found->resource.displayName = app.name;
    found->resource.source = WorkspaceResourceSource::userSelected;
    // The row now stands for the chosen app, so adding that app again finds
    // it rather than making a second row.
    const auto name = Utf8Text::trimmed(app.name);
    if (!name.empty()) found->resource.subject = WorkspaceSubject{WorkspaceSubject::Kind::app, Utf8Text::lowercased(name)};
}

void StartSheetState::togglePointing(const std::string& rowId)
{
    // The typed address is cleared either way, so switching to another row starts with an empty
    // field.
    if (pointingAt == rowId)
        pointingAt.reset();
    else
        pointingAt = rowId;
    pointedURL.clear();
}

std::optional<StartSheetState::Remember> StartSheetState::settle(const std::string& rowId)
{
    // When the text does not sanitize, nothing changes and nothing is returned. The no-remember
    // case also returns nothing, so a caller cannot tell these two apart by the result.
    const auto cleaned = WorkspaceURL::sanitize(pointedURL);
    if (!cleaned) return std::nullopt; // the field stays open with its text
    pointingAt.reset();
    pointedURL.clear();
    std::optional<Remember> out;
    // The row is marked ready with the cleaned address whether or not remembering is offered; the
    // Remember is returned only when it is.
    if (offers.rememberDestination) out = Remember{*cleaned, rowId};
    if (auto* found = row(rowId)) {
        found->readiness = WorkspaceReadiness::ready;
        found->destination = *cleaned;
    }
    return out;
}

std::optional<StartSheetState::Remember> StartSheetState::takeTab(const std::string& rowId)
{
    // Puts the tab's address in the field and goes through the same sanitizing as a typed one.
    if (!picker.tab) return std::nullopt;
    pointedURL = picker.tab->url;
    return settle(rowId);
}

std::optional<StartSheetState::Remember> StartSheetState::acceptGeneric(const WorkspaceResourceState& state)
{
    pointingAt.reset();
    std::optional<Remember> out;
    // Remembers the row's web home, or an empty string when it has none. A row with a web home
    // becomes a browser row; one without becomes ready.
    if (offers.rememberDestination) out = Remember{state.webHome.value_or(std::string()), state.resource.id};
    if (auto* found = row(state.resource.id))
        found->readiness = found->webHome ? WorkspaceReadiness::browser : WorkspaceReadiness::ready;
    return out;
}

void StartSheetState::openInBrowser(const WorkspaceResourceState& state)
{
    // Nothing changes when the resource has no browser home.
    const auto home = WorkspaceResolver::browserHome(state.resource.semanticEntry);
    if (!home) return;
    if (auto* found = row(state.resource.id)) {
        found->readiness = WorkspaceReadiness::browser;
        found->webHome = *home;
    }
}

// ---------------------------------------------------------------- adding

WorkspaceResolver::SubjectSet StartSheetState::present() const
{
    // The set holds every row's subject, removed rows included, so adding never makes a second row
    // for a subject that was taken out.
    WorkspaceResolver::SubjectSet out;
    for (const auto& state : states) out.insert(state.resource.subject);
    return out;
}

// Adding needs the picker offered and something to pick: a catalog app or a front tab.
bool StartSheetState::canAdd() const { return offers.loadPicker && (!picker.catalog.empty() || picker.tab.has_value()); }

std::optional<WorkspaceTabRef> StartSheetState::tabChoice() const
{
    if (!picker.tab) return std::nullopt;
    // The tab is hidden when its host does not normalize or when that site already has a row.
    const auto host = WorkspaceSubject::normalizedHost(picker.tab->host);
    if (!host || present().contains(WorkspaceSubject{WorkspaceSubject::Kind::website, *host})) return std::nullopt;
    return picker.tab;
}

std::vector<CatalogApp> StartSheetState::choices(bool running) const
{
    // Each app is skipped unless its running state matches the request. It is also skipped when it
    // is this app, a system surface, has a blank name, has no usable subject, or matches an
    // existing row by subject or bundle id.
    const auto surfaces = Distractor::systemSurfaces();
    const auto seen = present();
    std::vector<CatalogApp> out;
    for (const auto& app : picker.catalog) {
        if (app.isRunning != running) continue;
        if (app.bundleId == ownBundleId) continue;
        if (std::find(surfaces.begin(), surfaces.end(), app.bundleId) != surfaces.end()) continue;
        const auto name = Utf8Text::trimmed(app.name);
        if (name.empty()) continue;
        std::optional<WorkspaceSubject> subject;
        // A name containing a dot is read as a site host. Other names become app subjects only if
        // they hold at least one letter or digit.
        if (name.find('.') != std::string::npos) {
            if (const auto host = WorkspaceSubject::normalizedHost(name)) subject = WorkspaceSubject{WorkspaceSubject::Kind::website, *host};
        } else if (Utf8Text::anyCodePoint(name, Utf8Text::isLetterOrNumber)) {
            subject = WorkspaceSubject{WorkspaceSubject::Kind::app, Utf8Text::lowercased(name)};
        }
        if (!subject || seen.contains(*subject)) continue;
        const bool rowHasIt = std::any_of(states.begin(), states.end(),
            [&](const WorkspaceResourceState& state) { return startSheetSameBundle(state.resource.bundleId, app.bundleId); });
        if (rowHasIt) continue;
        out.push_back(app);
    }
    // The stable, case-insensitive sort keeps catalog order among equal names. The list is then
    // cut to kChoiceLimit.
    std::stable_sort(out.begin(), out.end(),
        [](const CatalogApp& a, const CatalogApp& b) { return Utf8Text::lowercased(a.name) < Utf8Text::lowercased(b.name); });
    if (out.size() > kChoiceLimit) out.resize(kChoiceLimit);
    return out;
}

bool StartSheetState::showsJustUsed() const
{
    // Hidden once any row already has the just-used app's bundle id.
    if (!preflight.justUsed) return false;
    const std::optional<std::string> used = preflight.justUsed->bundleId;
    return std::none_of(states.begin(), states.end(),
        [&](const WorkspaceResourceState& state) { return startSheetSameBundle(state.resource.bundleId, used); });
}

void StartSheetState::addJustUsed(WallTime now, const IdMaker& newId)
{
    if (!preflight.justUsed) return;
    add(preflight.justUsed->resource(now, newId));
}

void StartSheetState::toggleAdd() { addOpen = !addOpen; }

void StartSheetState::startTyping()
{
    // Typing replaces the add menu, so the menu closes.
    addOpen = false;
    addingTyped = true;
}

void StartSheetState::addTab(WallTime now, const IdMaker& newId)
{
    // The menu closes even when there is no tab to add.
    addOpen = false;
    if (!picker.tab) return;
    add(WorkspaceResolver::siteResource(picker.tab->url, now, newId));
}

void StartSheetState::addApp(const CatalogApp& app, WallTime now, const IdMaker& newId)
{
    addOpen = false;
    add(WorkspaceResolver::resource(app, now, newId));
}

void StartSheetState::commitTyped(WallTime now, const IdMaker& newId)
{
    // Text with a dot must sanitize or the field stays open with its text. Text without a dot adds
    // no address. Blank text closes the field and adds nothing, and a resource the resolver cannot
    // make is ignored by add.
    const auto trimmed = Utf8Text::trimmed(typedDraft);
    std::optional<std::string> address;
    if (trimmed.find('.') != std::string::npos) {
        // An address is cleaned before the sheet takes it; one that does not
        // clean keeps the field open and adds nothing.
        address = WorkspaceURL::sanitize(trimmed);
        if (!address) return;
    }
    addingTyped = false;
    typedDraft.clear();
    if (trimmed.empty()) return;
    auto resource = WorkspaceResolver::typedResource(trimmed, picker.catalog, now, newId);
    if (resource && address) resource->launchURL = *address;
    add(resource);
}

void StartSheetState::escapeTyped()
{
    addingTyped = false;
    typedDraft.clear();
}

void StartSheetState::add(const std::optional<WorkspaceLaunchResource>& resource)
{
    // A resource matches a row by subject or by bundle id. A match adds nothing new, but a removed
    // match is put back. Otherwise a new row is judged against the catalog with no intent or
    // destination.
    if (!resource) return;
    for (auto& state : states) {
        // The same subject, or the same app under another name: one row.
        const bool same = state.resource.subject == resource->subject || startSheetSameBundle(state.resource.bundleId, resource->bundleId);
        if (!same) continue;
        if (state.readiness == WorkspaceReadiness::removed) restore(state.resource.id);
        return;
    }
    states.push_back(WorkspaceResolver::readiness(*resource, picker.catalog, {}, WorkspaceArtifactIntent::none, std::nullopt));
}

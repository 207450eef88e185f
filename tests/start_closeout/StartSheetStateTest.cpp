/*
 * Unit tests for StartSheetState, the state behind the sheet shown before a work session starts.
 * Each test builds a preflight from a few resource rows with the helpers below and seeds a fresh
 * sheet from it. It then sets public fields or calls mutators such as remove, restore, settle, add
 * and adopt, and checks the derived getters: action, fix count, status, visibility flags, remedies
 * and the setup menu. The helpers give every row an id of "R-" plus its key, so tests address rows
 * by those ids. Mutations share one sheet within a test, so later checks see the results of
 * earlier steps.
 */
#include "start_closeout/StartSheetState.h"
#include "workspace/model/WorkspaceResolverRules.h"

#include <gtest/gtest.h>

using Kind = WorkspaceSubject::Kind;
using Action = WorkspacePrimaryAction::Kind;
using R = WorkspaceReadiness;

namespace {

// Fixed wall time so every resource's timestamp and every add call are deterministic across runs.
const WallTime kNow = WallTime{} + std::chrono::seconds(1'800'000'000);
// The sheet's own identifier, passed to every constructed sheet; the choices test checks that a
// picker entry with this id is left out.
constexpr const char* kOwnId = "com.halvek.qel.desktop";

// Builds a resource whose id is "R-" plus the key, so key "notion" gives "R-notion", the id the
// tests pass to remove, restore and settle. The key fills the subject and the two string fields
// after it, and the source defaults to userSelected.
WorkspaceLaunchResource resource(Kind kind, const std::string& key, std::optional<std::string> bundle = std::nullopt,
    WorkspaceResourceSource source = WorkspaceResourceSource::userSelected)
{
    return {"R-" + key, {kind, key}, key, key, std::move(bundle), std::nullopt, source, kNow};
}

// Wraps a resource with a readiness; every other member field keeps its default.
WorkspaceMemberState member(Kind kind, const std::string& key, R readiness, std::optional<std::string> bundle = std::nullopt)
{
    WorkspaceMemberState out;
    out.resource = resource(kind, key, std::move(bundle));
    out.readiness = readiness;
    return out;
}

// Every preflight shares done "Sent", minimum "An outline", 45 minutes and fingerprint "fp"; the
// press test expects 45 and "fp" to reach the draft unchanged.
WorkspacePreflight preflight(std::vector<WorkspaceMemberState> rows, bool prepares = true)
{
    WorkspacePreflight out;
    out.commitmentId = "C1";
    out.title = "Write the report";
    // Resources are copied before the rows are moved into states; moving first would leave this
    // loop reading a moved-from vector.
    for (const auto& row : rows) out.resources.push_back(row.resource);
    out.states = std::move(rows);
    out.definitionOfDone = "Sent";
    out.minimumProgress = "An outline";
    out.plannedMinutes = 45;
    out.preparesSession = prepares;
    out.semanticFingerprint = "fp";
    return out;
}

// Offers default-constructed unless given; the pointing test passes a set with the second flag off
// to drop the remember result.
StartSheetState sheet(WorkspacePreflight seed, StartSheetState::Offers offers = {})
{
    return StartSheetState(std::move(seed), offers, kOwnId);
}

NamedWorkspace setup(const std::string& id, const std::string& name, std::vector<WorkspaceLaunchResource> resources)
{
    NamedWorkspace out;
    out.id = id;
    out.name = name;
    out.resources = std::move(resources);
    return out;
}

// Each call starts its own count, so the first id it yields is "NEW-1", then "NEW-2", and so on.
StartSheetState::IdMaker counter()
{
    return [n = 0]() mutable { return "NEW-" + std::to_string(++n); };
}

// Finds a row by subject key and throws when absent, so a missing row fails the test rather than
// reading a bad reference.
const WorkspaceResourceState& rowNamed(const StartSheetState& state, const std::string& key)
{
    for (const auto& row : state.states) {
        if (row.resource.subject.key == key) return row;
    }
    throw std::runtime_error("no row " + key);
}

} // namespace

// Table-driven: each case seeds done, minimum, first-session and expanded, then checks the primary
// action, fix count, status text and four visibility flags together.
TEST(StartSheetStateTest, ActionFixCountAndWhatShows)
{
    struct Case {
        const char* name;
        std::vector<WorkspaceMemberState> rows;
        std::string done, minimum;
        bool firstSession = false;
        bool expanded = false;
        Action action;
        int fixCount;
        std::string status;
        bool receipt, section, alternatives, asIsLink;
    };
    const auto ready = member(Kind::app, "zed", R::ready, "dev.zed.Zed");
    const auto missing = member(Kind::app, "photoshop", R::unavailable);
    const auto choice = member(Kind::app, "office", R::needsChoice);
    // Worked example: "three fixes" has one needsChoice row and two unavailable rows, giving 3
    // fixes and "Needs 3 fixes". A ready row beside one unavailable row still starts, with one
    // fix. An empty minimum counts as a fix; a single space does not.
    const Case cases[] = {
        {"ready", {ready}, "Sent", "Outline", false, false, Action::start, 0, "Ready to start", true, false, false, true},
        {"ready plus unavailable starts with one fix", {ready, missing}, "Sent", "Outline", false, false, Action::start, 1, "Needs one fix",
            false, true, true, false},
        {"no rows is as-is", {}, "Sent", "Outline", false, false, Action::asIs, 0, "Ready to start", true, false, false, false},
        {"no minimum needs one fix", {ready}, "Sent", "", false, false, Action::start, 1, "Needs one fix", false, true, true, false},
        {"spaces count as filled", {ready}, " ", " ", false, false, Action::start, 0, "Ready to start", true, false, false, true},
        {"only a choice", {choice}, "Sent", "Outline", false, false, Action::fix, 1, "Needs one fix", false, true, true, false},
        {"three fixes", {choice, missing, member(Kind::app, "sketch", R::unavailable)}, "Sent", "Outline", false, false, Action::fix, 3,
            "Needs 3 fixes", false, true, true, false},
        {"first session hides the alternatives", {choice}, "Sent", "Outline", true, false, Action::fix, 1, "Needs one fix", false, true, false,
            false},
        {"first session has no as-is link", {ready}, "Sent", "Outline", true, false, Action::start, 0, "Ready to start", true, false, false,
            false},
        {"expanded", {ready}, "Sent", "Outline", false, true, Action::start, 0, "Ready to start", false, true, true, false},
        {"removed rows count for nothing", {member(Kind::app, "zed", R::removed)}, "Sent", "Outline", false, false, Action::asIs, 0,
            "Ready to start", true, false, false, false},
    };
    for (const auto& c : cases) {
        // Done and minimum are overwritten after building so each case controls them rather than
        // the helper defaults.
        auto seed = preflight(c.rows);
        seed.definitionOfDone = c.done;
        seed.minimumProgress = c.minimum;
        seed.firstSession = c.firstSession;
        auto state = sheet(seed);
        // Expanded is a sheet field, not a preflight one, so it is set after construction.
        state.expanded = c.expanded;
        EXPECT_EQ(state.action().kind, c.action) << c.name;
        EXPECT_EQ(state.fixCount(), c.fixCount) << c.name;
        EXPECT_EQ(state.status(), c.status) << c.name;
        EXPECT_EQ(state.showsReceipt(), c.receipt) << c.name;
        EXPECT_EQ(state.showsWorkspaceSection(), c.section) << c.name;
        EXPECT_EQ(state.showsAlternatives(), c.alternatives) << c.name;
        EXPECT_EQ(state.showsAsIsLink(), c.asIsLink) << c.name;
    }
}

TEST(StartSheetStateTest, SeedsOnceFromThePreflight)
{
    auto seed = preflight({member(Kind::app, "zed", R::ready, "dev.zed.Zed")});
    seed.minimumProgress.clear();
    seed.preferredMode = WorkspaceMode::fresh;
    seed.workspace = setup("W1", "Writing", {});
    auto state = sheet(seed);
    // With a row and an empty minimum the session fields show; the last check shows an empty
    // preflight does not.
    EXPECT_TRUE(state.showSession);
    // A preferred mode of fresh still seeds the choice as focus.
    EXPECT_EQ(state.choice, WorkspaceMode::focus);
    EXPECT_EQ(state.first, "");
    EXPECT_EQ(state.minutes, 45);
    EXPECT_TRUE(state.workspacePersisted);
    EXPECT_EQ(state.states.size(), 1u);
    EXPECT_FALSE(state.offersNoLimit());
    // Filled later, the session stops counting as a fix.
    state.minimum = "Outline";
    // Filling the sheet's own minimum drops the count to zero, so fixCount reads the sheet's copy,
    // not the preflight's.
    EXPECT_EQ(state.fixCount(), 0);
    EXPECT_FALSE(sheet(preflight({})).showSession);
}

TEST(StartSheetStateTest, WidthFollowsTheTextSize)
{
    // The width scales 620 by the text size: 620 × 1.15 = 713 and 620 × 1.3 = 806.
    EXPECT_EQ(StartSheetState::width(1.0), 620);
    EXPECT_EQ(StartSheetState::width(1.15), 713);
    EXPECT_EQ(StartSheetState::width(1.3), 806);
}

TEST(StartSheetStateTest, EachControlStartsOnceWithItsArguments)
{
    auto seed = preflight({member(Kind::app, "zed", R::ready, "dev.zed.Zed"), member(Kind::website, "github.com", R::browser),
        member(Kind::app, "slack", R::removed, "com.slack")});
    seed.workspace = setup("W1", "Writing", {});
    auto state = sheet(seed);
    state.remember = true;
    state.first = "";
    // The removed slack row is left out of the draft's apps, and an empty first action becomes
    // nullopt rather than an empty string.
    const auto pressed = state.press();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->mode, WorkspaceMode::focus);
    EXPECT_TRUE(pressed->remember);
    EXPECT_EQ(pressed->draft.apps, std::vector<std::string>{"zed"});
    EXPECT_EQ(pressed->draft.sites, std::vector<std::string>{"github.com"});
    EXPECT_EQ(pressed->draft.firstAction, std::nullopt);
    EXPECT_EQ(pressed->draft.plannedMinutes, 45);
    EXPECT_EQ(pressed->draft.fingerprint, "fp");
    EXPECT_EQ(pressed->draft.mode, WorkspaceMode::focus);
    // The rows travel with the press as they are, the removed one included.
    EXPECT_EQ(pressed->states, state.states);
    EXPECT_EQ(pressed->workspace->id, "W1");

    // Starting as is keeps the remember flag but carries no mode, in the result or in its draft.
    const auto asIs = state.startAsIs();
    EXPECT_EQ(asIs.mode, std::nullopt);
    EXPECT_TRUE(asIs.remember);
    EXPECT_EQ(asIs.draft.mode, std::nullopt);

    // With minutes cleared the draft has no planned minutes, even when a mode is given.
    state.minutes.reset();
    const auto withMode = state.startWith(WorkspaceMode::focus);
    EXPECT_EQ(withMode.mode, WorkspaceMode::focus);
    EXPECT_EQ(withMode.draft.plannedMinutes, std::nullopt);

    // Rows to fix and nothing to open: the button refuses outside a first
    // session, and starts as is in one.
    auto fixing = sheet(preflight({member(Kind::app, "office", R::needsChoice)}));
    // With only a row needing a choice, pressing returns nothing; the button reads as a fix
    // instead.
    EXPECT_EQ(fixing.press(), std::nullopt);
    EXPECT_EQ(fixing.primaryTitle(), "Fix 1 workspace item");
    EXPECT_EQ(fixing.primaryStyle(), StartSheetState::PrimaryStyle::primary);
    EXPECT_EQ(fixing.primaryWhy(), std::nullopt);
    EXPECT_TRUE(fixing.showsAsIsRow());
    // Flipping firstSession on the sheet's own preflight changes the same sheet: press now
    // succeeds and starts without a mode.
    fixing.preflight.firstSession = true;
    ASSERT_TRUE(fixing.press());
    EXPECT_EQ(fixing.press()->mode, std::nullopt);
    EXPECT_EQ(fixing.primaryTitle(), "Start as is");
    EXPECT_EQ(fixing.primaryWhy(), "Change nothing.");

    auto nothing = sheet(preflight({}));
    EXPECT_EQ(nothing.primaryTitle(), "Start as is");
    EXPECT_EQ(nothing.primaryWhy(), "Change nothing.");
    // With no rows the as-is row is hidden, since starting as is is already the primary button.
    EXPECT_FALSE(nothing.showsAsIsRow());
    EXPECT_EQ(nothing.press()->mode, std::nullopt);
}

TEST(StartSheetStateTest, TheLineUnderTheButtonFollowsWhatThePreflightCanDo)
{
    struct Case {
        bool canHide, canOwnWindow;
        const char* line;
    };
    // The two capabilities pick one of four explanation lines, while the title stays "Focus and
    // start" in all of them.
    const Case cases[] = {
        {true, true, "Open these in a window of their own and hide the rest. Your tabs stay where they are."},
        {true, false, "Open these and hide the rest. Nothing gets closed."},
        {false, true, "Open these in a window of their own. Hiding is switched off in Settings."},
        {false, false, "Just open them."},
    };
    for (const auto& c : cases) {
        auto seed = preflight({member(Kind::app, "zed", R::ready, "dev.zed.Zed")});
        seed.canHide = c.canHide;
        seed.canOwnWindow = c.canOwnWindow;
        EXPECT_EQ(sheet(seed).primaryWhy(), c.line);
        EXPECT_EQ(sheet(seed).primaryTitle(), "Focus and start");
    }
}

TEST(StartSheetStateTest, PrepareTipAndOpening)
{
    auto seed = preflight({member(Kind::app, "a", R::ready, "a.app"), member(Kind::app, "b", R::ready, "b.app"),
        member(Kind::app, "c", R::ready, "c.app")});
    seed.prepareTip = true;
    auto state = sheet(seed);
    // Opening lists the keys of rows that will open, in row order.
    EXPECT_EQ(state.opening(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(state.prepareTipEligible());
    EXPECT_TRUE(state.prepareTipText().ends_with("Change what opens here."));
    state.preflight.canHide = false;
    // Without hiding, the tip is not offered even though prepareTip was set.
    EXPECT_FALSE(state.prepareTipEligible());
    state.preflight.canHide = true;
    // After a is removed and b made unavailable, only c opens, and the tip text switches to its
    // other sentence.
    state.remove("R-a");
    state.states[1].readiness = R::unavailable;
    EXPECT_EQ(state.opening(), std::vector<std::string>{"c"});
    EXPECT_EQ(state.prepareTipText(),
        "This is your workspace: the apps and sites this work needs. Zelkor opens them and hides the rest.");
}

TEST(StartSheetStateTest, AdoptAppendsOnlyNewSubjectsAndChangesNoRow)
{
    auto seed = preflight({member(Kind::app, "zed", R::ready, "dev.zed.Zed"), member(Kind::app, "slack", R::removed, "com.slack")});
    // Marking zed as this work's own subject makes its origin read "From this work" even after a
    // setup holding it is adopted.
    seed.ownSubjects = {{Kind::app, "zed"}};
    auto state = sheet(seed);
    state.forgotten = true;
    const auto before = state.states;
    auto docs = resource(Kind::website, "docs.google.com");
    docs.launchURL = "https://docs.google.com";
    const auto named = setup("W1", "Writing", {resource(Kind::app, "zed"), resource(Kind::app, "slack"), docs});

    // Adopting appends only docs, the one new subject; zed and the removed slack row keep their
    // states and order.
    state.adopt(named);
    EXPECT_EQ(state.workspaceDraft->id, "W1");
    EXPECT_TRUE(state.workspacePersisted);
    EXPECT_FALSE(state.forgotten);
    ASSERT_EQ(state.states.size(), 3u);
    EXPECT_EQ(state.states[0], before[0]);
    EXPECT_EQ(state.states[1], before[1]); // removed stays removed
    EXPECT_EQ(state.states[2].resource.subject.key, "docs.google.com");
    EXPECT_EQ(state.rowOrigin(state.states[0]), "From this work"); // also in the setup
    EXPECT_EQ(state.rowOrigin(state.states[2]), "From your setup");

    // Again: every subject is a row already.
    const auto rows = state.states;
    // A second adopt of the same setup leaves the rows equal, so adopting is idempotent.
    state.adopt(named);
    EXPECT_EQ(state.states, rows);

    // Dropping to just these apps keeps every row but unmarks persistence, and the setup-sourced
    // row loses its origin label.
    state.justTheseApps();
    EXPECT_EQ(state.states, rows);
    EXPECT_FALSE(state.workspacePersisted);
    EXPECT_EQ(state.rowOrigin(state.states[2]), std::nullopt);
}

TEST(StartSheetStateTest, RemoveAndPutBack)
{
    auto needsDocument = member(Kind::app, "notion", R::needsDestination, "notion.id");
    auto state = sheet(preflight({member(Kind::app, "zed", R::ready, "dev.zed.Zed"), needsDocument}));
    // With an existing-named intent, removing and restoring returns the row to needing a
    // destination.
    state.states[1].intent = WorkspaceArtifactIntent::existingNamed;
    state.remove("R-notion");
    EXPECT_EQ(state.states[1].readiness, R::removed);
    // Removing the only unready row leaves a ready one, so the as-is link shows again.
    EXPECT_TRUE(state.showsAsIsLink());
    EXPECT_EQ(state.remedies(state.states[1]), (std::vector<StartSheetState::RemedyChip>{{StartSheetState::Remedy::putBack, "Put it back", false}}));
    // Put back, a row that needed a document needs it again.
    state.restore("R-notion");
    EXPECT_EQ(state.states[1].readiness, R::needsDestination);

    // Seeded from the preflight, the row's intent is read from the work.
    auto seeded = preflight({member(Kind::app, "notion", R::needsDestination, "notion.id")});
    seeded.firstAction = "Fix the existing draft in Notion";
    auto fromWork = sheet(seeded);
    fromWork.remove("R-notion");
    fromWork.restore("R-notion");
    EXPECT_EQ(fromWork.states[0].readiness, R::needsDestination);

    // A row that had been pointed somewhere keeps that place.
    state.states[1].destination = "https://notion.so/doc";
    // Once a destination is set, restoring yields ready rather than needsDestination.
    state.remove("R-notion");
    state.restore("R-notion");
    EXPECT_EQ(state.states[1].readiness, R::ready);

    // Unavailable with a web home comes back as a site.
    state.states.push_back(WorkspaceResolverRules::resourceState(member(Kind::app, "figma", R::removed)));
    // The web home is set after the row is built so restore can see it and bring the row back as a
    // browser site.
    state.states.back().webHome = "https://figma.com";
    state.restore("R-figma");
    EXPECT_EQ(state.states.back().readiness, R::browser);

    // Restoring an unknown id leaves the rows untouched; removing the rest then leaves nothing to
    // open.
    state.restore("R-gone"); // no such row: nothing changes
    state.remove("R-zed");
    state.remove("R-notion");
    state.remove("R-figma");
    EXPECT_TRUE(state.showsNothingOpensNote());
    // With every row removed the action falls back to as-is.
    EXPECT_EQ(state.action().kind, Action::asIs);
}

TEST(StartSheetStateTest, RemediesByReadiness)
{
    using Chip = StartSheetState::RemedyChip;
    using Remedy = StartSheetState::Remedy;
    auto state = sheet(preflight({}));
    // Rows are built through the resolver rules, so fields such as a web home come from
    // resourceState, not from the test.
    auto row = [](Kind kind, const std::string& key, R readiness) {
        return WorkspaceResolverRules::resourceState(member(kind, key, readiness));
    };
    auto withCandidates = row(Kind::app, "office", R::needsChoice);
    withCandidates.candidates = {{"org.libreoffice", "LibreOffice", false}};
    struct Case {
        const char* name;
        WorkspaceResourceState row;
        bool tab;
        std::vector<Chip> chips;
    };
    // Both unavailable cases are built alike and differ only by key, so whether a web home exists
    // is decided by resourceState. The useTab chip's label carries the picker tab's host.
    const Case cases[] = {
        {"ready", row(Kind::app, "zed", R::ready), true, {}},
        {"browser", row(Kind::website, "github.com", R::browser), true, {}},
        {"removed", row(Kind::app, "zed", R::removed), false, {{Remedy::putBack, "Put it back", false}}},
        {"destination with a tab", row(Kind::app, "notion", R::needsDestination), true,
            {{Remedy::useTab, "Use docs.example.com", false}, {Remedy::pointAt, "Point it at the right place\u2026", true},
                {Remedy::openAsIs, "Open it as it is", true}}},
        {"destination without a tab", row(Kind::app, "notion", R::needsDestination), false,
            {{Remedy::pointAt, "Point it at the right place\u2026", true}, {Remedy::openAsIs, "Open it as it is", true}}},
        {"unavailable with a web home", row(Kind::app, "figma", R::unavailable), false, {{Remedy::openInBrowser, "Open in browser", false}}},
        {"unavailable without one", row(Kind::app, "photoshopx", R::unavailable), false, {{Remedy::pasteLink, "Paste its link", true}}},
        {"a choice with candidates", withCandidates, false,
            {{Remedy::pasteLink, "Paste its link", true}, {Remedy::chooseApp, "Choose an app", false}}},
    };
    for (const auto& c : cases) {
        // The sheet is shared across cases, so the tab is set or cleared each time to keep one
        // case from leaking into the next.
        state.picker.tab = c.tab ? std::optional(WorkspaceTabRef{"docs.example.com", "https://docs.example.com/d/1", std::nullopt}) : std::nullopt;
        EXPECT_EQ(state.remedies(c.row), c.chips) << c.name;
    }
}

TEST(StartSheetStateTest, PointingChoosingAndOpeningAsItIs)
{
    using Remember = StartSheetState::Remember;
    auto seed = preflight({member(Kind::app, "notion", R::needsDestination, "notion.id"), member(Kind::app, "office", R::needsChoice),
        member(Kind::app, "figma", R::unavailable)});
    auto state = sheet(seed);

    state.togglePointing("R-notion");
    // An empty field settles nothing and stays open on the same row.
    EXPECT_EQ(state.settle("R-notion"), std::nullopt); // empty: the field stays open
    EXPECT_EQ(state.pointingAt, "R-notion");
    // A javascript address is refused: settle returns nothing and keeps the typed text so it can
    // be edited.
    state.pointedURL = "javascript:alert(1)";
    EXPECT_EQ(state.settle("R-notion"), std::nullopt);
    EXPECT_EQ(state.pointedURL, "javascript:alert(1)");
    // Toggling another row moves the field there and empties it; toggling the same row again
    // closes it.
    state.togglePointing("R-office"); // moves and empties
    EXPECT_EQ(state.pointingAt, "R-office");
    EXPECT_EQ(state.pointedURL, "");
    state.togglePointing("R-office");
    EXPECT_EQ(state.pointingAt, std::nullopt);

    state.togglePointing("R-notion");
    state.pointedURL = "notion.so/team/doc?token=secret#top";
    EXPECT_EQ(state.settle("R-notion"), (Remember{"https://notion.so/team/doc", "R-notion"}));
    EXPECT_EQ(state.states[0].readiness, R::ready);
    EXPECT_EQ(state.states[0].destination, "https://notion.so/team/doc");
    EXPECT_EQ(state.pointingAt, std::nullopt);

    // Remembered even when the row has gone meanwhile.
    state.pointedURL = "https://example.com/a";
    // Settle returns a Remember even for an id with no row; only the row update is skipped.
    EXPECT_EQ(state.settle("R-gone"), (Remember{"https://example.com/a", "R-gone"}));

    state.states[0].readiness = R::needsDestination;
    state.picker.tab = WorkspaceTabRef{"notion.so", "https://notion.so/page", std::nullopt};
    // Taking the picker tab binds the row to the tab's address and makes it ready.
    EXPECT_EQ(state.takeTab("R-notion"), (Remember{"https://notion.so/page", "R-notion"}));
    EXPECT_EQ(state.states[0].readiness, R::ready);

    // With a web home, accepting the generic option remembers that home and turns the row into a
    // browser site; without one it remembers an empty address and marks the row ready.
    auto withHome = state.states[2];
    withHome.webHome = "https://figma.com";
    state.states[2].webHome = "https://figma.com";
    EXPECT_EQ(state.acceptGeneric(withHome), (Remember{"https://figma.com", "R-figma"}));
    EXPECT_EQ(state.states[2].readiness, R::browser);
    state.states[0].readiness = R::needsDestination;
    EXPECT_EQ(state.acceptGeneric(state.states[0]), (Remember{"", "R-notion"}));
    EXPECT_EQ(state.states[0].readiness, R::ready);

    // Choosing a candidate binds the row to that app, under its name.
    state.toggleChooser("R-office");
    // Opening in the browser with no web home is a no-op and leaves the chooser open.
    state.openInBrowser(state.states[1]); // no web home for "office": nothing
    EXPECT_EQ(state.choosingFor, "R-office");
    // Choosing rebinds the row to the candidate's bundle and name, and the subject key becomes the
    // lowercased display name.
    state.choose({"org.libreoffice.Writer", "LibreOffice Writer", false}, "R-office");
    EXPECT_EQ(state.choosingFor, std::nullopt);
    EXPECT_EQ(state.states[1].readiness, R::ready);
    EXPECT_EQ(state.states[1].resource.bundleId, "org.libreoffice.Writer");
    EXPECT_EQ(state.states[1].resource.displayName, "LibreOffice Writer");
    EXPECT_EQ(state.states[1].resource.subject, (WorkspaceSubject{Kind::app, "libreoffice writer"}));
    EXPECT_EQ(state.states[1].resource.source, WorkspaceResourceSource::userSelected);
    // Adding that app again finds its row.
    state.add(resource(Kind::app, "libreoffice writer", "org.libreoffice.Writer"));
    // An uppercase bundle under a different key still matches the chosen row, so bundle matching
    // ignores case and the count stays 3.
    state.add(resource(Kind::app, "writer", "ORG.LIBREOFFICE.WRITER"));
    EXPECT_EQ(state.states.size(), 3u);

    // Without the callback the row still changes; nothing is remembered.
    auto quiet = sheet(seed, {true, false, true, true});
    quiet.pointedURL = "https://notion.so/x";
    EXPECT_EQ(quiet.settle("R-notion"), std::nullopt);
    EXPECT_EQ(quiet.states[0].readiness, R::ready);
}

TEST(StartSheetStateTest, ChoicesLeaveOutThisProgramSurfacesAndRowsAndSortByName)
{
    auto state = sheet(preflight({member(Kind::app, "zed", R::removed, "dev.zed.Zed"), member(Kind::website, "github.com", R::browser)}));
    // Dropped from the choices: the own id, the Finder entry, the bundle of the removed zed row, a
    // name matching the github.com site row, blank, dash and "not a host." names, and the inactive
    // entry.
    state.setPicker({{"x.alpha", "alpha", true}, {"x.beta", "Beta", true}, {"x.ALPHA", "ALPHA", true}, {kOwnId, "Zelkor", true},
                        {"com.apple.finder", "Finder", true}, {"dev.zed.Zed", "Zed", true}, {"x.gh", "GitHub.com", true},
                        {"x.blank", "   ", true}, {"x.dash", "--", true}, {"x.dotted", "not a host.", true}, {"x.idle", "Idle", false},
                        {"x.c", "c", true}, {"x.d", "d", true}, {"x.e", "e", true}, {"x.f", "f", true}},
        std::nullopt);
    std::vector<std::string> names;
    for (const auto& app : state.choices(true)) names.push_back(app.name);
    // The expected list stops at six, so "f" is not returned. alpha sorts before ALPHA only
    // because of input order.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "ALPHA", "Beta", "c", "d", "e"}));

    state.setPicker({{"x.ALPHA", "ALPHA", true}, {"x.alpha", "alpha", true}}, std::nullopt);
    names.clear();
    for (const auto& app : state.choices(true)) names.push_back(app.name);
    // With the input reversed ALPHA comes first, so names equal apart from case keep their input
    // order.
    EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "alpha"}));
}

TEST(StartSheetStateTest, AddingNeverMakesTwoRows)
{
    auto state = sheet(preflight({member(Kind::app, "zed", R::removed, "dev.zed.Zed")}));
    // With no picker set there is nothing to add from.
    EXPECT_FALSE(state.canAdd());
    state.setPicker({{"dev.zed.Zed", "Zed", true}, {"org.gimp", "GIMP", true}}, WorkspaceTabRef{"www.github.com", "https://github.com/a?token=x", std::nullopt});
    EXPECT_TRUE(state.canAdd());
    auto ids = counter();

    // Adding a removed row's subject puts it back.
    state.addApp({"dev.zed.Zed", "Zed", true}, kNow, ids);
    // Adding the removed row's bundle restores that row instead of appending a second one.
    ASSERT_EQ(state.states.size(), 1u);
    EXPECT_EQ(state.states[0].readiness, R::ready);

    ASSERT_TRUE(state.tabChoice());
    state.toggleAdd();
    state.addTab(kNow, ids);
    EXPECT_FALSE(state.addOpen);
    ASSERT_EQ(state.states.size(), 2u);
    EXPECT_EQ(state.states[1].resource.subject, (WorkspaceSubject{Kind::website, "github.com"}));
    EXPECT_EQ(state.states[1].resource.launchURL, "https://github.com/a");
    state.remove(state.states[1].resource.id);
    // After removing the site row the tab is no longer offered, because the removed row still
    // holds that subject.
    EXPECT_FALSE(state.tabChoice()); // removed or not, the site is a row

    // Typed: blanks add nothing, Escape adds nothing, a refused address
    // keeps the field open, an app or a host is added.
    struct Case {
        const char* name;
        std::string typed;
        bool escape;
        bool stillTyping;
        std::size_t rows;
    };
    const Case cases[] = {
        {"blanks", "   ", false, false, 2},
        {"escape", "GIMP", true, false, 2},
        {"refused address", "ftp://files.example.com", false, true, 2},
        {"an app", " GIMP\n", false, false, 3},
        {"the same app again", "gimp", false, false, 3},
        {"a host", "docs.example.com/a#b", false, false, 4},
    };
    // The sheet is shared, so row counts build up over the cases: 2, 2, 2, 3, 3, 4.
    for (const auto& c : cases) {
        state.startTyping();
        state.typedDraft = c.typed;
        if (c.escape) state.escapeTyped();
        state.commitTyped(kNow, ids); // the focus leaving commits what is left
        EXPECT_EQ(state.addingTyped, c.stillTyping) << c.name;
        EXPECT_EQ(state.states.size(), c.rows) << c.name;
        // Escaping after each case clears a still-open field, such as the refused address, before
        // the next case types.
        state.escapeTyped();
    }
    // The typed " GIMP\n" was trimmed and matched the picker's GIMP entry, so the row took that
    // bundle; "gimp" then found the same row.
    EXPECT_EQ(state.states[2].resource.bundleId, "org.gimp");
    EXPECT_EQ(state.states[3].resource.launchURL, "https://docs.example.com/a");
}

TEST(StartSheetStateTest, JustUsedLineHidesOnceARowCarriesTheApp)
{
    auto seed = preflight({member(Kind::app, "zed", R::ready, "dev.zed.Zed")});
    // The just-used bundle is mixed case on purpose; later checks compare it against rows
    // case-insensitively.
    seed.justUsed = JustUsedApp{"org.Gimp", "GIMP"};
    auto state = sheet(seed);
    EXPECT_TRUE(state.showsJustUsed());
    // The just-used line shows without a picker even though adding from a picker is unavailable.
    EXPECT_FALSE(state.canAdd()); // the line shows without a picker
    state.addJustUsed(kNow, counter());
    ASSERT_EQ(state.states.size(), 2u);
    EXPECT_FALSE(state.showsJustUsed());
    // Changing the row's bundle case and then removing it keeps the line hidden: the match ignores
    // case and a removed row still carries the app.
    state.states[1].resource.bundleId = "ORG.GIMP";
    state.remove(state.states[1].resource.id);
    EXPECT_FALSE(state.showsJustUsed());
}

TEST(StartSheetStateTest, SetupChooserItems)
{
    using Item = StartSheetState::SetupItem;
    auto state = sheet(preflight({member(Kind::app, "zed", R::ready, "dev.zed.Zed")}));
    EXPECT_FALSE(state.hasChooser({}));
    // The two nameless setups holding zed get generated labels, the second one numbered; the empty
    // one gets no label and no item.
    const std::vector<NamedWorkspace> listed{setup("W1", "", {resource(Kind::app, "zed")}), setup("W2", "", {resource(Kind::app, "zed")}),
        setup("W3", "Empty", {})};
    EXPECT_TRUE(state.hasChooser(listed));
    const auto labels = state.setupLabels(listed);
    EXPECT_EQ(labels.at("W1"), "Your zed setup");
    EXPECT_EQ(labels.at("W2"), "Your zed setup 2");
    EXPECT_FALSE(labels.contains("W3"));
    // With no setup adopted the chooser's title reads "Just these apps".
    EXPECT_EQ(state.chooserTitle(listed), "Just these apps");
    EXPECT_EQ(state.setupItems(listed).size(), 2u);

    const auto only = setup("W4", "R&D", {resource(Kind::app, "zed")});
    state.adopt(only);
    // Once adopted, the items run: the selected setup, a divider, just these apps, a divider,
    // edit, then forget.
    EXPECT_EQ(state.setupItems({only}), (std::vector<Item>{{Item::Kind::setup, "R&D", "W4", true}, {Item::Kind::divider, "", "", false},
                                            {Item::Kind::justTheseApps, "Just these apps", "", false}, {Item::Kind::divider, "", "", false},
                                            {Item::Kind::edit, "Edit \u201CR&D\u201D\u2026", "W4", false},
                                            {Item::Kind::forget, "Forget \u201CR&D\u201D", "W4", false}}));
    // Unpersisted, forget is dropped; with saving not offered, edit and its divider go too,
    // leaving just these apps last.
    state.workspacePersisted = false;
    EXPECT_EQ(state.setupItems({only}).back().kind, Item::Kind::edit);
    state.offers.saveWorkspace = false;
    EXPECT_EQ(state.setupItems({only}).back().kind, Item::Kind::justTheseApps);
}

TEST(StartSheetStateTest, EditorHandOff)
{
    // From none: a new, unstored setup of every live row.
    auto seed = preflight({member(Kind::app, "zed", R::ready, "dev.zed.Zed"), member(Kind::app, "slack", R::removed, "com.slack")});
    // A destination on a row is carried into the editor's destinations, keyed by the resource id.
    seed.states[0].destination = "https://zed.dev";
    auto state = sheet(seed);
    EXPECT_TRUE(state.canRemember());
    // A new setup takes its id from the counter and includes only live rows, so the removed slack
    // row is left out.
    state.openEditor(kNow, counter());
    ASSERT_TRUE(state.editing);
    EXPECT_EQ(state.editing->id, "NEW-1");
    EXPECT_EQ(state.editing->name, "");
    ASSERT_EQ(state.editing->resources.size(), 1u);
    EXPECT_EQ(state.editing->destinations.at("R-zed"), "https://zed.dev");
    state.cancelEditor();
    EXPECT_FALSE(state.editing);
    EXPECT_EQ(state.workspaceDraft->id, "NEW-1"); // stays selected, unstored
    // An unstored draft selected after cancel cannot be remembered or forgotten.
    EXPECT_FALSE(state.canRemember());
    EXPECT_FALSE(state.editorOffersForget());

    // From a stored setup: what the user added joins it; guesses and
    // removed rows do not.
    auto stored = preflight({member(Kind::app, "zed", R::ready, "dev.zed.Zed"), member(Kind::website, "github.com", R::browser),
        member(Kind::app, "slack", R::removed, "com.slack")});
    // A guessed resource is a row but is not carried into the editor; only user-added subjects
    // join.
    stored.states.push_back(member(Kind::app, "guess", R::ready, "x.guess"));
    stored.states.back().resource.source = WorkspaceResourceSource::resolvedGuess;
    stored.workspace = setup("W1", "Writing", {resource(Kind::app, "zed")});
    auto kept = sheet(stored);
    kept.openEditor(kNow, counter());
    std::vector<std::string> keys;
    for (const auto& r : kept.editing->resources) keys.push_back(r.subject.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"zed", "github.com"}));
    EXPECT_TRUE(kept.editorOffersForget());

    // Save: rows rebuilt from the setup, removed rows kept unless it holds them.
    auto saved = *kept.editing;
    saved.resources = {resource(Kind::app, "zed", "dev.zed.Zed"), resource(Kind::app, "notes", "x.notes")};
    // Saving returns the setup to store; rows are rebuilt in the setup's order, then the removed
    // slack row is appended since the setup does not hold it.
    const auto toStore = kept.commitWorkspace(saved);
    EXPECT_EQ(toStore, saved);
    EXPECT_FALSE(kept.editing);
    EXPECT_TRUE(kept.workspacePersisted);
    keys.clear();
    for (const auto& row : kept.states) keys.push_back(row.resource.subject.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"zed", "notes", "slack"}));
    EXPECT_EQ(rowNamed(kept, "slack").readiness, R::removed);

    // Forget: the rows stay.
    const auto rows = kept.states;
    // Forgetting returns the id to delete, clears the draft and persistence, and sets forgotten.
    EXPECT_EQ(kept.forgetThisWorkspace("W1"), "W1");
    EXPECT_FALSE(kept.workspaceDraft);
    EXPECT_FALSE(kept.workspacePersisted);
    EXPECT_TRUE(kept.forgotten);
    EXPECT_EQ(kept.states, rows);
}

TEST(StartSheetStateTest, SetupLineChips)
{
    auto seed = preflight({member(Kind::app, "zed", R::ready, "dev.zed.Zed")});
    // Discovery shows the learned note, which blocks remembering until dismissed; a first session
    // blocks it again.
    seed.willDiscoverWorkspace = true;
    auto state = sheet(seed);
    EXPECT_TRUE(state.learnedNoteShowing());
    EXPECT_FALSE(state.canRemember());
    state.learnedDismissed = true;
    EXPECT_TRUE(state.canRemember());
    state.preflight.firstSession = true;
    EXPECT_FALSE(state.canRemember());

    // A blank name with two uses asks for a name; dropping the count to one hides that chip.
    auto named = setup("W1", "  ", {resource(Kind::app, "zed")});
    named.useCount = 2;
    state.adopt(named);
    EXPECT_TRUE(state.showsNameThisSetup());
    state.workspaceDraft->useCount = 1;
    EXPECT_FALSE(state.showsNameThisSetup());
}

TEST(StartSheetStateTest, HoverFollowsThePointerFromRowToRow)
{
    auto state = sheet(preflight({}));
    // Leaving a row that is no longer hovered must not clear the hover of the row entered after
    // it.
    state.hoverEnter("A");
    state.hoverEnter("B");
    state.hoverLeave("A");
    EXPECT_EQ(state.hoveringRow, "B");
    state.hoverLeave("B");
    EXPECT_EQ(state.hoveringRow, std::nullopt);
}

// Draws the session start sheet into PNG files for review: ready to start,
// one fix, three fixes with their remedies open, a first session and the
// workspace editor in its place, in light, dark, increased contrast and the
// largest text.
//   zelkor-start-sheet-gallery <output folder>
#include "start_closeout/StartSheet.h"
#include "workspace/views/WorkspaceRowIcon.h"

#include "GalleryPicture.h"
#include "TestMainQueue.h"

#include <QApplication>

namespace {

// The resource id is "R-" plus the name, the same form the three-fixes shape uses for choosingFor
// and pointingAt.
WorkspaceMemberState sheetMember(WorkspaceSubject::Kind kind, const std::string& name, WorkspaceReadiness readiness,
    std::optional<std::string> bundle = std::nullopt)
{
    WorkspaceMemberState out;
    out.resource = {"R-" + name, {kind, name}, name, name, std::move(bundle), std::nullopt, WorkspaceResourceSource::userSelected, WallTime{}};
    out.readiness = readiness;
    return out;
}

// Each row's resource is also copied into resources, keeping both lists in the same order.
WorkspacePreflight sheetSeed(std::vector<WorkspaceMemberState> rows)
{
    WorkspacePreflight out;
    out.commitmentId = "c1";
    out.title = "Ship the pricing page & its copy";
    for (const auto& row : rows) out.resources.push_back(row.resource);
    out.states = std::move(rows);
    out.definitionOfDone = "The page is live";
    out.minimumProgress = "The table is drafted";
    out.plannedMinutes = 45;
    out.preparesSession = true;
    // The just-used app matches the first catalog entry below.
    out.justUsed = JustUsedApp{"x.terminal", "Terminal"};
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the caller chose one, so the gallery runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto output = galleryFolder(argc, argv);
    // Exit code 2 means no usable output folder; 1 means at least one picture failed.
    if (!output) return 2;
    const QString& folder = *output;

    TestMainQueue queue;
    // Every lookup returns the same icon name, whatever the id.
    WorkspaceIcons icons([](const std::string&) { return std::optional<std::string>("accessories-text-editor"); });
    using Kind = WorkspaceSubject::Kind;
    using R = WorkspaceReadiness;
    // Each readiness state appears once across the sheets.
    const auto figma = sheetMember(Kind::app, "Figma", R::ready, "com.figma.Desktop");
    const auto docs = sheetMember(Kind::website, "docs.example", R::browser);
    const auto sketch = sheetMember(Kind::app, "Sketch", R::unavailable);
    const auto office = sheetMember(Kind::app, "Office", R::needsChoice);
    auto notion = sheetMember(Kind::app, "Notion", R::needsDestination, "notion.id");

    // The picker hook below hands back this catalog and tab synchronously.
    const std::vector<CatalogApp> catalog{{"x.terminal", "Terminal", true}, {"x.mail", "Mail", true},
        {"org.libreoffice.Writer", "LibreOffice Writer", false}, {"x.word", "Office Word", false}, {"x.excel", "Office Excel", false}};
    const WorkspaceTabRef tab{"docs.example", "https://docs.example/pricing", std::nullopt};

    bool ok = true;
    // Every sheet is drawn once per look.
    for (const auto& look : kGalleryLooks) {
        const auto sheet = [&](const QString& name, WorkspacePreflight seed, const std::function<void(StartSheetState&)>& shape) {
            // ok is combined with &= so one failure still lets the rest be drawn and turns the
            // exit code to 1.
            ok &= galleryPicture(folder, look, "start-sheet-" + name, QSize(0, 0), [&]() -> QWidget* {
                StartSheetHooks hooks;
                hooks.preflight = seed;
                // Every hook is a no-op or a fixed answer; only the drawn sheet matters.
                hooks.start = [](std::optional<WorkspaceMode>, bool, const SessionPreparationDraft&, const std::vector<WorkspaceResourceState>&,
                                  const std::optional<NamedWorkspace>&) {};
                hooks.cancel = [] {};
                hooks.loadPicker = [&](std::function<void(std::vector<CatalogApp>, std::optional<WorkspaceTabRef>)> done) { done(catalog, tab); };
                hooks.saveWorkspace = [](const NamedWorkspace&) {};
                hooks.forgetWorkspace = [](const std::string&) {};
                hooks.listWorkspaces = [] { return std::vector<NamedWorkspace>{}; };
                hooks.isFirstWorkspace = [] { return false; };
                auto state = std::make_shared<StartSheetState>(seed, StartSheetState::Offers{}, "com.halvek.qel.desktop");
                auto* view = new StartSheet(state, std::move(hooks), {icons, queue.clock(), queue, [] { return std::string("NEW"); }});
                // shape changes the state after the view is built, so render runs again to show
                // it. Sheets with no shape skip the second render.
                if (shape) {
                    shape(*state);
                    view->render();
                }
                return view;
            });
        };
        sheet("ready", sheetSeed({figma, docs}), {});
        sheet("one-fix", sheetSeed({figma, sketch}), [](StartSheetState& s) { s.showPrivacy = true; });
        // Opens the picker with its own catalog and tab, choosing for Office and pointing at
        // Sketch, with the add panel open.
        sheet("three-fixes", sheetSeed({office, sketch, notion}), [](StartSheetState& s) {
            s.setPicker(s.picker.catalog, s.picker.tab);
            s.choosingFor = "R-Office";
            s.pointingAt = "R-Sketch";
            s.addOpen = true;
        });
        // The first-session sheet also drops the minimum-progress text and the planned minutes,
        // and turns on the prepare tip.
        auto first = sheetSeed({figma, docs});
        first.firstSession = true;
        first.minimumProgress.clear();
        first.plannedMinutes.reset();
        first.prepareTip = true;
        sheet("first-session", first, [](StartSheetState& s) { s.prepareTipOpen = true; });
        // The editor gets a fixed id generator.
        sheet("editor", sheetSeed({figma, docs}), [&](StartSheetState& s) { s.openEditor(WallTime{}, [] { return std::string("W-NEW"); }); });
    }
    return ok ? 0 : 1;
}

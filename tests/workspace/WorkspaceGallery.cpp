// Draws the workspace views into PNG files for review: the editor empty,
// filled, with its add menu, while typing and with the kinds of work; the
// inspector opened; the restore prompt; the proposal card's workspace
// block; and the wait card, in light, dark, increased contrast and the
// largest text.
//   zelkor-workspace-gallery <output folder>
#include "workspace/views/WorkspaceEditor.h"
#include "workspace/views/WorkspaceInspector.h"
#include "workspace/views/WorkspaceRestorePrompt.h"
#include "workspace/views/WorkspaceRowIcon.h"
#include "workspace/views/WorkspaceSection.h"
#include "workspace/views/WorkspaceWaitView.h"

#include "GalleryPicture.h"
#include "TestMainQueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <cmath>
#include <functional>

namespace {

// Looks up a button by object name and clicks it. If no button is found it does nothing, but
// gallerySettle still runs, so the later steps and the picture see the view after the click.
void click(QWidget* view, const char* name)
{
    if (auto* button = view->findChild<QAbstractButton*>(QString::fromLatin1(name))) button->click();
    gallerySettle(10);
}

// Builds a user-selected resource from the entry text alone. The entry fills the first, third and
// fourth fields, and the time is default-constructed. The result of ofEntry is dereferenced, so
// each entry passed here must map to a subject.
WorkspaceLaunchResource member(const std::string& entry, std::optional<std::string> bundleId = std::nullopt)
{
    return {entry, *WorkspaceSubject::ofEntry(entry), entry, entry, std::move(bundleId), std::nullopt, WorkspaceResourceSource::userSelected,
        WallTime{}};
}

// Eight apps, with Keynote the only one whose last flag is false. "Scrivener" and "notion", used
// below, are absent, so those rows show entries outside the catalog.
const std::vector<CatalogApp> kCatalog{
    {"com.figma.Desktop", "Figma", true},
    {"com.tinyspeck.slackmacgap", "Slack", true},
    {"x.terminal", "Terminal", true},
    {"x.mail", "Mail", true},
    {"x.keynote", "Keynote", false},
    {"x.calendar", "Calendar", true},
    {"x.music", "Music", true},
    {"x.notes", "Notes", true},
};

} // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless the caller chose one. This is set before QApplication is
    // made because Qt picks its platform during construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto output = galleryFolder(argc, argv);
    // Exits with 2 when no output folder is given, distinct from the 1 returned when any picture
    // fails.
    if (!output) return 2;
    const QString& folder = *output;

    TestMainQueue queue;
    // Every icon lookup returns the same themed name, so the pictures do not depend on which apps
    // are installed.
    WorkspaceIcons icons([](const std::string&) { return std::optional<std::string>("accessories-text-editor"); });
    const WorkspaceTabRef tab{"docs.example", "https://docs.example/pricing", std::nullopt};

    NamedWorkspace filled;
    filled.id = "W1";
    filled.name = "Pricing page";
    filled.resources = {member("Figma", "com.figma.Desktop"), member("docs.example"), member("Scrivener"), member("notion"),
        member("Slack", "com.tinyspeck.slackmacgap")};

    // Collected with &= so one failed picture does not stop the rest but still makes the exit code
    // 1.
    bool ok = true;
    for (const auto& look : kGalleryLooks) {
        // As tall as the view wants at a width that grows with the text.
        const auto wide = [&](int width) { return QSize(static_cast<int>(std::lround(width * look.factor)), 0); };
        // Each picture builds a fresh editor from the draft and the catalog, with no-op callbacks.
        // The optional after step runs on the built view before it is drawn.
        auto editor = [&](const QString& name, const NamedWorkspace& draft, bool coldStart, const std::function<void(QWidget*)>& after) {
            ok &= galleryPicture(folder, look, "editor-" + name, wide(680),
                [&] { return new WorkspaceEditor({draft, kCatalog, tab, [](const NamedWorkspace&) {}, [] {}, [] {}, coldStart}, icons, queue); },
                after);
        };
        editor("empty", NamedWorkspace{}, false, {});
        editor("filled", filled, false, {});
        editor("menu", filled, false, [](QWidget* view) { click(view, "add"); });
        // Opens the add menu, picks the typing choice, then sets "ke" so the field holds partial
        // text as it would while typing.
        editor("typing", filled, false, [](QWidget* view) {
            click(view, "add");
            click(view, "typeChoice");
            if (auto* field = view->findChild<QLineEdit*>(QStringLiteral("typeField"))) field->setText(QStringLiteral("ke"));
        });
        // Same path, with a name absent from kCatalog.
        editor("typing-unknown", filled, false, [](QWidget* view) {
            click(view, "add");
            click(view, "typeChoice");
            if (auto* field = view->findChild<QLineEdit*>(QStringLiteral("typeField"))) field->setText(QStringLiteral("Scrivener"));
        });
        // A cold-start empty editor, clicking every seed chip whose text is Design.
        editor("seeds", NamedWorkspace{}, true, [](QWidget* view) {
            for (auto* chip : view->findChildren<QAbstractButton*>(QStringLiteral("seedKind")))
                if (chip->text() == QStringLiteral("Design")) chip->click();
        });

        // One live state is shared by the three inspector pictures and the restore prompt, so they
        // show the same numbers.
        PanelModel::WorkspaceLive live;
        live.planned = {"Figma", "docs.example"};
        live.addedThisSession = {"Slack"};
        live.restricted = {"News"};
        live.ownedWindows = 2;
        live.hidden = {"Mail", "Music"};
        live.minimizedWindows = 1;
        live.opened = {"Figma", "docs.example"};
        live.failed = {"Sketch"};
        live.skipped = {"Zoom"};
        ok &= galleryPicture(folder, look, "inspector-closed", wide(520), [&] { return new WorkspaceInspector(live, [] {}); });
        ok &= galleryPicture(folder, look, "inspector-open", wide(520), [&] { return new WorkspaceInspector(live, [] {}); },
            [](QWidget* view) { click(view, "summary"); });
        // Copied so that only the opening picture has preparing set.
        auto opening = live;
        opening.preparing = true;
        ok &= galleryPicture(folder, look, "inspector-opening", wide(520), [&] { return new WorkspaceInspector(opening, [] {}); });

        ok &= galleryPicture(folder, look, "restore-prompt", wide(460), [&] { return new WorkspaceRestorePrompt(live, [] {}, [] {}); });

        const auto section = [&](const QString& name, bool adding) {
            WorkspaceSection::Fields fields;
            // The proposal names apps both inside and outside kCatalog, and Keynote is also listed
            // as observed.
            fields.proposal = ShapedProposal(nlohmann::json{
                {"expectedApps", {"Figma", "Keynote", "Scrivener", "notion"}}, {"expectedWebsites", {"docs.example"}}});
            fields.onWorkspace = [](const std::vector<std::string>&, const std::vector<std::string>&) {};
            fields.source = "Finish the pricing page in Figma";
            fields.observed = {"Keynote"};
            fields.catalog = kCatalog;
            fields.currentTab = tab;
            ok &= galleryPicture(folder, look, "section-" + name, wide(520), [&] { return new WorkspaceSection(fields, queue); },
                [adding](QWidget* view) {
                    // Rows-only pictures skip this. When adding, it opens the add menu, triggers
                    // its last action and hides the menu, so the picture shows the result rather
                    // than the popup. The menu() check guards against the menu never having been
                    // made.
                    if (!adding) return;
                    auto* section = static_cast<WorkspaceSection*>(view);
                    click(view, "addMenuButton");
                    if (section->menu()) {
                        section->menu()->actions().back()->trigger();
                        section->menu()->hide();
                    }
                });
        };
        section("rows", false);
        section("adding", true);

        ok &= galleryPicture(folder, look, "wait-preparing", wide(720), [] {
            auto* view = new WorkspaceWaitView(WorkspaceWaitOverlay::Kind::preparing);
            // The requested height is 0, so this fixed minimum gives the wait view its drawn
            // height.
            view->setMinimumHeight(360);
            return view;
        });
        ok &= galleryPicture(folder, look, "wait-restoring", wide(720), [] {
            auto* view = new WorkspaceWaitView(WorkspaceWaitOverlay::Kind::restoring);
            view->setMinimumHeight(360);
            return view;
        });
    }
    // 0 only if every picture in every look succeeded.
    return ok ? 0 : 1;
}

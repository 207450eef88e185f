// Draws the workspace views into PNG files for review: the editor empty,
// filled, with its add menu, while typing and with the kinds of work; the
// inspector opened; the restore prompt; the proposal card's workspace
// block; and the wait card, in light, dark, increased contrast and the
// largest text.
//   zelkor-workspace-gallery <output folder>
#include "kit/Appearance.h"
#include "kit/TextScale.h"
#include "kit/TextSized.h"
#include "workspace/views/WorkspaceEditor.h"
#include "workspace/views/WorkspaceInspector.h"
#include "workspace/views/WorkspaceRestorePrompt.h"
#include "workspace/views/WorkspaceRowIcon.h"
#include "workspace/views/WorkspaceSection.h"
#include "workspace/views/WorkspaceWaitView.h"

#include "FakeDisplayOptions.h"
#include "TestMainQueue.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Look {
    const char* name;
    bool dark;
    bool contrast;
    double factor;
};

// One picture: `build` makes the view inside a root of the given look,
// `after` moves it into the state to show once it is on screen. The
// picture is as tall as the view wants at the given width.
bool picture(const QString& folder, const Look& look, const QString& name, int width, const std::function<QWidget*()>& build,
    const std::function<void(QWidget*)>& after = {})
{
    FakeDisplayOptions desktop;
    desktop.setPrefersDark(look.dark);
    desktop.setIncreaseContrast(look.contrast);
    Appearance appearance(desktop);
    TextScale scale;
    scale.setFactor(look.factor);
    QWidget* view = nullptr;
    TextSized root(scale, appearance, [&] {
        auto* page = new QWidget;
        page->setAutoFillBackground(true);
        QPalette p = page->palette();
        p.setColor(QPalette::Window, look.dark ? QColor(0x1c, 0x1c, 0x1e) : QColor(0xf2, 0xf2, 0xf4));
        page->setPalette(p);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(12, 12, 12, 12);
        view = build();
        column->addWidget(view);
        column->addStretch(1);
        return page;
    });
    const int scaledWidth = static_cast<int>(std::lround(width * look.factor));
    root.resize(scaledWidth, 200);
    root.show();
    settle(30);
    if (after) after(view);
    settle(30);
    const int height = root.hasHeightForWidth() ? root.heightForWidth(scaledWidth) : root.sizeHint().height();
    root.resize(scaledWidth, std::max(120, height));
    settle(60);
    const QString file = QDir(folder).filePath(name + "-" + QString::fromLatin1(look.name) + ".png");
    const bool ok = root.grab().save(file);
    if (!ok) std::fprintf(stderr, "could not write %s\n", qPrintable(file));
    return ok;
}

void click(QWidget* view, const char* name)
{
    if (auto* button = view->findChild<QAbstractButton*>(QString::fromLatin1(name))) button->click();
    settle(10);
}

WorkspaceLaunchResource member(const std::string& entry, std::optional<std::string> bundleId = std::nullopt)
{
    return {entry, *WorkspaceSubject::ofEntry(entry), entry, entry, std::move(bundleId), std::nullopt, WorkspaceResourceSource::userSelected,
        WallTime{}};
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) return 1;
    std::printf("writing to %s\n", qPrintable(folder));

    TestMainQueue queue;
    WorkspaceIcons icons([](const std::string&) { return std::optional<std::string>("accessories-text-editor"); });
    const WorkspaceTabRef tab{"docs.example", "https://docs.example/pricing", std::nullopt};

    NamedWorkspace filled;
    filled.id = "W1";
    filled.name = "Pricing page";
    filled.resources = {member("Figma", "com.figma.Desktop"), member("docs.example"), member("Scrivener"), member("notion"),
        member("Slack", "com.tinyspeck.slackmacgap")};

    const Look looks[] = {{"light", false, false, 1.0}, {"dark", true, false, 1.0}, {"light-contrast", false, true, 1.0},
        {"dark-contrast", true, true, 1.0}, {"light-largest", false, false, 1.3}};
    bool ok = true;
    for (const auto& look : looks) {
        auto editor = [&](const QString& name, const NamedWorkspace& draft, bool coldStart, const std::function<void(QWidget*)>& after) {
            ok &= picture(folder, look, "editor-" + name, 680,
                [&] { return new WorkspaceEditor({draft, kCatalog, tab, [](const NamedWorkspace&) {}, [] {}, [] {}, coldStart}, icons, queue); },
                after);
        };
        editor("empty", NamedWorkspace{}, false, {});
        editor("filled", filled, false, {});
        editor("menu", filled, false, [](QWidget* view) { click(view, "add"); });
        editor("typing", filled, false, [](QWidget* view) {
            click(view, "add");
            click(view, "typeChoice");
            if (auto* field = view->findChild<QLineEdit*>(QStringLiteral("typeField"))) field->setText(QStringLiteral("ke"));
        });
        editor("typing-unknown", filled, false, [](QWidget* view) {
            click(view, "add");
            click(view, "typeChoice");
            if (auto* field = view->findChild<QLineEdit*>(QStringLiteral("typeField"))) field->setText(QStringLiteral("Scrivener"));
        });
        editor("seeds", NamedWorkspace{}, true, [](QWidget* view) {
            for (auto* chip : view->findChildren<QAbstractButton*>(QStringLiteral("seedKind")))
                if (chip->text() == QStringLiteral("Design")) chip->click();
        });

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
        ok &= picture(folder, look, "inspector-closed", 520, [&] { return new WorkspaceInspector(live, [] {}); });
        ok &= picture(folder, look, "inspector-open", 520, [&] { return new WorkspaceInspector(live, [] {}); },
            [](QWidget* view) { click(view, "summary"); });
        auto opening = live;
        opening.preparing = true;
        ok &= picture(folder, look, "inspector-opening", 520, [&] { return new WorkspaceInspector(opening, [] {}); });

        ok &= picture(folder, look, "restore-prompt", 460, [&] { return new WorkspaceRestorePrompt(live, [] {}, [] {}); });

        const auto section = [&](const QString& name, bool adding) {
            WorkspaceSection::Fields fields;
            fields.proposal = ShapedProposal(nlohmann::json{
                {"expectedApps", {"Figma", "Keynote", "Scrivener", "notion"}}, {"expectedWebsites", {"docs.example"}}});
            fields.onWorkspace = [](const std::vector<std::string>&, const std::vector<std::string>&) {};
            fields.source = "Finish the pricing page in Figma";
            fields.observed = {"Keynote"};
            fields.catalog = kCatalog;
            fields.currentTab = tab;
            ok &= picture(folder, look, "section-" + name, 520, [&] { return new WorkspaceSection(fields, queue); },
                [adding](QWidget* view) {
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

        ok &= picture(folder, look, "wait-preparing", 720, [] {
            auto* view = new WorkspaceWaitView(WorkspaceWaitOverlay::Kind::preparing);
            view->setMinimumHeight(360);
            return view;
        });
        ok &= picture(folder, look, "wait-restoring", 720, [] {
            auto* view = new WorkspaceWaitView(WorkspaceWaitOverlay::Kind::restoring);
            view->setMinimumHeight(360);
            return view;
        });
    }
    return ok ? 0 : 1;
}

/*
 * Tests three workspace views: the restore prompt, which shows a line for each kind of thing to
 * put back and maps Return and Escape to its restore and keep callbacks; the row icon, which picks
 * a shape per resource and fetches app icons through WorkspaceIcons, which caches only the icons
 * it finds; and NamedRuns, which turns a list of names into HTML with each name bolded and
 * escaped.
 */
#include "TempFolder.h"
#include "workspace/views/NamedRuns.h"
#include "workspace/views/WorkspaceRestorePrompt.h"
#include "workspace/views/WorkspaceRowIcon.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// Collects the object names of the prompt's show and close lines in findChildren order, so a case
// can compare which lines exist.
std::vector<std::string> labelNames(const QWidget& widget)
{
    std::vector<std::string> out;
    for (const auto* child : widget.findChildren<QWidget*>()) {
        if (child->objectName() == "showLine" || child->objectName() == "closeLine") out.push_back(child->objectName().toStdString());
    }
    return out;
}

TEST(WorkspaceRestorePromptTest, ShowsALineForEachThingToPutBackAndAnswersReturnAndEscape)
{
    struct Row {
        std::vector<std::string> hidden;
        int owned;
        std::vector<std::string> lines;
    };
    // Each row lists hidden apps, owned windows and the expected lines: hidden apps add a show
    // line, owned windows a close line, and neither adds nothing.
    for (const auto& row : std::vector<Row>{{{"Chat"}, 0, {"showLine"}}, {{}, 2, {"closeLine"}}, {{}, 0, {}}, {{"Chat", "Mail"}, 1, {"showLine", "closeLine"}}}) {
        PanelModel::WorkspaceLive live;
        live.hidden = row.hidden;
        live.ownedWindows = row.owned;
        // Empty callbacks are enough here because no key is pressed.
        WorkspaceRestorePrompt prompt(live, {}, {});
        EXPECT_EQ(labelNames(prompt), row.lines);
    }

    PanelModel::WorkspaceLive live;
    live.hidden = {"Chat", "Mail"};
    std::vector<std::string> chosen;
    WorkspaceRestorePrompt prompt(live, [&] { chosen.push_back("restore"); }, [&] { chosen.push_back("keep"); });
    auto* show = prompt.findChild<QLabel*>("showLine");
    ASSERT_NE(show, nullptr);
    // The text carries the number of hidden apps, here 2.
    EXPECT_EQ(show->text().toStdString(), "Show the 2 apps Zelkor hid");
    // Return runs the restore callback and Escape the keep callback, in that order.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&prompt, &press);
    }
    EXPECT_EQ(chosen, (std::vector<std::string>{"restore", "keep"}));
}

// The entry doubles as display name and key; the subject is dereferenced, so each entry used must
// parse.
WorkspaceResourceState member(const std::string& entry, WorkspaceReadiness readiness, std::optional<std::string> bundleId,
    std::optional<std::string> url = std::nullopt)
{
    WorkspaceResourceState state;
    state.resource = WorkspaceLaunchResource{"id", *WorkspaceSubject::ofEntry(entry), entry, entry, std::move(bundleId), std::move(url),
        WorkspaceResourceSource::userSelected, WallTime{}};
    state.readiness = readiness;
    return state;
}

TEST(WorkspaceRowIconTest, PicksTheShapeByTheFirstRuleThatHolds)
{
    TempFolder folder;
    const auto png = folder / "editor.png";
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(png.string())));
    int asked = 0;
    // The resolver counts calls and yields the PNG path only for exactly "org.test.Editor".
    WorkspaceIcons icons([&](const std::string& id) -> std::optional<std::string> {
        ++asked;
        if (id == "org.test.Editor") return png.string();
        return std::nullopt;
    });
    using Shape = WorkspaceRowIcon::Shape;
    using R = WorkspaceReadiness;
    // Browser readiness, a website entry or a URL gives a site even when unavailable; otherwise a
    // resolvable icon gives appIcon and anything else missingApp.
    const std::vector<std::pair<WorkspaceResourceState, Shape>> rows{
        {member("docs.example", R::browser, "org.test.Editor"), Shape::site},
        {member("docs.example", R::unavailable, "org.test.Editor"), Shape::site},
        {member("editor", R::browser, "org.test.Editor"), Shape::site},
        {member("notes", R::ready, std::nullopt, "https://notes.example/"), Shape::site},
        {member("notes", R::unavailable, std::nullopt), Shape::missingApp},
        {member("editor", R::ready, "org.test.Editor"), Shape::appIcon},
        {member("editor", R::ready, "org.test.editor"), Shape::missingApp}, // ids compare exactly
        {member("ghost", R::ready, "org.test.Ghost"), Shape::missingApp},
    };
    for (const auto& [state, shape] : rows) {
        SCOPED_TRACE(state.resource.displayName);
        EXPECT_EQ(WorkspaceRowIcon::shape(state, icons), shape);
    }
    // Eight rows resolved, yet only the one found icon was cached.
    EXPECT_EQ(icons.cached(), 1u);
    // A found icon is asked for once; a missing one every time.
    asked = 0;
    icons.lookup("org.test.Editor");
    icons.lookup("org.test.Ghost");
    icons.lookup("org.test.Ghost");
    // Editor is served from the cache while Ghost is asked for twice, so 2.
    EXPECT_EQ(asked, 2);

    // Removed readiness with a found icon still shows the app icon, in a 16×16 widget.
    WorkspaceRowIcon removed(member("editor", R::removed, "org.test.Editor"), icons);
    EXPECT_EQ(removed.size(), QSize(16, 16));
    EXPECT_EQ(removed.shape(), Shape::appIcon);
}

} // namespace

namespace {

TEST(NamedRunsTest, NamesStandOutAndEveryRunStaysPlainText)
{
    // ", " separates the names and " and " comes before the last.
    const auto runs = NamedRun::list({"Editor", "<b>x</b> & co", "docs.example"}, ", ", " and ");
    const QString html = NamedRuns::text(runs, QColor(Qt::gray), QColor(Qt::black));
    // Markup in a name is escaped, not rendered.
    EXPECT_TRUE(html.contains("&lt;b&gt;x&lt;/b&gt; &amp; co"));
    EXPECT_FALSE(html.contains("<b>"));
    // One bold span per name, three in all; separators stay unbolded.
    EXPECT_EQ(html.count("font-weight:600"), 3);
    QTextDocument document;
    document.setHtml(html);
    // Read back through QTextDocument, the HTML yields the literal names and separators.
    EXPECT_EQ(document.toPlainText().toStdString(), "Editor, <b>x</b> & co and docs.example");
}

} // namespace

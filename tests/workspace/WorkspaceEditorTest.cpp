/*
 * Drives the WorkspaceEditor widget the way a user would, by clicking buttons and typing into
 * fields found by object name, and checks the NamedWorkspace it hands back on save. Each editor
 * gets a fixed app catalogue, an optional browser tab, and save, cancel and optional forget
 * callbacks that record into fixture fields. It also gets a test queue whose clock stamps new
 * members. The add flow moves through closed, menu and typing states, and entries resolve to apps,
 * sites or names that cannot launch before they join the draft.
 */
#include "workspace/model/WorkspaceSeed.h"
#include "workspace/views/WorkspaceEditor.h"
#include "workspace/views/WorkspaceRowIcon.h"
#include "workspace/views/WorkspaceTextButton.h"

#include "KitTestRoot.h"
#include "TestMainQueue.h"
#include "ViewProbe.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Kind = WorkspaceSubject::Kind;
using Source = WorkspaceResourceSource;

// Each entry is a bundle id, a name and a flag; the menu test shows that a false flag keeps an app
// out of the running choices.
const std::vector<CatalogApp> kCatalog{
    {"com.tinyspeck.slackmacgap", "Slack", true},
    {"x.zed", "zed", true},
    {"x.mail", "Mail", true},
    {"com.halvek.qel.desktop", "Zelkor", true}, // this program
    {"com.apple.finder", "Finder", true}, // a system surface
    {"x.alpha", "Alpha", true},
    {"x.beta", "beta", true},
    {"x.canvas", "Canvas", true},
    {"x.delta", "Delta", true},
    {"x.editor", "Editor", false},
    {"x.dotted", "Notes.app", true}, // names a site: offered, adds nothing
};

WorkspaceLaunchResource member(const std::string& entry, const std::string& id)
{
    // ofEntry is dereferenced unchecked, so entries must name something. The display name and
    // entry text are the entry as given, and the id is the one passed.
    return {id, *WorkspaceSubject::ofEntry(entry), entry, entry, std::nullopt, std::nullopt, Source::userSelected, WallTime{}};
}

NamedWorkspace workspace(const std::vector<std::string>& entries)
{
    NamedWorkspace out;
    out.id = "W1";
    out.name = "Writing";
    out.useCount = 3;
    out.fingerprints = {"f1"};
    // Members get the ids M0, M1 and so on by position, which the destination test relies on.
    for (std::size_t i = 0; i < entries.size(); ++i) out.resources.push_back(member(entries[i], "M" + std::to_string(i)));
    return out;
}

class WorkspaceEditorTest : public ::testing::Test {
protected:
    // Editors are added to the test window. The callbacks record into saved, cancelled and
    // forgotten, and onForget is set only when asked, so the forget button appears only then.
    WorkspaceEditor* open(NamedWorkspace draft, bool coldStart = false, std::optional<WorkspaceTabRef> tab = std::nullopt,
        bool forgettable = false)
    {
        WorkspaceEditor::Fields fields{std::move(draft), kCatalog, std::move(tab), [this](const NamedWorkspace& w) { saved.push_back(w); },
            [this] { ++cancelled; }, nullptr, coldStart};
        if (forgettable) fields.onForget = [this] { ++forgotten; };
        return window.add(new WorkspaceEditor(std::move(fields), icons, queue), 700);
    }

    NamedWorkspace save(WorkspaceEditor* editor)
    {
        // Clicks save and expects exactly one saved copy; on failure it returns an empty
        // workspace, so later checks fail instead of reading past the end.
        saved.clear();
        EXPECT_TRUE(click(*editor, "save"));
        EXPECT_EQ(saved.size(), 1u);
        return saved.empty() ? NamedWorkspace{} : saved.back();
    }

    // Opens the type field (from any add state) and commits `entry` with Return.
    void type(WorkspaceEditor* editor, const std::string& entry)
    {
        // Steps the add flow forward only from where it stands, so this also works when an earlier
        // entry left the field open.
        if (editor->addState() == WorkspaceEditor::AddState::closed) click(*editor, "add");
        if (editor->addState() == WorkspaceEditor::AddState::menu) click(*editor, "typeChoice");
        auto fields = named<QLineEdit>(*editor, "typeField");
        ASSERT_EQ(fields.size(), 1u);
        fields[0]->setText(QString::fromStdString(entry));
        QTest::keyClick(fields[0], Qt::Key_Return);
    }

    TestMainQueue queue;
    KitTestRoot window;
    WorkspaceIcons icons{[](const std::string&) { return std::optional<std::string>(); }};
    std::vector<NamedWorkspace> saved;
    int cancelled = 0;
    int forgotten = 0;
};

TEST_F(WorkspaceEditorTest, ATypedEntryBecomesAMemberByWhatItResolvesTo)
{
    struct Row {
        const char* entry;
        Kind kind;
        std::string key, displayName;
        std::optional<std::string> bundleId, launchURL;
        Source source;
        std::vector<std::string> note; // the row's readiness note
    };
    // An entry naming an installed app, with or without the word app or padding, becomes that app
    // with its bundle id. An address becomes a site keyed by its lower-cased host, with the full
    // address kept as the launch URL. A known web home stays an app that opens in the browser. An
    // unknown name stays an app without a bundle id, noted as not installed.
    const Row rows[] = {
        {"Slack app", Kind::app, "slack", "Slack", "com.tinyspeck.slackmacgap", std::nullopt, Source::currentResource, {}},
        {" Slack ", Kind::app, "slack", "Slack", "com.tinyspeck.slackmacgap", std::nullopt, Source::currentResource, {}}, // ambiguous: the app wins
        {"Docs.Example.com/Plan?id=4", Kind::website, "docs.example.com", "docs.example.com", std::nullopt,
            "https://docs.example.com/Plan?id=4", Source::currentResource, {"opens in your browser"}},
        {"notion", Kind::app, "notion", "notion", std::nullopt, std::nullopt, Source::userSelected, {"opens in your browser"}}, // a web home
        {"Scrivener", Kind::app, "scrivener", "Scrivener", std::nullopt, std::nullopt, Source::userSelected, {"not on this Mac"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.entry);
        auto* editor = open(workspace({}));
        type(editor, row.entry);
        EXPECT_EQ(editor->addState(), WorkspaceEditor::AddState::closed);
        const auto result = save(editor);
        ASSERT_EQ(result.resources.size(), 1u);
        const auto& added = result.resources[0];
        EXPECT_EQ(added.subject, (WorkspaceSubject{row.kind, row.key}));
        EXPECT_EQ(added.displayName, row.displayName);
        EXPECT_EQ(added.bundleId, row.bundleId);
        EXPECT_EQ(added.launchURL, row.launchURL);
        EXPECT_EQ(added.source, row.source);
        EXPECT_EQ(added.createdAt, queue.now());
        // The id is 36 characters long, the length of a UUID in text form.
        EXPECT_EQ(added.id.size(), 36u);
        EXPECT_EQ(labels(*editor, "memberNote"), row.note);
        // Deleted by hand so each row starts from a fresh editor with no members.
        delete editor;
    }

    // Entries that name nothing leave the field open with its text.
    auto* editor = open(workspace({}));
    // None of these names an app or a site, so Return keeps the typing state and the text stays
    // for correction.
    for (const char* entry : {"   ", "?!", "...", "a:b.c"}) {
        type(editor, entry);
        EXPECT_EQ(editor->addState(), WorkspaceEditor::AddState::typing) << entry;
        EXPECT_EQ(named<QLineEdit>(*editor, "typeField").at(0)->text().toStdString(), entry);
    }
    EXPECT_TRUE(save(editor).resources.empty());
}

TEST_F(WorkspaceEditorTest, TypingShowsCompletionsOrWhatTheEntryWouldBe)
{
    auto* editor = open(workspace({"Mail"}));
    click(*editor, "add");
    click(*editor, "typeChoice");
    auto* field = named<QLineEdit>(*editor, "typeField").at(0);
    field->setText("sla");
    // Completions list a matching app and a matching site, and the app's note says it is running.
    EXPECT_EQ(buttons(*editor, "suggestion"), (std::vector<std::string>{"Slack", "app.slack.com"}));
    EXPECT_EQ(named<WorkspaceTextButton>(*editor, "suggestion").at(0)->note(), "open right now");
    field->setText("Scrivener");
    EXPECT_TRUE(buttons(*editor, "suggestion").empty());
    EXPECT_EQ(labels(*editor, "fallbackLine"),
        std::vector<std::string>{"Not on this Mac and not a site. It will stay in the list without opening."});
    field->setText("notes.example");
    EXPECT_EQ(labels(*editor, "fallbackLine"), std::vector<std::string>{"opens notes.example"});
    field->setText("sla");
    ASSERT_TRUE(click(*editor, "suggestion", "app.slack.com")); // a completion commits its own entry
    EXPECT_EQ(save(editor).resources.back().subject, (WorkspaceSubject{Kind::website, "app.slack.com"}));
}

TEST_F(WorkspaceEditorTest, TheMenuOffersTheTabAndSixRunningAppsButNeverThisProgram)
{
    auto* editor = open(workspace({"Mail"}), false, WorkspaceTabRef{"www.Docs.example", "https://www.docs.example/d/7#top", std::nullopt});
    // Of the catalogue, Mail is already a member, this program and the surface are excluded, and
    // Editor is flagged false. The seven left, sorted by name without case, end with zed, which
    // falls beyond the six offered.
    ASSERT_TRUE(click(*editor, "add"));
    EXPECT_EQ(buttons(*editor, "tabChoice"), std::vector<std::string>{"www.Docs.example"});
    // Running, not yet members, not this program or a surface, by name regardless of case.
    EXPECT_EQ(buttons(*editor, "runningChoice"), (std::vector<std::string>{"Alpha", "beta", "Canvas", "Delta", "Notes.app", "Slack"}));

    click(*editor, "runningChoice", "Notes.app"); // names a site: nothing is made of it
    EXPECT_EQ(editor->addState(), WorkspaceEditor::AddState::closed);
    click(*editor, "add");
    // Picking the tab adds its site, so the tab is no longer offered.
    click(*editor, "tabChoice");
    click(*editor, "add");
    EXPECT_TRUE(buttons(*editor, "tabChoice").empty()); // the site is a member now
    type(editor, "https://docs.example/other"); // the same site typed adds nothing more
    click(*editor, "add");
    click(*editor, "runningChoice", "Alpha");

    const auto result = save(editor);
    ASSERT_EQ(result.resources.size(), 3u);
    // The tab's address keeps its path but loses the fragment, and the subject key drops www and
    // case.
    EXPECT_EQ(result.resources[1].launchURL, "https://www.docs.example/d/7");
    EXPECT_EQ(result.resources[1].subject, (WorkspaceSubject{Kind::website, "docs.example"}));
    EXPECT_EQ(result.resources[2].bundleId, "x.alpha");
    EXPECT_EQ(labels(*editor, "memberName"), (std::vector<std::string>{"Mail", "docs.example", "Alpha"}));
}

TEST_F(WorkspaceEditorTest, NoMoreThanTwentyFourMembers)
{
    std::vector<std::string> many;
    // Twenty-six members, two past the cap.
    for (int i = 0; i < 26; ++i) many.push_back("app" + std::to_string(i));
    auto* oversized = open(workspace(many));
    EXPECT_EQ(named(*oversized, "memberRow").size(), 26u); // shown and kept as they came
    // Over the cap, a typed entry adds nothing, but the extra members already there are not
    // trimmed.
    type(oversized, "Scrivener");
    EXPECT_EQ(save(oversized).resources.size(), 26u);

    auto* editor = open(workspace(std::vector<std::string>(many.begin(), many.begin() + 24)));
    type(editor, "Scrivener");
    // At exactly twenty-four the entry is refused, yet the add flow still closes.
    EXPECT_EQ(editor->addState(), WorkspaceEditor::AddState::closed);
    EXPECT_EQ(save(editor).resources.size(), 24u);
    // Removing one member frees a slot, so the same entry then goes in last.
    named<QAbstractButton>(*editor, "remove").at(0)->click();
    type(editor, "Scrivener");
    const auto result = save(editor);
    ASSERT_EQ(result.resources.size(), 24u);
    EXPECT_EQ(result.resources.back().displayName, "Scrivener");
}

TEST_F(WorkspaceEditorTest, RemoveTakesEveryMemberOfThatSubjectAndItsDestination)
{
    // "Notes" and "notes " resolve to one subject, so clicking the row at index 2 removes both
    // rows of that subject. Only the clicked row's destination, M2, goes; M0's destination stays
    // although its row is gone.
    auto draft = workspace({"Notes", "Mail", "notes ", "Slack"});
    draft.destinations = {{"M0", "https://notes.example/a"}, {"M2", "https://notes.example/b"}};
    auto* editor = open(draft);
    EXPECT_EQ(named(*editor, "memberRow").size(), 4u);
    named<QAbstractButton>(*editor, "remove").at(2)->click(); // the second "notes"
    EXPECT_EQ(labels(*editor, "memberName"), (std::vector<std::string>{"Mail", "Slack"}));
    auto expected = draft;
    expected.resources = {draft.resources[1], draft.resources[3]};
    expected.destinations = {{"M0", "https://notes.example/a"}}; // only the removed row's
    EXPECT_EQ(save(editor), expected);
}

TEST_F(WorkspaceEditorTest, AFirstWorkspaceOffersPlacesByKindOfWork)
{
    auto* cold = open(workspace({}), true);
    // A cold start shows seed kinds instead of the empty note.
    EXPECT_TRUE(named(*cold, "emptyNote").empty());
    EXPECT_EQ(buttons(*cold, "seedKind").size(), 6u);
    ASSERT_TRUE(click(*cold, "seedKind", "Code"));
    const auto places = buttons(*cold, "seedPlace");
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places.back(), "localhost");
    // A picked place becomes a member and drops out of the offered places.
    click(*cold, "seedPlace", "Terminal");
    EXPECT_EQ(labels(*cold, "memberName"), std::vector<std::string>{"Terminal"});
    EXPECT_EQ(buttons(*cold, "seedPlace").size(), 4u);
    click(*cold, "seedKind", "Code"); // the picked kind again hides its places
    EXPECT_TRUE(named(*cold, "seedPlace").empty());

    // A workspace already holding every suggestion of a kind gets the seedNone label when that
    // kind is picked.
    auto* full = open(workspace(WorkspaceSeed::kind("design")->suggests), true);
    click(*full, "seedKind", "Design");
    EXPECT_EQ(labels(*full, "seedNone"), std::vector<std::string>{"You already have these."});

    // Without a cold start, the empty note shows and no seeds are offered.
    auto* returning = open(workspace({}));
    EXPECT_EQ(labels(*returning, "emptyNote"), std::vector<std::string>{"Nothing here yet. Zelkor adds what you actually work in."});
    EXPECT_TRUE(named(*returning, "seeds").empty());
}

TEST_F(WorkspaceEditorTest, SaveHandsBackTheCopyCancelAndForgetHandNothing)
{
    const auto draft = workspace({"Mail"});
    auto* editor = open(draft);
    // Saving an untouched editor returns a copy equal to the draft.
    EXPECT_EQ(save(editor), draft);
    EXPECT_TRUE(named(*editor, "forget").empty());
    EXPECT_TRUE(named(*editor, "forgetNote").empty());

    auto* nameField = named<QLineEdit>(*editor, "nameField").at(0);
    // Two spaces are typed after the existing name.
    QTest::keyClicks(nameField, "  ");
    QTest::keyClick(nameField, Qt::Key_Return); // Return in the name saves nothing
    EXPECT_EQ(saved.size(), 1u);
    // Return on the editor itself saves, and the name comes back untrimmed.
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.back().name, "Writing  "); // as typed, not trimmed
    // Escape cancels.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);

    // Only an editor given onForget shows the forget button and its note.
    auto* forgettable = open(draft, false, std::nullopt, true);
    ASSERT_TRUE(click(*forgettable, "forget", "Forget this setup"));
    EXPECT_EQ(forgotten, 1);
    EXPECT_EQ(labels(*forgettable, "forgetNote"), std::vector<std::string>{"Zelkor stops opening this setup on its own. This session is unchanged."});
}

} // namespace

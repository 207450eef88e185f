#include "workspace/views/WorkspaceSection.h"

#include "KitTestRoot.h"
#include "TestMainQueue.h"
#include "ViewProbe.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

ShapedProposal proposal(const nlohmann::json& apps, const nlohmann::json& sites)
{
    nlohmann::json raw{{"title", "Ship the pricing page"}};
    if (!apps.is_null()) raw["expectedApps"] = apps;
    if (!sites.is_null()) raw["expectedWebsites"] = sites;
    return ShapedProposal(raw);
}

class WorkspaceSectionTest : public ::testing::Test {
protected:
    WorkspaceSection* show(WorkspaceSection::Fields fields)
    {
        if (!fields.onWorkspace && editable) {
            fields.onWorkspace = [this](const Strings& apps, const Strings& sites) {
                calls.push_back("lists");
                lists.emplace_back(apps, sites);
            };
        }
        fields.onResource = [this](const WorkspaceLaunchResource& resource) {
            calls.push_back("resource");
            resources.push_back(resource);
        };
        return window.add(new WorkspaceSection(std::move(fields), queue));
    }

    // The host's side: applies the last lists and draws the block again.
    void apply(WorkspaceSection* section)
    {
        section->setProposal(proposal(lists.back().first, lists.back().second));
    }

    QLineEdit* openField(WorkspaceSection* section)
    {
        if (!click(*section, "addButton")) {
            click(*section, "addMenuButton");
            section->menu()->actions().back()->trigger(); // "Type an app or site"
        }
        const auto fields = named<QLineEdit>(*section, "addField");
        return fields.size() == 1 ? fields[0] : nullptr;
    }

    static Strings menuTexts(const WorkspaceSection* section)
    {
        Strings out;
        for (const auto* action : section->menu()->actions()) out.push_back(action->text().toStdString());
        return out;
    }

    TestMainQueue queue;
    KitTestRoot window;
    bool editable = true;
    Strings calls;
    std::vector<WorkspaceSection::Lists> lists;
    std::vector<WorkspaceLaunchResource> resources;
};

TEST_F(WorkspaceSectionTest, EachRowIsTaggedWithWhereItCameFrom)
{
    WorkspaceSection::Fields fields;
    fields.proposal = proposal(Strings{"plan", "Figma", "x", "Notion", "Keynote"}, Strings{"docs.example"});
    fields.source = "Finish a planner plan in Figma, x and docs.example";
    fields.observed = {"notion ", "KEYNOTE"};
    auto* section = show(std::move(fields));
    EXPECT_EQ(labels(*section, "rowName"), (Strings{"plan", "Figma", "x", "Notion", "Keynote", "docs.example"}));
    // "plan" first stands inside "planner"; one character is never said.
    EXPECT_EQ(labels(*section, "originTag"),
        (Strings{"Zelkor added", "you said it", "Zelkor added", "you worked here", "you worked here", "you said it"}));

    auto* field = openField(section);
    ASSERT_NE(field, nullptr);
    field->setText("  Plan ");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].first, (Strings{"plan", "Figma", "x", "Notion", "Keynote", "Plan"})); // exact, case-sensitive
    apply(section);
    EXPECT_EQ(labels(*section, "originTag")[0], "you added it"); // keys compare lower-cased
    EXPECT_EQ(labels(*section, "originTag")[5], "you added it");
}

TEST_F(WorkspaceSectionTest, ATypedNameIsHandedOnEvenWhenTheListsDoNotChange)
{
    WorkspaceSection::Fields fields;
    fields.proposal = proposal(Strings{"Figma"}, nullptr);
    auto* section = show(std::move(fields));
    EXPECT_EQ(labels(*section, "originTag"), Strings{"Zelkor added"});

    QLineEdit* field = openField(section); // no catalogue and no tab: the field opens directly
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->hasFocus()); // focus comes a turn later, once the field is there
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 1000));
    field->setText("Figma");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(section->adding());
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (WorkspaceSection::Lists{{"Figma"}, {}}));
    apply(section);
    EXPECT_EQ(labels(*section, "originTag"), Strings{"you added it"});

    struct Row {
        const char* typed;
        std::optional<WorkspaceSection::Lists> handed; // none: nothing called
    };
    const Row rows[] = {
        {" v1.2 ", WorkspaceSection::Lists{{"Figma"}, {"v1.2"}}}, // only the dot decides
        {" \t ", std::nullopt},
    };
    for (const auto& row : rows) {
        lists.clear();
        field = openField(section);
        field->setText(row.typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_FALSE(section->adding()) << row.typed;
        EXPECT_EQ(lists.size(), row.handed ? 1u : 0u) << row.typed;
        if (row.handed && !lists.empty()) {
            EXPECT_EQ(lists[0], *row.handed);
        }
    }

    // Escape throws the text away; a click elsewhere keeps it.
    lists.clear();
    field = openField(section);
    field->setText("Keynote");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(section->adding());
    EXPECT_TRUE(lists.empty());
    field = openField(section);
    field->setText("Keynote");
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(field, &out);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].first, (Strings{"Figma", "Keynote"}));
}

TEST_F(WorkspaceSectionTest, TheMenuOffersTheTabAndTwelveAppsOfEachKind)
{
    std::vector<CatalogApp> catalog;
    for (char c = 'o'; c >= 'a'; --c) catalog.push_back({std::string("x.") + c, std::string(1, c) + "pp", true}); // 15 running
    catalog.push_back({"x.keynote", "Keynote", false});
    catalog.push_back({"x.figma", "figma", false}); // named already under another case
    catalog.push_back({"x.dots", "...", false}); // names nothing

    WorkspaceSection::Fields fields;
    fields.proposal = proposal(Strings{"Figma"}, Strings{"www.docs.example"});
    fields.catalog = catalog;
    fields.currentTab = WorkspaceTabRef{"docs.example", "https://docs.example/a", std::nullopt};
    auto* section = show(fields);
    ASSERT_TRUE(click(*section, "addMenuButton", "+ add"));
    Strings expected{"Running now"};
    for (char c = 'a'; c <= 'l'; ++c) expected.push_back(std::string(1, c) + "pp");
    expected.insert(expected.end(), {"Installed", "Keynote", "", "Type an app or site"});
    EXPECT_EQ(menuTexts(section), expected); // the tab's site is named already

    fields.currentTab = WorkspaceTabRef{"Sheets.example", "https://sheets.example/s?token=abc&b=1#x", std::nullopt};
    fields.catalog = {{"x.keynote", "Keynote", true}};
    section = show(fields);
    click(*section, "addMenuButton");
    EXPECT_EQ(menuTexts(section), (Strings{"This tab", "Sheets.example", "Running now", "Keynote", "", "Type an app or site"}));
    section->menu()->actions()[1]->trigger();
    section->menu()->actions()[3]->trigger();
    EXPECT_EQ(calls, (Strings{"lists", "resource", "lists", "resource"}));
    EXPECT_EQ(lists[0], (WorkspaceSection::Lists{{"Figma"}, {"www.docs.example", "sheets.example"}}));
    EXPECT_EQ(resources[0].launchURL, "https://sheets.example/s?b=1");
    EXPECT_EQ(resources[0].source, WorkspaceResourceSource::currentResource);
    EXPECT_EQ(lists[1], (WorkspaceSection::Lists{{"Figma", "Keynote"}, {"www.docs.example"}})); // the host had not applied the first
    EXPECT_EQ(resources[1].bundleId, "x.keynote");
    EXPECT_EQ(section->addedHere(), (std::set<std::string>{"sheets.example", "Keynote"}));
}

TEST_F(WorkspaceSectionTest, RemovingTakesTheNameFromBothListsAndNotesOnlyAppRows)
{
    WorkspaceSection::Fields fields;
    fields.proposal = proposal(Strings{"Notes", "Keynote", "Notes", "Scrivener"}, Strings{"Notes", "docs.example"});
    fields.catalog = {{"x.keynote", "Keynote", false}};
    auto* section = show(fields);
    // Names of the apps list only; the site row "Notes" is one by name.
    EXPECT_EQ(labels(*section, "rowNote"), (Strings{"not installed", "not installed", "not installed", "not installed"}));
    const auto marks = named<QAbstractButton>(*section, "removeMark");
    ASSERT_EQ(marks.size(), 6u);
    EXPECT_EQ(marks[0]->accessibleName(), "Take this out of the workspace: Notes");
    marks[0]->click();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], (WorkspaceSection::Lists{{"Keynote", "Scrivener"}, {"docs.example"}}));

    fields.catalog.clear();
    section = show(fields);
    EXPECT_TRUE(named(*section, "rowNote").empty());

    editable = false;
    fields.onWorkspace = nullptr;
    section = show(fields);
    EXPECT_TRUE(named(*section, "removeMark").empty());
    EXPECT_TRUE(named(*section, "addMenuButton").empty());

    fields.proposal = proposal(nullptr, "docs.example"); // not a list: read as empty
    editable = true;
    section = show(fields);
    EXPECT_EQ(labels(*section, "emptyLine"), Strings{"Nothing named yet. Name an app or site and time spent there counts as the work."});
    EXPECT_EQ(named(*section, "addButton").size(), 1u);
}

} // namespace

/*
 * Drives WorkspaceInspector through a test window and reads it back by object name: the summary
 * row, the group titles and items, the receipt lines and the show-hidden button. Each inspector
 * starts closed; clicking the summary opens it and builds the details, and clicking again removes
 * them. One test fills every field of the live state and checks the exact text. The other runs a
 * table of smaller states through the summary text, group count and button.
 */
#include "kit/DisclosureRow.h"
#include "workspace/views/WorkspaceInspector.h"

#include "KitTestRoot.h"
#include "ViewProbe.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

class WorkspaceInspectorTest : public ::testing::Test {
protected:
    // The restore callback is set only when restorable; otherwise it stays empty. Each call counts
    // into restored, so the tests can see whether the button reached it.
    WorkspaceInspector* show(const PanelModel::WorkspaceLive& live, bool restorable = true)
    {
        std::function<void()> restore;
        if (restorable) restore = [this] { ++restored; };
        return window.add(new WorkspaceInspector(live, restore));
    }

    // Takes the first DisclosureRow named summary. .at(0) throws if there is none, failing the
    // test instead of dereferencing nothing.
    static DisclosureRow* summary(const WorkspaceInspector& inspector) { return named<DisclosureRow>(inspector, "summary").at(0); }

    // Pairs titles and items by index and stops at the shorter list. For example, "Planned" and
    // "Figma, docs.example" become "Planned: Figma, docs.example".
    static Strings groups(const WorkspaceInspector& inspector)
    {
        Strings out;
        const auto titles = labels(inspector, "groupTitle");
        const auto items = labels(inspector, "groupItems");
        for (std::size_t i = 0; i < titles.size() && i < items.size(); ++i) out.push_back(titles[i] + ": " + items[i]);
        return out;
    }

    KitTestRoot window;
    int restored = 0;
};

TEST_F(WorkspaceInspectorTest, OpenedItShowsEachGroupThatHasSomething)
{
    PanelModel::WorkspaceLive live;
    live.planned = {"Figma", "docs.example"};
    live.addedThisSession = {"Slack"};
    live.restricted = {"News"};
    live.ownedWindows = 2;
    live.hidden = {"Mail", "slack", "Music"};
    live.minimizedWindows = 1;
    live.opened = {"Figma"};
    live.failed = {"Sketch"};
    live.skipped = {"Zoom", "Notes"};
    live.degradedReason = "Some windows could not be read.";
    auto* inspector = show(live);
    // A new inspector starts closed with no details, and its summary names only what was opened.
    EXPECT_FALSE(inspector->isOpen()); // closed each time it is made
    EXPECT_TRUE(named(*inspector, "details").empty());
    EXPECT_EQ(summary(*inspector)->text(), "Opened: Figma");

    summary(*inspector)->click();
    EXPECT_TRUE(summary(*inspector)->open());
    // Counts use the singular for one ("1 window") and the plural otherwise. Hidden reports 3
    // apps, counting the lowercase "slack".
    EXPECT_EQ(groups(*inspector), (Strings{"Planned: Figma, docs.example", "Added today: Slack", "Not for this work: News",
                                      "Zelkor opened: 2 windows", "Hidden: 3 apps", "Minimized: 1 window"}));
    // The Hidden receipt line names only Mail and Music, not "slack", though the group above
    // counts three.
    EXPECT_EQ(labels(*inspector, "receiptLine"),
        (Strings{"Opened: Figma", "Hidden: Mail \u00B7 Music", "Couldn\u2019t open: Sketch",
            "None of your windows were closed. Zelkor's own window closes when you put things back, unless you added tabs to it."}));
    EXPECT_EQ(labels(*inspector, "leftOut"), Strings{"Left out today: Zoom \u00B7 Notes"});
    EXPECT_EQ(labels(*inspector, "degraded"), Strings{"Some windows could not be read."});
    // click returns whether a showHidden button with that exact text was found and clicked;
    // pressing it calls the restore callback once.
    ASSERT_TRUE(click(*inspector, "showHidden", "Show the hidden apps again"));
    EXPECT_EQ(restored, 1);

    // A second click closes the row and removes the details again.
    summary(*inspector)->click();
    EXPECT_TRUE(named(*inspector, "details").empty());
}

TEST_F(WorkspaceInspectorTest, TheSummaryAndTheButtonFollowWhatThereIs)
{
    struct Row {
        const char* what;
        PanelModel::WorkspaceLive live;
        bool restorable;
        std::string summary;
        bool opening;
        std::size_t groups;
        bool button;
    };
    PanelModel::WorkspaceLive opening;
    opening.planned = {"Figma"};
    opening.addedThisSession = {"Slack"};
    opening.preparing = true;
    opening.ownedWindows = 1;
    PanelModel::WorkspaceLive minimisedOnly;
    minimisedOnly.minimizedWindows = 2;
    PanelModel::WorkspaceLive hidden;
    hidden.hidden = {"Mail"};
    // The opening row's summary joins planned and added names. Minimized windows alone give one
    // group but still no workspace summary. Hidden apps with no restore callback show in the
    // summary but get no button.
    const Row rows[] = {
        {"opening", opening, true, "Workspace: Figma \u00B7 Slack", true, 3, true},
        {"nothing", {}, true, "No workspace for this one", false, 0, false},
        {"only minimised", minimisedOnly, true, "No workspace for this one", false, 1, false},
        {"hidden, no action", hidden, false, "Hidden: Mail", false, 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row adds a new inspector to the same window, and the checks use the pointer just
        // returned.
        auto* inspector = show(row.live, row.restorable);
        EXPECT_EQ(summary(*inspector)->text().toStdString(), row.summary);
        EXPECT_EQ(summary(*inspector)->showsSummary(), row.opening);
        summary(*inspector)->click();
        EXPECT_EQ(named(*inspector, "group").size(), row.groups);
        EXPECT_EQ(named(*inspector, "showHidden").size(), row.button ? 1u : 0u);
    }
}

} // namespace

/*
 * Drives the History pane of the running program over the accessibility bus, with the local
 * backend holding seeded commitments and finished sessions. The fixture turns Qt's Linux
 * accessibility on through the program's environment, and its helpers find widgets by role plus
 * name or description, press them, and wait for labels. The first test reads the open list and the
 * record, opens a recap and a commitment's detail, edits it and deletes it, checking each change
 * in the backend rows. The second reaches History from the live session's workspace line and
 * checks that the sheet it opens has no Delete and does not come back on a later visit.
 */
#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "WireTime.h"

#include <algorithm>

using namespace ProgramRig;

namespace {

// The History pane of the running program, read and driven over the
// accessibility bus against the local backend.
class HistoryEndToEndTest : public SignedInHome {
protected:
    void SetUp() override
    {
        // Added to extraEnvironment ahead of the base SetUp, so the program is launched with the
        // accessibility bridge on and shows up on the bus.
        extraEnvironment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
        SignedInHome::SetUp();
    }

    // Rows are push buttons told apart by their accessible description ("open row" or "record
    // row"); their names are returned in the order the driver finds them.
    static std::vector<std::string> rowNames(const AtspiDriver& window, const std::string& kind)
    {
        std::vector<std::string> names;
        for (const auto& row : window.all(AtspiDriver::byRoleAndDescription("push button", kind))) names.push_back(row.name);
        return names;
    }
    // Picks a section from the View menu.
    static bool showSection(const AtspiDriver& window, const std::string& name)
    {
        // The View entry may be exposed with the role "menu item" or "menu", so both are accepted;
        // the press on it is not checked, only the later find of the section item.
        const auto view = window.find([](const AtspiDriver::Widget& w) { return (w.role == "menu item" || w.role == "menu") && w.name == "View"; }, kEventLimit);
        if (!view) return false;
        AtspiDriver::press(*view);
        const auto item = window.find(AtspiDriver::byRoleAndName("menu item", name), 5);
        // The section item is given 5 seconds to appear after View opens; false if it never does
        // or the press fails.
        return item && AtspiDriver::press(*item);
    }
    static bool pressNamed(const AtspiDriver& window, const std::string& name)
    {
        const auto button = window.find(AtspiDriver::byRoleAndName("push button", name), kEventLimit);
        return button && AtspiDriver::press(*button);
    }
    // Matches a label whose name equals text exactly, waiting up to seconds for it.
    static bool shows(const AtspiDriver& window, const std::string& text, double seconds = kEventLimit)
    {
        return window.find(AtspiDriver::byRoleAndName("label", text), seconds).has_value();
    }
    void seedFinishedSession(const std::string& commitmentId, int hoursAgo)
    {
        // Start time in epoch milliseconds, hoursAgo hours before now, sent as a string in the
        // session's data.
        const auto startMs = std::to_string(WireTime::ms(std::chrono::system_clock::now()) - hoursAgo * 3600 * 1000);
        client.seed(user, "sessions",
            Json::array({Json{{"commitment_id", commitmentId}, {"state", "completed"}, {"mode", "guard"}, {"owner_device", "mac"},
                {"data", Json{{"actualStart", startMs}, {"outcome", "completed"}}}}}));
    }
};

} // namespace

TEST_F(HistoryEndToEndTest, HistoryListsTheOpenAndTheRecordAndEditsAndDeletesACommitment)
{
    // Only notes and importer are open, since old is completed; the three finished sessions (two
    // on notes, one on old) make the three record rows checked below.
    const std::string notes = client.seedCommitment(user, Json{{"title", "Launch notes"}, {"outcomeStatement", "Write the launch notes"}})["id"];
    const std::string importer = client.seedCommitment(user, Json{{"title", "Importer"}, {"outcomeStatement", "Fix the importer"}, {"status", "in_progress"}})["id"];
    const std::string old = client.seedCommitment(user, Json{{"title", "Old report"}, {"outcomeStatement", "Send the old report"}, {"status", "completed"}})["id"];
    seedFinishedSession(notes, 3);
    seedFinishedSession(notes, 2);
    seedFinishedSession(old, 1);

    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    ASSERT_TRUE(showSection(*window, "History")) << program->log();
    ASSERT_TRUE(shows(*window, "STILL OPEN")) << program->log();
    std::vector<std::string> open;
    // Rows arrive after the pane shows, so the count is polled until both open rows are there.
    EXPECT_TRUE(within(kEventLimit, [&] { return (open = rowNames(*window, "open row")).size() == 2; })) << program->log();
    // Sorted because the test fixes which rows appear, not their order on screen.
    std::sort(open.begin(), open.end());
    EXPECT_EQ(open, (std::vector<std::string>{"Fix the importer", "Write the launch notes"}));
    std::vector<std::string> record;
    EXPECT_TRUE(within(kEventLimit, [&] { return (record = rowNames(*window, "record row")).size() == 3; })) << program->log();
    EXPECT_TRUE(shows(*window, "THE RECORD", 5));

    // A session of the finished commitment: its recap line appears.
    const auto session = window->find([](const AtspiDriver::Widget& w) {
        // The record row may be named by the commitment's title or its outcome statement, so
        // either name is taken.
        return w.description == "record row" && (w.name == "Old report" || w.name == "Send the old report");
    }, 5);
    ASSERT_TRUE(session) << ::testing::PrintToString(record) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*session));
    // The seeded session has no desktop activity, so its recap is this fixed line.
    EXPECT_TRUE(shows(*window, "No desktop activity was tracked for this session.")) << program->log();

    // Open the launch notes: the detail shows in the inspector.
    const auto row = window->find([](const AtspiDriver::Widget& w) { return w.description == "open row" && w.name == "Write the launch notes"; }, 5);
    ASSERT_TRUE(row);
    ASSERT_TRUE(AtspiDriver::press(*row));
    ASSERT_TRUE(shows(*window, "THIS COMMITMENT")) << program->log();
    ASSERT_TRUE(shows(*window, "WHAT HAPPENED", 5));

    // Edit, a new finish line, Save: the backend row holds it.
    // The column redraws as the detail arrives; a press that lands on the
    // button it replaced opens nothing, so Edit is pressed again until the
    // sheet shows.
    const auto isDoneWhen = [](const AtspiDriver::Widget& w) { return w.name == "Done when" && (w.role == "text" || w.role == "entry"); };
    std::optional<AtspiDriver::Widget> doneWhen;
    // Each try presses Edit and then waits up to 10 seconds for the Done when field, repeating
    // until it shows or the overall limit runs out.
    EXPECT_TRUE(within(kEventLimit, [&] {
        return pressNamed(*window, "Edit") && (doneWhen = window->find(isDoneWhen, 10)).has_value();
    })) << program->log();
    ASSERT_TRUE(doneWhen) << program->log();
    ASSERT_TRUE(AtspiDriver::type(*doneWhen, "Posted on the blog"));
    ASSERT_TRUE(pressNamed(*window, "Save")) << program->log();
    Json saved;
    EXPECT_TRUE(within(kEventLimit, [&] {
        // Polls the backend until the commitment's data holds the new definitionOfDone typed into
        // Done when.
        saved = rows("/rest/v1/commitments?select=data&id=eq." + notes);
        return saved.size() == 1 && saved[0]["data"].value("definitionOfDone", "") == "Posted on the blog";
    })) << saved.dump() << program->log();

    // Delete twice: gone, and its finished sessions stay on the record.
    ASSERT_TRUE(pressNamed(*window, "Edit")) << program->log();
    // The first Delete asks and "Delete for good" carries it out; the row is then polled until it
    // is gone from the backend.
    ASSERT_TRUE(pressNamed(*window, "Delete")) << program->log();
    ASSERT_TRUE(pressNamed(*window, "Delete for good")) << program->log();
    EXPECT_TRUE(within(kEventLimit, [&] { return rows("/rest/v1/commitments?select=id&id=eq." + notes).empty(); })) << program->log();
    // All three finished sessions remain, including the two on the deleted commitment.
    EXPECT_EQ(rows("/rest/v1/sessions?select=id").size(), 3u);
    EXPECT_TRUE(within(kEventLimit, [&] { return rowNames(*window, "open row") == std::vector<std::string>{"Fix the importer"}; })) << program->log();
    EXPECT_TRUE(within(kEventLimit, [&] { return rowNames(*window, "record row").size() == 3; })) << program->log();
    // A 1-second wait is enough here because the column should already be closed.
    EXPECT_FALSE(shows(*window, "THIS COMMITMENT", 1)) << "the column closed";
    (void)importer;
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

TEST_F(HistoryEndToEndTest, ThePlatesWorkspaceLineOpensTheLiveCommitmentsSheetInHistoryOnceWithoutDelete)
{
    // The live commitment lists Figma as an expected app, which is how its line in the session
    // details is found below.
    const std::string live = client.seedCommitment(user, Json{{"title", "Importer"}, {"outcomeStatement", "Fix the importer"},
        {"expectedApps", Json::array({"Figma"})}})["id"];
    client.seedCommitment(user, Json{{"title", "Launch notes"}, {"outcomeStatement", "Write the launch notes"}});
    // The session is started by the backend as from the phone before launch, so the program opens
    // on the live session screen ("Stay with it.").
    const auto started = client.brain(user, "start_session", Json{{"commitmentId", live}, {"device", "phone"}});
    ASSERT_EQ(started.status, 200) << started.body;

    auto program = launch();
    auto window = AtspiDriver::forProcess(program->pid(), kEventLimit);
    ASSERT_TRUE(window) << "the program is not on the accessibility bus";
    ASSERT_TRUE(shows(*window, "Stay with it.")) << program->log();
    // The details control is matched by name prefix and must not be a plain label, so the press
    // lands on something that can act.
    const auto details = window->find([](const AtspiDriver::Widget& w) { return w.name.rfind("Session details", 0) == 0 && w.role != "label"; }, kEventLimit);
    ASSERT_TRUE(details) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*details));
    const auto line = window->find([](const AtspiDriver::Widget& w) { return w.role == "push button" && w.name.find("Figma") != std::string::npos; }, kEventLimit);
    ASSERT_TRUE(line) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*line));

    // History shows, with the sheet of the live commitment open and no Delete.
    ASSERT_TRUE(shows(*window, "Edit commitment")) << program->log();
    EXPECT_TRUE(shows(*window, "A session is running on this one. Finish it first.", 5));
    // A 1-second find of a Delete button must come up empty while the commitment has a running
    // session.
    EXPECT_FALSE(window->find(AtspiDriver::byRoleAndName("push button", "Delete"), 1));
    ASSERT_TRUE(pressNamed(*window, "Cancel"));
    // Each probe waits only 0.5 s, so the outer poll keeps checking until the sheet has closed.
    EXPECT_TRUE(within(kEventLimit, [&] { return !shows(*window, "Edit commitment", 0.5); })) << program->log();

    // Back to Today and to History again: the old request does not reopen.
    ASSERT_TRUE(showSection(*window, "Today")) << program->log();
    ASSERT_TRUE(showSection(*window, "History")) << program->log();
    ASSERT_TRUE(shows(*window, "STILL OPEN")) << program->log();
    // After a round trip through Today the sheet is given 3 seconds to appear and must not.
    EXPECT_FALSE(shows(*window, "Edit commitment", 3)) << "an old request opens no sheet";
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

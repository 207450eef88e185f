/*
 * Runs the whole program against a development server to check the close-out flow end to end. The
 * fixture seeds a commitment and starts a server session for it. It also sets the admin reply that
 * the next session read returns, which carries an allow offer. The test finds the program's tray
 * item through a test status-notifier watcher on the session D-Bus and clicks its Finish entry
 * with the main window active. It then reads the close-out through the accessibility bus and
 * drives it with xdotool keys and AT-SPI presses. After each step it checks the server's session
 * row or its work_allows table.
 */
#include "AtspiDriver.h"
#include "ProgramRig.h"
#include "TestStatusNotifierWatcher.h"

#include <QDBusConnection>

using namespace ProgramRig;

namespace {

// A session running on the server for a commitment, and the next session
// read of this user answering an allow offer.
class CloseOutEndToEndTest : public SignedInHome {
protected:
    void SetUp() override
    {
        SignedInHome::SetUp();
        // A skipped or failed base setup leaves nothing to seed for, so setup stops there.
        if (IsSkipped() || HasFatalFailure()) return;
        const std::string commitment = client.seedCommitment(user, Json{{"outcomeStatement", "Ship the report"}})["id"];
        const auto started = client.brain(user, "start_session", Json{{"commitmentId", commitment}, {"device", "mac"}});
        ASSERT_EQ(started.status, 200) << started.body;
        sessionId = DevServerClient::json(started)["sessionId"];
        const Json next{{"user_id", user.id},
            {"reply", {{"observation", "You stayed with the report."}, {"allowOffer", {{"subject", "Figma"}, {"workType", "design"}, {"reason", "judged"}, {"minutes", 12.5}}}}}};
        const auto set = client.send("POST", "/admin/v1/session_read_reply", next.dump(), "", {{"x-admin-key", server.adminKey()}});
        ASSERT_EQ(set.status, 200) << set.body;
        // Accessibility is forced on in the launched program so AT-SPI can see its widgets.
        extraEnvironment = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
    }

    // Queries the server's SQLite file directly with the sqlite3 tool, printing one row per line
    // as subject, work type and allowed flag. Errors are folded into the text so a failed query
    // shows in the assertion message.
    std::string workAllows() const
    {
        return output("sqlite3 " + (server.dataDir() / "zelkor-devserver.sqlite3").string() +
                      " \"SELECT subject || ' ' || work_type || ' ' || allowed FROM work_allows\" 2>&1");
    }

    std::string sessionId;
};

AtspiDriver::Match closeOutNamed(std::string name)
{
    // Matches a widget by exact accessible name, whatever its role.
    return [name = std::move(name)](const AtspiDriver::Widget& widget) { return widget.name == name; };
}

} // namespace

TEST_F(CloseOutEndToEndTest, TheTraysFinishOpensTheCloseOutAsASheetAndRecordsAnOutcomeAndTheAllowAnswer)
{
    TestStatusNotifierWatcher watcher(QDBusConnection::sessionBus());
    // The test watcher must hold the watcher name on the session bus, or the tray item would not
    // reach it.
    ASSERT_TRUE(watcher.claimed()) << "another tray watcher owns the name";
    auto program = launch();
    ASSERT_TRUE(within(30, [&] { return !watcher.items().isEmpty(); })) << program->log();
    const TrayItem item{watcher.items().first().toStdString()};
    ASSERT_TRUE(within(30, [&] { return item.entry("Finish\u2026").has_value(); })) << item.menu() << program->log();

    // The main window in front and key: the close-out comes as its sheet.
    const std::string pid = std::to_string(program->pid());
    // Activating the program's first visible window before the click makes the main window front
    // and key, which is what places the close-out as a sheet.
    run({"sh", "-c", "xdotool search --onlyvisible --pid " + pid + " | head -1 | xargs -r -I{} xdotool windowactivate --sync {}"});
    ASSERT_TRUE(item.clickUntil("Finish\u2026", [&] { return program->logged("[finish] place="); }, 30)) << program->log();
    EXPECT_TRUE(program->logged("[finish] place=window")) << program->log();

    auto app = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(app) << "the program is not on the accessibility bus";
    ASSERT_TRUE(app->find(closeOutNamed("A little"), 30)) << program->log();
    // The read came (too short to read): the outcome recorded now posts the session read.
    ASSERT_TRUE(app->find(closeOutNamed("Too short for Zelkor to read. Your call."), 30)) << program->log();

    // Three Downs and Return record "A little".
    run({"sh", "-c", "xdotool search --onlyvisible --name '^Close Out$' | head -1 | xargs -r -I{} xdotool windowactivate --sync {} key Down Down Down Return"});
    // Polls the server until the session is progressed with outcome small_progress, the value the
    // third option records.
    ASSERT_TRUE(within(30, [&] {
        const auto rows = DevServerClient::json(client.get(user, "/rest/v1/sessions?select=state,data&id=eq." + sessionId));
        return rows.size() == 1 && rows[0]["state"] == "progressed" && rows[0]["data"].value("outcome", "") == "small_progress";
    })) << client.get(user, "/rest/v1/sessions?select=state,data&id=eq." + sessionId).body << program->log();

    // The admin-set offer shows; ticking it stores the answer.
    const std::string ask = "Figma was read as part of this work for 13 min. Should it count as design work?";
    // The offer's 12.5 minutes show rounded to 13 in the box's name, so the match needs that exact
    // text.
    const auto box = app->find(closeOutNamed(ask), 30);
    ASSERT_TRUE(box) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*box));
    // Ticking the box stores allowed as 1 for design work.
    EXPECT_TRUE(within(30, [&] { return workAllows().find("design 1") != std::string::npos; })) << workAllows();

    const auto close = app->find(AtspiDriver::byRoleAndName("push button", "Close"), 30);
    ASSERT_TRUE(close) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*close));
    EXPECT_TRUE(within(10, [&] { return output("xdotool search --onlyvisible --name '^Close Out$' 2>/dev/null").empty(); })) << program->log();
    // After Close no row with allowed 0 may appear, so the ticked answer stands.
    EXPECT_EQ(workAllows().find("design 0"), std::string::npos) << "a ticked offer is not answered again at Close";
    // Termination is given kExitLimit, and the exit status must be 0.
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

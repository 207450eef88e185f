/*
 * Runs the program with --permissions in a signed-out home, with accessibility forced on and its
 * backend URL set to a local TCP server that only counts connections. It reads the Permissions
 * window over the accessibility bus. A fake notification server claims the daemon's name on the
 * session bus, so the Notifications row starts On. The test checks the three rows' names, then
 * drops the server and times how long the row takes to read Off. Finally it presses Done, checks
 * that the window hides, and checks that no connection reaches the server after launch.
 */
#include "AtspiDriver.h"
#include "FakeNotificationServer.h"
#include "ProgramRig.h"

#include <QDBusConnection>
#include <QHostAddress>
#include <QTcpServer>

using namespace ProgramRig;

namespace {

// Signed out, with the accessibility bus left off and no browser running;
// the backend is a listener that only counts who calls it.
class PermissionsEndToEndTest : public SignedOutHome {
protected:
    void SetUp() override
    {
        SignedOutHome::SetUp();
        // The base skips when there is no display or session bus; returning here leaves the
        // listener unopened for a test that will not run.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(backend.listen(QHostAddress::LocalHost));
        // One signal may stand for several connections, so the loop drains them all; each one is
        // counted, then closed and deleted later.
        QObject::connect(&backend, &QTcpServer::newConnection, [this] {
            while (auto* socket = backend.nextPendingConnection()) {
                ++calls;
                socket->close();
                socket->deleteLater();
            }
        });
        // launch() appends extraEnvironment to the program's environment, so this must be set
        // before launch; the port is the one listen() picked.
        extraEnvironment = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1", "ZELKOR_BACKEND_URL=http://127.0.0.1:" + std::to_string(backend.serverPort())};
    }

    QTcpServer backend;
    int calls = 0;
};

// rfind at position 0 is a prefix test, so a row matches on its leading words whatever status text
// follows.
AtspiDriver::Match permissionsNamedFrom(std::string start)
{
    return [start = std::move(start)](const AtspiDriver::Widget& widget) { return widget.name.rfind(start, 0) == 0 && AtspiDriver::showing(widget); };
}

} // namespace

TEST_F(PermissionsEndToEndTest, TheWindowShowsTheThreePermissionsFollowsTheNotificationServerAndDoneHidesIt)
{
    auto daemon = std::make_unique<FakeNotificationServer>(QDBusConnection::sessionBus());
    ASSERT_TRUE(daemon->claimed()) << "another notification daemon owns the name";
    auto program = launch("zelkor.log", {"--permissions"});
    // Connections made while the program starts are set aside; only later ones count against Done.
    const int callsAtLaunch = calls;

    auto app = AtspiDriver::forProcess(program->pid(), 30);
    ASSERT_TRUE(app) << "the program is not on the accessibility bus";
    const auto window = app->find([](const AtspiDriver::Widget& w) { return w.name == "Permissions" && AtspiDriver::showing(w); }, 30);
    ASSERT_TRUE(window) << program->log();
    EXPECT_TRUE(app->find(permissionsNamedFrom("Apps and tabs. On . "), 10)) << program->log();
    EXPECT_TRUE(app->find(permissionsNamedFrom("Browser awareness. Off . Open your browser and I will ask for this."), 10)) << program->log();
    ASSERT_TRUE(app->find(permissionsNamedFrom("Notifications. On . "), 10)) << program->log();

    // The server goes: within two seconds the row says so.
    daemon.reset();
    const auto gone = std::chrono::steady_clock::now();
    ASSERT_TRUE(app->find(permissionsNamedFrom("Notifications. Off . "), 10)) << program->log();
    // The row must flip within 2.5 s of the server going, timed from just after the reset.
    EXPECT_LE(std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count(), 2.5);

    const auto done = app->find(AtspiDriver::byRoleAndName("push button", "Done"), 10);
    ASSERT_TRUE(done) << program->log();
    ASSERT_TRUE(AtspiDriver::press(*done));
    EXPECT_TRUE(within(10, [&] { return !AtspiDriver::showing(*window); })) << program->log();
    // pause keeps the event loop running, so a connection arriving in this window is still
    // counted.
    pause(1.5); // a tick's worth: none runs now
    EXPECT_EQ(calls, callsAtLaunch) << "the window asked the backend for something";
    // terminate sends SIGTERM and waits up to kExitLimit seconds; an exit status of 0 is expected.
    EXPECT_EQ(program->terminate(kExitLimit), 0) << program->log();
}

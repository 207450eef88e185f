/*
 * Exercises the keychain backed by the desktop Secret Service, through the session store. One test
 * saves, replaces and clears a session in the test session's keyring, and checks that nothing is
 * left in the store folder. The other two run in a child process made by EXPECT_EXIT, so they can
 * point DBUS_SESSION_BUS_ADDRESS elsewhere before any bus connection exists, and report by exit
 * code. With no service, the store reads as unavailable, never as signed out, and holds a saved
 * session in memory. On a private bus with a gnome-keyring daemon, the last test walks the keyring
 * through absent, started, locked, stopped and restarted.
 */
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "store/LiveKeychain.h"
#include "store/SessionStore.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A service name of its own, so a test never meets the program's items.
constexpr const char* kTestService = "com.halvek.qel.desktop.test";
// The expiry has a fractional part, so the equality checks after each save also test that the
// fraction survives.
const AuthSession kSession{"access-1", "refresh-1", 1'767'261'600.25, "user-1", "ada@example.com"};
using Load = SessionStore::SessionLoad;

} // namespace

TEST(LiveKeychainTest, RoundTripThroughTheSecretService)
{
    // Only inside the private test session: the user's own keyring is never touched.
    if (!std::getenv("ZELKOR_IN_TEST_SESSION"))
        GTEST_SKIP() << "not inside scripts/test-session, whose private keyring this test uses";
    LiveKeychain keychain(kTestService);
    // The test goes on only when the keychain picked the Secret Service store.
    if (keychain.chosenStore() != Keychain::Store::dataProtection)
        GTEST_SKIP() << "no Secret Service answers on this session bus";

    TestMainQueue queue;
    TempFolder folder;
    // The account name carries the process id, so two test processes never share a keychain item.
    SessionStore store("auth-session-" + std::to_string(::getpid()), folder.path(), keychain, queue.clock());

    ASSERT_TRUE(store.saveSession(kSession));
    EXPECT_EQ(store.loadSessionState(), Load::signedIn(kSession));

    auto refreshed = kSession;
    refreshed.accessToken = "access-2";
    ASSERT_TRUE(store.saveSession(refreshed));
    EXPECT_EQ(store.loadSessionState(), Load::signedIn(refreshed));

    store.clearSession();
    EXPECT_EQ(store.loadSessionState(), Load::signedOut());
    EXPECT_TRUE(keychain.deleteItem(store.sessionAccount()));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())); // nothing of the session on disk
}

TEST(LiveKeychainTest, WithoutASecretServiceASessionLivesInMemoryAndNothingReadsAsSignedOut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, with no bus connection yet
    TempFolder folder;
    // Exit code 0 requires every step to hold. The matcher also requires the "no Secret Service
    // answers" text on the child's stderr.
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zelkor-test-bus", 1);
            LiveKeychain keychain(kTestService);
            TestMainQueue queue;
            SessionStore store("auth-session", folder.path(), keychain, queue.clock());
            const bool notYet = store.loadSessionState() == Load::unavailable(Keychain::kNotAvailable);
            const bool saved = store.saveSession(kSession);
            const bool loaded = store.loadSessionState() == Load::signedIn(kSession);
            const bool noFile = std::filesystem::is_empty(folder.path());
            store.clearSession();
            const bool cleared = store.loadSessionState() == Load::signedOut();
            std::exit(notYet && saved && loaded && noFile && cleared ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no Secret Service answers");
}

namespace {

// A bus of its own (no service activation), so a test can start, lock or
// take away a keyring without touching the test session's. `bus` prints the
// bus address and the bus's process; `keyring` starts an unlocked keyring on
// the bus in DBUS_SESSION_BUS_ADDRESS (the same keyring file each time) and
// prints its process. One value a line.
constexpr const char* kPrivateKeyring = R"(set -e
d=$1
ask() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / "org.freedesktop.DBus.$1" string:org.freedesktop.secrets; }
if [ "$2" = bus ]; then
cat >"$d/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
dbus-daemon --config-file="$d/bus.conf" --print-address=1 --print-pid=1 --fork >"$d/bus"
sed -n 1,2p "$d/bus"
else
printf 'zelkor-test\n' | HOME="$d" XDG_DATA_HOME="$d/share" gnome-keyring-daemon --unlock --components=secrets >/dev/null
for _ in $(seq 1 100); do ask NameHasOwner | grep -q 'boolean true' && break; sleep 0.05; done
ask GetConnectionUnixProcessID | awk '/uint32/ {print $2}'
fi
)";

// Runs one step of the script above; its lines, or none when it failed.
std::vector<std::string> privateKeyring(const TempFolder& folder, const char* what)
{
    // Writes the script afresh on each call and runs it with the folder and the step name. Each
    // output line is kept without its newline. An empty list means the run failed: either the
    // script exited nonzero or it printed an empty line. Callers then check the count: two lines
    // for "bus" (address, then process id), one for "keyring".
    std::ofstream(folder / "keyring.sh") << kPrivateKeyring;
    const auto command = "bash " + (folder / "keyring.sh").string() + " " + folder.path().string() + " " + what;
    FILE* started = ::popen(command.c_str(), "r");
    char line[512];
    std::vector<std::string> lines;
    while (started && std::fgets(line, sizeof line, started)) lines.emplace_back(line, std::strcspn(line, "\n"));
    // set -e in the script makes any failing command end it with a nonzero status, which pclose
    // reports here.
    if (started && ::pclose(started) != 0) return {};
    for (const auto& l : lines)
        if (l.empty()) return {};
    return lines;
}

// Counts failed checks inside a test's child process.
struct Checks {
    // The child exits with `failures`, so code 0 means every check held. Each failure is also
    // named on stderr for the test log.
    int failures = 0;
    void operator()(bool ok, const char* what)
    {
        if (ok) return;
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
};

// Sends SIGTERM, then probes with signal 0 every 50 ms, up to 100 times (about five seconds),
// until the process is gone. It returns even if the process still lives.
void stopProcess(pid_t pid)
{
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100 && ::kill(pid, 0) == 0; ++i) ::usleep(50000);
}

} // namespace

TEST(LiveKeychainTest, AKeyringThatIsLateLockedOrGoneNeverReadsAsSignedOutAndLosesNoSession)
{
    if (!std::getenv("ZELKOR_IN_TEST_SESSION"))
        GTEST_SKIP() << "not inside scripts/test-session, which provides the keyring daemon this test starts";
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, whose first bus is the private one
    TempFolder folder;
    // Inside the child, exit codes 2 to 4 mean a bus or keyring step failed to start. Any other
    // nonzero code is the number of failed checks. The keyring is started twice over the same
    // folder, so the second daemon finds the same keyring file. That is why a sign-out made while
    // the keyring was gone can be seen to reach it after the restart.
    EXPECT_EXIT(
        {
            const auto bus = privateKeyring(folder, "bus");
            if (bus.size() != 2) std::exit(2);
            ::setenv("DBUS_SESSION_BUS_ADDRESS", bus[0].c_str(), 1);
            const auto storeFolder = folder.path() / "store";
            const auto noSecretOnDisk = [&storeFolder] {
                // Files are allowed in the store folder only if they are empty, so no secret bytes
                // are ever written there.
                if (!std::filesystem::exists(storeFolder)) return true;
                for (const auto& entry : std::filesystem::directory_iterator(storeFolder))
                    if (std::filesystem::file_size(entry.path()) != 0) return false;
                return true;
            };
            Checks check;
            {
                LiveKeychain keychain(kTestService);
                TestMainQueue queue;
                SessionStore store("auth-session", storeFolder, keychain, queue.clock());

                // The session's keyring is not up yet.
                check(store.loadSessionState() == Load::unavailable(Keychain::kNotAvailable), "no keyring yet reads as unavailable");
                check(store.saveSession(kSession), "a sign-in meanwhile is kept for the run");
                const auto started = privateKeyring(folder, "keyring");
                if (started.size() != 1) std::exit(3);
                check(store.loadSessionState() == Load::signedIn(kSession), "the kept session once the keyring is up");
                {
                    LiveKeychain fresh(kTestService);
                    check(SessionStore::classify(fresh.load(store.sessionAccount())) == Load::signedIn(kSession), "the session moved into the keyring");
                }

                // Locking asks nobody; unlocking would, so the program never does.
                auto refreshed = kSession;
                refreshed.accessToken = "access-2";
                check(std::system("dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
                                  "org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login >/dev/null") == 0,
                    "locked the keyring");
                check(!store.saveSession(refreshed), "a locked keyring refuses the save");
                check(store.loadSessionState() == Load::unavailable(Keychain::kInteractionNotAllowed), "locked reads as unavailable");

                // Gone: still no "signed out", and a sign-out waits for it.
                stopProcess(std::stoi(started[0]));
                check(store.loadSessionState() == Load::unavailable(Keychain::kNotAvailable), "gone reads as unavailable");
                store.clearSession();
                check(noSecretOnDisk(), "nothing of the session on disk");

                const auto again = privateKeyring(folder, "keyring");
                if (again.size() != 1) std::exit(4);
                check(store.loadSessionState() == Load::signedOut(), "signed out once the keyring is back");
                {
                    LiveKeychain fresh(kTestService);
                    check(fresh.load(store.sessionAccount()).kind == Keychain::Read::Kind::notFound, "the sign-out reached the keyring");
                }
                check(noSecretOnDisk(), "nothing of the session on disk");
                stopProcess(std::stoi(again[0]));
            }
            stopProcess(std::stoi(bus[1]));
            std::exit(check.failures);
        },
        ::testing::ExitedWithCode(0), "");
}

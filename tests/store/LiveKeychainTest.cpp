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
const AuthSession kSession{"access-1", "refresh-1", 1'767'261'600.25, "user-1", "ada@example.com"};
using Load = SessionStore::SessionLoad;

} // namespace

TEST(LiveKeychainTest, RoundTripThroughTheSecretService)
{
    // Only inside the private test session: the user's own keyring is never touched.
    if (!std::getenv("ZELKOR_IN_TEST_SESSION"))
        GTEST_SKIP() << "not inside scripts/test-session, whose private keyring this test uses";
    LiveKeychain keychain(kTestService);
    if (keychain.chosenStore() != Keychain::Store::dataProtection)
        GTEST_SKIP() << "no Secret Service answers on this session bus";

    TestMainQueue queue;
    TempFolder folder;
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

TEST(LiveKeychainTest, WithoutASecretServiceTheSessionLivesInMemoryOnly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, with no bus connection yet
    TempFolder folder;
    EXPECT_EXIT(
        {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zelkor-test-bus", 1);
            LiveKeychain keychain(kTestService);
            TestMainQueue queue;
            SessionStore store("auth-session", folder.path(), keychain, queue.clock());
            const bool memoryOnly = keychain.chosenStore() == Keychain::Store::legacy;
            const bool saved = store.saveSession(kSession);
            const bool loaded = store.loadSessionState() == Load::signedIn(kSession);
            const bool noFile = std::filesystem::is_empty(folder.path());
            store.clearSession();
            const bool cleared = store.loadSessionState() == Load::signedOut();
            std::exit(memoryOnly && saved && loaded && noFile && cleared ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no Secret Service answers");
}

namespace {

// A bus of its own (no service activation) with a keyring daemon on it,
// unlocked, so a test can lock it or take it away without touching the
// test session's keyring. Prints the bus address, the bus's process and
// the keyring's process, one a line.
constexpr const char* kPrivateKeyring = R"(set -e
d=$1
cat >"$d/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
dbus-daemon --config-file="$d/bus.conf" --print-address=1 --print-pid=1 --fork >"$d/bus"
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$d/bus")
printf 'zelkor-test\n' | HOME="$d" XDG_DATA_HOME="$d/share" gnome-keyring-daemon --unlock --components=secrets >/dev/null
ask() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / "org.freedesktop.DBus.$1" string:org.freedesktop.secrets; }
for _ in $(seq 1 100); do ask NameHasOwner | grep -q 'boolean true' && break; sleep 0.05; done
echo "$DBUS_SESSION_BUS_ADDRESS"; sed -n 2p "$d/bus"; ask GetConnectionUnixProcessID | awk '/uint32/ {print $2}'
)";

} // namespace

TEST(LiveKeychainTest, ALockedOrVanishedKeyringRefusesTheSaveAndKeepsTheSessionUnavailable)
{
    if (!std::getenv("ZELKOR_IN_TEST_SESSION"))
        GTEST_SKIP() << "not inside scripts/test-session, which provides the keyring daemon this test starts";
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, whose first bus is the private one
    TempFolder folder;
    EXPECT_EXIT(
        {
            std::ofstream(folder / "start.sh") << kPrivateKeyring;
            FILE* started = ::popen(("bash " + (folder / "start.sh").string() + " " + folder.path().string()).c_str(), "r");
            char line[512];
            std::vector<std::string> lines;
            while (started && std::fgets(line, sizeof line, started)) lines.emplace_back(line, std::strcspn(line, "\n"));
            if (started) ::pclose(started);
            if (lines.size() != 3 || lines[2].empty()) {
                std::fprintf(stderr, "no private keyring\n");
                std::exit(2);
            }
            ::setenv("DBUS_SESSION_BUS_ADDRESS", lines[0].c_str(), 1);
            const pid_t bus = std::stoi(lines[1]);
            const pid_t keyring = std::stoi(lines[2]);

            int failures = 0;
            auto check = [&failures](bool ok, const char* what) {
                if (!ok) {
                    std::fprintf(stderr, "FAILED: %s\n", what);
                    ++failures;
                }
            };
            {
                LiveKeychain keychain(kTestService);
                TestMainQueue queue;
                SessionStore store("auth-session", folder.path() / "store", keychain, queue.clock());
                check(keychain.chosenStore() == Keychain::Store::dataProtection, "the private keyring was chosen");
                check(store.saveSession(kSession), "saved while unlocked");
                auto refreshed = kSession;
                refreshed.accessToken = "access-2";

                // Locking asks nobody; unlocking would, so the program never does.
                check(std::system("dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
                                  "org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login >/dev/null") == 0,
                    "locked the keyring");
                check(!store.saveSession(refreshed), "a locked keyring refuses the save");
                check(store.loadSessionState() == Load::unavailable(Keychain::kInteractionNotAllowed), "locked reads as unavailable, not signed out");

                ::kill(keyring, SIGTERM);
                for (int i = 0; i < 100 && ::kill(keyring, 0) == 0; ++i) ::usleep(50000);
                check(!store.saveSession(refreshed), "a vanished keyring refuses the save");
                check(store.loadSessionState() == Load::unavailable(Keychain::kNotAvailable), "vanished reads as unavailable, not signed out");
                check(!std::filesystem::exists(folder.path() / "store") || std::filesystem::is_empty(folder.path() / "store"),
                    "nothing of the session on disk");
            }
            ::kill(bus, SIGTERM);
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

#include "TempFolder.h"
#include "TestMainQueue.h"
#include "store/LiveKeychain.h"
#include "store/SessionStore.h"

#include <cstdlib>
#include <gtest/gtest.h>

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

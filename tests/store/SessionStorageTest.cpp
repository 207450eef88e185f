/*
 * Exercises where SessionStore keeps the signed-in session: a keychain item, preferring a
 * data-protection store over a legacy one, with an old plain session.json file folded in. Each
 * fixture test starts from an empty FakeKeychain and a fresh folder. dp() and legacy() reach the
 * fake's per-store state, so a test can plant items or inject store, read and remove failures
 * before calling saveSession, loadSessionState or clearSession. loadSessionState answers with a
 * SessionLoad that tells signed in, signed out and unavailable apart, and the tests pin the disk
 * and keychain side effects each outcome leaves behind.
 */
#include "StoreFixture.h"

using Store = Keychain::Store;
using Load = SessionStore::SessionLoad;
using nlohmann::json;

namespace {

// One fixed session with a fractional expiry, reused so stored bytes can be compared directly.
const AuthSession kSession{"access-1", "refresh-1", 1'767'261'600.25, "user-1", "ada@example.com"};

// The compact JSON dump of a session; tests expect stored keychain items to equal it byte for
// byte.
std::string bytes(const AuthSession& s)
{
    return json(s).dump();
}

class SessionStorageTest : public StoreFixture {
protected:
    // Reaches the fake's state for one store directly, so a test can plant or inspect items
    // without going through the store under test.
    FakeKeychain::StoreState& dp() { return keychain.state(Store::dataProtection); }
    FakeKeychain::StoreState& legacy() { return keychain.state(Store::legacy); }
};

} // namespace

TEST_F(SessionStorageTest, SaveLoadClear)
{
    // An empty keychain with no file reads as signed out, not as unavailable.
    EXPECT_EQ(store.loadSessionState(), Load::signedOut());
    EXPECT_TRUE(store.saveSession(kSession));
    EXPECT_EQ(dp().items.at("auth-session"), bytes(kSession));
    EXPECT_EQ(store.loadSessionState(), Load::signedIn(kSession));

    auto refreshed = kSession;
    refreshed.accessToken = "access-2";
    EXPECT_TRUE(store.saveSession(refreshed));
    EXPECT_EQ(dp().removeCalls, 0); // replaced in place, never deleted first
    EXPECT_EQ(store.loadSessionState(), Load::signedIn(refreshed));

    store.clearSession();
    EXPECT_EQ(store.loadSessionState(), Load::signedOut());
    EXPECT_EQ(keychain.probeCalls, 1); // the store is chosen once per process
}

TEST_F(SessionStorageTest, AFailedSaveKeepsTheSavedSession)
{
    // ASSERT stops the test early, because every later check relies on this first session having
    // been saved.
    ASSERT_TRUE(store.saveSession(kSession));
    // For each status, a refused replacement must return false and leave the earlier session
    // readable. The failure is reset before loading, so the load sees the keychain as it really
    // is.
    for (auto status : {Keychain::kInteractionNotAllowed, Keychain::kNotAvailable}) {
        dp().storeFailure = status;
        auto refreshed = kSession;
        refreshed.accessToken = "access-2";
        EXPECT_FALSE(store.saveSession(refreshed));
        dp().storeFailure.reset();
        EXPECT_EQ(store.loadSessionState(), Load::signedIn(kSession)) << status;
    }
}

TEST_F(SessionStorageTest, LegacyItemMovesOverOnFirstLoad)
{
    // The item exists only in the legacy store. The first load copies it across and removes the
    // legacy copy, and the second load shows it is now read from the new store.
    legacy().items["auth-session"] = bytes(kSession);
    EXPECT_EQ(store.loadSessionState(), Load::signedIn(kSession));
    EXPECT_TRUE(keychain.has("auth-session", Store::dataProtection));
    EXPECT_FALSE(keychain.has("auth-session", Store::legacy));
    EXPECT_EQ(store.loadSessionState(), Load::signedIn(kSession));
}

TEST_F(SessionStorageTest, LegacyItemStaysWhenTheCopyFails)
{
    // When the copy is refused, the load still returns the session from legacy and keeps the
    // legacy item, so the session is not lost.
    legacy().items["auth-session"] = bytes(kSession);
    dp().storeFailure = Keychain::kInteractionNotAllowed;
    EXPECT_EQ(store.loadSessionState(), Load::signedIn(kSession));
    EXPECT_TRUE(keychain.has("auth-session", Store::legacy));
    EXPECT_FALSE(keychain.has("auth-session", Store::dataProtection));
}

TEST_F(SessionStorageTest, WithoutTheDataProtectionStoreOnlyLegacyIsUsed)
{
    // A failing probe means no data-protection store: the item planted there is ignored, and
    // saving goes to legacy without a single store call on the data-protection side.
    keychain.probeStatus = -34018;
    dp().items["auth-session"] = bytes(kSession); // never looked at
    EXPECT_EQ(store.loadSessionState(), Load::signedOut());
    EXPECT_TRUE(store.saveSession(kSession));
    EXPECT_TRUE(keychain.has("auth-session", Store::legacy));
    EXPECT_EQ(dp().storeCalls, 0);
}

TEST_F(SessionStorageTest, ReadFailuresAreUnavailableNotSignedOut)
{
    // A refused read gives unavailable with that status, not signed out, so callers do not log the
    // user out over a transient keychain refusal.
    put("session.json", bytes(kSession));
    dp().readFailure = Keychain::kInteractionNotAllowed;
    EXPECT_EQ(store.loadSessionState(), Load::unavailable(Keychain::kInteractionNotAllowed));
    EXPECT_TRUE(exists("session.json")); // not looked at while the keychain may hold the session

    dp().readFailure.reset();
    // An item that fails to decode, here because expiresAt is a string, is also unavailable,
    // reported with Keychain::kDecode.
    dp().items["auth-session"] = R"({"accessToken":"a","refreshToken":"r","expiresAt":"soon","userId":"u","email":""})";
    EXPECT_EQ(store.loadSessionState(), Load::unavailable(Keychain::kDecode));
    EXPECT_TRUE(keychain.has("auth-session", Store::dataProtection)); // neither repaired nor deleted
}

TEST_F(SessionStorageTest, OldPlainFileIsMovedIntoTheKeychainAndDeleted)
{
    // The old file's session is moved into the data-protection store, and the file is removed.
    put("session.json", bytes(kSession));
    EXPECT_EQ(store.loadSessionState(), Load::signedIn(kSession));
    EXPECT_FALSE(exists("session.json"));
    EXPECT_EQ(dp().items.at("auth-session"), bytes(kSession));
}

TEST_F(SessionStorageTest, OldPlainFileIsDeletedEvenWhenTheKeychainRefusesIt)
{
    // Even when the keychain refuses the copy, the file's session is returned and the file still
    // deleted. A file that holds no session reads as signed out, is deleted, and is never kept as
    // a .corrupt- copy.
    put("session.json", bytes(kSession));
    dp().storeFailure = Keychain::kInteractionNotAllowed;
    EXPECT_EQ(store.loadSessionState(), Load::signedIn(kSession));
    EXPECT_FALSE(exists("session.json"));

    put("session.json", "not a session");
    EXPECT_EQ(store.loadSessionState(), Load::signedOut());
    EXPECT_FALSE(exists("session.json"));
    EXPECT_TRUE(setAside("session.json").empty()); // tokens are never copied elsewhere
}

TEST_F(SessionStorageTest, ClearRemovesBothStoresAndTheOldFile)
{
    // Plants the session in all three places to show that clearing reaches each one.
    dp().items["auth-session"] = bytes(kSession);
    legacy().items["auth-session"] = bytes(kSession);
    put("session.json", bytes(kSession));
    store.clearSession();
    EXPECT_FALSE(keychain.has("auth-session", Store::dataProtection));
    EXPECT_FALSE(keychain.has("auth-session", Store::legacy));
    EXPECT_FALSE(exists("session.json"));
    // deleteItem reports success when there was nothing to delete.
    EXPECT_TRUE(keychain.deleteItem("auth-session")); // nothing there counts as deleted
}

TEST(SessionLoadTest, Equality)
{
    // classify maps a keychain read to a SessionLoad without any store. Key order, 5 against 5.0
    // and an extra key leave the result equal.
    const auto a = SessionStore::classify(Keychain::Read::found(
        R"({"accessToken":"a","refreshToken":"r","expiresAt":5,"userId":"u","email":"e"})"));
    const auto b = SessionStore::classify(Keychain::Read::found(
        R"({"email":"e","userId":"u","expiresAt":5.0,"refreshToken":"r","accessToken":"a","extra":1})"));
    EXPECT_EQ(a.kind, Load::Kind::signedIn);
    EXPECT_EQ(a, b);
    auto other = *a.session;
    other.email = "f";
    EXPECT_NE(a, Load::signedIn(other));
    // NaN never equals itself, so a field-by-field compare would fail here; the expectation pins
    // that two unencodable sessions still compare equal to each other.
    auto broken = other;
    broken.expiresAt = std::nan("");
    auto brokenToo = broken;
    brokenToo.userId = "v";
    EXPECT_EQ(Load::signedIn(broken), Load::signedIn(brokenToo)); // neither encodes
    EXPECT_NE(Load::signedIn(broken), a);
    // Unavailable results compare by their status, and unavailable never equals signed out.
    EXPECT_EQ(Load::unavailable(-25308), Load::unavailable(-25308));
    EXPECT_NE(Load::unavailable(-25308), Load::unavailable(-26275));
    EXPECT_NE(Load::unavailable(-25300), Load::signedOut());
    EXPECT_EQ(SessionStore::classify(Keychain::Read::missing()), Load::signedOut());
    EXPECT_EQ(SessionStore::classify(Keychain::Read::failed(-25308)), Load::unavailable(-25308));
}

TEST_F(SessionStorageTest, ASignOutTheKeychainRefusedIsNeverReadBackAndIsRetried)
{
    // A sign-out whose keychain delete was refused leaves the item in place. Later loads must
    // still report signed out and try the delete again: two remove calls means one from
    // clearSession and one from the load. Once the keychain allows it the item goes, and a new
    // sign-in loads normally, so the pending sign-out outlives the failed delete but does not
    // block later sessions.
    ASSERT_TRUE(store.saveSession(kSession));
    dp().removeFailure = Keychain::kInteractionNotAllowed;
    store.clearSession();
    ASSERT_TRUE(dp().items.count("auth-session")) << "the keychain kept the item";
    EXPECT_EQ(store.loadSessionState(), Load::signedOut()) << "the signed-out session is not restored";
    EXPECT_EQ(dp().removeCalls, 2) << "the load tried the deletion again";

    dp().removeFailure.reset();
    EXPECT_EQ(store.loadSessionState(), Load::signedOut());
    EXPECT_FALSE(dp().items.count("auth-session")) << "gone once the keychain lets it go";
    ASSERT_TRUE(store.saveSession(kSession));
    EXPECT_EQ(store.loadSessionState(), Load::signedIn(kSession)) << "a new sign-in is read as usual";
}

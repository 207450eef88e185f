/*
 * Tests the store's preferences file, its device id and its date encoding. A parameter table
 * plants prefs.json in assorted shapes and checks three things: what the getters read, the exact
 * file after one setter, and whether the old text was kept under a .corrupt- name. Further tests
 * cover folder and file permissions, a store built with no folder, dates stored as seconds since
 * 2001, and the validation of device.json.
 */
#include "StoreFixture.h"

#include "records/ReferenceDate.h"

#include <regex>
#include <sys/stat.h>

using namespace std::chrono;
using nlohmann::json;

namespace {

// afterSoundOff is the whole file, so it also shows which planted keys were dropped on rewrite.
struct DecodeCase {
    const char* name;
    std::optional<std::string> file; // nothing: no file
    bool notificationsRead;          // what the getter answers
    json afterSoundOff;              // the whole file after setSoundEnabled(false)
    bool setAside;                   // the old file was kept beside it
};

// A missing or empty file is an ordinary first run and is not set aside. Any parse or type error,
// even one nested inside a map, discards the whole file, so notifications fall back to true and
// the old text is kept aside. A null optional counts as absent, and an unknown key is dropped on
// write without setting anything aside.
const DecodeCase kDecodeCases[] = {
    {"missing file", std::nullopt, true, {{"notificationsEnabled", true}, {"soundEnabled", false}}, false},
    {"empty file", "", true, {{"notificationsEnabled", true}, {"soundEnabled", false}}, false},
    {"not JSON", "{notificationsEnabled", true, {{"notificationsEnabled", true}, {"soundEnabled", false}}, true},
    {"required key missing", "{}", true, {{"notificationsEnabled", true}, {"soundEnabled", false}}, true},
    {"not an object", "[true]", true, {{"notificationsEnabled", true}, {"soundEnabled", false}}, true},
    {"number for a Boolean", R"({"notificationsEnabled":false,"blockEnabled":1})", true,
        {{"notificationsEnabled", true}, {"soundEnabled", false}}, true},
    {"Boolean for a string", R"({"notificationsEnabled":false,"theme":true})", true,
        {{"notificationsEnabled", true}, {"soundEnabled", false}}, true},
    {"wrong type inside a map", R"({"notificationsEnabled":false,"displayNameByUser":{"u":7}})", true,
        {{"notificationsEnabled", true}, {"soundEnabled", false}}, true},
    {"null optional reads as absent", R"({"notificationsEnabled":false,"blockEnabled":null})", false,
        {{"notificationsEnabled", false}, {"soundEnabled", false}}, false},
    {"unknown key dropped on write", R"({"notificationsEnabled":false,"futureKey":[1,2]})", false,
        {{"notificationsEnabled", false}, {"soundEnabled", false}}, false},
};

void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

class StoreDecodeTest : public StoreFixture, public ::testing::WithParamInterface<DecodeCase> {};

} // namespace

TEST_P(StoreDecodeTest, ReadsAndRewritesPrefs)
{
    const auto& c = GetParam();
    // The missing-file row plants nothing.
    if (c.file) put("prefs.json", *c.file);
    EXPECT_EQ(store.notificationsEnabled(), c.notificationsRead);
    // blockEnabled reads true in every row, including those that plant it as 1 or null.
    EXPECT_TRUE(store.blockEnabled());

    // The setter forces a write, so the resulting file and any set-aside copy can be checked.
    store.setSoundEnabled(false);
    EXPECT_EQ(read("prefs.json"), c.afterSoundOff);
    const auto aside = setAside("prefs.json");
    if (c.setAside) {
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0], *c.file);
    } else {
        EXPECT_TRUE(aside.empty());
    }
}

// gtest test names allow only letters, digits and underscores, so every other character becomes an
// underscore.
INSTANTIATE_TEST_SUITE_P(Cases, StoreDecodeTest, ::testing::ValuesIn(kDecodeCases), [](const auto& info) {
    return std::regex_replace(info.param.name, std::regex("[^A-Za-z0-9]"), "_");
});

using SessionStoreTest = StoreFixture;

TEST_F(SessionStoreTest, DamagedFilesAreKeptUnderATimestampedName)
{
    // The virtual clock does not move between these two writes, so both damaged files are set
    // aside within the same second. setAside sorts by name, so the expected order shows the
    // counter sorts after the plain timestamp.
    put("prefs.json", "garbage one");
    store.setSoundEnabled(false);
    put("prefs.json", "garbage two");
    store.setSoundEnabled(true); // same second: the second copy gets a counter

    EXPECT_TRUE(exists("prefs.json.corrupt-20260101T090000Z"));
    EXPECT_EQ(setAside("prefs.json"), (std::vector<std::string>{"garbage one", "garbage two"}));
    EXPECT_EQ(read("prefs.json").at("soundEnabled"), true);
}

TEST_F(SessionStoreTest, CreatesAPrivateFolderAndPrivateFiles)
{
    // Masks off the file-type bits to compare only the permissions: 0700 for the folder, 0600 for
    // files.
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    store.setBlockEnabled(false);
    ASSERT_EQ(::stat((dir / "prefs.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SessionStoreTest, WithoutAFolderEverythingReadsAsDefaultAndNothingIsWritten)
{
    // An empty folder path drops writes and reads defaults, yet a device id is still produced in
    // memory.
    SessionStore homeless("auth-session", {}, keychain, queue.clock());
    homeless.setBlockEnabled(false);
    EXPECT_TRUE(homeless.blockEnabled());
    EXPECT_FALSE(homeless.deviceId().empty());
    // Not in the working folder either: an empty folder must not mean "here".
    EXPECT_FALSE(std::filesystem::exists("prefs.json"));
    EXPECT_FALSE(std::filesystem::exists("device.json"));
}

TEST_F(SessionStoreTest, DatesAreSecondsSince2001)
{
    // ReferenceDate counts seconds from 2001-01-01 UTC, so ten seconds after that moment is stored
    // as 10.0.
    const WallTime tenPast = sys_days{year{2001} / January / 1} + 10s;
    store.markGuidedSince("u", tenPast);
    EXPECT_EQ(read("prefs.json")["guidedByUser"]["u"]["guidedSince"], 10.0);
    EXPECT_EQ(store.guidedState("u").guidedSince, tenPast);

    // A date read back and handed in again is the same date.
    const WallTime odd = queue.now() + nanoseconds(123'456'789);
    store.setNextAsk("u", odd);
    const auto stored = store.guidedState("u").nextAsk;
    ASSERT_TRUE(stored);
    EXPECT_EQ(ReferenceDate::seconds(*stored), ReferenceDate::seconds(odd));
}

namespace {
// "mac-" followed by exactly eight uppercase hexadecimal digits.
const std::regex kDeviceIdForm("mac-[0-9A-F]{8}");
}

TEST_F(SessionStoreTest, DeviceIdIsMadeOnceAndKept)
{
    // The first call makes an id and writes it to device.json.
    const std::string id = store.deviceId();
    EXPECT_TRUE(std::regex_match(id, kDeviceIdForm)) << id;
    EXPECT_EQ(read("device.json"), (json{{"id", id}}));

    std::filesystem::remove(dir / "device.json");
    EXPECT_EQ(store.deviceId(), id); // kept in memory: the file is not read or written again
    EXPECT_FALSE(exists("device.json"));

    // A fresh store reads the file back and reuses the id.
    put("device.json", json{{"id", id}});
    SessionStore nextRun("auth-session", dir, keychain, queue.clock());
    EXPECT_EQ(nextRun.deviceId(), id);
}

TEST_F(SessionStoreTest, DeviceIdOfAnotherFormIsReplaced)
{
    // Each row builds a fresh store over the planted file. Anything but the exact form, lower-case
    // hex included, gets a new id, which is then written back.
    struct Case {
        const char* name;
        std::string file;
        bool kept;
    } cases[] = {
        {"well formed", R"({"id":"mac-0A1B2C3D"})", true},
        {"empty", R"({"id":""})", false},
        {"lower case", R"({"id":"mac-0a1b2c3d"})", false},
        {"too short", R"({"id":"mac-0A1B"})", false},
        {"no prefix", R"({"id":"0A1B2C3D0A1B"})", false},
        {"not a string", R"({"id":12})", false},
    };
    for (const auto& c : cases) {
        put("device.json", c.file);
        SessionStore fresh("auth-session", dir, keychain, queue.clock());
        const std::string id = fresh.deviceId();
        if (c.kept) {
            EXPECT_EQ(id, "mac-0A1B2C3D") << c.name;
        } else {
            EXPECT_TRUE(std::regex_match(id, kDeviceIdForm)) << c.name << ": " << id;
            EXPECT_EQ(read("device.json"), (json{{"id", id}})) << c.name;
        }
    }
}

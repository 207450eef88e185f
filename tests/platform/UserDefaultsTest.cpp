/*
 * Tests boolean reading of defaults values, change notices and a file-backed store. Numbers read
 * true when non-zero. Strings such as YES, t or true read true, as do strings holding a non-zero
 * number after spaces or a sign, while zeros only, empty, a bare sign or no read false. The fake
 * store notifies only when a key's value or type changes, and stops once the subscription is
 * reset. The live store keeps each value's type across instances, rereads the file when its
 * modification time moves, reads unreadable JSON as empty and keeps a copy of such a file beside
 * the next write.
 */
#include "FakeUserDefaults.h"
#include "TempFolder.h"
#include "platform/AtomicFile.h"
#include "platform/LiveUserDefaults.h"

#include <gtest/gtest.h>

struct BoolCase {
    const char* name;
    DefaultsValue value;
    bool reading;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const BoolCase& c, std::ostream* out) { *out << c.name; }

class BoolReadingTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(BoolReadingTest, ReadsAsTheDefaultsDo)
{
    EXPECT_EQ(UserDefaults::boolReading(GetParam().value), GetParam().reading);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoolReadingTest,
    ::testing::Values(
        BoolCase{"True", true, true},
        BoolCase{"False", false, false},
        BoolCase{"IntegerZero", std::int64_t{0}, false},
        BoolCase{"IntegerTwo", std::int64_t{2}, true},
        BoolCase{"DoubleHalf", 0.5, true},
        BoolCase{"StringYES", std::string("YES"), true},
        BoolCase{"StringPaddedZerosThenDigit", std::string(" 0012"), true},
        BoolCase{"StringMinusOne", std::string("-1"), true},
        BoolCase{"StringNo", std::string("no"), false},
        BoolCase{"StringT", std::string("t"), true},
        BoolCase{"StringTrue", std::string("true"), true},
        BoolCase{"StringZero", std::string("000"), false},
        BoolCase{"StringEmpty", std::string(""), false},
        BoolCase{"StringSignOnly", std::string("+"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserDefaultsTest, NotifiesOnlyOnRealChange)
{
    FakeUserDefaults defaults;
    std::vector<std::string> changed;
    auto sub = defaults.onChanged([&](const std::string& key) { changed.push_back(key); });
    defaults.set("A", true);
    defaults.set("A", true);
    defaults.set("A", std::string("true")); // another type is another value
    defaults.remove("A");
    // Removing a key that is already gone is no change, so only three notices arrive in all.
    defaults.remove("A");
    EXPECT_EQ(changed, (std::vector<std::string>{"A", "A", "A"}));
    sub.reset();
    defaults.set("B", 1);
    EXPECT_EQ(changed.size(), 3u);
}

TEST(LiveUserDefaultsTest, KeepsTypesAcrossInstancesAndSeesHandEdits)
{
    TempFolder temp;
    const auto file = temp / "config/defaults.json";
    {
        LiveUserDefaults defaults(file);
        defaults.set("Flag", true);
        defaults.set("Text", "true");
        defaults.set("Count", 3);
        defaults.set("Ratio", 1.0);
    }
    LiveUserDefaults reopened(file);
    EXPECT_EQ(reopened.object("Flag"), DefaultsValue(true));
    EXPECT_EQ(reopened.object("Text"), DefaultsValue(std::string("true")));
    EXPECT_EQ(reopened.object("Count"), DefaultsValue(std::int64_t{3}));
    EXPECT_EQ(reopened.object("Ratio"), DefaultsValue(1.0));
    EXPECT_FALSE(reopened.has("Missing"));

    // An edit by hand counts at the next read; a damaged file reads as empty.
    ASSERT_TRUE(AtomicFile::write(file, R"({"Flag": false, "Extra": [1]})"));
    // The modification time is moved forward so the next read sees the file as changed and loads
    // it again.
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    EXPECT_EQ(reopened.object("Flag"), DefaultsValue(false));
    EXPECT_FALSE(reopened.has("Extra")); // not a defaults value
    ASSERT_TRUE(AtomicFile::write(file, "{broken"));
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(10));
    EXPECT_FALSE(reopened.has("Flag"));
}

TEST(LiveUserDefaultsTest, AFileThatDoesNotReadIsKeptBesideTheNextWrite)
{
    TempFolder temp;
    const auto file = temp / "defaults.json";
    // The trailing comma makes this text invalid JSON.
    const std::string handEdited = R"({"ZelkorBackendURL": "https://backend.example.com", "ZelkorWorkspaceLaunch": false,})";
    ASSERT_TRUE(AtomicFile::write(file, handEdited));
    LiveUserDefaults defaults(file);
    EXPECT_FALSE(defaults.has("ZelkorBackendURL")) << "reads as empty";
    defaults.set("Flag", true);
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(temp.path())) {
        // Collects the contents of every file whose name starts with the defaults file name
        // followed by .corrupt-, which is where the unreadable file is kept.
        if (entry.path().filename().string().rfind("defaults.json.corrupt-", 0) == 0) kept.push_back(AtomicFile::read(entry.path()).value_or(""));
    }
    EXPECT_EQ(kept, std::vector<std::string>{handEdited}) << "the URL and the switch can still be recovered";
    // A fresh instance reads the written file, so the write produced valid JSON even though the
    // file before it was damaged.
    EXPECT_EQ(LiveUserDefaults(file).object("Flag"), DefaultsValue(true));
}

/*
 * Tests the ZelkorDid record and the ZelkorDidLog that keeps and saves it: which details a note
 * keeps, how the log caps and orders its entries, how meet binds a session, which entries a
 * payload sends, the name helpers, the extension read from a server reply, and the round trip
 * through zelkordid.json. The fixture's log loads nothing and hands each save to a lambda that
 * appends a copy to `saved`, so a test can count saves. Times come from TestMainQueue's clock, so
 * now is fixed unless the test moves it.
 */
#include "StoreFixture.h"

#include "platform/ISO.h"
#include "records/ReferenceDate.h"
#include "store/ZelkorDidLog.h"

#include <date/tz.h>

using namespace std::chrono;
using nlohmann::json;
using Kind = ZelkorDid::Kind;

namespace {

class ZelkorDidLogTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    std::vector<ZelkorDid> saved;
    // The loader always returns an empty optional, so each log starts with no entries; the saver
    // keeps a copy of every record saved.
    ZelkorDidLog log{[] { return std::optional<ZelkorDid>(); }, [this](const ZelkorDid& r) { saved.push_back(r); },
        queue.clock()};

    const std::vector<ZelkorDid::Entry>& entries() const { return log.record().entries; }
};

} // namespace

TEST_F(ZelkorDidLogTest, DetailRules)
{
    // `added` says whether the note lands as an entry; `stored` is that entry's detail afterwards.
    struct Case {
        const char* name;
        Kind kind;
        std::optional<std::string> detail;
        bool added;
        std::optional<std::string> stored;
    } cases[] = {
        {"required detail blank", Kind::caught, " \n\t ", false, std::nullopt},
        {"required detail missing", Kind::opened, std::nullopt, false, std::nullopt},
        {"detail dropped for a kind without one", Kind::resumed, "by hand", true, std::nullopt},
        {"optional detail absent", Kind::putAway, std::nullopt, true, std::nullopt},
        {"blanks collapsed", Kind::hidApp, "  Slack \t  Desktop\n", true, "Slack Desktop"},
        {"cut to 80 characters", Kind::caught, std::string(100, 'x'), true, std::string(80, 'x')},
    };
    for (const auto& c : cases) {
        // clear may save on its own, so `saved` is emptied after it and the count below sees only
        // the note's save.
        log.clear();
        saved.clear();
        log.note(c.kind, c.detail);
        EXPECT_EQ(saved.size(), 1u) << c.name; // saved whether or not anything was added
        ASSERT_EQ(entries().size(), c.added ? 1u : 0u) << c.name;
        if (c.added) {
            EXPECT_EQ(entries()[0].detail, c.stored) << c.name;
        }
    }
}

TEST_F(ZelkorDidLogTest, KeepsTheFortyLatestInTimeOrder)
{
    const WallTime t0 = queue.now();
    // Forty entries, one second apart from t0 to t0 + 39s, fill the log to its cap.
    for (int i = 0; i < 40; ++i) log.note(Kind::resumed, std::nullopt, t0 + seconds(i));
    log.note(Kind::pausedIdle, std::nullopt, t0 - 1s); // older than all: itself dropped
    EXPECT_EQ(entries().size(), 40u);
    // Entries are kept oldest first, so the front is still t0.
    EXPECT_EQ(entries().front().at, t0);

    log.note(Kind::stillThereAsked, std::nullopt, t0 + 10s); // equal times keep the order added
    // The forty-first entry pushes out the oldest at t0, so t0 + 1s moves to the front. Indices 0
    // to 8 hold t0 + 1s to t0 + 9s, index 9 is the earlier entry at t0 + 10s and index 10 the new
    // one with the same time.
    EXPECT_EQ(entries().front().at, t0 + 1s);
    EXPECT_EQ(entries()[9].kind, Kind::resumed);
    EXPECT_EQ(entries()[10].kind, Kind::stillThereAsked);
}

TEST_F(ZelkorDidLogTest, MeetBindsOnce)
{
    const WallTime start = queue.now() - 5min;
    log.note(Kind::resumed);
    // A new session id replaces every entry with one started entry at the given start; meeting the
    // same id again changes nothing, so the entry keeps `start` and only the note and the first
    // meet were saved.
    log.meet("s1", start);
    log.meet("s1", start + 1min);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].kind, Kind::started);
    EXPECT_EQ(entries()[0].at, start);
    EXPECT_EQ(saved.size(), 2u);

    log.note(Kind::pausedByUser);
    // Another session id again drops what was there; with no start given, the started entry is
    // stamped with the clock's now.
    log.meet("s2", std::nullopt);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(entries()[0].at, queue.now());
    EXPECT_EQ(log.record().sessionId, "s2");
}

TEST_F(ZelkorDidLogTest, PayloadTakesTodayUnlessASessionIsLive)
{
    const auto* berlin = date::locate_zone("Europe/Berlin");
    // 2026-01-01 09:00 UTC is 10:00 in Berlin; yesterday there ends at 23:00 UTC.
    const WallTime now = queue.now();
    // Twenty entries from now - 11h back to now - 11h - 19min, all on the previous Berlin day by
    // the comment above.
    for (int i = 0; i < 20; ++i) log.note(Kind::resumed, std::nullopt, now - 11h - minutes(i));
    // Without a live session only entries from today in the given zone are sent, so none here.
    EXPECT_TRUE(log.record().payload(now, false, *berlin).empty());

    const auto live = log.record().payload(now, true, *berlin);
    // With a live session the payload does not stop at today but holds at most 12 of the 20
    // entries.
    ASSERT_EQ(live.size(), 12u);
    // Newest first, with times in milliseconds since the epoch.
    EXPECT_EQ(live[0]["at"], duration_cast<milliseconds>((now - 11h).time_since_epoch()).count());
    EXPECT_GT(live[0]["at"], live[1]["at"]);

    log.note(Kind::overtimeAsked, std::nullopt, now - 9h - 30min); // 00:30 in Berlin: today
    EXPECT_EQ(log.record().payload(now, false, *berlin).size(), 1u);
    EXPECT_TRUE(log.record().payload(now, false, *date::locate_zone("UTC")).empty()); // 23:30 of yesterday there
}

TEST(ZelkorDidTest, PayloadDetailsAndTimes)
{
    ZelkorDid did;
    const WallTime t = WallTime(seconds(1'767'261'600)) + microseconds(1500); // 1.5 ms: rounds away from zero
    // Only the extended note's plain "15" comes back as a number; "+15 min" and the hid_app detail
    // "1234" stay text.
    did.note(Kind::extended, "15", t);
    did.note(Kind::extended, "+15 min", t + 1s);
    did.note(Kind::hidApp, "1234", t + 2s);
    const auto p = did.payload(t + 3s, true, *date::locate_zone("UTC"));
    // Entries come newest first with snake_case kind names; the 1.5 ms past the whole second shows
    // as 2 in the last digits of each time.
    EXPECT_EQ(p, json::parse(R"([
        {"at": 1767261602002, "kind": "hid_app", "detail": "1234"},
        {"at": 1767261601002, "kind": "extended", "detail": "+15 min"},
        {"at": 1767261600002, "kind": "extended", "detail": 15}])"));
}

TEST(ZelkorDidTest, Names)
{
    const std::string ninety(90, 'n');
    const std::string seventyFive(75, 's');
    struct Case {
        std::vector<std::string> in;
        std::optional<std::string> out;
    } cases[] = {
        {{"Mail", "  mail ", "", "Slack"}, "Mail, Slack"},
        {{}, std::nullopt},
        {{" ", "\n"}, std::nullopt},
        {{ninety, "Slack"}, std::string(80, 'n')},
        {{seventyFive, "Figma", "X"}, seventyFive}, // stops at the first name that does not fit
        {{"Mail", "Slack", "Zoom"}, "Mail, Slack, Zoom"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZelkorDid::names(c.in), c.out);
}

TEST(ZelkorDidTest, CatchName)
{
    // A site key gives the text after "site:", an app key gives the application's name, and either
    // falls back to the label when that part is empty.
    EXPECT_EQ(ZelkorDid::catchName("site:", "", "Label"), "Label");
    EXPECT_EQ(ZelkorDid::catchName("site:youtube.com", "Chrome", "Label"), "youtube.com");
    EXPECT_EQ(ZelkorDid::catchName("app:com.tinyspeck.slackmacgap", "Slack", "Label"), "Slack");
    EXPECT_EQ(ZelkorDid::catchName("app:x", "", "Label"), "Label");
}

TEST(ZelkorDidTest, ExtendedMinutes)
{
    const WallTime previous = WallTime(seconds(1'767'261'600));
    const auto reply = [](const std::string& end) { return R"({"ok":true,"plannedEnd":")" + end + R"("})"; };
    // A new end 14 min 40 s after the previous one rounds to 15 minutes.
    const std::string plus1440s = ISO::fmt(previous + 14min + 40s);
    struct Case {
        const char* name;
        std::int64_t asked;
        std::optional<WallTime> previousEnd;
        std::optional<std::string> body;
        std::optional<std::int64_t> minutes;
    } cases[] = {
        {"rounded from the new end", 10, previous, reply(plus1440s), 15},
        {"new end without milliseconds", 10, previous, reply("2026-01-01T10:10:00Z"), 10},
        {"not ok", 10, previous, R"({"ok":false})", std::nullopt},
        {"ok missing", 10, previous, R"({"plannedEnd":"x"})", std::nullopt},
        {"not an object", 10, previous, "[true]", std::nullopt},
        {"no reply", 10, previous, std::nullopt, std::nullopt},
        {"no previous end", 10, std::nullopt, reply(plus1440s), 10},
        {"unreadable end", 10, previous, reply("soon"), 10},
        {"end moved back", 10, previous, reply(ISO::fmt(previous - 5min)), std::nullopt},
        {"nothing asked", 0, previous, R"({"ok":true})", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ZelkorDid::extendedMinutes(c.asked, c.previousEnd, c.body), c.minutes) << c.name;
}

using ZelkorDidFileTest = StoreFixture;

TEST_F(ZelkorDidFileTest, SurvivesARestartThroughItsFile)
{
    // The log saves through a SessionStore kept in the test's directory, so a second log on the
    // same store reads what the first one wrote.
    auto shared = std::make_shared<SessionStore>("auth-session", dir, keychain, queue.clock());
    {
        ZelkorDidLog log(shared, queue.clock());
        log.meet("s1", std::nullopt);
        log.note(Kind::caught, "youtube.com");
    }
    const auto file = read("zelkordid.json");
    EXPECT_EQ(file["sessionId"], "s1");
    // Times are written with ReferenceDate::seconds; entry 0 is the started entry from meet,
    // written with no detail key, and entry 1 is the note.
    EXPECT_EQ(file["entries"][1], (json{{"at", ReferenceDate::seconds(queue.now())}, {"kind", "caught"}, {"detail", "youtube.com"}}));
    EXPECT_FALSE(file["entries"][0].contains("detail"));

    ZelkorDidLog again(shared, queue.clock());
    EXPECT_EQ(again.record().entries.size(), 2u);
    // Clearing writes a file with an empty entries array and no sessionId.
    again.clear();
    EXPECT_EQ(read("zelkordid.json"), (json{{"entries", json::array()}}));
}

TEST_F(ZelkorDidFileTest, AnUnknownKindEmptiesTheLogAndTheFileIsSetAside)
{
    // An entry whose kind is not known makes the whole record unreadable.
    const std::string text = R"({"sessionId":"s1","entries":[{"at":1,"kind":"teleported"}]})";
    put("zelkordid.json", text);
    auto shared = std::make_shared<SessionStore>("auth-session", dir, keychain, queue.clock());
    ZelkorDidLog log(shared, queue.clock());
    // The log starts from an empty record instead of keeping the entries it could read.
    EXPECT_EQ(log.record(), ZelkorDid{});
    log.note(Kind::resumed);
    // After the next note is saved, the unreadable text is found set aside exactly once and
    // unchanged.
    EXPECT_EQ(setAside("zelkordid.json"), std::vector<std::string>{text});
}

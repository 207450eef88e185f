/*
 * Tests the store's smaller record files: flags with one-shot stings, the onboarding record, the
 * in-flight checkpoint, drift stats, restricted and vouched subjects, the reminder schedule, and
 * per-user pick-up ledgers. Each test plants or reads files through fixture helpers and moves the
 * virtual clock with queue.advanceBy, while t0() converts the current time into the reference
 * seconds stored on disk. Together the tests pin which damage is ignored, which is set aside, and
 * when a file is rewritten.
 */
#include "StoreFixture.h"

#include "records/ReferenceDate.h"

using namespace std::chrono;
using nlohmann::json;
using Sting = SessionStore::StingKind;

namespace {

class StoreRecordsTest : public StoreFixture {
protected:
    // Now as seconds since 2001, the number expected in "at", "start" and "lastSeen" keys.
    double t0() { return ReferenceDate::seconds(queue.now()); }
};

} // namespace

// ---- Flags and one-shot claims

TEST_F(StoreRecordsTest, EachStingIsClaimedOnceUntilTheFirstRunIsReset)
{
    // Each kind can be claimed only once, and the kinds are independent of one another.
    EXPECT_TRUE(store.claimSting(Sting::firstRun));
    EXPECT_FALSE(store.claimSting(Sting::firstRun));
    EXPECT_TRUE(store.claimSting(Sting::complete));
    EXPECT_TRUE(store.claimSting(Sting::day7));
    EXPECT_FALSE(store.claimSting(Sting::day7));
    EXPECT_TRUE(store.claimMilestone("u", "mac_first_launch"));

    store.writeOnboardRecord("a", "b", "c");
    // The reset removes flags.json and the onboarding record, so stings can be claimed again.
    // Milestones live in prefs.json and stay claimed.
    store.resetFirstRunFlags();
    EXPECT_FALSE(exists("flags.json"));
    EXPECT_FALSE(store.readOnboardRecord());
    EXPECT_TRUE(store.claimSting(Sting::firstRun));
    EXPECT_FALSE(store.claimMilestone("u", "mac_first_launch")); // prefs.json is left alone
}

TEST_F(StoreRecordsTest, FlagsFileForms)
{
    // An object without permissionsOnboarded equals the default Flags, and the first write fills
    // that key in as false.
    put("flags.json", "{}"); // lacks permissionsOnboarded: the fresh record
    EXPECT_EQ(store.readFlags(), SessionStore::Flags{});
    store.setRhythmRevealSeen();
    EXPECT_EQ(read("flags.json"), (json{{"permissionsOnboarded", false}, {"rhythmRevealSeen", true}}));

    // The written file holds permissionsOnboarded plus only the flags that are set; a false flag
    // counts as not yet claimed.
    put("flags.json", json{{"permissionsOnboarded", true}, {"stungDay7", false}});
    EXPECT_TRUE(store.claimSting(Sting::day7)); // false means not yet
    EXPECT_EQ(read("flags.json"), (json{{"permissionsOnboarded", true}, {"stungDay7", true}}));
}

// ---- Onboarding record

TEST_F(StoreRecordsTest, OnboardRecordIsSavedStampedAndReplaced)
{
    // With no record on disk, marking it pushed writes nothing.
    store.markOnboardRecordPushed();
    EXPECT_FALSE(exists("onboard.json")); // nothing to stamp

    // Strings are stored exactly as given, spaces and an empty string included, and "at" is
    // stamped with the current time.
    store.writeOnboardRecord(" late ", "", "writing");
    EXPECT_EQ(read("onboard.json"), (json{{"slipped", " late "}, {"breaks", ""}, {"kind", "writing"}, {"at", t0()}}));

    // Moves the clock on a minute so the push stamp differs from the record's time. t0() now reads
    // the later time, so the record's "at" is t0() - 60.
    queue.advanceBy(60s);
    store.markOnboardRecordPushed();
    auto record = store.readOnboardRecord();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->slipped, " late ");
    EXPECT_EQ(ReferenceDate::seconds(record->at), t0() - 60);
    EXPECT_EQ(record->pushedAt, queue.now());

    // A new record replaces the old one whole, which also clears pushedAt.
    store.writeOnboardRecord("x", "y", "z");
    EXPECT_FALSE(store.readOnboardRecord()->pushedAt);
}

TEST_F(StoreRecordsTest, OnboardRecordMissingARequiredKeyIsNoRecord)
{
    // Without "at" the file is not a record, so marking it pushed does not stamp it.
    put("onboard.json", json{{"slipped", "a"}, {"breaks", "b"}, {"kind", "c"}});
    EXPECT_FALSE(store.readOnboardRecord());
    store.markOnboardRecordPushed();
    EXPECT_FALSE(read("onboard.json").contains("pushedAt"));
}

// ---- In-flight segment and drift counts

TEST(InFlightTest, RecoveryWindowIsTwentySecondsUpToADay)
{
    // Recoverable only when lastSeen - start is at least 20 s and under 86400 s: 19.9 s fails,
    // 86399.9 s passes, and a negative span fails.
    struct Case {
        duration<double> span;
        bool recoverable;
    } cases[] = {{19.9s, false}, {20s, true}, {86399.9s, true}, {86400s, false}, {-30s, false}};
    for (const auto& c : cases) {
        SessionStore::InFlight f;
        f.start = WallTime(seconds(1'800'000'000));
        f.lastSeen = f.start + duration_cast<system_clock::duration>(c.span);
        EXPECT_EQ(f.recoverable(), c.recoverable) << c.span.count();
    }
}

TEST_F(StoreRecordsTest, InFlightCheckpointRoundTripsAndClears)
{
    // On disk, dates become reference seconds, idle stays a double and chars an integer.
    SessionStore::InFlight f;
    f.bundle = "com.google.Chrome";
    f.start = queue.now();
    f.lastSeen = queue.now() + 20s;
    f.idle = 1.5;
    f.chars = 42;
    store.writeInFlight(f);
    EXPECT_EQ(read("inflight.json"), (json{{"bundle", "com.google.Chrome"}, {"start", t0()}, {"lastSeen", t0() + 20},
                                         {"idle", 1.5}, {"chars", 42}}));
    EXPECT_EQ(store.readInFlight(), f);
    store.clearInFlight();
    EXPECT_FALSE(store.readInFlight());
    store.clearInFlight(); // a missing file is fine
}

TEST_F(StoreRecordsTest, InFlightWithoutLastSeenIsNoCheckpointAndStaysOnDisk)
{
    // A checkpoint without lastSeen reads as none, and the file is neither deleted nor set aside.
    put("inflight.json", json{{"start", 10.0}});
    EXPECT_FALSE(store.readInFlight());
    EXPECT_TRUE(exists("inflight.json"));
}

// The checkpoint is written every few seconds: a damaged file found there
// is set aside by the first write, and the writes after it put their own
// file down whole again and again.
TEST_F(StoreRecordsTest, ADamagedCheckpointIsSetAsideOnceAndWritesGoOn)
{
    put("inflight.json", "garbage");
    SessionStore::InFlight f;
    f.start = queue.now();
    for (int n = 1; n <= 3; ++n) {
        f.lastSeen = queue.now() + std::chrono::seconds(20 + 5 * n);
        store.writeInFlight(f);
        // Each write is read back straight away, and across three writes only one copy of the
        // damaged text is kept.
        EXPECT_EQ(store.readInFlight(), f) << n;
    }
    EXPECT_EQ(setAside("inflight.json"), (std::vector<std::string>{"garbage"}));
    store.clearInFlight();
    store.writeInFlight(f); // after a clear, no file at all
    EXPECT_EQ(store.readInFlight(), f);
}

TEST_F(StoreRecordsTest, DriftStatsNeedBothKeys)
{
    // No file reads as none, and so does a day without a count or a count with a fraction.
    EXPECT_FALSE(store.readDriftStats());
    store.writeDriftStats("2026-01-01", 2);
    EXPECT_EQ(store.readDriftStats(), (SessionStore::DriftStats{"2026-01-01", 2}));
    put("driftstats.json", json{{"day", "2026-01-01"}});
    EXPECT_FALSE(store.readDriftStats());
    put("driftstats.json", json{{"day", "2026-01-01"}, {"count", 2.5}});
    EXPECT_FALSE(store.readDriftStats());
}

// ---- Restricted and vouched subjects

TEST_F(StoreRecordsTest, RestrictedSubjectsAreLowercasedPerCommitment)
{
    // Subjects are lowercased, but commitment ids are compared exactly, so C1 is not c1.
    store.restrict("c1", "Site:YouTube.com");
    EXPECT_TRUE(store.isRestricted("c1", "site:youtube.COM"));
    EXPECT_FALSE(store.isRestricted("C1", "site:youtube.com"));
    EXPECT_FALSE(store.isRestricted("c2", "site:youtube.com"));
    EXPECT_EQ(store.restrictedSubjects("c1"), (std::vector<std::string>{"site:youtube.com"}));

    // An empty commitment or an empty subject is ignored, so the file still holds only c1.
    store.restrict("", "app:x");
    store.restrict("c1", "");
    EXPECT_EQ(read("restricted.json"), (json{{"subjects", {{"c1", {"site:youtube.com"}}}}}));
}

TEST_F(StoreRecordsTest, FortyFirstSubjectDropsTheFirst)
{
    // Each commitment keeps at most 40 subjects and drops the oldest first: 41 restricts leave s1
    // to s40.
    for (int i = 0; i < 41; ++i) store.restrict("c", "s" + std::to_string(i));
    const auto list = store.restrictedSubjects("c");
    ASSERT_EQ(list.size(), 40u);
    EXPECT_EQ(list.front(), "s1");
    EXPECT_EQ(list.back(), "s40");

    // Restricting a subject already listed keeps its place rather than moving it to the end.
    store.restrict("c", "s5"); // already there: stays in place
    EXPECT_EQ(store.restrictedSubjects("c"), list);
}

TEST_F(StoreRecordsTest, RestrictWithdrawsAVouchButVouchLeavesARestriction)
{
    // Vouching lowercases the subject, trims whitespace from the reason, and files the reason
    // under "commitment|subject".
    store.vouch("c", "App:Figma", "  design review\n");
    EXPECT_TRUE(store.hasVouched("c", "app:figma"));
    EXPECT_EQ(read("vouched.json")["reasons"], (json{{"c|app:figma", "design review"}}));

    // Restricting removes the vouch and its reason, leaving an empty list for c.
    store.restrict("c", "app:figma");
    EXPECT_FALSE(store.hasVouched("c", "app:figma"));
    EXPECT_EQ(read("vouched.json"), (json{{"subjects", {{"c", json::array()}}}, {"reasons", json::object()}}));

    // Vouching does not lift a restriction, so both hold at once; an empty reason is allowed.
    store.vouch("c", "app:figma", "");
    EXPECT_TRUE(store.isRestricted("c", "app:figma"));
    EXPECT_TRUE(store.hasVouched("c", "app:figma"));
}

TEST_F(StoreRecordsTest, ReasonsAreTrimmedCutAndKeptUntilReplaced)
{
    // A reason is cut to 200 characters. A blank reason keeps the earlier one, and a new non-blank
    // reason replaces it.
    store.vouch("c", "site:docs.google.com", std::string(250, 'r'));
    EXPECT_EQ(read("vouched.json")["reasons"]["c|site:docs.google.com"], std::string(200, 'r'));
    store.vouch("c", "site:docs.google.com", "   ");
    EXPECT_EQ(read("vouched.json")["reasons"]["c|site:docs.google.com"], std::string(200, 'r'));
    store.vouch("c", "site:docs.google.com", "the brief");
    EXPECT_EQ(read("vouched.json")["reasons"]["c|site:docs.google.com"], "the brief");
}

TEST_F(StoreRecordsTest, ReasonCapDropsTheOldestReason)
{
    // 200 reasons, oldest first; newer subjects sort first, so a cut by key
    // order would drop the newest instead.
    nlohmann::ordered_json reasons = nlohmann::ordered_json::object();
    // ordered_json keeps insertion order, so the file lists s300 first, down to s101. Adding s100
    // makes 201 reasons, and the cap of 200 removes s300, the first in file order.
    for (int i = 300; i > 100; --i) reasons["c|s" + std::to_string(i)] = "why";
    put("vouched.json", nlohmann::ordered_json{{"subjects", {{"c", json::array()}}}, {"reasons", reasons}}.dump());

    store.vouch("c", "s100", "newest");
    auto kept = read("vouched.json")["reasons"];
    EXPECT_EQ(kept.size(), 200u);
    EXPECT_FALSE(kept.contains("c|s300")); // the oldest went
    EXPECT_TRUE(kept.contains("c|s299"));
    EXPECT_EQ(kept["c|s100"], "newest");

    // Replacing s299's reason makes it the newest, so the next reason added pushes out s298
    // instead.
    store.vouch("c", "s299", "again"); // a replaced reason becomes the newest
    store.vouch("c", "s99", "more");
    kept = read("vouched.json")["reasons"];
    EXPECT_TRUE(kept.contains("c|s299"));
    EXPECT_FALSE(kept.contains("c|s298"));
}

TEST_F(StoreRecordsTest, UnvouchOfAnUnvouchedSubjectWritesNothing)
{
    // b is not vouched under c, so unvouching it must not rewrite the file even though a stale
    // reason for c|b exists; the marker key proves the file was left alone.
    put("vouched.json", json{{"subjects", {{"c", {"a"}}}}, {"reasons", {{"c|b", "stale"}}}, {"marker", 1}});
    store.unvouch("c", "b");
    EXPECT_TRUE(read("vouched.json").contains("marker"));
}

TEST_F(StoreRecordsTest, DamagedRestrictedFileIsReplacedByTheFirstRestrict)
{
    // c maps to a string instead of a list, so nothing reads as restricted. The first restrict
    // sets the file aside and writes one holding only the new subject.
    put("restricted.json", json{{"subjects", {{"c", "not a list"}}}});
    EXPECT_FALSE(store.isRestricted("c", "not a list"));
    store.restrict("c", "app:x");
    EXPECT_EQ(read("restricted.json"), (json{{"subjects", {{"c", {"app:x"}}}}}));
    EXPECT_EQ(setAside("restricted.json").size(), 1u);
}

// ---- Reminder schedule and pick-up ledgers

TEST_F(StoreRecordsTest, ScheduleKeepsOneDaysKeys)
{
    // A key repeated on the same day is stored once, in first-fired order. A different day, even
    // an earlier one, replaces the whole list.
    store.markReminderFired("c1@09:00", "2026-01-01");
    store.markReminderFired("c2@10:00", "2026-01-01");
    store.markReminderFired("c1@09:00", "2026-01-01");
    EXPECT_EQ(store.readSchedule(), (SessionStore::ScheduleRecord{"2026-01-01", {"c1@09:00", "c2@10:00"}}));

    store.markReminderFired("c3@08:00", "2026-01-02"); // a new day drops the old keys
    EXPECT_EQ(store.readSchedule(), (SessionStore::ScheduleRecord{"2026-01-02", {"c3@08:00"}}));
    store.markReminderFired("c1@09:00", "2026-01-01"); // days compare for equality only
    EXPECT_EQ(store.readSchedule(), (SessionStore::ScheduleRecord{"2026-01-01", {"c1@09:00"}}));
}

namespace {

// A ledger with one ask. fireAt carries 123 ns the file cannot hold, which tests that saving
// compares values as they are stored, not as they are in memory.
PickupLedger ledger(WallTime now)
{
    PickupLedger l{"2026-01-01", {}};
    PickupLedger::Entry e;
    e.commitmentId = "c1";
    e.stoppedAt = now;
    e.fireAt = now + 90min + nanoseconds(123);
    e.title = "Draft";
    e.move = "outline";
    l.asks["c1"] = e;
    return l;
}

} // namespace

TEST_F(StoreRecordsTest, PickupLedgersArePerUserAndWrittenOnlyWhenChanged)
{
    // Clearing a user who has no ledger writes no file.
    store.setPickupLedger("u", std::nullopt);
    EXPECT_FALSE(exists("pickups.json"));

    const auto mine = ledger(queue.now());
    store.setPickupLedger("u", mine);
    store.setPickupLedger("v", mine);
    // A new ask is written with state "armed".
    EXPECT_EQ(read("pickups.json")["u"]["asks"]["c1"]["state"], "armed");
    EXPECT_EQ(read("pickups.json")["u"]["asks"]["c1"]["move"], "outline");

    // An undeclared key shows whether the file was rewritten. The same
    // ledger again, with nanoseconds the file cannot hold, is no change.
    auto marked = read("pickups.json");
    marked["u"]["marker"] = 1;
    put("pickups.json", marked);
    store.setPickupLedger("u", mine);
    EXPECT_TRUE(read("pickups.json")["u"].contains("marker"));
    // Reading a ledger back and saving it unchanged also leaves the file alone.
    store.setPickupLedger("u", store.readPickupLedger("u"));
    EXPECT_TRUE(read("pickups.json")["u"].contains("marker"));

    auto answered = mine;
    answered.asks["c1"].state = PickupLedger::Entry::State::answered;
    answered.asks["c1"].closedAt = queue.now();
    store.setPickupLedger("u", answered);
    EXPECT_EQ(read("pickups.json")["u"]["asks"]["c1"]["state"], "answered");

    // Removing u's ledger leaves v's in place.
    store.setPickupLedger("u", std::nullopt);
    EXPECT_FALSE(store.readPickupLedger("u"));
    EXPECT_TRUE(store.readPickupLedger("v"));
}

TEST_F(StoreRecordsTest, ADamagedLedgerOrAskCostsOnlyItself)
{
    // Round-trips through the ledger's JSON form to get a good ledger as it looks on disk; the bad
    // ask has only a state and no other fields.
    auto good = json::parse(nlohmann::ordered_json(ledger(queue.now())).dump());
    auto withBadAsk = good;
    withBadAsk["asks"]["bad"] = {{"state", "snoozed"}};
    // A damaged ask drops only itself, a ledger without a day reads as none, and other users are
    // unaffected.
    put("pickups.json", json{{"u", withBadAsk}, {"v", {{"asks", json::object()}}}, {"x", good}});
    // u keeps its good ask; v (no day) reads as none; x is untouched.
    const auto mine = store.readPickupLedger("u");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->asks.size(), 1u);
    EXPECT_TRUE(mine->asks.contains("c1"));
    EXPECT_FALSE(store.readPickupLedger("v"));
    EXPECT_TRUE(store.readPickupLedger("x"));

    // Saving another account's ledger leaves v's damaged value as it was.
    store.setPickupLedger("w", ledger(queue.now()));
    EXPECT_EQ(read("pickups.json")["v"], (json{{"asks", json::object()}}));
    EXPECT_EQ(read("pickups.json").size(), 4u);
    // A file that is not JSON at all is set aside before a save.
    put("pickups.json", "{not json");
    EXPECT_FALSE(store.readPickupLedger("x"));
    store.setPickupLedger("w", ledger(queue.now()));
    EXPECT_EQ(read("pickups.json").size(), 1u);
    EXPECT_EQ(setAside("pickups.json").size(), 1u);
}

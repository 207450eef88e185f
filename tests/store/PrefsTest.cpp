/*
 * Tests the prefs record that the store keeps in prefs.json. It covers defaults for absent fields,
 * what each setter writes, per-user maps, claims that succeed once, and recovery from damaged
 * files. To tell whether a call rewrote the file, tests plant a "marker" key the record does not
 * declare; any rewrite drops it. Raw values the code does not know are read as defaults but kept
 * in the file until their own setter replaces them. Every change of the file, even one of the same
 * size, is seen by the next read.
 */
#include "StoreFixture.h"

using namespace std::chrono;
using nlohmann::json;
using FirstSession::Hint;

namespace {

// A key the record does not declare: it survives only while the file is
// not rewritten, so its presence proves that nothing was written.
const json kUntouched = {{"notificationsEnabled", true}, {"marker", 1}};

class PrefsTest : public StoreFixture {
protected:
    // Puts raw JSON in place of the prefs file; by default, the marked record above.
    void plant(json prefs = kUntouched) { put("prefs.json", prefs); }
    bool rewritten() { return !read("prefs.json").contains("marker"); }
    // Adds the marker to the current contents, so a later call that leaves the file alone can be
    // told from one that rewrites it.
    static json withMarker(json prefs)
    {
        prefs["marker"] = 1;
        return prefs;
    }
};

} // namespace

// Reads of an absent file give defaults and never create the file.
TEST_F(PrefsTest, AbsentFieldsReadAsTheirMeaning)
{
    EXPECT_TRUE(store.notificationsEnabled());
    EXPECT_TRUE(store.blockEnabled());
    EXPECT_TRUE(store.soundEnabled());
    EXPECT_TRUE(store.hotkeyEnabled());
    EXPECT_EQ(store.summonGesture(), SummonGesture::control);
    EXPECT_EQ(store.theme(), ThemePref::system);
    EXPECT_EQ(store.textSize(), TextSizePref::standard);
    EXPECT_FALSE(store.commitmentsDense());
    EXPECT_FALSE(store.trackOnlyInSessions());
    EXPECT_FALSE(store.lastOpenDayKey());
    EXPECT_FALSE(store.cachedDisplayName("u"));
    EXPECT_FALSE(store.phoneInviteDismissed("u"));
    EXPECT_FALSE(exists("prefs.json"));
}

TEST_F(PrefsTest, ScalarsRoundTripAndFalseIsStored)
{
    store.setBlockEnabled(false);
    store.setSummonGesture(SummonGesture::rightCommand);
    store.setTheme(ThemePref::dark);
    store.setTextSize(TextSizePref::largest);
    store.setLastOpenDayKey("2026-01-01");
    EXPECT_FALSE(store.blockEnabled());
    EXPECT_EQ(store.summonGesture(), SummonGesture::rightCommand);
    EXPECT_EQ(store.theme(), ThemePref::dark);
    EXPECT_EQ(store.textSize(), TextSizePref::largest);
    EXPECT_EQ(store.lastOpenDayKey(), "2026-01-01");
    // false is stored, not left out. The first write also carries notificationsEnabled true,
    // though it was never set.
    EXPECT_EQ(read("prefs.json"), (json{{"notificationsEnabled", true}, {"blockEnabled", false},
                                      {"summonGesture", "rightCommand"}, {"theme", "dark"}, {"textSize", "largest"},
                                      {"lastOpenDayKey", "2026-01-01"}}));
}

TEST_F(PrefsTest, UnknownRawValuesReadAsDefaultsAndStayUntilSet)
{
    plant({{"notificationsEnabled", false}, {"summonGesture", "capsLock"}, {"theme", "sepia"}, {"textSize", "huge"}});
    EXPECT_FALSE(store.notificationsEnabled());
    EXPECT_EQ(store.summonGesture(), SummonGesture::control);
    EXPECT_EQ(store.theme(), ThemePref::system);
    EXPECT_EQ(store.textSize(), TextSizePref::standard);

    // Writing another field keeps the unknown "capsLock" text. Only setting the gesture replaces
    // it.
    store.setSoundEnabled(true);
    EXPECT_EQ(read("prefs.json")["summonGesture"], "capsLock");
    store.setSummonGesture(SummonGesture::option);
    EXPECT_EQ(read("prefs.json")["summonGesture"], "option");
}

TEST_F(PrefsTest, DisplayNameIsTrimmedAndWrittenOnlyWhenItChanges)
{
    plant();
    // A name that is blank once trimmed is not written at all.
    store.setCachedDisplayName(" \n\t ", "u");
    EXPECT_FALSE(rewritten());
    store.setCachedDisplayName("  Ada Lovelace\n", "u");
    EXPECT_EQ(store.cachedDisplayName("u"), "Ada Lovelace");

    plant({{"notificationsEnabled", true}, {"marker", 1}, {"displayNameByUser", {{"u", "Ada Lovelace"}, {"v", "  "}}}});
    // The trimmed value equals the stored one, so nothing is written. User "v"'s stored spaces
    // read as absent.
    store.setCachedDisplayName("Ada Lovelace ", "u");
    EXPECT_FALSE(rewritten());
    EXPECT_FALSE(store.cachedDisplayName("v")); // blank once trimmed
}

TEST_F(PrefsTest, PerUserMapsKeepOtherUsers)
{
    store.dismissPhoneInvite("u");
    store.dismissPhoneInvite("v");
    // Per-user setters leave other users' entries alone. The timezone text is stored and read back
    // unchanged.
    store.setTimezoneWritten("u", "Europe/Berlin|3600");
    EXPECT_TRUE(store.phoneInviteDismissed("u"));
    EXPECT_TRUE(store.phoneInviteDismissed("v"));
    EXPECT_FALSE(store.phoneInviteDismissed("w"));
    EXPECT_EQ(store.timezoneWritten("u"), "Europe/Berlin|3600");
    EXPECT_FALSE(store.timezoneWritten("v"));
}

TEST_F(PrefsTest, AccountSetupEdits)
{
    store.setFirstRunInProgress("u", false);
    // The first setup write stores only the field that was set.
    EXPECT_EQ(read("prefs.json")["accountSetupByUser"]["u"], (json{{"firstRunInProgress", false}}));

    store.setOnboardingFinished("u", true);
    // onboardingFinished follows the last call's value, while onboardingConfirmed stays true. An
    // unknown user reads as a default AccountSetup.
    store.setOnboardingFinished("u", false); // does not take the confirmation back
    const auto setup = store.accountSetup("u");
    EXPECT_EQ(setup.onboardingFinished, true);
    EXPECT_EQ(setup.onboardingConfirmed, true);
    EXPECT_EQ(setup.firstRunInProgress, false);
    EXPECT_EQ(store.accountSetup("v"), AccountSetup{});
}

TEST_F(PrefsTest, HintsAreClaimedOncePerUser)
{
    EXPECT_TRUE(store.claimHint("u", Hint::stuck));
    EXPECT_FALSE(store.claimHint("u", Hint::stuck));
    EXPECT_TRUE(store.claimHint("v", Hint::stuck));
    EXPECT_TRUE(store.claimHint("u", Hint::recap));
    // A claim succeeds only once per user and hint. The file lists hints in the order they were
    // claimed.
    EXPECT_EQ(read("prefs.json")["guidedByUser"]["u"]["hintsSeen"], (json{"stuck", "recap"}));
    EXPECT_EQ(store.guidedState("u").hintsSeen, (std::set<Hint>{Hint::stuck, Hint::recap}));
}

TEST_F(PrefsTest, UnknownHintTextsAreSkippedButKept)
{
    plant({{"notificationsEnabled", true}, {"guidedByUser", {{"u", {{"hintsSeen", {"later", "tidyUp"}}}}}}});
    // "later" is not a known hint, so the read skips it. The write after a new claim keeps it in
    // place and appends "recap".
    EXPECT_EQ(store.guidedState("u").hintsSeen, (std::set<Hint>{Hint::tidyUp}));
    store.claimHint("u", Hint::recap);
    EXPECT_EQ(read("prefs.json")["guidedByUser"]["u"]["hintsSeen"], (json{"later", "tidyUp", "recap"}));
}

TEST_F(PrefsTest, GuidedSinceIsSetOnce)
{
    const WallTime first = queue.now();
    EXPECT_TRUE(store.markGuidedSince("u", first));
    plant(withMarker(read("prefs.json")));
    // A second mark, even with a later time, returns false without writing, and the first time
    // stays.
    EXPECT_FALSE(store.markGuidedSince("u", first + 1h));
    EXPECT_FALSE(rewritten());
    EXPECT_EQ(store.guidedState("u").guidedSince, first);
    EXPECT_TRUE(store.guidedState("u").isGuided());
}

TEST_F(PrefsTest, NextAskWritesOnlyChanges)
{
    plant();
    // Clearing an absent ask writes nothing.
    store.setNextAsk("u", std::nullopt);
    EXPECT_FALSE(rewritten());

    const WallTime ask = queue.now() + 2h;
    store.setNextAsk("u", ask);
    EXPECT_EQ(store.guidedState("u").nextAsk, ask);

    plant(withMarker(read("prefs.json")));
    // Setting the same time again writes nothing. Clearing it removes the nextAsk key altogether.
    store.setNextAsk("u", ask);
    EXPECT_FALSE(rewritten());

    store.setNextAsk("u", std::nullopt);
    EXPECT_TRUE(rewritten());
    EXPECT_FALSE(read("prefs.json")["guidedByUser"]["u"].contains("nextAsk"));
}

TEST_F(PrefsTest, MilestonesAreClaimedOncePerUserAndKey)
{
    // Claims succeed once per user and key, and the file lists keys in claim order.
    EXPECT_TRUE(store.claimMilestone("u", "mac_first_launch"));
    EXPECT_FALSE(store.claimMilestone("u", "mac_first_launch"));
    EXPECT_TRUE(store.claimMilestone("v", "mac_first_launch"));
    EXPECT_TRUE(store.claimMilestone("u", "first_run:claim"));
    EXPECT_EQ(read("prefs.json")["milestonesSentByUser"]["u"], (json{"mac_first_launch", "first_run:claim"}));
}

TEST_F(PrefsTest, EveningClaimRemembersOnlyTheLatestDay)
{
    EXPECT_TRUE(store.claimEveningPost("u", "2026-01-01"));
    EXPECT_FALSE(store.claimEveningPost("u", "2026-01-01"));
    EXPECT_TRUE(store.claimEveningPost("u", "2026-01-02"));
    // Only the latest claimed day is kept, so once a later day is claimed, the earlier day can be
    // claimed again.
    EXPECT_TRUE(store.claimEveningPost("u", "2026-01-01"));
    EXPECT_TRUE(store.claimEveningPost("v", "2026-01-01"));
}

TEST_F(PrefsTest, AClaimOnDamagedPrefsStartsFromTheDefaults)
{
    // notificationsEnabled has the wrong type, so the whole file counts as damaged. The claim
    // writes the defaults plus the milestone, drops soundEnabled, and sets the old file aside as
    // one copy.
    put("prefs.json", R"({"notificationsEnabled":"off","soundEnabled":false})");
    EXPECT_TRUE(store.claimMilestone("u", "mac_signup_complete"));
    EXPECT_EQ(read("prefs.json"), (json{{"notificationsEnabled", true},
                                      {"milestonesSentByUser", {{"u", {"mac_signup_complete"}}}}}));
    EXPECT_EQ(setAside("prefs.json").size(), 1u);
}

TEST_F(PrefsTest, EveryChangeOfTheFileIsSeenByTheNextRead)
{
    // The same size each time, so only the file's identity tells them apart.
    plant({{"notificationsEnabled", true}, {"lastOpenDayKey", "2026-01-01"}});
    EXPECT_EQ(store.lastOpenDayKey(), "2026-01-01");
    plant({{"notificationsEnabled", true}, {"lastOpenDayKey", "2026-01-02"}});
    EXPECT_EQ(store.lastOpenDayKey(), "2026-01-02");
    store.setLastOpenDayKey("2026-01-03");
    EXPECT_EQ(store.lastOpenDayKey(), "2026-01-03");
    // An undecodable file, like a removed one, reads as absent.
    put("prefs.json", "{\"notificationsEnabled\": tru");
    EXPECT_FALSE(store.lastOpenDayKey());
    std::filesystem::remove(dir / "prefs.json");
    EXPECT_FALSE(store.lastOpenDayKey());
    plant({{"notificationsEnabled", false}});
    EXPECT_FALSE(store.notificationsEnabled());
}

TEST_F(PrefsTest, ThemeAndTextSizeRewriteTheWholeRecordEvenWhenItWasDamaged)
{
    struct Case {
        const char* name;
        const char* planted;
        json written;
    };
    // Undecodable and wrong-typed files both yield the defaults plus theme and text size. A sound
    // file keeps its own fields alongside the two.
    const Case cases[] = {
        {"undecodable", "{not json", json{{"notificationsEnabled", true}, {"theme", "dark"}, {"textSize", "largest"}}},
        {"wrong type", R"({"soundEnabled":"no"})", json{{"notificationsEnabled", true}, {"theme", "dark"}, {"textSize", "largest"}}},
        {"whole", R"({"notificationsEnabled":false,"soundEnabled":false})",
            json{{"notificationsEnabled", false}, {"soundEnabled", false}, {"theme", "dark"}, {"textSize", "largest"}}},
    };
    for (const auto& c : cases) {
        put("prefs.json", c.planted);
        store.setTheme(ThemePref::dark);
        store.setTextSize(TextSizePref::largest);
        EXPECT_EQ(read("prefs.json"), c.written) << c.name;
        EXPECT_EQ(store.theme(), ThemePref::dark) << c.name;
        EXPECT_EQ(store.textSize(), TextSizePref::largest) << c.name;
    }
}

/*
 * Checks what DriftMonitor sends and shows on a fully faked DriftRig under TestMainQueue virtual
 * time: the drift_events inserts and closes and their retries, the card, tap and full block it
 * raises, the answers to a caught drift with the mutes, vouches and always-allow lists they leave,
 * and the back step that hides the distraction and raises the work. Each test calls begin on the
 * rig, optionally with a settle time, then catches; catchSpotify shows the music player and
 * advances 4.5 s so an episode opens. Table tests build a fresh queue and rig for each row so rows
 * share no episodes, mutes or lists. Results are read from the rig's recorded requests, trace
 * lines, windows, plates and store.
 */
#include "DriftRig.h"
#include "TempFolder.h"
#include "platform/DesktopEntries.h"
#include "platform/UnixTime.h"
#include "store/SessionStore.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The first page is the floor catch used by the answer table. The second carries a video id, which
// becomes the episode's page key.
constexpr const char* kPokerApp = "https://www.pokerstars.com/";
constexpr const char* kWatchApp = "https://www.youtube.com/watch?v=abc123";

class DriftOutputs : public ::testing::Test {
protected:
    // Notes opens first and so gets window 1, which the back tests expect to see activated. The
    // music player's window is kept so tests can check that it was hidden.
    void SetUp() override
    {
        rig.windows.open(DriftRig::kNotes.pid);
        spotifyWindow = rig.windows.open(DriftRig::kSpotify.pid);
    }

    // True while the monitor holds an open episode.
    bool open() const { return monitor.openDrift().has_value(); }

    // An ASSERT inside a void helper returns only from the helper, so a failed catch lets the
    // calling test go on.
    void catchSpotify()
    {
        rig.show(DriftRig::kSpotify);
        queue.advanceBy(4.5s);
        ASSERT_TRUE(open());
    }

    // Keeps the trace lines with the given prefix, in order; "[drift]" picks out the save and
    // retry messages.
    std::vector<std::string> linesOf(std::string_view tag) const
    {
        std::vector<std::string> out;
        for (const auto& line : rig.traceLines()) {
            if (line.starts_with(tag)) out.push_back(line);
        }
        return out;
    }

    // Ids of the notification requests added to the fake center, in the order they were added.
    std::vector<std::string> notified() const
    {
        std::vector<std::string> ids;
        for (const auto& request : rig.center.added) ids.push_back(request.id);
        return ids;
    }

    TestMainQueue queue;
    DriftRig rig{queue};
    // Bound to the rig's monitor, so it stays valid only while rig.monitor still owns it.
    DriftMonitor& monitor = *rig.monitor;
    WindowControl::Window spotifyWindow = 0;
};

// ---------------------------------------------------------------- Episodes on the backend

TEST_F(DriftOutputs, ACloseWaitsForItsInsertAndGoesWithTheRowId)
{
    rig.holdInserts = true;
    rig.begin();
    catchSpotify();
    monitor.answerDrift(DriftChoice::Kind::breakTime);
    queue.runUntilIdle();
    EXPECT_TRUE(rig.closes.empty());
    EXPECT_EQ(monitor.pendingCloseCount(), 1u);

    ASSERT_EQ(rig.http.waitingCount(), 1u);
    rig.http.completeNext(201, R"([{"id":"row-1"}])");
    queue.runUntilIdle();
    ASSERT_EQ(rig.closes.size(), 1u);
    EXPECT_NE(rig.closeUrls[0].find("drift_events?id=eq.row-1"), std::string::npos);
    EXPECT_EQ(rig.closes[0]["resolution"], "break");
    EXPECT_EQ(monitor.pendingCloseCount(), 0u);
}

// The delays triple, 5 s, 15 s and 45 s, for 65 s of waiting, so 70 s covers all four tries. Each
// try sends the same 36-character lowercase id. After the fourth failure the row is given up, and
// the close parked behind it is dropped with it.
TEST_F(DriftOutputs, FourFailedInsertsRetryAtFiveFifteenFortyFiveThenGiveUp)
{
    rig.failInserts = 4;
    rig.begin();
    catchSpotify();
    monitor.answerDrift(DriftChoice::Kind::breakTime);
    queue.advanceBy(70s);
    EXPECT_EQ(linesOf("[drift]"), (std::vector<std::string>{"[drift] save failed (insert), retrying in 5s", "[drift] save failed (insert), retrying in 15s",
                                      "[drift] save failed (insert), retrying in 45s", "[drift] save gave up (insert) after 4 tries"}));
    ASSERT_EQ(rig.inserts.size(), 4u);
    for (const auto& insert : rig.inserts) EXPECT_EQ(insert["id"], rig.inserts[0]["id"]) << "every try names the same row";
    const std::string id = rig.inserts[0]["id"];
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id, Utf8Text::lowercased(id));
    EXPECT_TRUE(rig.closes.empty());
    EXPECT_EQ(monitor.pendingCloseCount(), 0u) << "the parked close is dropped with the row";
}

// Two inserts are held, one for each catch. The first reply ("old") reaches the first episode's
// pending close, which goes out as returned, and leaves the open second episode without an id
// until its own reply ("new") arrives.
TEST_F(DriftOutputs, ANewerEpisodeNeverTakesAnOlderInsertsId)
{
    rig.holdInserts = true;
    rig.begin();
    catchSpotify();
    rig.show(DriftRig::kNotes);
    queue.advanceBy(1s);
    ASSERT_FALSE(open());
    queue.advanceBy(40s);
    catchSpotify();
    ASSERT_EQ(rig.http.waitingCount(), 2u);
    rig.http.completeNext(201, R"([{"id":"old"}])");
    queue.runUntilIdle();
    ASSERT_EQ(rig.closes.size(), 1u);
    EXPECT_EQ(rig.closes[0]["resolution"], "returned");
    EXPECT_FALSE(rig.closes[0].contains("rescue")) << "no rescue, no key";
    EXPECT_FALSE(monitor.openDrift()->id);
    rig.http.completeNext(201, R"([{"id":"new"}])");
    queue.runUntilIdle();
    EXPECT_EQ(monitor.openDrift()->id, "new");
}

// The fake server answers the insert with an empty array. The monitor still takes the row as
// stored and uses the id it made itself; the insert asks for on_conflict=id, so a repeated id does
// not add a row.
TEST_F(DriftOutputs, AnIgnoredDuplicateMeansStored)
{
    rig.intercept = [](const HttpRequest& request) -> std::optional<HttpResult> {
        if (request.method == "POST" && request.url.find("drift_events") != std::string::npos) return FakeHttpTransport::response(201, "[]");
        return std::nullopt;
    };
    rig.begin();
    catchSpotify();
    EXPECT_EQ(monitor.openDrift()->id, monitor.openDrift()->clientId);
    const auto& post = rig.http.requests();
    const auto insert = std::find_if(post.begin(), post.end(), [](const HttpRequest& r) {
        return r.method == "POST" && r.url.find("drift_events") != std::string::npos;
    });
    ASSERT_NE(insert, post.end());
    EXPECT_NE(insert->url.find("on_conflict=id"), std::string::npos);
}

// The first stretch closes at nudge level 0. After 1000 s the music player is shown for 70 s, long
// enough to raise the block; that close records level 2, while its insert still says 0 and
// foreground_grace.
TEST_F(DriftOutputs, CloseRowsCarryTheirLengthAndHighestRung)
{
    rig.begin();
    catchSpotify();
    rig.show(DriftRig::kNotes);
    queue.advanceBy(0.5s);
    ASSERT_EQ(rig.closes.size(), 1u);
    EXPECT_EQ(rig.closes[0]["duration_seconds"], 4) << "whole seconds since the stretch began";
    EXPECT_EQ(rig.closes[0]["nudge_level"], 0);

    queue.advanceBy(1000s); // the floor forgives
    rig.show(DriftRig::kSpotify);
    queue.advanceBy(70s);
    ASSERT_TRUE(rig.block.isVisible());
    rig.show(DriftRig::kNotes);
    queue.advanceBy(1s);
    ASSERT_EQ(rig.closes.size(), 2u);
    EXPECT_EQ(rig.closes[1]["nudge_level"], 2);
    EXPECT_EQ(rig.inserts[1]["nudge_level"], 0) << "an insert always starts at 0";
    EXPECT_EQ(rig.inserts[1]["trigger_kind"], "foreground_grace");
}

// With one close set to fail, the retry 5 s later sends a body identical to the first. In the
// second half, signing out before the retry is due means the count of sent closes does not change
// over 100 s.
TEST_F(DriftOutputs, AFailedCloseIsRetriedAndDroppedAtSignOut)
{
    rig.failCloses = 1;
    rig.begin();
    catchSpotify();
    monitor.answerDrift(DriftChoice::Kind::breakTime);
    queue.runUntilIdle();
    ASSERT_EQ(rig.closes.size(), 1u);
    queue.advanceBy(5.5s);
    ASSERT_EQ(rig.closes.size(), 2u);
    EXPECT_EQ(rig.closes[1], rig.closes[0]);
    EXPECT_EQ(linesOf("[drift]"), std::vector<std::string>{"[drift] close failed (close), retrying in 5s"});

    // Signed out before a retry: nothing more is sent.
    queue.advanceBy(1000s);
    rig.failCloses = 1;
    catchSpotify();
    monitor.answerDrift(DriftChoice::Kind::breakTime);
    queue.runUntilIdle();
    const auto sent = rig.closes.size();
    monitor.signedOut();
    queue.advanceBy(100s);
    EXPECT_EQ(rig.closes.size(), sent);
}

// ---------------------------------------------------------------- The card and the block

TEST_F(DriftOutputs, ASureCatchTapsAndAnInferredOneIsSilent)
{
    // A rule catch taps once. The game in the second rig is caught only through the classifier's
    // "distracting" at 0.9 after 33 s, and it gets a card but no tap.
    rig.begin();
    catchSpotify();
    EXPECT_EQ(rig.taps, 1);

    TestMainQueue q;
    DriftRig r{q};
    r.classifier->ask = [](auto&&, auto&&, auto&&, auto&&, ForegroundClassifier::Reply reply) { reply("distracting", 0.9); };
    r.begin();
    r.show(DriftRig::kGame);
    q.advanceBy(33s);
    ASSERT_TRUE(r.monitor->openDrift());
    EXPECT_EQ(r.cards.size(), 1u);
    EXPECT_EQ(r.taps, 0);
}

// The block's message comes from the context's block_copy. seriesIndex "1" of "5" is shown as "2
// of 5", and 61 minutes left reads "1h 1m". There is no witness because the face names none. The
// first hold is 3 s.
TEST_F(DriftOutputs, TheBlockCarriesItsCopyContextAndOverrideHold)
{
    rig.context["block_copy"] = "You promised Sam.";
    rig.face = {{"outcome", "Ship the draft"}, {"seriesIndex", "1"}, {"seriesOf", "5"}};
    rig.begin();
    monitor.setCommittedRemainingMs(61 * 60 * 1000.0);
    catchSpotify();
    queue.advanceBy(61s);
    ASSERT_TRUE(rig.block.isVisible());
    const auto content = *rig.block.content();
    EXPECT_EQ(content.message, "You promised Sam.");
    EXPECT_EQ(content.title, "You said this would get done");
    EXPECT_EQ(content.commitment, "Ship the draft");
    EXPECT_EQ(content.context, "2 of 5  \u00B7  1h 1m left in this session");
    EXPECT_EQ(content.witness, "");
    EXPECT_EQ(content.overrideHold, 3.0);

    // The override: a 600 s mute of the whole subject, and a longer hold next time.
    rig.plates.upNow().front()->actions.override();
    queue.runUntilIdle();
    EXPECT_FALSE(open());
    EXPECT_EQ(monitor.guardState(), DriftMonitor::GuardState::guarding);
    ASSERT_EQ(monitor.sessionMutes().mutes.size(), 1u);
    EXPECT_EQ(monitor.sessionMutes().mutes[0].reason, Mute::Reason::override);
    EXPECT_EQ(monitor.sessionMutes().overridesUsed, 1);
    ASSERT_FALSE(rig.closes.empty());
    EXPECT_EQ(rig.closes.back()["resolution"], "overridden");

    queue.advanceBy(1000s);
    catchSpotify();
    queue.advanceBy(70s);
    ASSERT_TRUE(rig.block.isVisible());
    EXPECT_EQ(rig.block.content()->overrideHold, 5.0);
}

// The time line follows the session's one reading while the block stays up,
// on the plates already up: no plate goes down or up for it.
TEST_F(DriftOutputs, TheBlocksTimeLineFollowsTheClockWhileItStaysUp)
{
    // The session is made to end 1110 s ahead. After 1 s, 1109 s (18 min 29 s) are left and round
    // up to 19m. After 29 s, 1081 s still read 19m. After 31 s, 1079 s read 18m. After 1080 s
    // more, -1 s reads as 1m past. The text changes on the plate already up, with no new plates
    // and no visibility change.
    rig.begin();
    catchSpotify();
    queue.advanceBy(61s);
    ASSERT_TRUE(rig.block.isVisible());
    const auto plates = rig.plates.plates.size();
    int visibilityChanges = 0;
    const auto watch = rig.block.onVisibilityChanged([&](bool) { ++visibilityChanges; });
    const WallTime ends = queue.now() + 1110s; // 18.5 minutes
    // Replaced with a reading of the virtual clock, so every advance moves the remaining time.
    monitor.sessionRemainingMs = [&] { return std::optional<double>(std::chrono::duration<double, std::milli>(ends - queue.now()).count()); };
    const auto line = [&] { return rig.plates.upNow().front()->content.context; };

    queue.advanceBy(1s);
    EXPECT_EQ(line(), "19m left in this session");
    queue.advanceBy(28s); // 18 min and 1 s left: still the 19th minute
    EXPECT_EQ(line(), "19m left in this session");
    queue.advanceBy(2s);
    EXPECT_EQ(line(), "18m left in this session");
    EXPECT_EQ(rig.block.content()->context, "18m left in this session");
    EXPECT_EQ(rig.plates.upNow().front()->contextChanges, 2);
    queue.advanceBy(1080s);
    EXPECT_EQ(line(), "1m past your plan");
    EXPECT_EQ(rig.plates.plates.size(), plates);
    EXPECT_EQ(visibilityChanges, 0);

    // Down: the line is no longer looked at.
    rig.plates.upNow().front()->actions.back();
    rig.show(DriftRig::kNotes);
    queue.runUntilIdle();
    ASSERT_FALSE(rig.block.isVisible());
    const auto changes = [&] {
        int sum = 0;
        for (const auto& plate : rig.plates.plates) sum += plate->contextChanges;
        return sum;
    };
    const auto before = changes();
    queue.advanceBy(120s);
    EXPECT_EQ(changes(), before);
    EXPECT_FALSE(rig.block.isVisible());
}

// The switch is on at begin, then set per row before the block goes up. The witness shows, trimmed
// of its spaces, only while the switch is on, and the message is the same either way. The true row
// must run first, since it records the message the false row compares against.
TEST_F(DriftOutputs, AWitnessShowsOnlyWithItsSwitch)
{
    // The witness is named while the switch is on; the switch is read again
    // when the block goes up, the wording keeps the witness.
    std::string witnessed;
    for (bool onAtBlock : {true, false}) {
        TestMainQueue q;
        DriftRig r{q};
        r.face = {{"outcome", "Ship the draft"}, {"witness", "  Sam "}};
        r.defaults.set("ZelkorWitness", true);
        r.begin();
        r.defaults.set("ZelkorWitness", onAtBlock);
        r.show(DriftRig::kSpotify);
        q.advanceBy(65s);
        ASSERT_TRUE(r.block.isVisible());
        EXPECT_EQ(r.block.content()->witness, onAtBlock ? "Sam" : "");
        if (onAtBlock) witnessed = r.block.content()->message;
        EXPECT_EQ(r.block.content()->message, witnessed);
    }
}

// Worked rows: 3599 s rounds up to 60 minutes, so "1h 0m"; 2670 s (44.5 minutes) reads 45m; 20 s
// reads 1m; -10 s reads 1m past; no remaining time gives no line.
TEST_F(DriftOutputs, TimeLeftLines)
{
    rig.begin();
    const struct {
        std::optional<double> ms;
        std::optional<std::string> line;
    } rows[] = {
        // Rounded up while time is left, as the status menu counts: the block
        // and the menu name the same minute.
        {(59 * 60 + 59) * 1000.0, "1h 0m left in this session"},
        {(44 * 60 + 30) * 1000.0, "45m left in this session"},
        {59 * 60 * 1000.0, "59m left in this session"},
        {61 * 60 * 1000.0, "1h 1m left in this session"},
        {20 * 1000.0, "1m left in this session"},
        {-10 * 1000.0, "1m past your plan"},
        {-(125 * 60) * 1000.0, "2h 5m past your plan"},
        {std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        monitor.setCommittedRemainingMs(row.ms);
        EXPECT_EQ(monitor.timeLeftLine(), row.line);
    }
}

// Starting with 25 s lets Notes be seen clean. Back hides the player's window and application,
// activates window 1, and traces Notes as the window it chose.
TEST_F(DriftOutputs, BackHidesTheAppAndBringsTheWorkForward)
{
    rig.begin(25s); // the work is seen clean once the session settled
    catchSpotify();
    monitor.answerDrift(DriftChoice::Kind::back);
    EXPECT_TRUE(rig.windows.isHidden(spotifyWindow));
    EXPECT_EQ(rig.hidApps, std::vector<std::string>{"com.spotify.client"});
    EXPECT_EQ(rig.windows.calls.back(), "activate:1");
    EXPECT_EQ(linesOf("[return]"), std::vector<std::string>{"[return] work=- clean=org.example.Notes chose=org.example.Notes"});
    EXPECT_EQ(monitor.guardState(), DriftMonitor::GuardState::guarding);
}

// For a caught page, back closes the tab by the browser's name and hides no application.
TEST_F(DriftOutputs, BackClosesACaughtTabOnlyWhileItIsStillInFront)
{
    rig.begin();
    rig.showPage(kPokerApp, "PokerStars");
    queue.advanceBy(4.5s);
    ASSERT_TRUE(open());
    rig.windows.open(DriftRig::kChrome.pid);
    monitor.answerDrift(DriftChoice::Kind::back);
    EXPECT_EQ(rig.rig.reader.calls.back(), "close-name:com.google.Chrome");
    EXPECT_TRUE(rig.hidApps.empty()) << "the tab closed, the browser stays";
}

// Once the work application has quit, returnToWork has nothing to raise and says so in the trace.
TEST_F(DriftOutputs, BackWithNothingToReturnToSaysSo)
{
    rig.begin(25s);
    catchSpotify();
    monitor.answerDrift(DriftChoice::Kind::back);
    rig.apps.quit(DriftRig::kNotes.pid); // the work quit
    monitor.returnToWork();
    EXPECT_EQ(linesOf("[return]").back(), "[return] nothing to return to (work=- clean=org.example.Notes)");
}

// The label is the outcome only while the session enforces. An override flag, or a state of
// completed, clears it once the refreshed session has been applied.
TEST_F(DriftOutputs, TheBlockLabelNamesOnlyAnEnforcingSession)
{
    rig.begin();
    EXPECT_EQ(monitor.activeBlockLabel(), "Ship the draft");
    rig.session["override"] = true;
    monitor.refreshSession();
    queue.runUntilIdle();
    EXPECT_EQ(monitor.activeBlockLabel(), std::nullopt);
    rig.session["override"] = false;
    rig.session["state"] = "completed";
    monitor.refreshSession();
    queue.runUntilIdle();
    EXPECT_EQ(monitor.activeBlockLabel(), std::nullopt);
}

// ---------------------------------------------------------------- Answers

struct AnswerRow {
    const char* name;
    bool floor; // the poker site (a floor catch), else Spotify (a rule catch)
    // The answer given to the open episode.
    DriftChoice::Kind choice;
    std::optional<std::string> resolution; // none: the episode stays open
    // The mute expected on the caught subject, if any.
    std::optional<Mute::Reason> mute;
    std::optional<Seconds> muteFor; // none: for the session
    // Whether the subject should be recorded as vouched for commitment c1.
    bool vouched;
};

TEST_F(DriftOutputs, EachAnswerClosesMutesAndVouchesAsTabled)
{
    using K = DriftChoice::Kind;
    using R = Mute::Reason;
    // On a floor catch, need and for-work turn into a break with a 900 s mute and no vouch. On a
    // rule catch they mute for the session and vouch. Talk leaves the episode open with nothing
    // muted.
    const AnswerRow rows[] = {
        {"need on a rule catch", false, K::need, "intentional", R::needed, std::nullopt, true},
        {"need on a floor catch", true, K::need, "break", R::breakTaken, 900s, false},
        {"a break", false, K::breakTime, "break", R::breakTaken, 900s, false},
        {"for work", false, K::forWork, "for_work", R::needed, std::nullopt, true},
        {"for work on a floor catch", true, K::forWorkSite, "break", R::breakTaken, 900s, false},
        {"talk", false, K::talk, std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestMainQueue q;
        DriftRig r{q};
        r.begin();
        if (row.floor) {
            r.showPage(kPokerApp, "PokerStars");
        } else {
            r.show(DriftRig::kSpotify);
        }
        q.advanceBy(4.5s);
        ASSERT_TRUE(r.monitor->openDrift());
        const auto subject = r.monitor->openDrift()->subject;
        r.monitor->setDriftReason("mixing the demo track");
        r.monitor->answerDrift(row.choice);
        q.runUntilIdle();
        EXPECT_EQ(r.monitor->openDrift().has_value(), !row.resolution);
        if (row.resolution) {
            ASSERT_EQ(r.closes.size(), 1u);
            EXPECT_EQ(r.closes[0]["resolution"], *row.resolution);
            // A for_work close is not counted as a slip; every other close is.
            EXPECT_EQ(r.monitor->slipsThisSession(), *row.resolution == "for_work" ? 0 : 1);
            EXPECT_EQ(r.monitor->driftReason(), "") << "the talk is over";
        }
        const auto mutes = r.monitor->sessionMutes().mutes;
        ASSERT_EQ(mutes.size(), row.mute ? 1u : 0u);
        if (row.mute) {
            EXPECT_EQ(mutes[0].subject, subject);
            EXPECT_EQ(mutes[0].reason, *row.mute);
            EXPECT_EQ(mutes[0].until.has_value(), row.muteFor.has_value());
            if (row.muteFor) {
                EXPECT_EQ(*mutes[0].until, q.clock().now() + std::chrono::duration_cast<WallTime::duration>(*row.muteFor));
            }
        }
        EXPECT_EQ(r.rig.store.hasVouched("c1", subject), row.vouched);
    }
}

// The episode's page key comes from the video id in the URL. The for-work mute covers only that
// page key and does not vouch for the whole site.
TEST_F(DriftOutputs, ForWorkOnAVideoMutesOnlyThatVideo)
{
    rig.begin();
    rig.showPage(kWatchApp, "Cat compilation - YouTube");
    queue.advanceBy(8s);
    ASSERT_TRUE(open());
    ASSERT_EQ(monitor.openDrift()->pageKey, "v:abc123");
    monitor.answerDrift(DriftChoice::Kind::forWork);
    ASSERT_EQ(monitor.sessionMutes().mutes.size(), 1u);
    EXPECT_EQ(monitor.sessionMutes().mutes[0].pageKey, "v:abc123");
    EXPECT_TRUE(monitor.sessionMutes().mutes[0].label.ends_with(" (one video)"));
    EXPECT_FALSE(rig.rig.store.hasVouched("c1", "site:youtube.com"));
}

// A break writes the session's mutes to mutes.json in the store, keyed by session id. Restoring
// the file gives back the same mutes, and revoking one rewrites the file.
TEST_F(DriftOutputs, MutesAreKeptPerSessionInMutesJson)
{
    rig.begin();
    catchSpotify();
    monitor.answerDrift(DriftChoice::Kind::breakTime);
    const auto file = rig.rig.store.dir() / "mutes.json";
    std::ifstream in(file);
    const auto stored = nlohmann::json::parse(in);
    EXPECT_EQ(stored["sessionId"], "s1");
    EXPECT_EQ(stored["overridesUsed"], 0);
    ASSERT_EQ(stored["mutes"].size(), 1u);
    EXPECT_EQ(stored["mutes"][0]["reason"], "break");
    // Seconds since 2001-01-01 UTC.
    const double until = static_cast<double>(UnixTime::milliseconds(queue.clock().now() + 900s)) / 1000.0 - 978307200.0;
    EXPECT_NEAR(stored["mutes"][0]["until"].get<double>(), until, 0.001);
    EXPECT_EQ(SessionMutes::restore(file, "s1"), monitor.sessionMutes());

    monitor.revokeMute("com.spotify.client", std::nullopt);
    EXPECT_TRUE(monitor.sessionMutes().mutes.empty());
    EXPECT_TRUE(SessionMutes::restore(file, "s1").mutes.empty());
}

// 500 two-byte characters are cut to 400 characters, counted by Utf8Text rather than by bytes.
// Setting the reason also moves the hold's last activity forward.
TEST_F(DriftOutputs, AReasonIsCutAtFourHundredCharacters)
{
    rig.begin();
    catchSpotify();
    std::string reason;
    for (int i = 0; i < 500; ++i) reason += "\u00E9";
    monitor.beginDriftHold();
    const auto before = monitor.driftHold()->lastActivityAt;
    queue.advanceBy(1s);
    monitor.setDriftReason(reason);
    EXPECT_EQ(Utf8Text::length(monitor.driftReason()), 400u);
    EXPECT_GT(monitor.driftHold()->lastActivityAt, before) << "typing the reason keeps the hold alive";
}

// The caught event and the allowed event are each reported once, with the application's name.
TEST_F(DriftOutputs, SurfacedAndAllowedEpisodesAreToldOnce)
{
    rig.begin();
    catchSpotify();
    queue.advanceBy(31s);
    monitor.answerDrift(DriftChoice::Kind::forWork);
    using Kind = ZelkorDid::Kind;
    EXPECT_EQ(rig.did, (std::vector<std::pair<Kind, std::string>>{{Kind::caught, "Spotify"}, {Kind::catchAllowed, "Spotify"}}));
}

// A yes keeps the stall offer and a no dismisses it; each answer gives one state change.
TEST_F(DriftOutputs, StallAnswersTakeTheOfferOff)
{
    rig.begin();
    const int before = rig.stateChanges;
    monitor.answerStall(true);
    EXPECT_FALSE(monitor.stallDismissed());
    monitor.answerStall(false);
    EXPECT_TRUE(monitor.stallDismissed());
    EXPECT_EQ(rig.stateChanges, before + 2);
}

// ---------------------------------------------------------------- Always-allow

TEST_F(DriftOutputs, AllowingTheCaughtAppAlwaysLetsItGoAtOnce)
{
    // The name is trimmed and lowercased before it is kept. Answering the caught application at
    // once closes the episode as for_work.
    rig.begin();
    catchSpotify();
    monitor.setDriftReason("the playlist is the brief");
    monitor.noteAlwaysAnswered(" Spotify ", true, false);
    EXPECT_FALSE(open());
    queue.runUntilIdle();
    ASSERT_FALSE(rig.closes.empty());
    EXPECT_EQ(rig.closes.back()["resolution"], "for_work");
    EXPECT_EQ(monitor.alwaysKeepNames(), std::vector<std::string>{"spotify"});
    EXPECT_EQ(monitor.alwaysHere(), std::vector<std::string>{"spotify"});
}

// The removal stays listed while the context refresh fails. A refresh reply that returns an allow
// list clears the removal and replaces the session's allow list.
TEST_F(DriftOutputs, ARemovalStaysExcludedUntilAFreshContextArrives)
{
    rig.begin();
    monitor.noteAlwaysAnswered("Figma", true, false);
    monitor.noteAlwaysRemoved("Figma");
    queue.runUntilIdle();
    EXPECT_EQ(monitor.alwaysRemovedHere(), std::vector<std::string>{"figma"}) << "the refresh failed";
    EXPECT_TRUE(monitor.alwaysKeepNames().empty());

    rig.brain["refresh_context"] = {{"sessionId", "s1"}, {"allow", {"docs.example.com"}}};
    monitor.noteAlwaysRemoved("Figma");
    queue.runUntilIdle();
    EXPECT_TRUE(monitor.alwaysRemovedHere().empty());
    EXPECT_EQ(monitor.sessionAllow(), std::vector<std::string>{"docs.example.com"});
}

// A game is never offered for all work: its desktop entry's categories (the
// main one, or a sub-category alone) say so. Another application is.
TEST(DriftAlwaysOfferTest, AGameByItsDesktopEntryIsNeverOffered)
{
    struct Row {
        const char* name;
        const char* categories;
        bool offered;
    } rows[] = {
        {"a game", "Game;ArcadeGame;", false},
        {"a game's sub-category alone", "BoardGame;", false},
        {"a tool", "Utility;", true},
    };
    // Each row writes one desktop entry into a temporary applications folder and feeds its
    // categories to the rig through categoriesOf. The brain lists the puzzle as a candidate, and
    // the classifier catches the game. A need answer yields an offer only when the categories are
    // not a game's.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder applications;
        std::ofstream(applications / "org.example.Puzzle.desktop")
            << "[Desktop Entry]\nType=Application\nName=Puzzle\nExec=puzzle\nCategories=" << row.categories << "\n";
        const auto categories = DesktopEntries::load({applications.path()}).categoriesByCatalogueId();
        TestMainQueue q;
        // The hook captures categories by reference, which holds because the rig lives only within
        // this loop step.
        DriftRig r{q, nullptr, std::nullopt, [&categories](DriftMonitor::Services& s) {
                       s.categoriesOf = [&categories](const std::string& bundle) {
                           const auto it = categories.find(bundle);
                           return it == categories.end() ? std::vector<std::string>() : it->second;
                       };
                   }};
        r.brain["list_always_allows"] = {{"allows", nlohmann::json::array()}, {"alwaysCandidates", {"puzzle"}}};
        r.classifier->ask = [](auto&&, auto&&, auto&&, auto&&, ForegroundClassifier::Reply reply) { reply("distracting", 0.9); };
        r.begin();
        r.show(DriftRig::kGame);
        q.advanceBy(33s);
        ASSERT_TRUE(r.monitor->openDrift());
        const auto offer = r.monitor->alwaysOffer(DriftChoice::Kind::need);
        EXPECT_EQ(offer.has_value(), row.offered);
        if (offer) {
            EXPECT_EQ(*offer, (AlwaysAllow::Offer{"puzzle", "Puzzle", "org.example.Puzzle"}));
        }
    }
}

// The context read after a removal holds the monitor weakly, as every other
// late reply does: a monitor gone before the reply is gone, and the reply
// does nothing.
TEST_F(DriftOutputs, AContextReadAfterARemovalDoesNotKeepTheMonitor)
{
    // The brain request is held open across the removal. Dropping the rig's monitor must expire it
    // at once, and the later reply must find nothing to act on.
    rig.begin();
    monitor.noteAlwaysAnswered("Figma", true, false);
    rig.holdRequests = "/functions/v1/brain";
    monitor.noteAlwaysRemoved("Figma");
    queue.runUntilIdle();
    const std::weak_ptr<DriftMonitor> weak = rig.monitor;
    rig.monitor.reset();
    EXPECT_TRUE(weak.expired()) << "the pending read holds the monitor";
    rig.http.completeLast(200, R"({"sessionId":"s1","allow":["docs.example.com"]})");
    queue.runUntilIdle();
}

// Back raises the very window last judged work, not the top one of its
// application.
TEST_F(DriftOutputs, BackRaisesTheWindowLastJudgedWork)
{
    // Window 1 is in front while the work is judged, so it is the window back raises. The second
    // Notes window, opened later and never in front, is not.
    rig.windows.activate(1); // the Notes window in front while the work is seen
    rig.begin(25s);
    const auto otherNotes = rig.windows.open(DriftRig::kNotes.pid); // opened later, never in front during the work
    rig.windows.activate(spotifyWindow);
    catchSpotify();
    ASSERT_NE(otherNotes, 1u);
    monitor.answerDrift(DriftChoice::Kind::back);
    EXPECT_TRUE(rig.windows.isHidden(spotifyWindow));
    EXPECT_EQ(rig.windows.calls.back(), "activate:1");
}

// An application seen clean before it was marked "Not for this work" is
// what back hides; none of its windows is brought forward again.
TEST_F(DriftOutputs, BackWithNoWorkHidesTheDistractionAndRaisesNothing)
{
    // The game is in front from the start and seen clean after 25 s. Correcting it to "Not for
    // this work" opens an episode 5 s later. The window calls are cleared first, so only the calls
    // made by back are checked for activations.
    const auto puzzleWindow = rig.windows.open(DriftRig::kGame.pid);
    rig.apps.setFrontmost(DriftRig::kGame);
    rig.apps.add(DriftRig::kGame);
    rig.rig.tracker.start();
    monitor.start();
    queue.runUntilIdle();
    queue.advanceBy(25s); // the puzzle is seen clean
    const auto correctable = monitor.correctable();
    ASSERT_TRUE(correctable);
    monitor.correct(*correctable); // "Not for this work"
    queue.advanceBy(5s);
    ASSERT_TRUE(open());
    rig.windows.calls.clear();

    monitor.answerDrift(DriftChoice::Kind::back);
    EXPECT_TRUE(rig.windows.isHidden(puzzleWindow));
    EXPECT_EQ(rig.hidApps, std::vector<std::string>{"org.example.Puzzle"});
    for (const auto& call : rig.windows.calls) EXPECT_FALSE(call.starts_with("activate:")) << call;
    EXPECT_EQ(linesOf("[return]").back(), "[return] nothing to return to (work=- clean=org.example.Puzzle)");
}

} // namespace

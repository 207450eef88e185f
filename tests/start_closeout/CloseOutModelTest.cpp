/*
 * Tests CloseOutModel's phases from begin through the pick, saving and recap phases to its exits,
 * with the wall clock set to a fixed noon UTC. The fixture's beginKeeping starts the model on a
 * session with padded text fields. Its hooks keep every save, read and reply callback in order, so
 * each test answers them whenever it wants and checks phase, cursor, loading flags and an exit
 * log. Calling begin again on the same model appends new callbacks after the old ones. This is how
 * the tests check that answers meant for an earlier close-out are dropped.
 */
#include "start_closeout/CloseOutModel.h"
#include "store/FeatureFlags.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"

#include <date/tz.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Phase = CloseOutModel::Phase;

namespace {

// 2026-03-07 12:00 UTC.
constexpr auto kNoonUtc = std::chrono::sys_seconds{std::chrono::seconds{1772884800}};

class CloseOutModelTest : public ::testing::Test {
protected:
    // The padded and whitespace-only fields exercise trimming. A start 40 minutes back gives
    // elapsedMinutes 40.
    CloseOutModelTest()
    {
        queue.setWallTime(WallTime(kNoonUtc));
        session.sessionId = "s1";
        session.outcome = "Draft the chapter";
        session.definitionOfDone = "  Chapter drafted \n";
        session.minimumProgress = " \n ";
        session.witness = " Sam ";
        session.plannedMinutes = 50;
        session.actualStart = queue.now() - 40min;
    }

    // Begins with hooks that keep every pending answer for the test to give.
    void beginKeeping()
    {
        // Each begin appends its callbacks, so index 0 always belongs to the first begin and index
        // 1 to the second. saves records the code of every save that was asked for.
        model->begin(session, "2 of 3", std::nullopt,
            [this](const std::string& code, std::function<void(bool)> done) {
                saves.push_back(code);
                pendingSave.push_back(std::move(done));
            },
            [this](std::function<void(CloseOutRead)> deliver) { pendingRead.push_back(std::move(deliver)); },
            [this](const MomentumInput&, const std::optional<std::string>&, const std::optional<SessionReadWire::Candidate>&,
                const std::optional<SessionReadWire::Candidate>&, std::function<void(SessionReadReply)> reply) { pendingReply.push_back(std::move(reply)); });
        // The allow answer and onDone both write to log, so a test can read the exit order from
        // it.
        model->answerAllow = [this](const std::string& subject, const std::string&, bool allowed) {
            log.push_back(std::string("allow ") + subject + (allowed ? " true" : " false"));
        };
        model->onDone = [this] { log.push_back("done"); };
    }

    // The recap is 80% on context. With withScore false the momentum stays empty, which the
    // momentum-reason cases need. 40 active minutes is 2,400,000 ms.
    static CloseOutRead readWith(std::optional<SessionRead> read, double activeMinutes = 40, bool withScore = true)
    {
        CloseOutRead r;
        r.recap = OnContextResult{};
        r.recap->pct = 0.8;
        r.read = std::move(read);
        MomentumInput in;
        in.onContextPct = 0.8;
        in.activeMs = activeMinutes * 60000;
        r.momentumInput = in;
        if (withScore) r.momentum = Momentum::read(in);
        return r;
    }

    TestMainQueue queue;
    FakeUserDefaults defaults;
    FeatureFlags flags{defaults};
    std::shared_ptr<CloseOutModel> model = std::make_shared<CloseOutModel>(queue, queue.clock(), flags);
    SessionView::Active session;
    std::vector<std::string> saves;
    std::vector<std::string> log;
    std::vector<std::function<void(bool)>> pendingSave;
    std::vector<std::function<void(CloseOutRead)>> pendingRead;
    std::vector<std::function<void(SessionReadReply)>> pendingReply;
};

} // namespace

// "  Chapter drafted \n" trims to "Chapter drafted", and a whitespace-only minimumProgress becomes
// no value. The witness is dropped while the switch is off. With the switch on, " Sam " trims, and
// presentation changes from 1 to 2.
TEST_F(CloseOutModelTest, BeginTakesTheSessionAndTrims)
{
    beginKeeping();
    EXPECT_EQ(model->title, "Draft the chapter");
    EXPECT_EQ(model->series, "2 of 3");
    EXPECT_EQ(model->definitionOfDone, "Chapter drafted");
    EXPECT_EQ(model->minimumProgress, std::nullopt);
    EXPECT_EQ(model->witness, std::nullopt) << "the witness switch is off";
    EXPECT_EQ(model->elapsedMinutes, 40);
    EXPECT_TRUE(model->recapLoading);
    EXPECT_EQ(model->presentation, 1);

    defaults.set("ZelkorWitness", true);
    beginKeeping();
    EXPECT_EQ(model->witness, "Sam");
    EXPECT_EQ(model->presentation, 2);
}

// The first close-out reaches the recap with the offer accepted. Its late read, reply and save
// (index 0) then arrive after a second begin. None of them may touch the second close-out, which
// stays saving "blocked" with its recap loading, no read, observation or offer, and the acceptance
// reset.
TEST_F(CloseOutModelTest, ASecondBeginDropsTheFirstsLateReadSaveAndReply)
{
    beginKeeping();
    pendingRead[0](readWith(std::nullopt));
    model->choose("completed");
    pendingSave[0](true);
    ASSERT_EQ(pendingReply.size(), 1u);
    ASSERT_EQ(model->phase, Phase::recap);
    model->allowAccepted = true;

    beginKeeping(); // the read of the second is still pending
    model->choose("blocked");
    pendingRead[0](readWith(SessionRead{"small_progress", SessionRead::Confidence::low, {}}));
    pendingReply[0](SessionReadReply{"Late", "Late too", AllowOffer{"Figma", "design", "judged", 3}});
    EXPECT_EQ(model->phase, Phase::saving);
    EXPECT_EQ(model->outcome, "blocked");
    EXPECT_TRUE(model->recapLoading);
    EXPECT_EQ(model->read, std::nullopt);
    EXPECT_EQ(model->observation, std::nullopt);
    EXPECT_EQ(model->allowOffer, std::nullopt);
    EXPECT_FALSE(model->allowAccepted);
    pendingSave[0](false); // the first close-out's save answering again changes nothing
    EXPECT_EQ(model->phase, Phase::saving);
}

// After closed(), the pending read and save answers change nothing.
TEST_F(CloseOutModelTest, AnswersAfterACloseAreDropped)
{
    beginKeeping();
    model->choose("completed");
    model->closed();
    pendingRead[0](readWith(std::nullopt));
    pendingSave[0](true);
    EXPECT_EQ(model->phase, Phase::saving);
    EXPECT_TRUE(model->recapLoading);
}

// A read fills the cursor only while it is empty. From an empty cursor, two moves land on
// "meaningful_progress", and a later read naming "small_progress" leaves it there.
TEST_F(CloseOutModelTest, TheReadSeedsOnlyAnEmptyCursor)
{
    beginKeeping();
    pendingRead[0](readWith(SessionRead{"completed", SessionRead::Confidence::high, {}}));
    EXPECT_EQ(model->cursor, "completed");

    beginKeeping();
    model->moveCursor(+1);
    model->moveCursor(+1);
    pendingRead[1](readWith(SessionRead{"small_progress", SessionRead::Confidence::low, {}}));
    EXPECT_EQ(model->cursor, "meaningful_progress");
}

// Three moves from an empty cursor give "small_progress". A failed save goes back to the pick
// phase with kSaveFailed but keeps both outcome and cursor. Recording again clears the error, asks
// for a second save and, on success, keeps the cursor in the recap.
TEST_F(CloseOutModelTest, AFailedThenSuccessfulSaveKeepsTheCursor)
{
    beginKeeping();
    pendingRead[0](readWith(std::nullopt));
    for (int i = 0; i < 3; ++i) model->moveCursor(+1);
    EXPECT_TRUE(model->recordCursor());
    EXPECT_EQ(saves, std::vector<std::string>{"small_progress"});
    model->choose("completed");
    EXPECT_EQ(saves.size(), 1u) << "a second choice while saving is ignored";
    pendingSave[0](false);
    EXPECT_EQ(model->phase, Phase::pick);
    EXPECT_EQ(model->errorLine, CloseOutModel::kSaveFailed);
    EXPECT_EQ(model->outcome, "small_progress");
    EXPECT_EQ(model->cursor, "small_progress");
    EXPECT_TRUE(model->recordCursor());
    EXPECT_EQ(model->errorLine, std::nullopt);
    pendingSave[1](true);
    EXPECT_EQ(model->phase, Phase::recap);
    EXPECT_EQ(model->cursor, "small_progress");
    model->choose("blocked");
    EXPECT_EQ(saves.size(), 2u) << "a choice in the recap is ignored";
}

// closable() is false only between the choice and the save's answer.
TEST_F(CloseOutModelTest, NoCloseWhileSaving)
{
    beginKeeping();
    EXPECT_TRUE(model->closable());
    model->choose("completed");
    EXPECT_FALSE(model->closable());
    pendingSave[0](false);
    EXPECT_TRUE(model->closable());
}

// Each case reads a fresh close-out. A 9-minute session gives kTooShort even with the expectation
// missed, so the length check wins. Without a recap, a share gives no reason, and no share gives
// kNothingNamed with or without a recap. A score, or the empty read, gives no reason. Every case
// ends loading.
TEST_F(CloseOutModelTest, MomentumReasons)
{
    struct Case {
        const char* name;
        CloseOutRead read;
        std::optional<std::string> reason;
    };
    CloseOutRead missed = readWith(std::nullopt, 40, false);
    missed.recap->expectationMissed = true;
    CloseOutRead tooLittle = readWith(std::nullopt, 40, false);
    tooLittle.recap->neutralLeftTooLittle = true;
    CloseOutRead shortButMissed = readWith(std::nullopt, 9, false);
    shortButMissed.recap->expectationMissed = true;
    CloseOutRead noRecapWithShare = readWith(std::nullopt, 40, false);
    noRecapWithShare.recap.reset();
    CloseOutRead noRecapNoShare = noRecapWithShare;
    noRecapNoShare.momentumInput->onContextPct.reset();
    CloseOutRead plainNoShare = readWith(std::nullopt, 40, false);
    plainNoShare.momentumInput->onContextPct.reset();
    for (const Case& c : {
             Case{"9 minutes whatever the recap says", shortButMissed, CloseOutModel::kTooShort},
             Case{"expectation missed", missed, CloseOutModel::kExpectationMissed},
             Case{"too little read", tooLittle, CloseOutModel::kTooLittleRead},
             Case{"no recap, a share", noRecapWithShare, std::nullopt},
             Case{"no recap, no share", noRecapNoShare, CloseOutModel::kNothingNamed},
             Case{"a recap, no share", plainNoShare, CloseOutModel::kNothingNamed},
             Case{"a score", readWith(std::nullopt), std::nullopt},
             Case{"the empty read", CloseOutRead{}, std::nullopt},
         }) {
        beginKeeping();
        // back() is the read hook of the begin just made, since each begin appends one.
        pendingRead.back()(c.read);
        EXPECT_EQ(model->momentumNoneReason, c.reason) << c.name;
        EXPECT_FALSE(model->recapLoading) << c.name;
    }
}

// A reply whose first text is empty leaves the observation empty but still fills the dump room and
// the allow offer. When the save succeeds before any read arrived, no session read is asked for,
// so pendingReply keeps its single entry.
TEST_F(CloseOutModelTest, TheSessionReadReplyFillsTheRecap)
{
    beginKeeping();
    pendingRead[0](readWith(std::nullopt));
    model->choose("completed");
    pendingSave[0](true);
    EXPECT_TRUE(model->observationLoading) << "a score is shown, so the observation is awaited";
    pendingReply[0](SessionReadReply{"", "Room for two more.", AllowOffer{"Figma", "design", "judged", 3}});
    EXPECT_FALSE(model->observationLoading);
    EXPECT_EQ(model->observation, std::nullopt) << "the empty text is no observation";
    EXPECT_EQ(model->dumpRoom, "Room for two more.");
    EXPECT_EQ(model->allowOffer->subject, "Figma");

    beginKeeping();
    model->choose("completed");
    pendingSave[1](true);
    EXPECT_EQ(pendingReply.size(), 1u) << "recorded before the read: no session read";
}

// The cases pin the exit order. Each tick gives one allow answer, or a single false if never
// ticked, and "done" always comes last. Without an offer only "done" is logged.
TEST_F(CloseOutModelTest, ExitOrderWithTheAllowOffer)
{
    struct Case {
        const char* name;
        bool offer;
        std::vector<bool> ticks;
        std::vector<std::string> log;
    };
    for (const Case& c : {
             Case{"untouched", true, {}, {"allow Figma false", "done"}},
             Case{"ticked", true, {true}, {"allow Figma true", "done"}},
             Case{"ticked then cleared", true, {true, false}, {"allow Figma true", "allow Figma false", "done"}},
             Case{"no offer", false, {}, {"done"}},
         }) {
        log.clear();
        beginKeeping();
        if (c.offer) model->allowOffer = AllowOffer{"Figma", "design", "judged", 3};
        for (bool tick : c.ticks) model->setAllowAccepted(tick);
        model->close();
        EXPECT_EQ(log, c.log) << c.name;
    }
}

// claims counts calls to the hint claim. In the first run the recap is never in front, so 2 s pass
// without a claim, and "Got it" claims once and hides the hint. In the second run the claim fires
// exactly at 2 s, not at 1.9 s, and "Got it" afterwards does not claim again. Finishing at the
// offer's time logs the allow answer before the next time and before "done".
TEST_F(CloseOutModelTest, NextOneExitsAndTheHintCheck)
{
    const auto* zone = date::locate_zone("UTC");
    CloseOutModel::Guided guided;
    guided.recapHint = true;
    int claims = 0;
    guided.claimRecapHint = [&] { return ++claims, true; };
    guided.nextOne = CloseOutModel::NextOneOffer{queue.now() + 24h, "Tomorrow", "12:00", zone};
    // Logs the offset from now rounded to whole hours, or "no plan" when no date is given.
    guided.chooseNext = [&](std::optional<WallTime> date) { log.push_back(date ? "next " + std::to_string(std::chrono::round<std::chrono::hours>(*date - queue.now()).count()) + "h" : "no plan"); };

    // Behind: not in front at 2 s, so not claimed by time.
    beginKeeping();
    model->applyGuided(guided);
    bool inFront = false;
    // recapInFront is asked when the 2-s mark passes; it stays false here, so no claim is made by
    // time.
    model->recapInFront = [&] { return inFront; };
    pendingRead[0](readWith(std::nullopt));
    model->choose("completed");
    pendingSave[0](true);
    EXPECT_TRUE(model->recapHintShowing);
    queue.advanceBy(2s);
    EXPECT_EQ(claims, 0);
    model->gotItRecapHint();
    EXPECT_EQ(claims, 1);
    EXPECT_FALSE(model->recapHintShowing);

    // In front: claimed once at 2 s; "Got it" afterwards only hides.
    beginKeeping();
    model->applyGuided(guided);
    model->recapInFront = [&] { return true; };
    model->choose("completed");
    pendingSave[1](true);
    queue.advanceBy(1.9s);
    EXPECT_EQ(claims, 1);
    queue.advanceBy(0.1s);
    EXPECT_EQ(claims, 2);
    model->gotItRecapHint();
    EXPECT_EQ(claims, 2);

    model->allowOffer = AllowOffer{"Figma", "design", "judged", 3};
    log.clear();
    model->finishNext(model->nextOne->sameTime);
    EXPECT_EQ(log, (std::vector<std::string>{"allow Figma false", "next 24h", "done"}));

    // A time that has passed by the tap does not finish.
    log.clear();
    model->setPickingNext();
    model->setPickTomorrow(false);
    model->setPickTime(queue.now() - 1h);
    // Today at an hour ago has passed, so askMeThen refuses and logs nothing. Switching to
    // tomorrow at that clock time is 23 h ahead, so it finishes.
    EXPECT_FALSE(model->askMeThen(queue.now()));
    EXPECT_TRUE(log.empty());
    model->setPickTomorrow(true);
    EXPECT_TRUE(model->askMeThen(queue.now()));
    EXPECT_EQ(log, (std::vector<std::string>{"allow Figma false", "next 23h", "done"}));
}

// Only pickTime's New York clock time is used, placed today or tomorrow in the offer's zone. Today
// needs a time strictly after now. For example, 14:30 UTC in January is 09:30 EST, which lands
// today at 14:30 UTC. 11:00 UTC is 06:00, before the 07:00 now, so it has passed. Tomorrow 06:00
// EDT is 10:00 UTC.
TEST_F(CloseOutModelTest, PickedNextInTheOffersZone)
{
    const auto* newYork = date::locate_zone("America/New_York");
    const auto at = [](int y, int mo, int d, int h, int mi) {
        return WallTime(date::sys_days{date::year{y} / mo / d} + std::chrono::hours{h} + std::chrono::minutes{mi});
    };
    struct Case {
        const char* name;
        WallTime now; // UTC
        bool tomorrow;
        WallTime pickTime; // only its New York clock time counts
        std::optional<WallTime> picked;
    };
    // 2026-03-07 12:00 UTC is 07:00 in New York (EST); the clocks go forward
    // on 2026-03-08, so 09:30 that day is 13:30 UTC.
    for (const Case& c : {
             Case{"today, later", at(2026, 3, 7, 12, 0), false, at(2026, 1, 1, 14, 30), at(2026, 3, 7, 14, 30)},
             Case{"today, passed", at(2026, 3, 7, 12, 0), false, at(2026, 1, 1, 11, 0), std::nullopt},
             Case{"today, this very minute", at(2026, 3, 7, 12, 0), false, at(2026, 1, 1, 12, 0), std::nullopt},
             Case{"tomorrow", at(2026, 3, 7, 12, 0), true, at(2026, 1, 1, 11, 0), at(2026, 3, 8, 10, 0)},
             Case{"tomorrow across the clock change", at(2026, 3, 7, 12, 0), true, at(2026, 1, 1, 14, 30), at(2026, 3, 8, 13, 30)},
         }) {
        CloseOutModel::Guided guided;
        guided.nextOne = CloseOutModel::NextOneOffer{c.now + 24h, "Tomorrow", "7:00", newYork};
        model->applyGuided(guided);
        model->pickTomorrow = c.tomorrow;
        model->pickTime = c.pickTime;
        EXPECT_EQ(model->pickedNext(c.now), c.picked) << c.name;
    }
    // Clearing the guided data removes the offer, so nothing can be picked.
    model->applyGuided(std::nullopt);
    EXPECT_EQ(model->pickedNext(at(2026, 3, 7, 12, 0)), std::nullopt) << "no offer";
}

/*
 * Drives Overtime through a fake clock and a fake backend. Each test sets the running session the
 * hooks report, calls checkOvertime, extendSession or pauseWithReason, and compares the lines the
 * hooks appended to log, along with the did record and the requests sent. The fixture's flags
 * stand in for the app's panel, activity and notice state, so a test flips one and checks again to
 * see how the check reacts. checkOvertime's hooks are observed straight after the call. Extensions
 * and pauses are only checked after queue.runUntilIdle().
 */
#include "SessionRoadsRig.h"
#include "platform/ISO.h"
#include "platform/UnixTime.h"
#include "session/Overtime.h"

#include <gtest/gtest.h>

using nlohmann::json;
using namespace std::chrono_literals;
using Call = FakeSessionBackend::Call;

namespace {

class OvertimeTest : public ::testing::Test, protected SessionRoadsRig {
protected:
    OvertimeTest()
    {
        // The provider answers synchronously with the rig's token, so resetting token makes a
        // later extension stop before any request.
        overtime->tokenProvider = [this](auto answer) { answer(token); };
        auto& h = overtime->hooks;
        h.live = [this] { return live; };
        h.uninvitedAsk = [this] { return uninvited; };
        h.coachPanelOpen = [this] { return panelOpen; };
        // Every hook with a visible effect writes a line to log, so one vector compare checks both
        // order and arguments.
        h.showCoachPanel = [this] { log.push_back("panel.show"); };
        h.announceOver = [this](const std::string& over, const std::string& work) { log.push_back("over " + over + " / " + work); };
        h.applicationActive = [this] { return appActive; };
        h.noticesDeliverable = [this] { return deliverable; };
        h.postNotice = [this](const std::string& id, const std::string& title, const std::string& body) {
            log.push_back("notice " + id + " | " + title + " | " + body);
        };
        h.refreshReader = [this] { log.push_back("reader.refresh"); };
        h.refreshDriftSession = [this] { log.push_back("drift.refreshSession"); };
    }

    // Returns the JSON body of the n-th extendSession request; at() throws when fewer were sent,
    // which fails the test instead of reading past the end.
    json extendBody(std::size_t n = 0) const { return FakeSessionBackend::bodyOf(backend.requestsOf(Call::extendSession).at(n)); }

    // Built over the rig's backend client, controller, did log and queue clock, so overruns are
    // measured against queue.now().
    std::shared_ptr<Overtime> overtime = std::make_shared<Overtime>(supa, controller, did, queue, queue.clock());
    bool uninvited = false;
    bool panelOpen = false;
    // By default the app is in front and notices can be delivered, so a notice appears only when a
    // test turns appActive off.
    bool appActive = true;
    bool deliverable = true;
};

TEST_F(OvertimeTest, TheOverrunIsCountedInWholeMinutesRoundedUp)
{
    struct Case {
        Seconds past;
        const char* text;
    };
    int n = 0;
    // Minutes past the plan round up: 30s and 60s both give 1m, 61s gives 2m, and 61 minutes give
    // 1h1m with no space.
    for (const Case& c : {Case{30s, "1m"}, Case{60s, "1m"}, Case{61s, "2m"}, Case{61min, "1h1m"}, Case{5min, "5m"}}) {
        log.clear();
        ++n;
        // The start sits the whole 25-minute plan plus the case's overrun before now, so the plan
        // ended exactly c.past ago.
        const WallTime start = queue.now() - 25min - std::chrono::duration_cast<std::chrono::milliseconds>(c.past);
        // A fresh id per case keeps the once-per-session guard from hiding the later cases.
        live = running("s" + std::to_string(n), start, 25);
        overtime->checkOvertime();
        ASSERT_FALSE(log.empty()) << c.text;
        EXPECT_EQ(log.front(), "over " + std::string(c.text) + " / Draft the essay");
    }
}

TEST_F(OvertimeTest, TheCardComesOncePerSessionAndTheNoticeOnlyInTheBackground)
{
    live = running("s1", queue.now() - 30min, 25);
    overtime->checkOvertime();
    EXPECT_EQ(log, (std::vector<std::string>{"over 5m / Draft the essay", "panel.show"}));
    EXPECT_EQ(didKinds(), (std::vector<std::string>{"overtime_asked"}));
    // A second check for the same session adds nothing, because the card is shown once per id.
    overtime->checkOvertime();
    EXPECT_EQ(log.size(), 2u);

    log.clear();
    // In the background a notice follows the card, and its id is overtime- plus the session id.
    appActive = false;
    live = running("s2", queue.now() - 30min, 25);
    overtime->checkOvertime();
    EXPECT_EQ(log, (std::vector<std::string>{"over 5m / Draft the essay", "panel.show", "notice overtime-s2 | Past your plan | 5m over. Add time, or land it."}));

    log.clear();
    // With notices undeliverable the notice is dropped while the card still shows.
    deliverable = false;
    live = running("s3", queue.now() - 30min, 25);
    overtime->checkOvertime();
    EXPECT_EQ(log, (std::vector<std::string>{"over 5m / Draft the essay", "panel.show"}));
}

TEST_F(OvertimeTest, AnUninvitedCardDefersTheCheckAndAnOpenPanelSkipsTheCardButNotTheNotice)
{
    live = running("s1", queue.now() - 30min, 25);
    uninvited = true;
    // While the card would come uninvited the check does nothing, not even marking s1, so the next
    // check still fires.
    overtime->checkOvertime();
    EXPECT_TRUE(log.empty());
    uninvited = false;
    panelOpen = true;
    appActive = false;
    // An open panel suppresses the card and its did entry, but the background notice still goes
    // out.
    overtime->checkOvertime();
    EXPECT_EQ(log, (std::vector<std::string>{"notice overtime-s1 | Past your plan | 5m over. Add time, or land it."}));
    EXPECT_TRUE(did.record().entries.empty());
    panelOpen = false;
    overtime->checkOvertime(); // marked as asked all the same
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(OvertimeTest, NoCardWithinThePlanOrOutsideTheRunningStatesOrAfterTheReturnCard)
{
    // Ten minutes into a 25-minute plan is still within it.
    live = running("s1", queue.now() - 10min, 25);
    overtime->checkOvertime();
    // In these states a 5-minute overrun shows nothing.
    for (const char* state : {"paused", "stuck", "recovering"}) {
        live = running(std::string("s-") + state, queue.now() - 30min, 25, state);
        overtime->checkOvertime();
    }
    live = running("s9", queue.now() - 30min, 25);
    // markAsked sets the same per-session guard that the card sets, so s9 is skipped.
    overtime->markAsked("s9");
    overtime->checkOvertime();
    EXPECT_TRUE(log.empty());
}

TEST_F(OvertimeTest, AnExtensionCoversTheOverrunFirstAndNeverAsksMoreThan120)
{
    struct Case {
        int minutes;
        Seconds over;
        std::optional<int> asked;
    };
    backend.answer(Call::extendSession, 200, R"({"ok":true})");
    std::size_t sent = 0;
    // The overrun is added before the cap: 15 + 7 sends 22, 100 + 30 is capped at 120, and 200
    // alone is capped at 120. Zero or negative minutes send nothing, whatever the overrun.
    for (const Case& c : {Case{15, 7min, 22}, Case{100, 30min, 120}, Case{15, 0s, 15}, Case{0, 7min, std::nullopt}, Case{-5, 0s, std::nullopt},
             Case{200, 0s, 120}}) {
        // Moves the start so the session is c.over past its 25-minute plan.
        live = running("s1", queue.now() - 25min - std::chrono::duration_cast<std::chrono::seconds>(c.over), 25);
        overtime->extendSession(c.minutes);
        queue.runUntilIdle();
        if (!c.asked) {
            EXPECT_EQ(backend.count(Call::extendSession), sent) << c.minutes;
            continue;
        }
        // sent counts only the cases that reached the backend, and it indexes their bodies in
        // order.
        ASSERT_EQ(backend.count(Call::extendSession), ++sent) << c.minutes;
        EXPECT_EQ(extendBody(sent - 1)["minutes"], *c.asked);
        EXPECT_EQ(extendBody(sent - 1)["sessionId"], "s1");
    }
}

TEST_F(OvertimeTest, TheGrantedMinutesComeFromTheMovedEndAndTheSessionIsReReadWhateverTheAnswer)
{
    live = running("s1", queue.now() - 10min, 25);
    const WallTime end = *live->plannedEnd;
    struct Case {
        std::string reply;
        int status;
        std::optional<std::string> noted;
    };
    // With no plannedEnd the asked 15 is noted. An end moved 14m30s is noted as 15, so a partial
    // minute rounds up. An end moved 10 minutes notes 10. ok:false or a 500 notes nothing.
    for (const Case& c : {Case{R"({"ok":true})", 200, "15"},
             Case{json{{"ok", true}, {"plannedEnd", ISO::fmt(end + 14min + 30s)}}.dump(), 200, "15"},
             Case{json{{"ok", true}, {"plannedEnd", ISO::fmt(end + 10min)}}.dump(), 200, "10"}, Case{R"({"ok":false})", 200, std::nullopt},
             Case{"{}", 500, std::nullopt}}) {
        backend.answerOnce(Call::extendSession, c.status, c.reply);
        log.clear();
        const auto before = did.record().entries.size();
        overtime->extendSession(15);
        queue.runUntilIdle();
        // The reader and the drift session are re-read after every answer, failed ones included.
        EXPECT_EQ(log, (std::vector<std::string>{"reader.refresh", "drift.refreshSession"})) << c.reply;
        if (c.noted) {
            ASSERT_EQ(did.record().entries.size(), before + 1) << c.reply;
            EXPECT_EQ(did.record().entries.back().detail, c.noted);
        } else {
            EXPECT_EQ(did.record().entries.size(), before) << c.reply;
        }
    }
    // Without a token nothing is sent, so the count stays at the five cases above.
    token.reset();
    log.clear();
    overtime->extendSession(15);
    queue.runUntilIdle();
    EXPECT_TRUE(log.empty()); // no token: nothing sent, nothing re-read
    EXPECT_EQ(backend.count(Call::extendSession), 5u);
}

TEST_F(OvertimeTest, ACoachPauseCarriesItsReasonUnlessItIsAnAwayWord)
{
    struct Case {
        std::string reason;
        json event;
    };
    const std::string long300(300, 'x');
    // The reason is trimmed and capped at 200 characters. Blank text, idle and locked each give a
    // pause with no reason.
    for (const Case& c : {Case{"  lunch break \n", {{"type", "pause"}, {"reason", "lunch break"}}}, Case{"  idle ", {{"type", "pause"}}},
             Case{"locked", {{"type", "pause"}}}, Case{"   ", {{"type", "pause"}}},
             Case{long300, {{"type", "pause"}, {"reason", std::string(200, 'x')}}}}) {
        live = running("s1", queue.now());
        const auto before = appliedEvents().size();
        overtime->pauseWithReason(c.reason);
        queue.runUntilIdle();
        ASSERT_EQ(appliedEvents().size(), before + 1) << c.reason;
        EXPECT_EQ(appliedEvents().back(), c.event) << c.reason;
        // Every pause, with or without a reason, leaves a pausedByCoach entry.
        EXPECT_EQ(did.record().entries.back().kind, ZelkorDid::Kind::pausedByCoach);
    }
    // In possible_drift no event is applied, so the count stays at the five from the loop; this
    // matches the control table, where that state allows only stuck and end.
    live = running("s1", queue.now(), 25, "possible_drift");
    overtime->pauseWithReason("lunch");
    queue.runUntilIdle();
    EXPECT_EQ(appliedEvents().size(), 5u);
}

} // namespace

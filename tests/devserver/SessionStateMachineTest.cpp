/*
 * Checks the session state machine by replaying events against a session and reading back its
 * state and data. Each case starts from a named state and feeds timed events through one helper,
 * then compares the state, the stuck-time total, whether a stuck span is still open, and the
 * number of pauses. Further tests cover how completion maps outcomes to states, how a clarify step
 * stores its recovery record, and how a long pause reason is cut.
 */
#include "session/SessionStateMachine.h"

#include "WireTime.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// One event to replay. `extra` carries fields beyond type and time, such as an outcome, a recovery
// record or a reason.
struct Step {
    const char* type;
    std::int64_t at;
    Json extra = Json::object();
};

SessionStateMachine::Session run(std::string state, const std::vector<Step>& steps)
{
    // Seeds the data with empty pauses and recovery lists and a zero stuck total, so size checks
    // on these keys still work after no-op events.
    SessionStateMachine::Session session{std::move(state), Json{{"pauses", Json::array()}, {"recoveryActions", Json::array()}, {"stuckMs", 0}}};
    for (const auto& step : steps) {
        Json event = step.extra;
        event["type"] = step.type;
        event["at"] = step.at;
        // The step's time is used twice, as the event's `at` field and as the current time for
        // `apply`, so both readings agree.
        SessionStateMachine::apply(session, event, step.at);
    }
    return session;
}

} // namespace

TEST(SessionStateMachineTest, ControlsMoveTheStateAndKeepPausesAndStuckTime)
{
    struct Case {
        const char* name;
        std::string from;
        std::vector<Step> steps;
        std::string state;
        std::int64_t stuckMs;
        bool stuckOpen;
        size_t pauses;
    };
    // Stuck totals come from report_stuck to the event that closes the span. For example, 1600 -
    // 1000 = 600; the end case gives 350 - 100 = 250. A repeated report keeps the first start, so
    // 110 - 10 = 100. The closing event at 400 is earlier than the start at 500, so it adds
    // nothing and the state stays stuck. The last case expects the span to be clamped to
    // WireTime::kLatestMs instead of overflowing.
    const std::vector<Case> cases = {
        {"pause then resume", "active", {{"pause", 100}, {"resume", 400}}, "active", 0, false, 1},
        {"a second pause while paused adds nothing", "active", {{"pause", 100}, {"pause", 200}}, "paused", 0, false, 1},
        {"stuck, clarify, resume counts the span", "active", {{"report_stuck", 1000}, {"clarify_action", 1500}, {"context_resumed", 1600}}, "active", 600, false, 0},
        {"recovery then pause", "active", {{"report_stuck", 0}, {"clarify_action", 10}, {"context_resumed", 11}, {"pause", 12}}, "paused", 11, false, 1},
        {"end closes an open pause and an open span", "active", {{"report_stuck", 100}, {"end_session", 350}}, "progressed", 250, false, 0},
        {"pause is refused from stuck", "stuck", {{"pause", 10}}, "stuck", 0, false, 0},
        {"resume from interrupted", "interrupted", {{"resume", 10}}, "active", 0, false, 0},
        {"resume from active changes nothing", "active", {{"resume", 10}}, "active", 0, false, 0},
        {"report while stuck keeps the first start", "active", {{"report_stuck", 10}, {"report_stuck", 50}, {"context_resumed", 110}}, "active", 100, false, 0},
        {"a closing event before the start adds nothing", "active", {{"report_stuck", 500}, {"sync_failed", 400}}, "stuck", 0, false, 0},
        {"an unknown event is only stored", "active", {{"mystery", 10}}, "active", 0, false, 0},
        {"abandon ends the session", "paused", {{"abandon", 10}}, "abandoned", 0, false, 0},
        {"no control from a finished session", "completed", {{"resume", 10}, {"pause", 20}}, "completed", 0, false, 0},
        {"times past any range cannot overflow the span", "active", {{"report_stuck", std::numeric_limits<std::int64_t>::min()}, {"end_session", std::numeric_limits<std::int64_t>::max()}},
            "progressed", WireTime::kLatestMs, false, 0},
    };
    for (const auto& c : cases) {
        const auto session = run(c.from, c.steps);
        EXPECT_EQ(session.state, c.state) << c.name;
        // A default of -1 makes a missing stuckMs fail visibly instead of reading as zero.
        EXPECT_EQ(session.data.value("stuckMs", std::int64_t{-1}), c.stuckMs) << c.name;
        EXPECT_EQ(session.data.contains("stuckAt"), c.stuckOpen) << c.name;
        EXPECT_EQ(session.data["pauses"].size(), c.pauses) << c.name;
    }
}

TEST(SessionStateMachineTest, StuckTimeAgreesWithTheClientsOwnCount)
{
    // The client's count of this sequence is 630 with no open span; one more
    // report opens a span at 940.
    auto session = run("active", {{"report_stuck", 10}, {"report_stuck", 50}, {"context_resumed", 610}, {"end_session", 700}});
    // Only the span from 10 to 610 counts, so the total is 600; end_session at 700 finds no open
    // span.
    EXPECT_EQ(session.data["stuckMs"], 600);
    session.state = "active"; // the rest of the sequence comes from another writer on a reopened session
    SessionStateMachine::apply(session, Json{{"type", "report_stuck"}}, 900);
    SessionStateMachine::apply(session, Json{{"type", "abandon"}}, 930);
    // The reopened span from 900 is closed by abandon at 930 and adds 30, so the total is 600 + 30
    // = 630.
    EXPECT_EQ(session.data["stuckMs"], 630);
    EXPECT_FALSE(session.data.contains("stuckAt"));
}

TEST(SessionStateMachineTest, CompleteEndsAnOpenSessionAndNamesTheState)
{
    // Each pair maps an outcome to the state it should produce: completed and abandoned keep their
    // own names, and every other outcome becomes progressed.
    const std::vector<std::pair<const char*, const char*>> outcomes = {{"completed", "completed"}, {"abandoned", "abandoned"},
        {"meaningful_progress", "progressed"}, {"small_progress", "progressed"}, {"blocked", "progressed"}, {"stopped", "progressed"}};
    for (const auto& [outcome, state] : outcomes) {
        const auto session = run("paused", {{"pause", 5}, {"complete", 20, Json{{"outcome", outcome}}}});
        EXPECT_EQ(session.state, state) << outcome;
        EXPECT_EQ(session.data["outcome"], outcome);
        EXPECT_EQ(session.data["actualEnd"], 20) << outcome;
    }
    // After an end without an outcome, a later complete still sets it.
    const auto later = run("active", {{"end_session", 10}, {"complete", 30, Json{{"outcome", "completed"}}}});
    EXPECT_EQ(later.state, "completed");
    // actualEnd stays at 10, the time of end_session; the later complete at 30 sets the outcome
    // and state but does not move the end.
    EXPECT_EQ(later.data["actualEnd"], 10);
}

TEST(SessionStateMachineTest, ClarifyKeepsTheRecoveryAction)
{
    const Json recovery{{"id", "rec_mac_1"}, {"at", 5}, {"action", "clarify"}, {"outcome", "resumed"}, {"generatedSuggestion", "Outline"}};
    // The event's recovery object is expected to be appended to recoveryActions whole, including
    // fields the machine has no use for.
    const auto session = run("stuck", {{"clarify_action", 5, Json{{"recovery", recovery}}}});
    EXPECT_EQ(session.state, "recovering");
    ASSERT_EQ(session.data["recoveryActions"].size(), 1u);
    EXPECT_EQ(session.data["recoveryActions"][0]["generatedSuggestion"], "Outline");
}

TEST(SessionStateMachineTest, ALongPauseReasonIsCutBetweenCharacters)
{
    std::string reason;
    for (int i = 0; i < 250; ++i) reason += "\xC3\xA9"; // "é", two bytes each
    const auto session = run("active", {{"pause", 1, Json{{"reason", reason}}}});
    const std::string kept = session.data["pauses"][0]["reason"];
    // 250 two-byte characters make 500 bytes. Keeping 400 bytes means 200 whole characters, so the
    // cut falls on a character boundary.
    EXPECT_EQ(kept.size(), 400u) << "200 characters";
    EXPECT_NO_THROW((void)session.data.dump()) << "still valid UTF-8";
}

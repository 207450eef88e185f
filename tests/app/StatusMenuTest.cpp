/*
 * Unit tests for StatusMenu, which builds a MenuModel from a MacStatus at a given moment and draws
 * the menu-bar image, and for StatusIcon's state, accessibility label and tick interval. Menu
 * actions go to PanelActions slots that a Recorder fills with closures logging a name, and the
 * hooks supply placement, summon and gesture. Tests call build, find items by title, run them and
 * compare the logged calls. Sessions are placed relative to the fixed kNow, so every clock line
 * and countdown is exact.
 */
#include "app/StatusIcon.h"
#include "app/StatusMenu.h"

#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;
using Kind = MenuModel::Item::Kind;

namespace {

// A fixed instant, so the clock lines and countdowns do not depend on the time the tests run.
const WallTime kNow = WallTime(std::chrono::seconds(1'767'258'000)); // 2026-01-01 09:00 UTC

// A live session that began at kNow − `ran` and is planned for `planned`.
SessionView::Active session(const std::string& state, std::chrono::seconds ran = 10min, std::optional<std::chrono::seconds> planned = 60min)
{
    // The actual and planned starts are both at kNow − ran, and the planned end is that start plus
    // planned. The defaults leave 50 minutes. With planned set to nullopt there is no planned end,
    // and the clock counts up.
    SessionView::Active s;
    s.sessionId = "s1";
    s.commitmentId = "c1";
    s.outcome = "Ship the draft";
    s.state = state;
    s.actualStart = kNow - ran;
    s.plannedStart = kNow - ran;
    if (planned) s.plannedEnd = kNow - ran + *planned;
    return s;
}

MacStatus signedIn()
{
    MacStatus status;
    status.signedIn = true;
    status.email = "a@example.com";
    return status;
}

// Every slot fills, recording what was asked.
struct Recorder {
    std::vector<std::string> calls;
    PanelActions actions()
    {
        PanelActions a;
        // note returns a closure that captures the name by value. The closure also captures this,
        // so it logs into the recorder's own calls.
        auto note = [this](std::string what) { return [this, what] { calls.push_back(what); }; };
        a.toggleAuth = note("toggleAuth");
        a.enableDetection = note("enableDetection");
        a.togglePause = note("togglePause");
        a.openWindow = note("openWindow");
        // Only whether a tab was passed is logged, not which one.
        a.openSettings = [this](std::optional<SettingsTab> tab) { calls.push_back(tab ? "openSettings(tab)" : "openSettings"); };
        a.quit = note("quit");
        a.finishSession = note("finishSession");
        a.restoreKeptWorkspace = note("restoreKeptWorkspace");
        // Logs the control's raw value, so Pause appears as "sessionControl:pause".
        a.sessionControl = [this](SessionControl c) { calls.push_back("sessionControl:" + std::string(SessionControls::rawValue(c))); };
        a.startSession = [this](const std::string& id) { calls.push_back("startSession:" + id); };
        // A page is appended after "/": subject "site:news" with page "/a" logs
        // "revokeMute:site:news//a".
        a.revokeMute = [this](const std::string& subject, const std::optional<std::string>& page) { calls.push_back("revokeMute:" + subject + (page ? "/" + *page : "")); };
        a.correctForeground = [this](const Correctable& c) { calls.push_back("correct:" + c.subject); };
        a.undoCorrection = [this](const Correctable& c) { calls.push_back("undo:" + c.subject); };
        // Completes at once with no answer, so the menu does not wait.
        a.askNextMove = [this](std::function<void(std::optional<std::string>)> done) {
            calls.push_back("askNextMove");
            done(std::nullopt);
        };
        return a;
    }
};

class StatusMenuTest : public ::testing::Test {
protected:
    // The hooks capture this. setPlacement writes the fixture's placement, so a later build sees
    // the choice. The gesture hook makes the ask item show the right-command symbol pair.
    StatusMenuTest()
    {
        menu->actions = recorder.actions();
        menu->hooks.summon = [this] { recorder.calls.push_back("summon"); };
        menu->hooks.placement = [this] { return placement; };
        menu->hooks.setPlacement = [this](FlipTimerPlacement p) { placement = p; };
        menu->hooks.gesture = [] { return SummonGesture::rightCommand; };
    }

    // The ASSERT macros leave only this helper, not the calling test, when the item or its closure
    // is missing; the failure is still recorded.
    void run(const MenuModel& layout, const std::string& title)
    {
        const auto* item = layout.find(title);
        ASSERT_NE(item, nullptr) << title;
        ASSERT_TRUE(item->run) << title;
        item->run();
    }

    Recorder recorder;
    FlipTimerPlacement placement = FlipTimerPlacement::notch;
    // Held by pointer so that a test can destroy the menu while keeping a layout it built.
    std::unique_ptr<StatusMenu> menu = std::make_unique<StatusMenu>();
};

} // namespace

TEST_F(StatusMenuTest, SignedOutOffersSignInAndTheTail)
{
    // A default MacStatus is signed out. Only the header, sign-in and the short tail appear, and
    // the header is disabled.
    const auto layout = menu->build(MacStatus{}, kNow);
    EXPECT_EQ(layout.titles(), (std::vector<std::string>{"Not connected", "Sign in to Zelkor", "-", "Open Zelkor", "Settings\u2026", "-", "Quit Zelkor"}));
    EXPECT_FALSE(layout.items[0].enabled());
    run(layout, "Sign in to Zelkor");
    run(layout, "Settings\u2026");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"toggleAuth", "openSettings"}));
    EXPECT_EQ(layout.find("Quit Zelkor")->key, "q");
}

TEST_F(StatusMenuTest, UntrustedIdleMenuWarnsThenOffersTheIdleBlockAndFullTail)
{
    auto status = signedIn();
    status.axTrusted = false;
    // Only the first upcoming item gets a Start line. Its title is trimmed of spaces and cut to 33
    // characters plus an ellipsis inside the quotes.
    status.session.upcoming = {{.commitmentId = "c7", .title = "  Write the quarterly letter to every investor we have  "},
                               {.commitmentId = "c8", .title = "Second"}};
    status.keptWorkspace = true;
    const auto layout = menu->build(status, kNow);
    EXPECT_EQ(layout.titles(), (std::vector<std::string>{"Zelkor can\u2019t see your apps", "Turn on detection\u2026", "-",
                                 "Ready. Counting today\u2019s app time.", "-", "Pause detection",
                                 "Start \u201cWrite the quarterly letter to eve\u2026\u201d", "Put your Mac back", "-", "Ask Zelkor\u2026",
                                 "Flip Timer", "Open Zelkor", "Settings\u2026", "-", "Quit Zelkor"}));
    EXPECT_EQ(layout.find("Ask Zelkor\u2026")->trailing, "\u2318\u2318");
    run(layout, "Start \u201cWrite the quarterly letter to eve\u2026\u201d");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"startSession:c7"}));
}

TEST_F(StatusMenuTest, IdleTitlesFollowPauseAndScope)
{
    auto status = signedIn();
    status.trackOnlyInSessions = true;
    // trackOnlyInSessions changes the ready line. Paused takes precedence over it and offers
    // Resume in place of Pause.
    EXPECT_EQ(menu->build(status, kNow).items[0].title, "Ready. Nothing is recorded until you start.");
    status.paused = true;
    const auto layout = menu->build(status, kNow);
    EXPECT_EQ(layout.items[0].title, "Paused. Nothing is being tracked.");
    EXPECT_NE(layout.find("Resume detection"), nullptr);
}

TEST_F(StatusMenuTest, RunningSessionsByState)
{
    // For each state the expected items after the header, outcome and clock lines. Only that many
    // leading items are compared.
    struct Row {
        const char* state;
        std::vector<std::string> titles; // after the outcome and clock line
    };
    const Row rows[] = {
        {"active", {"First move", "Draft the intro", "Pause", "I\u2019m stuck", "Finish\u2026"}},
        {"paused", {"First move", "Draft the intro", "Resume", "Finish\u2026"}},
        {"stuck", {"Get unstuck", "Finish\u2026"}},
        {"completing", {"First move", "Draft the intro", "Finish\u2026"}},
        {"interrupted", {"First move", "Draft the intro", "Resume"}},
        {"preparing", {"First move", "Draft the intro", "Start this session on your phone."}},
        {"ready", {"First move", "Draft the intro", "Start this session on your phone."}},
    };
    for (const auto& row : rows) {
        auto status = signedIn();
        status.session.active = session(row.state);
        status.session.active->firstAction = "Draft the intro";
        const auto layout = menu->build(status, kNow);
        const auto titles = layout.titles();
        // Skips the first three items. The min guards against a layout shorter than three, which
        // would otherwise make the start iterator run past the end.
        std::vector<std::string> body(titles.begin() + std::min<std::ptrdiff_t>(3, std::ssize(titles)), titles.end());
        // Cuts the body to the expected length, so items after the state's own block do not take
        // part in the comparison.
        body.resize(std::min(body.size(), row.titles.size()));
        const std::string state = row.state;
        EXPECT_EQ(layout.items[0].title, state == "paused" ? "PAUSED" : state == "stuck" ? "STUCK" : "RUNNING") << row.state;
        EXPECT_EQ(layout.items[0].kind, Kind::header);
        EXPECT_EQ(body, row.titles) << row.state;
    }
}

TEST_F(StatusMenuTest, ControlsCallTheTableWithTheirKeys)
{
    auto status = signedIn();
    status.session.active = session("active");
    const auto layout = menu->build(status, kNow);
    // Pause uses command+option+P. Stuck and Finish have their own letters.
    EXPECT_EQ(layout.find("Pause")->key, "p");
    EXPECT_EQ(layout.find("Pause")->modifiers, MenuModel::command | MenuModel::option);
    EXPECT_EQ(layout.find("I\u2019m stuck")->key, "s");
    EXPECT_EQ(layout.find("Finish\u2026")->key, "f");
    run(layout, "Pause");
    run(layout, "Finish\u2026");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"sessionControl:pause", "finishSession"}));
}

TEST_F(StatusMenuTest, StepBlockNextStepRightNowOrNothing)
{
    auto status = signedIn();
    status.session.active = session("active");
    // With a finished move and no right-now text, item 3 is "Next step", which asks for the next
    // move.
    status.session.active->moves = {{.id = "m1", .text = "Done step", .state = Move::State::done, .at = kNow}};
    auto layout = menu->build(status, kNow);
    EXPECT_EQ(layout.items[3].title, "Next step");
    run(layout, "Next step");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"askNextMove"}));

    status.session.active->moves.clear();
    // With right-now text and no moves, item 3 is the "Right now" label and item 4 is the text.
    status.session.active->rightNow = "Close the mail tab";
    layout = menu->build(status, kNow);
    EXPECT_EQ(layout.items[3].title, "Right now");
    EXPECT_EQ(layout.items[4].title, "Close the mail tab");

    status.session.active->rightNow.reset();
    layout = menu->build(status, kNow);
    // With neither moves nor right-now text, the step block is left out and the controls begin at
    // item 3.
    EXPECT_EQ(layout.items[3].title, "Pause");
}

TEST_F(StatusMenuTest, MutesAndCorrection)
{
    auto status = signedIn();
    status.session.active = session("active");
    // Each mute is listed by label. The timed one, 90 s away, shows "2m left", rounded up to whole
    // minutes. Its page key travels on to revokeMute.
    status.mutes = {{.subject = "app:slack", .label = "Slack"}, {.subject = "site:news", .label = "News & Co", .until = kNow + 90s, .pageKey = "/a"}};
    // A Correctable is built from the subject and the label. The menu shows the label, and the
    // action logs the subject.
    status.correctable = Correctable{"site:video", "video.example"};
    status.corrected = {Correctable{"debian-xterm", "XTerm"}};
    const auto layout = menu->build(status, kNow);
    const auto titles = layout.titles();
    const auto at = std::find(titles.begin(), titles.end(), "ALLOWED RIGHT NOW");
    ASSERT_NE(at, titles.end());
    // The block is framed by separators: the mutes, then the correction, then the undo for an
    // earlier correction.
    EXPECT_EQ(*(at - 1), "-");
    EXPECT_EQ(*(at + 1), "Stop allowing Slack");
    EXPECT_EQ(*(at + 2), "Stop allowing News & Co (2m left)");
    EXPECT_EQ(*(at + 3), "-");
    EXPECT_EQ(*(at + 4), "Not for this work: video.example");
    EXPECT_EQ(*(at + 5), "-");
    EXPECT_EQ(*(at + 6), "Undo \u201cNot for this work\u201d: XTerm");
    run(layout, "Stop allowing News & Co (2m left)");
    run(layout, "Not for this work: video.example");
    run(layout, "Undo \u201cNot for this work\u201d: XTerm");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"revokeMute:site:news//a", "correct:site:video", "undo:debian-xterm"}));
}

TEST_F(StatusMenuTest, ClockLines)
{
    struct Row {
        const char* name;
        SessionView::Active session;
        std::string line;
    };
    // 65 s into a session with no plan reads "1:05 so far". Removing the actual start and the
    // planned end leaves only the dash.
    auto noPlan = session("active", 65s, std::nullopt);
    auto notStarted = session("active");
    notStarted.actualStart.reset();
    notStarted.plannedEnd.reset();
    // Worked rows: 10 of 60 minutes gives 50m left. 80 min 10 s is 20 min 10 s over and reads 20m
    // past. 60 min 30 s is less than a minute over, so it still reads 0m left.
    const Row rows[] = {
        {"time left", session("active", 10min), "50m left"},
        {"paused adds its word", session("paused", 10min), "50m left, paused"},
        {"twenty minutes over", session("active", 80min + 10s), "20m past your plan"},
        {"first minute over is not yet over", session("active", 60min + 30s), "0m left"},
        {"no plan counts up", noPlan, "1:05 so far"},
        {"not started", notStarted, "\u2014 so far"},
    };
    for (const auto& row : rows) EXPECT_EQ(StatusMenu::clockLine(row.session, kNow), row.line) << row.name;
}

TEST_F(StatusMenuTest, TruncateCountsUserPerceivedCharacters)
{
    const std::string forty(40, 'a');
    // Surrounding spaces and the newline are trimmed first, so exactly 40 a's fit. One more
    // character leaves 39 and an ellipsis, keeping the total at 40.
    EXPECT_EQ(StatusMenu::truncate("  " + forty + "\n", 40), forty);
    EXPECT_EQ(StatusMenu::truncate(forty + "b", 40), std::string(39, 'a') + "\u2026");
    // An accented letter and a flag are one character each.
    EXPECT_EQ(StatusMenu::truncate("e\u0301\U0001F1EB\U0001F1F7xyz", 3), "e\u0301\U0001F1EB\U0001F1F7\u2026");
}

TEST_F(StatusMenuTest, EmptySlotsAndHooksLeaveTheirItemsOut)
{
    // Only openWindow is filled, and every hook is cleared. Items whose slot or hook is empty are
    // left out, and the tail keeps a trailing separator.
    menu->actions = PanelActions{};
    menu->actions.openWindow = [] {};
    menu->hooks = {};
    auto status = signedIn();
    status.session.active = session("active");
    const auto layout = menu->build(status, kNow);
    EXPECT_EQ(layout.titles(), (std::vector<std::string>{"RUNNING", "Ship the draft", "50m left", "-", "Open Zelkor", "-"}));
}

TEST_F(StatusMenuTest, PlacementSubmenuChecksTheCurrentChoice)
{
    // The placement starts as notch, so the first child is checked. Running the second child goes
    // through setPlacement, and the rebuilt layout checks that child instead.
    auto layout = menu->build(signedIn(), kNow);
    const auto* flip = layout.find("Flip Timer");
    ASSERT_NE(flip, nullptr);
    ASSERT_EQ(flip->children.size(), 3u);
    EXPECT_TRUE(flip->children[0].checked);
    flip->children[1].run();
    layout = menu->build(signedIn(), kNow);
    EXPECT_FALSE(layout.find("Flip Timer")->children[0].checked);
    EXPECT_TRUE(layout.find("Flip Timer")->children[1].checked);
}

TEST_F(StatusMenuTest, ItemsOutlivingTheMenuDoNothing)
{
    // After the menu is destroyed, a kept item's closure must do nothing, so no call is logged.
    const auto layout = menu->build(MacStatus{}, kNow);
    menu.reset();
    layout.find("Sign in to Zelkor")->run();
    EXPECT_TRUE(recorder.calls.empty());
}

// ---------------------------------------------------------------- The item

TEST(StatusIconTest, StateLabelAndTick)
{
    using S = DMark::State;
    // Each row gives the inputs, the expected state, label and tick. A lack of trust gives fault
    // even in a session, and a user pause gives off. Only states shown with a live session tick
    // every second.
    struct Row {
        const char* name;
        StatusIcon::Inputs in;
        S state;
        std::string label;
        Seconds tick;
    };
    const auto live = session("active");
    const Row rows[] = {
        {"signed out", {.signedIn = false}, S::off, "Zelkor: off", 15s},
        {"untrusted", {.signedIn = true, .axTrusted = false}, S::fault, "Zelkor: needs attention (detection off)", 15s},
        {"untrusted in a session", {.signedIn = true, .axTrusted = false, .liveSession = true}, S::fault,
         "Zelkor: needs attention (detection off), Ship the draft", 15s},
        {"paused in a session", {.signedIn = true, .userPaused = true, .liveSession = true}, S::off, "Zelkor: off, Ship the draft", 15s},
        {"guarding", {.signedIn = true, .guard = GuardState::guarding, .liveSession = true}, S::active, "Zelkor: session active, Ship the draft", 1s},
        {"drifting", {.signedIn = true, .guard = GuardState::drifting, .liveSession = true}, S::drifting, "Zelkor: off task, Ship the draft", 1s},
        {"idle monitor, live session", {.signedIn = true, .liveSession = true}, S::active, "Zelkor: session active, Ship the draft", 1s},
        {"ready", {.signedIn = true}, S::ready, "Zelkor: ready", 15s},
    };
    for (const auto& row : rows) {
        const auto state = StatusIcon::state(row.in);
        EXPECT_EQ(state, row.state) << row.name;
        // The label gets the live session only for rows that have one. The drift-monitor flag is
        // false throughout.
        EXPECT_EQ(StatusIcon::accessibilityLabel(state, row.in.liveSession ? std::optional(live) : std::nullopt, false, kNow), row.label) << row.name;
        EXPECT_EQ(StatusIcon::tickInterval(state, row.in.liveSession), row.tick) << row.name;
    }
}

TEST(StatusIconTest, OvertimeAndBlankOutcomeInTheLabel)
{
    // 70 minutes into a 60-minute plan is past the plan. A blank outcome is dropped from the label
    // instead of showing spaces.
    auto over = session("active", 70min);
    EXPECT_EQ(StatusIcon::accessibilityLabel(DMark::State::active, over, false, kNow), "Zelkor: session active, Ship the draft, past your plan and still protected");
    over.outcome = " \n\t";
    EXPECT_EQ(StatusIcon::accessibilityLabel(DMark::State::active, over, false, kNow), "Zelkor: session active, past your plan and still protected");
    // A paused or stuck session says so, and is not called protected.
    auto paused = session("paused", 70min);
    // A paused or stuck session says so and is not called protected.
    EXPECT_EQ(StatusIcon::accessibilityLabel(DMark::State::active, paused, false, kNow), "Zelkor: session paused, Ship the draft, past your plan");
    EXPECT_EQ(StatusIcon::accessibilityLabel(DMark::State::active, session("stuck"), false, kNow), "Zelkor: stuck, Ship the draft");
    EXPECT_EQ(StatusIcon::accessibilityLabel(DMark::State::off, paused, false, kNow), "Zelkor: off, Ship the draft, past your plan");
    // Without a live session the drift monitor's word counts.
    EXPECT_EQ(StatusIcon::accessibilityLabel(DMark::State::ready, std::nullopt, true, kNow), "Zelkor: ready, past your plan and still protected");
}

TEST(StatusIconTest, CountdownAndMuteUnderline)
{
    using S = DMark::State;
    StatusMenu menu;
    MacStatus status = signedIn();
    status.session.active = session("active");
    FlipTimerPlacement placement = FlipTimerPlacement::menuBar;
    bool shelf = false;
    // The hooks read these locals by reference, so each change below takes effect on the next
    // statusImage call.
    menu.hooks.snapshot = [&] { return status; };
    menu.hooks.placement = [&] { return placement; };
    menu.hooks.shelfShowsTime = [&] { return shelf; };

    // In the menu bar placement the countdown reads 50:00 beside the mark in its ready form. Off
    // gives no countdown and the active mark.
    EXPECT_EQ(menu.statusImage(S::active, kNow), (MenuBarItemView{"50:00", false, S::ready})) << "the mark in its ready form beside the countdown";
    placement = FlipTimerPlacement::off;
    EXPECT_EQ(menu.statusImage(S::active, kNow), (MenuBarItemView{std::nullopt, false, S::active}));
    placement = FlipTimerPlacement::notch;
    // At the notch placement, while the shelf shows the time, the bar drops its countdown. A fault
    // state has none either.
    shelf = true;
    EXPECT_EQ(menu.statusImage(S::active, kNow).remaining, std::nullopt) << "the shelf shows the time";
    shelf = false;
    EXPECT_EQ(menu.statusImage(S::fault, kNow).remaining, std::nullopt);
    // At kNow + 70 min the session has run 80 of 60 minutes, so the countdown reads +20:00.
    // Without an actual start there is no countdown.
    EXPECT_EQ(menu.statusImage(S::active, kNow + 70min).remaining, "+20:00");
    status.session.active->actualStart.reset();
    EXPECT_EQ(menu.statusImage(S::active, kNow).remaining, std::nullopt) << "not started yet";

    // A mute that ended a second ago does not underline. One ending a second from now does, and so
    // does a mute with no end.
    status.mutes = {{.subject = "a", .label = "A", .until = kNow - 1s}};
    EXPECT_FALSE(menu.statusImage(S::ready, kNow).muted);
    status.mutes.push_back({.subject = "b", .label = "B", .until = kNow + 1s});
    EXPECT_TRUE(menu.statusImage(S::ready, kNow).muted);
    status.mutes = {{.subject = "c", .label = "C"}};
    EXPECT_TRUE(menu.statusImage(S::ready, kNow).muted);
}

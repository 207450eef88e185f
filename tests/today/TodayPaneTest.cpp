/*
 * Tests the Today pane through the shared fixture by editing the status snapshot and the model,
 * calling publish, and reading the computed look or the pane's state. Outgoing calls are checked
 * in fixture lists such as started, reorders, setAside and picked. Saves are settled by calling
 * the stored pickReplies and saveReplies callbacks by hand, so each test picks when and how an
 * answer arrives. Loads are answered through answerLoad. The last test checks
 * FirstSession::hasPlannedAhead on its own, against a fixed time of 8:30:40 UTC.
 */
#include "TodayFixture.h"

#include "kit/Copy.h"
#include "records/FirstSession.h"

using Action = TodayLook::MenuItem::Action;

namespace {

// Keeps only the actions, in menu order, so whole menus can be compared in one check.
std::vector<Action> todayActions(const std::vector<TodayLook::MenuItem>& items)
{
    std::vector<Action> out;
    for (const auto& item : items) out.push_back(item.action);
    return out;
}

// Keeps only the commitment ids, in row order.
std::vector<std::string> todayIds(const std::vector<SessionView::Upcoming>& rows)
{
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.commitmentId);
    return ids;
}

} // namespace

class TodayPaneTest : public TodayFixture {};

// The rows bound the cap by the window height. 500 and 400 fall to the 40% floor of 200, and 1000
// and 100 hit the 75% ceiling of 750. 1000 and 400 give 552, inside the 400 to 750 band, so
// neither bound applies there. A height of zero or less gives 0.
TEST_F(TodayPaneTest, TheComposerCapGivesTheDayRegionItsHeightWithinFortyAndSeventyFivePercent)
{
    struct Row {
        const char* name;
        double height;
        double day;
        double cap;
    };
    const Row rows[] = {
        {"before layout", 0, 100, 0},
        {"negative height", -5, 100, 0},
        {"tall window, short day", 1000, 100, 750},
        {"short window, tall day", 500, 400, 200},
        {"in between", 1000, 400, 552},
        {"unmeasured day", 800, 0, 600},
    };
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(TodayPane::composerCap(row.height, row.day), row.cap) << row.name;

    auto& pane = make();
    pane.reportDayRegion(400);
    pane.reportDayRegion(1); // a measurement of 1 point or less is ignored
    pane.reportDayRegion(0.5);
    // The two small reports left the earlier 400 in place, so composerHeight(1000) gives the same
    // 552 as the "in between" row.
    EXPECT_DOUBLE_EQ(pane.state().dayEssential, 400);
    EXPECT_DOUBLE_EQ(pane.composerHeight(1000), 552);
}

// The first upcoming entry fills the now zone as next-up, so the list leaves it out. When b goes
// live, the live one leaves the list instead and a returns. The eyebrow changes from ALSO TODAY to
// LATER TODAY, and the heading's subtitle depends on whether the session is overridden.
TEST_F(TodayPaneTest, TheListHoldsWhatTheNowZoneDoesNotShow)
{
    auto& pane = make();
    EXPECT_TRUE(pane.listRows().empty());
    status.session.upcoming = {upcoming("a"), upcoming("b"), upcoming("c")};
    publish();
    EXPECT_EQ(todayIds(pane.listRows()), (std::vector<std::string>{"b", "c"}));
    auto look = pane.look();
    EXPECT_EQ(look.now, TodayLook::Now::nextUp);
    EXPECT_EQ(look.nextUp->entry.commitmentId, "a");
    EXPECT_EQ(look.listEyebrow, "ALSO TODAY");

    status.session.active = live("b");
    publish();
    EXPECT_EQ(todayIds(pane.listRows()), (std::vector<std::string>{"a", "c"}));
    look = pane.look();
    EXPECT_EQ(look.now, TodayLook::Now::live);
    EXPECT_EQ(look.listEyebrow, "LATER TODAY");
    EXPECT_FALSE(look.list[0].start) << "no Start while a session is live";
    EXPECT_EQ(todayActions(look.list[0].menu), (std::vector<Action>{Action::open, Action::down, Action::edit, Action::setAside}))
        << "no Start in the menu while a session is live; positions count the live one";
    EXPECT_FALSE(look.reveal);
    EXPECT_EQ(look.heading.title, "Stay with it.");
    EXPECT_EQ(look.heading.subtitle, "The finish line is in view. Zelkor is protecting this session.");
    status.session.active->overridden = true;
    publish();
    EXPECT_EQ(pane.look().heading.subtitle, "Zelkor is not protecting this session right now.");
}

// Before any load, the row is built from the upcoming entry: status "scheduled", minutes as the
// string "45", and no planned date. Once a loaded row with that id arrives it wins, with its own
// status and outcome. An unknown id gives nothing.
TEST_F(TodayPaneTest, ARowResolvesFromTheLoadedRowsElseFromTheUpcomingEntry)
{
    auto entry = upcoming("u");
    entry.plannedMinutes = 45;
    entry.dod = "sent";
    status.session.upcoming = {entry};
    auto& pane = make();
    const auto made = pane.resolvedRow("u");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title, "Work u");
    EXPECT_EQ(made->outcome, "Work u");
    EXPECT_EQ(made->status, "scheduled");
    EXPECT_EQ(made->minutes, "45");
    EXPECT_EQ(made->dod, "sent");
    EXPECT_FALSE(made->plannedDate);

    model.reloadCommitments();
    answerLoad({row("u", "in_progress")});
    EXPECT_EQ(pane.resolvedRow("u")->status, "in_progress");
    EXPECT_EQ(pane.resolvedRow("u")->outcome, "Outcome u");
    EXPECT_FALSE(pane.resolvedRow("nowhere"));
}

// The hour edges: 4:59 still greets evening, 5:00 morning, 12:00 afternoon and 17:00 evening. The
// name is trimmed and only its first word is used. A blank name or a signed-out status drops the
// name and leaves the bare greeting.
TEST_F(TodayPaneTest, TheGreetingFollowsTheHourAndTheFirstWordOfTheName)
{
    struct Row {
        int h, m;
        std::optional<std::string> name;
        bool signedIn;
        std::string title;
    };
    const Row rows[] = {
        {4, 59, "Ana Lee", true, "Good evening, Ana."},
        {5, 0, "Ana Lee", true, "Good morning, Ana."},
        {12, 0, " Ana", true, "Good afternoon, Ana."},
        {17, 0, "Ana", true, "Good evening, Ana."},
        {9, 0, "   ", true, "Good morning."},
        {9, 0, "Ana", false, "Good morning."},
    };
    auto& pane = make();
    for (const auto& row : rows) {
        queue.setWallTime(at(row.h, row.m));
        status.signedIn = row.signedIn;
        model.setDisplayName(row.name);
        publish();
        EXPECT_EQ(pane.look().heading.title, row.title) << row.h << ":" << row.m;
    }
}

// With no upcoming entries and no calendar times there is no subtitle. Otherwise the planned
// count, the slot line and the clear-until time are joined with middle dots, and the clear time
// reads in 12-hour form. Five entries turn the slot line into "today is full".
TEST_F(TodayPaneTest, TheSubtitleJoinsThePlannedAndClearLines)
{
    auto& pane = make();
    EXPECT_FALSE(pane.look().heading.subtitle) << "nothing upcoming and no calendar";
    status.session.upcoming = {upcoming("a"), upcoming("b")};
    status.busyUntil = at(9, 0);
    status.clearUntil = at(14, 30);
    publish();
    EXPECT_EQ(pane.look().heading.subtitle, "2 commitments planned \u00b7 1 slot available \u00b7 Clear until 2:30 PM.");
    status.session.upcoming = {upcoming("a"), upcoming("b"), upcoming("c"), upcoming("d"), upcoming("e")};
    status.clearUntil = at(9, 30);
    publish();
    EXPECT_EQ(pane.look().heading.subtitle, "5 commitments planned \u00b7 today is full");
}

// Abandoned rows leave the count, so three rows with one abandoned read 2 of 2. A day where every
// row was let go gets its own line. A scheduled row from another day is added to every load and
// still leaves the empty day showing, while a scheduled row for today keeps the open line.
TEST_F(TodayPaneTest, TheEmptyDaySaysHowTheDayWent)
{
    struct Row {
        const char* name;
        std::vector<std::optional<std::string>> statuses;
        std::string line;
        int illustration;
    };
    const std::string open = "Nothing on today yet. Say what you want to get done.";
    const Row rows[] = {
        {"nothing planned", {}, open, 0},
        {"two done, one abandoned", {"completed", "completed", "abandoned"}, "2 of 2 finished. That is everything you put on today.", 3},
        {"archived counts as kept", {"completed", "archived", "missed"}, "1 of 2 finished. That is everything you put on today.", 3},
        {"all let go", {"abandoned", "abandoned"}, "Letting it go is a clean call. Put something back on today whenever you are ready.", 2},
        {"one still open", {"completed", "scheduled"}, open, 2},
    };
    auto& pane = make();
    for (const auto& row : rows) {
        std::vector<SupabaseClient::CommitmentRow> loaded;
        for (std::size_t i = 0; i < row.statuses.size(); ++i) loaded.push_back(this->row("c" + std::to_string(i), row.statuses[i]));
        loaded.push_back(this->row("yesterday", "scheduled", "2026-03-03"));
        model.reloadCommitments();
        answerLoad(loaded);
        const auto look = pane.look();
        ASSERT_EQ(look.now, TodayLook::Now::emptyDay) << row.name;
        EXPECT_EQ(look.emptyDay->line, row.line) << row.name;
        EXPECT_EQ(look.emptyDay->illustration, row.illustration) << row.name;
    }
    // Adopting a proposal starts shaping, and the illustration is hidden while it lasts; signing
    // out then removes the now zone entirely.
    shape.adopt({ShapedProposal(nlohmann::json::object())}, "", {});
    EXPECT_FALSE(pane.look().emptyDay->illustration) << "no illustration while shaping";
    status.signedIn = false;
    publish();
    EXPECT_EQ(pane.look().now, TodayLook::Now::none);
}

// The reveals rank session, then rhythm (only once a learned line exists), then summon, then the
// profile ask. Here summon shows first, the learned rhythm displaces it, the session reveal
// outranks both, and the ask appears only after all three are cleared. Answering passes the
// option, and dismissing passes nullopt.
TEST_F(TodayPaneTest, OneRevealAtATimeInItsOrder)
{
    auto& pane = make();
    EXPECT_FALSE(pane.look().reveal);
    model.setProfileAsk(PanelModel::ProfileAsk::pulledAwayBy);
    model.setSummonRevealPending(true);
    model.setRhythmRevealPending(true); // no learned line: skipped
    EXPECT_EQ(pane.look().reveal->kind, TodayLook::Reveal::Kind::summon);
    EXPECT_EQ(pane.look().reveal->line, Copy::summonRevealLine(SummonGesture::control));
    model.setLearnedRhythm(std::string("Mornings & tea"));
    EXPECT_EQ(pane.look().reveal->line, "Mornings & tea");
    model.setSessionRevealPending(true);
    EXPECT_EQ(pane.look().reveal->eyebrow, "That one is recorded.");
    model.setSessionRevealPending(false);
    model.setRhythmRevealPending(false);
    model.setSummonRevealPending(false);
    const auto ask = pane.look().reveal;
    EXPECT_EQ(ask->eyebrow, "What pulls you away most?");
    EXPECT_EQ(ask->options, (std::vector<std::string>{"Social feeds", "Messages and email", "Video", "News and browsing"}));

    std::vector<std::optional<std::string>> answers;
    model.answerProfileAsk = [&](PanelModel::ProfileAsk, const std::optional<std::string>& answer) { answers.push_back(answer); };
    pane.answerProfile(std::string("Video"));
    pane.dismissReveal();
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{"Video", std::nullopt}));
}

// Only the first press starts anything; a repeat or a press on another row is ignored while b is
// pending. A Start look is {title, enabled, opacity}: the pending row reads "Starting…" at full
// opacity, and every other row is disabled at 0.45. In a guided first session only the next-up
// reads "Start now".
TEST_F(TodayPaneTest, StartNamesThePendingStartAndDimsTheOthers)
{
    status.session.upcoming = {upcoming("a"), upcoming("b"), upcoming("c")};
    auto& pane = make();
    EXPECT_EQ(pane.startLook("a"), (TodayLook::Start{"Start", true, 1.0}));
    pane.start("b");
    pane.start("b"); // a second press while the first is pending
    pane.start("c");
    EXPECT_EQ(started, (std::vector<std::string>{"b"}));
    EXPECT_EQ(pane.startLook("b"), (TodayLook::Start{"Starting\u2026", false, 1.0}));
    EXPECT_EQ(pane.startLook("a"), (TodayLook::Start{"Start", false, 0.45}));
    EXPECT_FALSE(pane.look().list[1].menu[1].enabled) << "the menu's Start is disabled too";

    model.setStartingCommitmentId(std::nullopt);
    status.guidedFirstSession = true;
    status.firstSession = FirstSession::Read::never;
    publish();
    EXPECT_TRUE(pane.firstSessionCard());
    EXPECT_EQ(pane.startLook("a").title, "Start now");
    EXPECT_EQ(pane.startLook("b").title, "Start");
    EXPECT_EQ(pane.look().nextUp->eyebrow, "YOUR FIRST SESSION");
    EXPECT_FALSE(pane.look().phoneInvite) << "no phone invite in the guided first session";
}

// The menu depends on position. A lone entry gets only open and set aside. The next-up may move
// down. A middle list row gets all seven actions, and the last row loses down. In the records,
// focus has neither of the last two fields, up records -1 and down +1; set aside is kept in its
// own list.
TEST_F(TodayPaneTest, MenusFollowThePositionInTodaysPlan)
{
    status.session.upcoming = {upcoming("only")};
    auto& pane = make();
    EXPECT_EQ(todayActions(pane.look().nextUp->menu), (std::vector<Action>{Action::open, Action::setAside}));

    status.session.upcoming = {upcoming("a"), upcoming("b"), upcoming("c")};
    publish();
    const auto look = pane.look();
    EXPECT_EQ(todayActions(look.nextUp->menu), (std::vector<Action>{Action::open, Action::down, Action::setAside}));
    EXPECT_EQ(todayActions(look.list[0].menu),
        (std::vector<Action>{Action::open, Action::start, Action::focus, Action::up, Action::down, Action::edit, Action::setAside}));
    EXPECT_EQ(todayActions(look.list[1].menu), (std::vector<Action>{Action::open, Action::start, Action::focus, Action::up, Action::edit, Action::setAside}));
    EXPECT_EQ(look.list[1].menu[2].title, "Make today\u2019s focus");

    pane.menu("b", Action::focus);
    pane.menu("b", Action::up);
    pane.menu("a", Action::down);
    pane.menu("c", Action::setAside);
    EXPECT_EQ(reorders, (std::vector<Reorder>{{"b", std::nullopt, std::nullopt}, {"b", std::nullopt, -1}, {"a", std::nullopt, 1}}));
    EXPECT_EQ(setAside, (std::vector<std::string>{"c"}));
}

// The schedule joins a 12-hour time and minutes, and the witness name is trimmed. An entry with 0
// minutes shows none, and a "progressed" status marks the row as moved. The witness line and mark
// appear only once the witness flag is on; look() is read again after the change.
TEST_F(TodayPaneTest, RowTextsFollowTheEntry)
{
    auto first = upcoming("a", "9:05");
    first.plannedMinutes = 30;
    first.status = "in_progress";
    first.witness = "  Sam ";
    first.mode = "contract";
    auto second = upcoming("b");
    second.plannedMinutes = 0;
    second.status = "progressed";
    second.mode = "contract";
    status.session.upcoming = {first, second};
    auto& pane = make();
    auto look = pane.look();
    EXPECT_EQ(look.nextUp->schedule, "9:05 AM \u00b7 30 min");
    EXPECT_TRUE(look.nextUp->inProgressTag);
    EXPECT_FALSE(look.nextUp->witnessLine) << "the witness feature is off";
    EXPECT_FALSE(look.list[0].minutes);
    EXPECT_FALSE(look.list[0].witnessMark);
    EXPECT_TRUE(look.list[0].moved);
    witness = true;
    look = pane.look();
    EXPECT_EQ(look.nextUp->witnessLine, "Sam finds out how this goes.");
    EXPECT_TRUE(look.list[0].witnessMark);
    EXPECT_FALSE(pane.scheduleLine(upcoming("x")));
}

// With the wall clock at 22:00, 23:30 is accepted but 23:31 is too late, and 21:00 is already
// past. While a save is busy, another pick is ignored. A failure reply keeps the popover open with
// its text, and a nullopt reply closes it. At 23:29:30 no later time is left, so the button goes
// and the first-session line falls back to the reassurance copy.
TEST_F(TodayPaneTest, APickedTimeIsCheckedBeforeItIsSent)
{
    status.guidedFirstSession = true;
    status.firstSession = FirstSession::Read::never;
    status.session.upcoming = {upcoming("a", "23:00")};
    queue.setWallTime(at(22, 0));
    auto& pane = make();
    EXPECT_EQ(pane.look().nextUp->pickTime, "Change time");
    EXPECT_EQ(pane.look().nextUp->firstSessionLine, "Zelkor will ask at 11:00 PM.");
    pane.openPickTime();
    EXPECT_TRUE(pane.state().pickingTime);

    pane.pickTime("a", at(23, 31));
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(pane.state().pickTimeError, TodayPane::kPickTimeTooLate);
    pane.pickTime("a", at(21, 0));
    EXPECT_TRUE(picked.empty()) << "a time already past";

    pane.pickTime("a", at(23, 30));
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].second, at(23, 30));
    EXPECT_TRUE(pane.state().pickTimeBusy);
    EXPECT_FALSE(pane.state().pickTimeError);
    pane.pickTime("a", at(23, 30)); // ignored while one is saving
    EXPECT_EQ(picked.size(), 1u);
    pickReplies[0](std::string("Couldn\u2019t save that. Check your connection and try again."));
    EXPECT_FALSE(pane.state().pickTimeBusy);
    EXPECT_TRUE(pane.state().pickingTime) << "the popover stays open on a failure";
    EXPECT_EQ(pane.state().pickTimeError, "Couldn\u2019t save that. Check your connection and try again.");
    pane.pickTime("a", at(23, 0));
    pickReplies[1](std::nullopt);
    EXPECT_FALSE(pane.state().pickingTime);

    queue.setWallTime(at(23, 29, 30));
    publish();
    EXPECT_FALSE(pane.look().nextUp->pickTime) << "no time is left today";
    EXPECT_EQ(pane.look().nextUp->firstSessionLine, Copy::firstSessionReassurance({}));
}

// Editing waits for a loaded row: edit asks for a load, and the editor opens only when that row
// arrives. While a save is out, a second save and a delete are ignored. A failure keeps the editor
// with its error, a new save clears the error, and a nullopt reply closes the editor. An id that
// is not loaded never opens one.
TEST_F(TodayPaneTest, TheEditorOpensOnTheRealRowAndIgnoresRepeatsWhileSaving)
{
    status.session.upcoming = {upcoming("a"), upcoming("b")};
    auto& pane = make();
    pane.edit("b");
    EXPECT_FALSE(pane.state().editing) << "not on a row made from the upcoming entry";
    ASSERT_EQ(loads.size(), 1u);
    answerLoad({row("b")});
    ASSERT_TRUE(pane.state().editing);
    EXPECT_EQ(pane.state().editing->outcome, "Outcome b");

    pane.saveEdit({{"outcomeStatement", "New"}});
    pane.saveEdit({{"outcomeStatement", "Again"}});
    pane.deleteEdit();
    ASSERT_EQ(saveReplies.size(), 1u);
    EXPECT_TRUE(pane.state().editSaving);
    saveReplies[0](std::string("Couldn\u2019t save that. Check your connection and try again."));
    EXPECT_FALSE(pane.state().editSaving);
    EXPECT_TRUE(pane.state().editing);
    EXPECT_EQ(pane.state().editError, "Couldn\u2019t save that. Check your connection and try again.");

    pane.saveEdit({{"outcomeStatement", "New"}});
    ASSERT_EQ(saveReplies.size(), 2u);
    EXPECT_FALSE(pane.state().editError);
    saveReplies[1](std::nullopt);
    EXPECT_FALSE(pane.state().editing);
    EXPECT_EQ(loads.size(), 1u) << "a save reloads the day";

    pane.edit("gone");
    EXPECT_FALSE(pane.state().editing);
    pane.open("b");
    pane.edit("b");
    pane.deleteEdit();
    saveReplies.back()(std::nullopt);
    EXPECT_FALSE(pane.state().opened) << "a delete closes the open view of it";
}

// A pending edit is forgotten once a reload arrives without its row, so a later load that holds
// the row does not reopen it.
TEST_F(TodayPaneTest, AnEditWaitingForItsRowIsDroppedWhenTheReloadLacksIt)
{
    status.session.upcoming = {upcoming("a"), upcoming("b")};
    auto& pane = make();
    pane.edit("b");
    answerLoad({row("a")});
    EXPECT_FALSE(pane.state().editing);
    model.reloadCommitments();
    answerLoad({row("a"), row("b")});
    EXPECT_FALSE(pane.state().editing) << "a later reload does not open a forgotten edit";
}

// A live session collapses the composer to zero height, but proposals under review or an explicit
// open bring the box back, with focus. A new session id collapses it again. Three upcoming entries
// show the limit form, and signing out shows the signed-out form.
TEST_F(TodayPaneTest, TheComposerCollapsesWhileALiveSessionOwnsTheWindow)
{
    status.session.upcoming = {upcoming("a")};
    auto& pane = make();
    EXPECT_EQ(pane.look().composer.form, TodayLook::Composer::box);
    status.session.active = live("a", "s1");
    publish();
    EXPECT_EQ(pane.look().composer.form, TodayLook::Composer::collapsed);
    EXPECT_DOUBLE_EQ(pane.composerHeight(800), 0);
    shape.adopt({ShapedProposal(nlohmann::json::object())}, "", {});
    EXPECT_EQ(pane.look().composer.form, TodayLook::Composer::box) << "proposals under review keep it open";
    shape.reset(false);
    pane.openComposer();
    EXPECT_EQ(pane.look().composer.form, TodayLook::Composer::box);
    EXPECT_TRUE(pane.state().composerFocused);
    status.session.active = live("a", "s2");
    publish();
    EXPECT_EQ(pane.look().composer.form, TodayLook::Composer::collapsed) << "a new session collapses it again";

    status.session.active.reset();
    status.session.upcoming = {upcoming("a"), upcoming("b"), upcoming("c")};
    publish();
    EXPECT_EQ(pane.look().composer.form, TodayLook::Composer::limit);
    status.signedIn = false;
    publish();
    EXPECT_EQ(pane.look().composer.form, TodayLook::Composer::signedOut);
}

// The request moves the section to Today and stays pending until the pane appears and the queue
// drains; only then is focusComposer called and the request cleared.
TEST_F(TodayPaneTest, AFocusRequestMadeElsewhereIsHonouredWhenThePaneShows)
{
    // The dashboard makes the pane only while Today shows.
    model.setSection(PanelModel::Section::history);
    model.requestComposerFocus();
    EXPECT_EQ(model.section(), PanelModel::Section::today);
    auto& pane = make();
    EXPECT_TRUE(model.composerFocusPending());
    int focused = 0;
    pane.focusComposer = [&] { ++focused; };
    pane.appeared();
    queue.runUntilIdle();
    EXPECT_FALSE(model.composerFocusPending());
    EXPECT_TRUE(pane.state().composerFocused);
    EXPECT_GE(focused, 1);
}

// The focus request counter rises once per showing, not once per appeared call; a disappeared call
// has to come between two showings. Showings also load the day until rows are present, after which
// the expected count drops to 2 instead of growing.
TEST_F(TodayPaneTest, AFirstRunDayPlacesTheCaretEachTimeThePaneShows)
{
    status.guidedFirstSession = true;
    status.firstSession = FirstSession::Read::never;
    auto& pane = make();
    EXPECT_TRUE(pane.glowing());
    EXPECT_EQ(pane.look().composer.placeholder, "What\u2019s the one thing you want done today?");
    pane.appeared();
    EXPECT_EQ(model.composerFocusRequest(), 1);
    pane.appeared();
    EXPECT_EQ(model.composerFocusRequest(), 1) << "once while it stays on screen";
    pane.disappeared();
    pane.appeared();
    EXPECT_EQ(model.composerFocusRequest(), 2);
    EXPECT_EQ(loads.size(), 3u) << "each showing without rows loads the day";
    answerLoad({row("a")});
    pane.disappeared();
    pane.appeared();
    EXPECT_EQ(loads.size(), 2u) << "not once rows are there";
}

// While the first ask is out, the button reads "Asking…" and a second press sends nothing. A
// denial swaps in the denied text with no button. Dismissing writes kCalendarHintKey to the
// defaults, and signing out removes both the strip and the phone invite.
TEST_F(TodayPaneTest, TheCalendarHintAsksOnceAndNotNowIsKept)
{
    std::vector<std::function<void(bool)>> asks;
    model.settings.requestCalendar = [&](std::function<void(bool)> done) { asks.push_back(std::move(done)); };
    auto& pane = make();
    ASSERT_TRUE(pane.look().calendarHint);
    EXPECT_EQ(pane.look().calendarHint->button, "Connect calendar");
    pane.connectCalendar();
    pane.connectCalendar();
    EXPECT_EQ(asks.size(), 1u);
    EXPECT_EQ(pane.look().calendarHint->button, "Asking\u2026");
    EXPECT_FALSE(pane.look().calendarHint->buttonEnabled);
    asks[0](false);
    EXPECT_EQ(pane.look().calendarHint->text, std::string(Copy::calendarDeniedHint));
    EXPECT_FALSE(pane.look().calendarHint->button);

    pane.dismissCalendarHint();
    EXPECT_FALSE(pane.look().calendarHint);
    EXPECT_TRUE(defaults.boolReading(std::string(TodayPane::kCalendarHintKey)));
    status.signedIn = false;
    publish();
    const auto look = pane.look();
    EXPECT_FALSE(look.strip);
    EXPECT_FALSE(look.phoneInvite);
}

// A paused status shows "Nothing is tracked" with a resume button. Unpaused but without
// accessibility trust, the button turns on detection and the dot uses the danger ink. A dismissed
// invite stays hidden, and a restored one is still hidden while nothing is upcoming.
TEST_F(TodayPaneTest, TheAttentionStripAndThePhoneInvite)
{
    status.paused = true;
    status.session.upcoming = {upcoming("a")};
    model.setPhoneInviteDismissed(false);
    auto& pane = make();
    auto look = pane.look();
    ASSERT_TRUE(look.strip);
    EXPECT_EQ(look.strip->headline, "Nothing is tracked");
    EXPECT_EQ(look.strip->button, "Resume detection");
    EXPECT_TRUE(look.phoneInvite);
    status.paused = false;
    status.axTrusted = false;
    publish();
    EXPECT_EQ(pane.look().strip->button, "Turn on detection\u2026");
    EXPECT_EQ(pane.look().strip->dot, Palette::Color::dangerInk);

    pane.dismissPhoneInvite();
    EXPECT_FALSE(pane.look().phoneInvite);
    model.setPhoneInviteDismissed(false);
    status.session.upcoming.clear();
    publish();
    EXPECT_FALSE(pane.look().phoneInvite) << "hidden while nothing is upcoming";
}

// At 8:30:40 the same minute "08:30" is not ahead but "08:31" is. Single-digit minutes, 24:00,
// minute 60, a seconds field, an empty string and an absent entry all read false. In the last
// check one readable later entry is enough, even among unreadable ones.
TEST(FirstSessionPlannedAheadTest, OnlyReadableTimesAfterTheCurrentMinuteCount)
{
    const auto utc = date::locate_zone("UTC");
    using namespace std::chrono;
    const auto now = time_point_cast<WallTime::duration>(date::sys_days{date::year{2026} / 3 / 4} + hours(8) + minutes(30) + seconds(40));
    struct Row {
        std::optional<std::string> entry;
        bool ahead;
    };
    const Row rows[] = {
        {"08:30", false}, {"08:31", true}, {"8:5", false}, {"24:00", false}, {"12:60", false}, {"12:30:00", false},
        {"", false}, {std::nullopt, false}, {"::21:15", true}, {" 9:30", false}, {"+9:30", true},
    };
    for (const auto& row : rows) EXPECT_EQ(FirstSession::hasPlannedAhead({row.entry}, now, utc), row.ahead) << row.entry.value_or("(absent)");
    EXPECT_FALSE(FirstSession::hasPlannedAhead({}, now, utc));
    EXPECT_TRUE(FirstSession::hasPlannedAhead({"24:00", std::nullopt, "09:00"}, now, utc));
}

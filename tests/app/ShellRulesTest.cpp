/*
 * Unit tests for the app shell's rules, each driven through fakes rather than the system: the main
 * menu's shortcuts, items and enabling, the first window content size, the finish panel's
 * placement, version comparison and update manifests, the update checker, and the double-tap
 * summon gesture. Asynchronous work waits on TestMainQueue and only happens when a test runs the
 * queue. So a test can destroy an object before its queued answer or summon arrives and check that
 * nothing reaches it.
 */
#include "FakeHttpTransport.h"
#include "FakeModifierEvents.h"
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "app/LaunchArguments.h"
#include "app/MainMenu.h"
#include "app/Measure.h"
#include "app/SummonHotkey.h"
#include "app/UpdateCheck.h"
#include "app/UpdateChecker.h"
#include "session/FinishPlace.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

// ---------------------------------------------------------------- Main menu

TEST(MainMenuTest, ShortcutsFollowTheDayDumpSwitch)
{
    using S = MainMenu::Shortcut;
    // These five shortcuts do not depend on the day dump and follow the numbered section shortcuts
    // in both expected lists.
    const std::vector<S> fixed{{"Settings", "\u2318,", "Settings\u2026"}, {"New commitment", "\u2318N", "New Commitment"},
        {"Search history", "\u2318F", "Find"}, {"Refresh", "\u2318R", "Refresh"}, {"Show or hide the sidebar", "\u2318/", "Toggle Sidebar"}};
    auto on = std::vector<S>{{"Today", "\u23181", "Today"}, {"Brain dump", "\u23182", "Brain dump"}, {"History", "\u23183", "History"},
        {"Insights", "\u23184", "Insights"}};
    // Without the day dump there is no Brain dump entry, so History and Insights each move up one
    // number.
    auto off = std::vector<S>{{"Today", "\u23181", "Today"}, {"History", "\u23182", "History"}, {"Insights", "\u23183", "Insights"}};
    on.insert(on.end(), fixed.begin(), fixed.end());
    off.insert(off.end(), fixed.begin(), fixed.end());
    EXPECT_EQ(MainMenu::shortcuts(true), on);
    EXPECT_EQ(MainMenu::shortcuts(false), off);
}

TEST(MainMenuTest, ViewItemsOpenTheSectionTheyNameWithTheirNumbers)
{
    std::vector<PanelModel::Section> shown;
    MainMenu::Actions actions;
    actions.showSection = [&](PanelModel::Section s) { shown.push_back(s); };
    // With empty standard actions and the day dump off, six menus are expected, the application
    // menu first and View fourth.
    const auto menus = MainMenu::menus(actions, {}, false);
    ASSERT_EQ(menus.size(), 6u);
    EXPECT_EQ(menus[0].title, "Zelkor");
    const auto& view = menus[3];
    EXPECT_EQ(view.title, "View");
    // History takes key 2 here because the day dump is off.
    EXPECT_EQ(view.find("History")->key, "2");
    view.find("History")->run();
    view.find("Insights")->run();
    EXPECT_EQ(shown, (std::vector{PanelModel::Section::history, PanelModel::Section::insights}));
    // The application menu has no services or other applications' items.
    for (const char* absent : {"Services", "Hide Others", "Show All"}) EXPECT_EQ(menus[0].find(absent), nullptr) << absent;
}

// Each View item opens the section it names under its own number, whichever
// list it was built from: the numbers shift with the day dump (History is 3
// with it, 2 without), what an item opens never does.
TEST(MainMenuTest, ViewItemsKeepTheirSectionWhenTheListChanges)
{
    using S = PanelModel::Section;
    for (const bool dayDump : {true, false}) {
        std::vector<S> shown;
        MainMenu::Actions actions;
        actions.showSection = [&](S s) { shown.push_back(s); };
        const auto view = MainMenu::menus(actions, {}, dayDump)[3];
        // numbered gives the sections in menu order, so the item at index i must carry key i + 1.
        const auto built = MainMenu::numbered(dayDump);
        for (std::size_t i = 0; i < built.size(); ++i) {
            const auto* item = view.find(MainMenu::sectionName(built[i]));
            ASSERT_NE(item, nullptr) << MainMenu::sectionName(built[i]);
            EXPECT_EQ(item->key, std::to_string(i + 1)) << item->title;
            item->run();
        }
        // Running every item once in order must reproduce the built list, so no item opens a
        // section other than the one it names.
        EXPECT_EQ(shown, built) << "day dump " << dayDump;
    }
}

// A page that does not exist yet leaves its items greyed out, never a row
// that does nothing when chosen.
TEST(MainMenuTest, ItemsWithoutTheirActionAreGreyedOut)
{
    // Only openWindow and quit are given, so every other listed item has no action and must report
    // itself disabled.
    MainMenu::Actions actions;
    actions.openWindow = [] {};
    MainMenu::Standard standard;
    standard.quit = [] {};
    const auto menus = MainMenu::menus(actions, standard, false);
    const auto item = [&menus](const char* title) -> const MenuModel::Item* {
        for (const auto& menu : menus)
            if (const auto* found = menu.find(title)) return found;
        return nullptr;
    };
    for (const char* title : {"Settings\u2026", "New Commitment", "Find", "Today", "History", "Insights", "Toggle Sidebar", "Zelkor Help"}) {
        ASSERT_NE(item(title), nullptr) << title;
        EXPECT_FALSE(item(title)->enabled()) << title;
    }
    for (const char* title : {"Open Zelkor Window", "Quit Zelkor"}) {
        ASSERT_NE(item(title), nullptr) << title;
        EXPECT_TRUE(item(title)->enabled()) << title;
    }
}

TEST(MainMenuTest, NewCommitmentShowsTheWindowThenAnnounces)
{
    std::vector<std::string> calls;
    MainMenu::Actions actions;
    actions.openWindow = [&] { calls.push_back("open"); };
    actions.newCommitment = [&] { calls.push_back("announce"); };
    // New Commitment sits in the second menu; its action must show the window before announcing,
    // as the call order checks.
    MainMenu::menus(actions, {}, true)[1].find("New Commitment")->run();
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "announce"}));
}

TEST(MainMenuTest, EachViewItemShowsTheSectionItNamesWithOrWithoutTheBrainDump)
{
    using Section = PanelModel::Section;
    struct Row {
        bool dayDump;
        std::vector<std::pair<const char*, Section>> items;
    };
    // One row per day dump setting, pairing each View title with the section it must open.
    const Row rows[] = {
        {true, {{"Today", Section::today}, {"Brain dump", Section::dump}, {"History", Section::history}, {"Insights", Section::insights}}},
        {false, {{"Today", Section::today}, {"History", Section::history}, {"Insights", Section::insights}}},
    };
    for (const auto& row : rows) {
        std::vector<Section> shown;
        MainMenu::Actions actions;
        actions.showSection = [&](Section section) { shown.push_back(section); };
        const auto menus = MainMenu::menus(actions, {}, row.dayDump);
        const auto view = std::find_if(menus.begin(), menus.end(), [](const MenuModel& menu) { return menu.title == "View"; });
        ASSERT_NE(view, menus.end());
        for (const auto& [title, section] : row.items) {
            const auto* item = view->find(title);
            ASSERT_NE(item, nullptr) << title;
            // The record is cleared before each item so each check sees only that item's section.
            shown.clear();
            item->run();
            EXPECT_EQ(shown, std::vector<Section>{section}) << title << (row.dayDump ? " with" : " without") << " the brain dump";
        }
        // The Brain dump item exists exactly when the day dump is on.
        EXPECT_EQ(view->find("Brain dump") != nullptr, row.dayDump);
    }
}

// ---------------------------------------------------------------- Window size

TEST(MeasureTest, FirstContentSizes)
{
    struct Row {
        Measure::Size visible, content;
    };
    // Each row pairs a visible screen area with its expected content size, including kNoScreen for
    // when no screen is known.
    const Row rows[] = {
        {{1440, 875}, {1152, 752.5}},
        {{1024, 640}, {900, 600}},
        {{2560, 1415}, {1200, 800}},
        {Measure::kNoScreen, {1152, 739.6}},
        {{500, 380}, {480, 360}},
    };
    for (const auto& row : rows) {
        const auto size = Measure::defaultContentSize(row.visible);
        EXPECT_DOUBLE_EQ(size.width, row.content.width) << row.visible.width;
        // Height is compared with a tolerance because fractional results such as 739.6 are not
        // exact in binary floating point.
        EXPECT_NEAR(size.height, row.content.height, 1e-9) << row.visible.width;
    }
}

// ---------------------------------------------------------------- Finish place

TEST(FinishPlaceTest, Frames)
{
    struct Row {
        const char* name;
        FinishPlace::Anchor anchor;
        double w, h;
        FinishPlace::Rect frame;
    };
    // The anchor's y is the frame's top edge and frame y its bottom: centred at x 700 with width
    // 400 gives x 500, and top 875 minus height 300 gives y 575.
    const FinishPlace::Rect screen{0, 0, 1440, 875};
    const FinishPlace::Rect shortScreen{0, 0, 1440, 500};
    const FinishPlace::Rect offOrigin{-1920, 200, 1920, 1000}; // a screen left of and above the primary
    // Traced: an anchor at x 1400 would put the right edge past 1440, so x becomes 1440 - 12 - 400
    // = 1028; at x 100 the left edge would be -100, so x becomes 12; an anchor at y 1000 above the
    // visible top 875 still gives y 575.
    const Row rows[] = {
        {"centred under the anchor", {700, 875, screen}, 400, 300, {500, 575, 400, 300}},
        {"kept off the right edge", {1400, 875, screen}, 400, 300, {1028, 575, 400, 300}},
        {"kept off the left edge", {100, 875, screen}, 400, 300, {12, 575, 400, 300}},
        {"top held to the visible top", {700, 1000, screen}, 400, 300, {500, 575, 400, 300}},
        {"too tall for the floor", {700, 480, shortScreen}, 300, 480, {550, 0, 300, 480}},
        {"raised to the floor", {700, 480, shortScreen}, 300, 470, {550, 12, 300, 470}},
        {"wider than the screen: left margin wins", {700, 875, screen}, 1500, 300, {12, 575, 1500, 300}},
        {"a screen off the origin", {-960, 1200, offOrigin}, 400, 300, {-1160, 900, 400, 300}},
        {"off the origin, at its left edge", {-1900, 1200, offOrigin}, 400, 300, {-1908, 900, 400, 300}},
    };
    // The whole rectangle is compared, so x, y, width and height must all match each row.
    for (const auto& row : rows) EXPECT_EQ(FinishPlace::frame(row.w, row.h, row.anchor), row.frame) << row.name;
}

// ---------------------------------------------------------------- Update check

TEST(UpdateCheckTest, CompareVersions)
{
    using O = UpdateCheck::Order;
    struct Row {
        const char *a, *b;
        O order;
    };
    // Expected orders: components compare as numbers, so 1.10 is above 1.9; a missing trailing
    // zero and trailing letters compare equal; a leading v sorts below; an empty component
    // compares equal to 1.2; an oversized first component sorts below 0.2.
    const Row rows[] = {{"1.10", "1.9", O::descending}, {"1.2", "1.2.0", O::same}, {"2", "1.9.9", O::descending}, {"1.2.3b", "1.2.3", O::same},
        {"v1.2", "1.2", O::ascending}, {"1..2", "1.2", O::same}, {"0.0.1", "1.4.0", O::ascending}, {"99999999999999999999.1", "0.2", O::ascending}};
    for (const auto& row : rows) EXPECT_EQ(UpdateCheck::compare(row.a, row.b), row.order) << row.a << " vs " << row.b;
}

TEST(UpdateCheckTest, ParseManifests)
{
    struct Row {
        const char* body;
        std::optional<LatestBuild> build;
    };
    // The version is trimmed, minMacOS is kept only when it is a string, extra fields are ignored,
    // and a numeric or blank version, an array or non-JSON text yields no build.
    const Row rows[] = {
        {R"({"version":"  1.5.0\n"})", LatestBuild{"1.5.0", std::nullopt}},
        {R"({"version":"1.5.0","minMacOS":"13.0","notes":"x"})", LatestBuild{"1.5.0", "13.0"}},
        {R"({"version":"1.5.0","minMacOS":13})", LatestBuild{"1.5.0", std::nullopt}},
        {R"({"version":1.5})", std::nullopt},
        {R"({"version":" "})", std::nullopt},
        {R"(["1.5.0"])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(UpdateCheck::parse(row.body), row.build) << row.body;
}

TEST(UpdateCheckTest, RowByPhase)
{
    // A ready phase gives no row when the second argument is true and a restart row otherwise;
    // fallback gives an update row only with a version, and downloading gives none.
    EXPECT_EQ(UpdateRow::state(UpdatePhase::ready("2.0"), true), std::nullopt);
    const auto restart = UpdateRow::state(UpdatePhase::ready("2.0"), false);
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->label(), "Restart to update to 2.0");
    EXPECT_EQ(UpdateRow::state(UpdatePhase::fallback("2.1"), false)->label(), "Update to 2.1");
    EXPECT_EQ(UpdateRow::state(UpdatePhase::fallback(""), false), std::nullopt);
    EXPECT_EQ(UpdateRow::state(UpdatePhase::downloading("2.1"), false), std::nullopt);
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    FakeHttpTransport http{queue};
    FakeUserDefaults defaults;
};

TEST_F(UpdateCheckerTest, ChoosesTheVersionToCompare)
{
    // An explicit first argument wins over the command line, which wins over the defaults key,
    // which wins over the fallback version; the values are trimmed.
    EXPECT_EQ(UpdateChecker::chooseVersion("3.0", LaunchArguments({"--pretend-version", "0.1"}), defaults, "1.0"), "3.0");
    EXPECT_EQ(UpdateChecker::chooseVersion(std::nullopt, LaunchArguments({"--pretend-version", "0.1"}), defaults, "1.0"), "0.1");
    defaults.set(UpdateChecker::kPretendDefaultsKey, " 0.2 ");
    EXPECT_EQ(UpdateChecker::chooseVersion(std::nullopt, LaunchArguments(), defaults, "1.0"), "0.2");
    // The command line wins; a blank default reads as unset.
    EXPECT_EQ(UpdateChecker::chooseVersion(std::nullopt, LaunchArguments({"--pretend-version", " 0.3\t"}), defaults, "1.0"), "0.3");
    defaults.set(UpdateChecker::kPretendDefaultsKey, " \t ");
    // A default holding only whitespace counts as unset, so the fallback version is returned.
    EXPECT_EQ(UpdateChecker::chooseVersion(std::nullopt, LaunchArguments(), defaults, "1.0"), "1.0");
    EXPECT_EQ(UpdateChecker::chooseVersion(std::nullopt, LaunchArguments(), defaults, ""), "");
}

TEST_F(UpdateCheckerTest, WithoutAVersionOnlyTheCheckTimeMoves)
{
    // With an empty version the check only stamps the time and sends no request.
    UpdateChecker checker(http, queue.clock(), "http://127.0.0.1:54321", "");
    checker.check();
    EXPECT_EQ(checker.lastCheck(), queue.now());
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(UpdateCheckerTest, ANewerManifestIsOfferedOnceAndKept)
{
    UpdateChecker checker(http, queue.clock(), "http://127.0.0.1:54321", "0.1");
    int changes = 0;
    checker.onChange = [&] { ++changes; };
    // Answers are queued in the fake and delivered only when the queue runs.
    http.enqueue(200, R"({"version":"1.4.0"})");
    checker.check();
    queue.runUntilIdle();
    const auto& request = http.lastRequest();
    // The manifest address is the base URL plus a public storage path, asked with a 15 second
    // timeout and no Authorization or apikey header.
    EXPECT_EQ(request.url, "http://127.0.0.1:54321/storage/v1/object/public/downloads/latest.json");
    EXPECT_EQ(request.timeout, 15s);
    EXPECT_FALSE(request.header("Authorization"));
    EXPECT_FALSE(request.header("apikey"));
    EXPECT_EQ(checker.available(), (LatestBuild{"1.4.0", std::nullopt}));

    http.enqueue(200, R"({"version":"1.4.0"})");
    checker.check();
    queue.runUntilIdle();
    http.enqueue(200, R"({"version":"0.0.9"})"); // not newer: the offer stays
    checker.check();
    queue.runUntilIdle();
    http.enqueue(500, R"({"version":"1.3.0"})"); // the status is not looked at
    checker.check();
    queue.runUntilIdle();
    // Traced: 1.4.0 is offered (1), the same 1.4.0 again changes nothing, 0.0.9 is not newer than
    // 0.1 so it changes nothing, and 1.3.0 under a 500 is still newer than 0.1 and replaces the
    // offer (2).
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(checker.available()->version, "1.3.0");
}

TEST_F(UpdateCheckerTest, AnAnswerAfterTheCheckerIsGoneIsDropped)
{
    // The checker is destroyed while its request is still outstanding; completeNext then delivers
    // the answer on the queue.
    auto checker = std::make_unique<UpdateChecker>(http, queue.clock(), "http://b", "0.1");
    int changes = 0;
    checker->onChange = [&] { ++changes; };
    checker->check();
    checker.reset();
    // Under the address sanitizer an answer that reached the freed checker fails here.
    http.completeNext(200, R"({"version":"9.0"})");
    queue.runUntilIdle();
    EXPECT_EQ(changes, 0) << "the answer reached the checker after it was gone";
}

// ---------------------------------------------------------------- Summon gesture

namespace {

// Each constant carries the generic modifier bit together with its side bit, matching a flag event
// for one physical key.
constexpr std::uint32_t kControl = ModifierEvents::kControl | ModifierEvents::kLeftControl;
constexpr std::uint32_t kShift = ModifierEvents::kShift | ModifierEvents::kLeftShift;
constexpr std::uint32_t kLeftOption = ModifierEvents::kOption | ModifierEvents::kLeftOption;
constexpr std::uint32_t kRightOption = ModifierEvents::kOption | ModifierEvents::kRightOption;
constexpr std::uint32_t kLeftCommand = ModifierEvents::kCommand | ModifierEvents::kLeftCommand;
constexpr std::uint32_t kRightCommand = ModifierEvents::kCommand | ModifierEvents::kRightCommand;

// One event of a script: flags at a time, or a key (flags unused).
struct Event {
    double at;
    std::uint32_t flags;
    bool key = false;
};

} // namespace

class SummonHotkeyTest : public ::testing::Test {
protected:
    SummonHotkeyTest()
    {
        // Installing in the constructor means every test starts with the gesture recogniser
        // listening; onSummon only counts.
        hotkey.onSummon = [this] { ++summons; };
        EXPECT_TRUE(hotkey.install());
    }
    int play(const std::vector<Event>& events)
    {
        // The count is reset per script, and the queue is run afterwards because summons are
        // counted only once queued work runs.
        summons = 0;
        for (const auto& e : events) {
            if (e.key) modifiers.key(e.at);
            else modifiers.flags(e.flags, e.at);
        }
        queue.runUntilIdle();
        return summons;
    }

    TestMainQueue queue;
    FakeModifierEvents modifiers;
    SummonHotkey hotkey{modifiers, queue};
    int summons = 0;
};

TEST_F(SummonHotkeyTest, DoubleTapTimings)
{
    struct Row {
        const char* name;
        SummonGesture gesture;
        std::vector<Event> events;
        int summons;
    };
    // A tap of `flags` pressed at `down` and released at `up`.
    auto tap = [](std::uint32_t flags, double down, double up) { return std::vector<Event>{{down, flags}, {up, 0}}; };
    // Concatenates scripts in order, so rows can mix taps with single events.
    auto join = [](std::initializer_list<std::vector<Event>> parts) {
        std::vector<Event> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const auto C = SummonGesture::control;
    // Worked limits: a hold counts as a tap up to 0.3 s; the pair window runs from the first
    // release to the second release, 10.1 to 10.55 is 0.45 s and fires; at 0.46 s the second tap
    // starts a new pair with the third. After a summon the pair starts over, so four taps fire
    // twice.
    const Row rows[] = {
        {"two quick taps", C, join({tap(kControl, 10.0, 10.2), tap(kControl, 10.4, 10.6)}), 1},
        {"a hold of exactly 0.3 s is a tap", C, join({tap(kControl, 10.0, 10.3), tap(kControl, 10.4, 10.7)}), 1},
        {"a hold of 0.31 s is not, and forgets the first tap", C, join({tap(kControl, 10.0, 10.1), tap(kControl, 10.2, 10.51), tap(kControl, 10.6, 10.7)}), 0},
        {"a gap of exactly 0.45 s", C, join({tap(kControl, 10.0, 10.1), tap(kControl, 10.4, 10.55)}), 1},
        {"a gap of 0.46 s starts a new pair", C, join({tap(kControl, 10.0, 10.1), tap(kControl, 10.4, 10.56), tap(kControl, 10.8, 10.9)}), 1},
        {"a third tap does not fire, a fourth does", C,
         join({tap(kControl, 10.0, 10.1), tap(kControl, 10.2, 10.3), tap(kControl, 10.4, 10.5), tap(kControl, 10.6, 10.7)}), 2},
        {"a letter between the taps", C, join({tap(kControl, 10.0, 10.1), {{10.2, 0, true}}, tap(kControl, 10.3, 10.4)}), 0},
        {"Shift held during a tap", C, join({tap(kControl, 10.0, 10.1), {{10.2, kControl}, {10.25, kControl | kShift}, {10.3, 0}}}), 0},
        {"either Option side for option", SummonGesture::option, join({tap(kLeftOption, 10.0, 10.1), tap(kRightOption, 10.2, 10.3)}), 1},
        {"leftOption: both sides is no tap", SummonGesture::leftOption,
         join({tap(kLeftOption, 10.0, 10.1), {{10.2, kLeftOption}, {10.22, kLeftOption | kRightOption}, {10.3, 0}}, tap(kLeftOption, 10.4, 10.5)}), 0},
        {"leftOption: a right Option press cancels", SummonGesture::leftOption,
         join({tap(kLeftOption, 10.0, 10.1), tap(kRightOption, 10.15, 10.2), tap(kLeftOption, 10.3, 10.4)}), 0},
        {"rightCommand: a left Command press cancels", SummonGesture::rightCommand,
         join({tap(kRightCommand, 10.0, 10.1), tap(kLeftCommand, 10.15, 10.2), tap(kRightCommand, 10.3, 10.4)}), 0},
        {"rightCommand: two right taps", SummonGesture::rightCommand, join({tap(kRightCommand, 10.0, 10.1), tap(kRightCommand, 10.3, 10.4)}), 1},
    };
    for (const auto& row : rows) {
        hotkey.setGesture(row.gesture);
        EXPECT_EQ(play(row.events), row.summons) << row.name;
        // A Shift tap far later clears any waiting tap so one row cannot leak into the next.
        play({{50.0, ModifierEvents::kShift}, {50.1, 0}}); // forget between rows
    }
}

TEST_F(SummonHotkeyTest, DisabledRecognisesButSummonsNothing)
{
    // While disabled a double tap is still recognised but nothing is summoned; re-enabling makes
    // the next double tap summon once.
    hotkey.enabled = false;
    EXPECT_EQ(play({{10.0, kControl}, {10.1, 0}, {10.2, kControl}, {10.3, 0}}), 0);
    hotkey.enabled = true;
    EXPECT_EQ(play({{11.0, kControl}, {11.1, 0}, {11.2, kControl}, {11.3, 0}}), 1);
}

TEST_F(SummonHotkeyTest, ChoosingTheSameGestureKeepsAWaitingTap)
{
    // Setting the gesture already chosen keeps the waiting first tap, so one more tap fires;
    // switching away and back drops it, so the next tap does not.
    play({{10.0, kControl}, {10.1, 0}});
    hotkey.setGesture(SummonGesture::control);
    EXPECT_EQ(play({{10.2, kControl}, {10.3, 0}}), 1);
    play({{11.0, kControl}, {11.1, 0}});
    hotkey.setGesture(SummonGesture::option);
    hotkey.setGesture(SummonGesture::control);
    EXPECT_EQ(play({{11.2, kControl}, {11.3, 0}}), 0);
}

TEST_F(SummonHotkeyTest, ASummonAfterTheHotkeyIsGoneDoesNothing)
{
    // A second hotkey on the same modifier source gets a full double tap, then is destroyed before
    // the queue runs, so its queued summon must not reach it.
    auto gone = std::make_unique<SummonHotkey>(modifiers, queue);
    int late = 0;
    gone->onSummon = [&] { ++late; };
    gone->install();
    modifiers.flags(kControl, 20.0);
    modifiers.flags(0, 20.1);
    modifiers.flags(kControl, 20.2);
    modifiers.flags(0, 20.3);
    gone.reset();
    queue.runUntilIdle();
    EXPECT_EQ(late, 0);
}

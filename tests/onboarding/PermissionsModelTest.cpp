/*
 * Drives PermissionsModel against a fake world whose checks are callbacks, and reads the result
 * back through PermissionRows. A test sets fields on PermissionsWorld, calls refresh() (or
 * content(), which refreshes), and inspects the rows. Time moves only through TestMainQueue, so
 * delayed checks and the once-a-second tick run when a test advances the queue. Counters on the
 * world record how often the model probed, asked or refreshed. The last two tests need no model:
 * one checks the pure row-to-state mapping, the other checks SystemSettingsPane's fixed table of
 * anchors.
 */
#include "kit/Copy.h"
#include "onboarding/screens/PermissionRows.h"
#include "onboarding/screens/PermissionsModel.h"
#include "platform/SystemSettingsPane.h"

#include "TestMainQueue.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The world the model checks, set by each test.
struct PermissionsWorld {
    // Defaults to trusted, so the apps row is on unless a test turns this off.
    bool trusted = true;
    BrowserGrant grant;
    std::optional<BrowserFit> fit;
    bool notifs = false;
    // Each counter is bumped by its callback below; tests compare them to prove a call happened,
    // or did not.
    int probes = 0, notificationRefreshes = 0, notificationRequests = 0, browserAsks = 0;

    // Every lambda captures this, so the world must outlive whatever model holds these checks.
    PermissionsModel::Checks checks()
    {
        return {.axTrusted = [this] { return trusted; },
            .probeBrowser = [this] { ++probes; },
            .browser = [this] { return grant; },
            .fit = [this] { return fit; },
            .refreshNotifications = [this] { ++notificationRefreshes; },
            .notificationsAuthorized = [this] { return notifs; },
            .requestNotifications = [this] { ++notificationRequests; },
            .enableBrowserReading = [this] { ++browserAsks; }};
    }
};

class PermissionsModelTest : public ::testing::Test {
protected:
    TestMainQueue queue;
    PermissionsWorld world;
    // Declared after queue and world: members are built in declaration order, so world.checks()
    // runs on a constructed world, and the model is destroyed before the world its lambdas point
    // at.
    PermissionsModel model{queue, world.checks()};

    // Refreshes first, so the rows reflect any world fields set since the last call.
    PermissionsContent content()
    {
        model.refresh();
        return PermissionRows::rows(model);
    }
};

// The first field is the name passed into the unreadable sentence and the list is the other names;
// the same values are passed to Copy::permissionsBrowserUnreadable below to build the expected
// text.
const BrowserFit kFirefoxFit{"Firefox", {"Safari", "Chrome"}};

// Rows are indexed 0 apps, 1 browser, 2 notifications. With a fit and no grant, the browser row
// reads "Limited" and allSet stays true. With the same fit and a denied grant, allSet turns false,
// the row is stuck, and the sentence moves from the blurb to the note.
TEST_F(PermissionsModelTest, RowsReadEachState)
{
    world.grant = BrowserGrant::granted("news.example");
    world.notifs = true;
    auto all = content();
    EXPECT_TRUE(all.allSet);
    EXPECT_EQ(all.rows[0].blurb, "On. I can see the name of the app or site in front of you.");
    EXPECT_EQ(all.rows[1].blurb, "On. Right now I can see: news.example");
    EXPECT_EQ(all.rows[2].blurb, "On. A session can tell you how it is going.");
    for (const auto& row : all.rows) EXPECT_TRUE(row.on) << row.title;

    // Only Firefox open: limited, the unreadable sentence as the blurb, and still all set.
    world.grant = {};
    world.fit = kFirefoxFit;
    auto limited = content();
    EXPECT_TRUE(limited.allSet);
    EXPECT_EQ(limited.rows[1].stateLabel, "Limited");
    EXPECT_EQ(limited.rows[1].blurb, Copy::permissionsBrowserUnreadable("Firefox", {"Safari", "Chrome"}));
    EXPECT_EQ(limited.rows[1].note, std::nullopt);

    // Chrome open too, Firefox the default: the grant's state with the sentence as a note.
    world.grant = BrowserGrant::of(BrowserGrant::Kind::denied);
    auto noted = content();
    EXPECT_FALSE(noted.allSet);
    EXPECT_TRUE(noted.rows[1].stuck);
    EXPECT_EQ(noted.rows[1].blurb, "Without it a tab that is not the work looks the same as one that is. I see your browser, never the site.");
    EXPECT_EQ(noted.rows[1].note, Copy::permissionsBrowserUnreadable("Firefox", {"Safari", "Chrome"}));

    // No browser at all.
    world.fit.reset();
    // Neither a fit nor a grant leaves the browser row waiting on an open browser, which keeps the
    // screen from being all set.
    world.grant = {};
    auto none = content();
    EXPECT_EQ(none.rows[1].blurb, "Open your browser and I will ask for this.");
    EXPECT_FALSE(none.allSet);
}

// Asking once makes the notifications row stuck while the world still reports no authorisation.
// The re-check lands between 1.1 s and 1.2 s after the ask.
TEST_F(PermissionsModelTest, NotificationsStuckOnceAskedWhileNoServerAnswers)
{
    model.refresh();
    EXPECT_FALSE(PermissionRows::rows(model).rows[2].stuck);
    model.askNotifications();
    EXPECT_EQ(world.notificationRequests, 1);
    auto stuck = PermissionRows::rows(model).rows[2];
    EXPECT_TRUE(stuck.stuck);
    EXPECT_TRUE(PermissionRows::rowState(stuck).stuckLine);
    // A server appears: the delayed check turns the row on, and the stuck line goes.
    world.notifs = true;
    queue.advanceBy(1.1s);
    EXPECT_FALSE(model.notifs());
    queue.advanceBy(0.1s);
    EXPECT_TRUE(model.notifs());
    EXPECT_FALSE(PermissionRows::rows(model).rows[2].stuck);
    // notifsStuck stays true after the row turns on; the row itself only shows stuck while it is
    // off.
    EXPECT_TRUE(model.notifsStuck()); // for good
}

// Without trust, the apps row explains that it needs X11 and offers no tap, so rowState reports it
// as not actionable.
TEST_F(PermissionsModelTest, WithoutAnX11SessionTheAppsRowSaysWhyAndOffersNoTap)
{
    world.trusted = false;
    const auto apps = content().rows[0];
    EXPECT_FALSE(apps.on);
    EXPECT_EQ(apps.blurb, std::string(Copy::permissionsAppsNeedsX11));
    EXPECT_EQ(apps.tap, PermissionRowModel::Tap::none);
    EXPECT_FALSE(PermissionRows::rowState(apps).actionable);
}

// Each startTicking probes at once, hence 2 after two calls, but only one repeating chain exists:
// 3 s later the count is 5, not 8. After stopTicking, 5 s more add nothing.
TEST_F(PermissionsModelTest, TicksOnceASecondOnlyWhileStarted)
{
    model.startTicking();
    model.startTicking(); // a second present adds no tick
    EXPECT_EQ(world.probes, 2);
    queue.advanceBy(3s);
    EXPECT_EQ(world.probes, 5);
    model.stopTicking();
    queue.advanceBy(5s);
    EXPECT_EQ(world.probes, 5);
    EXPECT_FALSE(model.ticking());
}

// askBrowser acts on the grant read at the last refresh. Of the four kinds, only askable reaches
// enableBrowserReading.
TEST_F(PermissionsModelTest, TheBrowserIsAskedOnlyWhileAskable)
{
    for (auto kind : {BrowserGrant::Kind::noBrowser, BrowserGrant::Kind::denied, BrowserGrant::Kind::granted}) {
        world.grant = BrowserGrant::of(kind);
        model.refresh();
        model.askBrowser();
    }
    EXPECT_EQ(world.browserAsks, 0);
    world.grant = BrowserGrant::of(BrowserGrant::Kind::askable);
    model.refresh();
    model.askBrowser();
    EXPECT_EQ(world.browserAsks, 1);
}

// The cases show the mapping. On gives "On" in accentInk and is not actionable. A state label
// shows that label in text3 and is not actionable. Off gives "Turn on" and is actionable. The
// stuck line appears only when the row is stuck and off. The accessible name is "title.
// On/Off/label . blurb".
TEST(PermissionRowStateTest, WordColourActionAndLabel)
{
    struct Case {
        const char* name;
        PermissionRowModel row;
        std::string word;
        Palette::Color colour;
        bool actionable;
        std::string label;
        bool stuckLine;
    };
    // Builds a notifications row with the bell icon; the symbol check at the end expects this icon
    // whenever the row is off.
    const auto row = [](bool on, bool stuck, std::optional<std::string> label) {
        return PermissionRowModel{.icon = "bell", .title = "Notifications", .blurb = "Blurb.", .on = on, .stuck = stuck, .stateLabel = label};
    };
    const std::vector<Case> cases = {
        {"on", row(true, false, {}), "On", Palette::Color::accentInk, false, "Notifications. On . Blurb.", false},
        {"limited", row(false, false, "Limited"), "Limited", Palette::Color::text3, false, "Notifications. Limited . Blurb.", false},
        {"off", row(false, false, {}), "Turn on", Palette::Color::accentInk, true, "Notifications. Off . Blurb.", false},
        {"stuck and on", row(true, true, {}), "On", Palette::Color::accentInk, false, "Notifications. On . Blurb.", false},
        {"stuck and off", row(false, true, {}), "Turn on", Palette::Color::accentInk, true, "Notifications. Off . Blurb.", true},
    };
    for (const auto& c : cases) {
        const auto state = PermissionRows::rowState(c.row);
        EXPECT_EQ(state.word, c.word) << c.name;
        EXPECT_EQ(state.wordColor, c.colour) << c.name;
        EXPECT_EQ(state.actionable, c.actionable) << c.name;
        EXPECT_EQ(state.accessibleName, c.label) << c.name;
        EXPECT_EQ(state.stuckLine, c.stuckLine) << c.name;
        EXPECT_EQ(state.symbol, c.row.on ? "checkmark.circle.fill" : "bell") << c.name;
    }
}

// The accessibility and automation anchors go to their callbacks. Notifications runs a program
// chosen from what is installed. With only systemsettings installed, calendars runs nothing. The
// string with a shell separator and the empty string are not in the table, so they run nothing,
// and exactly one command is recorded.
TEST(SystemSettingsPaneTest, AnchorsPickFromAFixedTableAndNeverReachACommand)
{
    std::vector<std::vector<std::string>> ran;
    int accessibility = 0, automation = 0;
    std::set<std::string> installed{"systemsettings"};
    SystemSettingsPane pane({.accessibility = [&] { ++accessibility; }, .automation = [&] { ++automation; },
        .installed = [&](const std::string& program) { return installed.count(program) > 0; },
        .run = [&](const std::vector<std::string>& argv) { ran.push_back(argv); }});
    pane.open(SystemSettingsPane::kAccessibility);
    pane.open(SystemSettingsPane::kAutomation);
    pane.open(SystemSettingsPane::kNotifications);
    pane.open(SystemSettingsPane::kCalendars);
    pane.open("com.apple.preference.notifications; rm -rf ~");
    pane.open("");
    EXPECT_EQ(accessibility, 1);
    EXPECT_EQ(automation, 1);
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], (std::vector<std::string>{"systemsettings", "kcm_notifications"}));
    // With both programs installed, notificationsCommand picks the gnome-control-center form.
    installed.insert("gnome-control-center");
    EXPECT_EQ(SystemSettingsPane::notificationsCommand([&](const std::string& p) { return installed.count(p) > 0; }),
        (std::vector<std::string>{"gnome-control-center", "notifications"}));
    // With nothing installed, opens() is false for both anchors, so callers can leave out the
    // button.
    installed.clear();
    EXPECT_FALSE(pane.opens(SystemSettingsPane::kNotifications)); // no button where nothing would open
    EXPECT_FALSE(pane.opens(SystemSettingsPane::kCalendars));
}

} // namespace

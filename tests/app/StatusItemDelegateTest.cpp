/*
 * Drives the app delegate through DelegateRig's fakes (a queue clock, backend answers, an HTTP
 * responder, the status item, notifications, modifier events, trust and defaults) and checks what
 * the tray, the menu, the update row, the summon gesture and the service lines show. Each test
 * arranges its fakes first and then calls launch, which builds the delegate, so it reads those
 * fakes at startup. Time moves only through queue.advanceBy and runUntilIdle, so countdowns and
 * retries land on exact seconds. Menu items are run through the recorded statusItem.menu, and the
 * results are read back from the delegate, its panel model and the stored defaults.
 */
#include "DelegateRig.h"

#include "app/PanelWindow.h"
#include "coach/AssistantPanel.h"
#include "drift/DriftMonitor.h"
#include "app/SummonHotkey.h"
#include "app/UpdateChecker.h"
#include "platform/ISO.h"
#include "session/SessionReader.h"

#include <QGuiApplication>
#include <QLabel>

using namespace std::chrono_literals;
using nlohmann::json;

// The status item, the update row and the summon gesture as the delegate
// wires them.
class StatusItemDelegateTest : public DelegateRig {
protected:
    // A live session that started 10 minutes ago and is planned for an hour.
    void liveNow(const std::string& state = "active")
    {
        // ISO times are used for the planned window: ten minutes ago to fifty minutes ahead. The
        // actual start is sent as a decimal string of milliseconds since the epoch. With a
        // one-hour plan, ten minutes have gone and the countdown reads 50:00 at launch.
        const auto now = queue.now();
        const auto ms = [](WallTime t) { return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count()); };
        json row = {{"id", "s1"}, {"commitment_id", "c1"}, {"state", state}, {"mode", "guard"}, {"planned_start", ISO::fmt(now - 10min)},
            {"planned_end", ISO::fmt(now + 50min)}, {"actual_start_ms", ms(now - 10min)}};
        // The current session is answered as a one-row JSON array. The commitment detail supplies
        // the outcome text "Ship it" that appears in the tool tip.
        backend.answer(Call::currentSession, 200, json::array({row}).dump());
        backend.answer(Call::commitmentDetail, 200, R"([{"outcome":"Ship it"}])");
    }
};

TEST_F(StatusItemDelegateTest, SignedOutTheItemIsOffWithTheShortMenu)
{
    launch();
    EXPECT_EQ(statusItem.toolTip, "Zelkor: off");
    EXPECT_FALSE(statusItem.icon.isNull());
    EXPECT_EQ(statusItem.menu.titles(),
        (std::vector<std::string>{"Not connected", "Sign in to Zelkor", "-", "Open Zelkor", "Settings\u2026", "-", "Quit Zelkor"}));
    statusItem.menu.find("Settings\u2026")->run();
    EXPECT_EQ(delegate->panelModel().section(), PanelModel::Section::settings);
    // With no live session the tray ticks every 15 seconds.
    EXPECT_EQ(delegate->status().barTickInterval(), Seconds(15));
    statusItem.menu.find("Quit Zelkor")->run();
    EXPECT_EQ(quitRequests, 1);
}

TEST_F(StatusItemDelegateTest, ALiveSessionShowsInTheToolTipAndMenuAndTicksEverySecond)
{
    liveNow();
    savedSession();
    launch();
    EXPECT_EQ(statusItem.toolTip, "50:00 \u00b7 Zelkor: session active, Ship it");
    EXPECT_EQ(statusItem.menu.items[0].title, "RUNNING");
    EXPECT_EQ(statusItem.menu.items[2].title, "50m left");
    EXPECT_EQ(delegate->status().barTickInterval(), Seconds(1));
    // The ask item opens the coach's card.
    ASSERT_NE(statusItem.menu.find("Ask Zelkor\u2026"), nullptr);
    statusItem.menu.find("Ask Zelkor\u2026")->run();
    EXPECT_TRUE(delegate->coachPanel().isOpen());
    delegate->coachPanel().hide();

    const int icons = statusItem.iconsSet;
    // After 61 seconds the countdown falls from 50:00 to 48:59, and the menu's whole-minute line
    // from 50m to 49m. Only the text changes, so the icon count must stay the same.
    queue.advanceBy(61s);
    EXPECT_EQ(statusItem.toolTip, "48:59 \u00b7 Zelkor: session active, Ship it");
    EXPECT_EQ(statusItem.menu.items[2].title, "49m left");
    EXPECT_EQ(statusItem.iconsSet, icons) << "an unchanged mark is not sent again";

    // The menu opening takes a fresh snapshot.
    statusItem.menu = {};
    statusItem.open();
    EXPECT_EQ(statusItem.menu.items[0].title, "RUNNING");
    // Running Pause must change the session reader's own view to paused, not just the menu.
    statusItem.menu.find("Pause")->run();
    EXPECT_EQ(delegate->sessionReader().view().active->state, "paused") << "the control is authored";
}

TEST_F(StatusItemDelegateTest, TheFlipTimerPlacementIsChosenFromTheMenu)
{
    liveNow();
    savedSession();
    launch();
    // The submenu has three choices. With nothing stored, the first (notch) is checked.
    const auto* flip = statusItem.menu.find("Flip Timer");
    ASSERT_NE(flip, nullptr);
    ASSERT_EQ(flip->children.size(), 3u);
    EXPECT_TRUE(flip->children[0].checked) << "Notch when nothing is stored";

    // The third choice stores "off" and also writes false to the older boolean key. It drops the
    // countdown from the tool tip and becomes the checked item.
    statusItem.menu.find("Flip Timer")->children[2].run();
    EXPECT_EQ(defaults.object("ZelkorFlipTimerPlacement"), DefaultsValue(std::string("off")));
    EXPECT_EQ(defaults.object("ZelkorFlipTimer"), DefaultsValue(false));
    EXPECT_EQ(statusItem.toolTip, "Zelkor: session active, Ship it") << "off: no countdown";
    EXPECT_TRUE(statusItem.menu.find("Flip Timer")->children[2].checked);

    // The second choice stores "menuBar", and the countdown comes back into the tool tip.
    statusItem.menu.find("Flip Timer")->children[1].run();
    EXPECT_EQ(defaults.object("ZelkorFlipTimerPlacement"), DefaultsValue(std::string("menuBar")));
    EXPECT_EQ(statusItem.toolTip, "50:00 \u00b7 Zelkor: session active, Ship it");
}

TEST_F(StatusItemDelegateTest, RefreshingWithTheSameIntervalKeepsTheTick)
{
    launch();
    // Refreshing with an unchanged tick interval must not schedule another tick, so the queue's
    // pending count stays the same.
    const auto pending = queue.pendingCount();
    delegate->refreshStatusIcon();
    delegate->refreshStatusIcon();
    EXPECT_EQ(queue.pendingCount(), pending);
}

TEST_F(StatusItemDelegateTest, WithoutAnUpdateFrameworkTheCheckerOffersTheBackendsVersion)
{
    // The pretend version is older than the one the responder offers.
    arguments = LaunchArguments({"--pretend-version", "0.0.1"});
    // Wraps the rig's responder: only the latest.json path gets the version answer, and every
    // other request goes to the original.
    http.responder = [serve = http.responder](const HttpRequest& request) -> std::optional<HttpResult> {
        if (request.url.ends_with("/storage/v1/object/public/downloads/latest.json")) return FakeHttpTransport::response(200, R"({"version":"1.4.0"})");
        return serve(request);
    };
    savedSession();
    launch();
    // With no updater running, the update row falls back to the backend's version, and pressing
    // the row opens the download page.
    EXPECT_FALSE(delegate->status().updaterRunning());
    EXPECT_EQ(delegate->panelModel().updatePhase(), UpdatePhase::fallback("1.4.0"));
    delegate->panelModel().pressUpdateRow();
    EXPECT_EQ(openedURLs, std::vector<std::string>{ZELKOR_DOWNLOAD_PAGE});
}

TEST_F(StatusItemDelegateTest, APickUpsStartRaisesTheWindowWithTheNotificationsActivationToken)
{
    launch();
    delegate->window()->close();
    // The token is cleared first so that any value found later must have come from the
    // notification's response, and it is cleared again at the end so it does not carry into other
    // tests.
    qunsetenv("XDG_ACTIVATION_TOKEN");
    steps.clear();
    // The notification's "start" action arrives with its activation token. The step log, emptied
    // just before, must show a single window.show.
    notifications.respond("zelkor.pickup.c9", "start", "zelkor-pickup_TIME42");
    queue.runUntilIdle();
    EXPECT_EQ(steps, std::vector<std::string>{"window.show"});
    EXPECT_TRUE(delegate->window()->isVisible());
    // Off X11 the token travels through the environment, read once by the
    // window's activation.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "zelkor-pickup_TIME42");
    }
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

TEST_F(StatusItemDelegateTest, TwoControlTapsBringUpTheCoachsCardAndALetterBetweenDoesNot)
{
    launch();
    delegate->window()->close();
    steps.clear();
    // kControl combines the generic and the left-side control flags. The timestamps are in
    // seconds.
    constexpr auto kControl = ModifierEvents::kControl | ModifierEvents::kLeftControl;
    modifiers.flags(kControl, 100.0);
    modifiers.flags(0, 100.1);
    // A key press between the two taps cancels the gesture, so the first pair must not open the
    // card.
    modifiers.key(100.15);
    modifiers.flags(kControl, 100.2);
    modifiers.flags(0, 100.3);
    queue.runUntilIdle();
    EXPECT_FALSE(delegate->coachPanel().isOpen());
    // A clean pair of taps, press then release twice, opens the coach's card and leaves the main
    // window closed.
    modifiers.flags(kControl, 101.2);
    modifiers.flags(0, 101.3);
    modifiers.flags(kControl, 101.4);
    modifiers.flags(0, 101.5);
    queue.runUntilIdle();
    EXPECT_TRUE(delegate->coachPanel().isOpen());
    EXPECT_FALSE(delegate->window()->isVisible()) << "the card, not the window";
    EXPECT_TRUE(delegate->makeStatus().hotkeyAvailable);
    delegate->coachPanel().hide();

    // With the hotkey turned off, the same clean pair does nothing.
    delegate->status().setHotkey(false);
    modifiers.flags(kControl, 102.0);
    modifiers.flags(0, 102.1);
    modifiers.flags(kControl, 102.2);
    modifiers.flags(0, 102.3);
    queue.runUntilIdle();
    EXPECT_FALSE(delegate->coachPanel().isOpen());
}

TEST_F(StatusItemDelegateTest, WithoutAModifierStreamThereIsNoGesture)
{
    // Without a modifier stream the gesture is unavailable, while accessibility trust is still
    // reported on its own.
    modifiers.streamExists = false;
    savedSession();
    launch();
    EXPECT_FALSE(delegate->makeStatus().hotkeyAvailable);
    EXPECT_TRUE(delegate->makeStatus().axTrusted);
}

TEST_F(StatusItemDelegateTest, TheSummonRevealIsSeenOncePerInstallation)
{
    savedSession("user-1");
    launch();
    EXPECT_TRUE(delegate->panelModel().summonRevealPending());
    delegate->panelModel().dismissSummonReveal();
    // Destroying the delegate leaves the rig's defaults in place, so the second launch reads what
    // the first one stored.
    delegate.reset();
    // Another account on the same machine does not see it again.
    savedSession("user-2");
    launch();
    EXPECT_FALSE(delegate->panelModel().summonRevealPending());
}

TEST_F(StatusItemDelegateTest, TheRevealWaitsForTrust)
{
    // While trust is off the reveal stays hidden. axJustGranted re-checks it once trust is on.
    trust.trusted = false;
    savedSession();
    launch();
    EXPECT_FALSE(delegate->panelModel().summonRevealPending());
    trust.trusted = true;
    delegate->panelModel().axJustGranted();
    EXPECT_TRUE(delegate->panelModel().summonRevealPending());
}

TEST_F(StatusItemDelegateTest, WithoutATrayClosingTheWindowSaysSoOnce)
{
    // With no tray, each window close could say so. The window is closed twice, and the
    // notification added must have the no-tray id exactly once.
    statusItem.trayPresent = false;
    savedSession();
    launch();
    delegate->window()->close();
    delegate->showWindow();
    delegate->window()->close();
    queue.runUntilIdle();
    int told = 0;
    for (const auto& request : notifications.added) told += request.id == "zelkor.noTray";
    EXPECT_EQ(told, 1);
}

// The tray's tool tip and menu and the block's time line read one session
// at one moment: minutes later they still name
// the same minute, and the session's own state shows in every word.
TEST_F(StatusItemDelegateTest, EverySurfaceReadsTheSameSessionAtTheSameMoment)
{
    liveNow();
    savedSession();
    launch();
    delegate->showWindow();

    // After 90 more seconds: 50:00 − 1:30 = 48:30 in the tool tip. The menu and the drift monitor
    // both show the whole-minute 49m, because they read the same moment.
    queue.advanceBy(90s);
    EXPECT_EQ(statusItem.toolTip, "48:30 \u00b7 Zelkor: session active, Ship it");
    EXPECT_EQ(statusItem.menu.items[2].title, "49m left");
    EXPECT_EQ(delegate->driftMonitor().timeLeftLine(), "49m left in this session");

    ASSERT_NE(statusItem.menu.find("Pause"), nullptr);
    statusItem.menu.find("Pause")->run();
    // Time keeps moving after the pause, yet every surface shows paused. The time left stays at
    // 49m, since a paused session's clock does not run.
    queue.advanceBy(70s);
    EXPECT_EQ(statusItem.menu.items[0].title, "PAUSED");
    EXPECT_EQ(statusItem.toolTip.find("session active"), std::string::npos) << statusItem.toolTip;
    EXPECT_NE(statusItem.toolTip.find("Zelkor: session paused, Ship it"), std::string::npos) << statusItem.toolTip;
    EXPECT_EQ(statusItem.menu.items[2].title, "49m left, paused");
    EXPECT_EQ(delegate->driftMonitor().timeLeftLine(), "49m left in this session") << "a paused session's time stands";
}

TEST_F(StatusItemDelegateTest, AStuckSessionShowsStuck)
{
    // A stuck session gets the STUCK header and the word "stuck" in place of "session active" in
    // the tool tip.
    liveNow("stuck");
    savedSession();
    launch();
    EXPECT_EQ(statusItem.menu.items[0].title, "STUCK");
    EXPECT_NE(statusItem.toolTip.find("Zelkor: stuck, Ship it"), std::string::npos) << statusItem.toolTip;
}

// A backend that does not answer is named in the tool tip and the window,
// and asked again every 30 s until it answers.
TEST_F(StatusItemDelegateTest, AnUnansweredBackendIsSaidAndRetriedUntilItAnswers)
{
    savedSession();
    auto serve = http.responder;
    int asked = 0;
    // Every request fails with a network error and is counted, so the test can see that a retry
    // was made.
    http.responder = [&asked](const HttpRequest&) {
        ++asked;
        return std::optional<HttpResult>(FakeHttpTransport::networkError("Connection refused"));
    };
    launch();
    EXPECT_EQ(statusItem.toolTip, "Zelkor: can\u2019t reach the service, trying again");
    delegate->showWindow();
    auto* line = delegate->window()->findChild<QLabel*>("serviceLine");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisibleTo(delegate->window()));
    // The window line names the backend base URL and the 30-second retry.
    EXPECT_EQ(line->text().toStdString(), std::string("Zelkor can\u2019t reach its service at ") + kBase + ". Trying again every 30 seconds.");

    const int before = asked;
    // Just past one retry interval, the count must have grown.
    queue.advanceBy(31s);
    EXPECT_GT(asked, before) << "retried";
    // With the rig's responder restored, the next retry succeeds. The tool tip returns to ready
    // and the service line hides.
    http.responder = serve;
    queue.advanceBy(30s);
    EXPECT_EQ(statusItem.toolTip, "Zelkor: ready");
    EXPECT_FALSE(line->isVisibleTo(delegate->window()));
}

TEST_F(StatusItemDelegateTest, ARefusedBackendUrlSaysWhy)
{
    // A backend config with an unparsable URL is put in place before launch. The tool tip gives
    // the reason, and the sign-in page's line quotes the refused URL.
    makeOn(http, streams, BackendConfig{"not a url", "pk_test"});
    launch();
    EXPECT_EQ(statusItem.toolTip, "Zelkor: the backend URL is refused (the backend URL is not a scheme, a host and an optional port)");
    delegate->showWindow();
    auto* line = delegate->window()->findChild<QLabel*>("signInServiceLine");
    ASSERT_NE(line, nullptr);
    EXPECT_NE(line->text().toStdString().find("\u201cnot a url\u201d is refused"), std::string::npos) << line->text().toStdString();
}


/*
 * Checks the desktop shell's Qt widgets under GoogleTest: the panel window built on a PanelModel,
 * the menu renderer, the mark images and the floating card host. The PanelModel's snapshot reads
 * the fixture's MacStatus. Most tests change model state (section, sign-in, onboarding) and then
 * read back the window's title, toolbar, search fields, size, saved defaults or child widgets.
 * Between steps, settle drains pending Qt events so that deferred layout, page switches and
 * resizes have landed before the assertions run. The floating-card fixture writes a trace log into
 * a temporary folder, and the tests read that log back as text.
 */
#include "FakeDisplayOptions.h"
#include "FakeUserDefaults.h"
#include "TempFolder.h"
#include "TestMainQueue.h"
#include "app/FloatingCardHost.h"
#include "app/FloatingWindow.h"
#include "app/Measure.h"
#include "app/MenuRenderer.h"
#include "app/PanelWindow.h"
#include "app/ZelkorRoot.h"
#include "app/ZelkorToolbar.h"
#include "kit/Appearance.h"
#include "onboarding/flow/OnboardingFlowModel.h"
#include "onboarding/screens/CodeField.h"
#include "onboarding/screens/LinkButton.h"
#include "kit/TextScale.h"
#include "panel/PanelModel.h"
#include "visuals/DMarkImage.h"
#include "workspace/launch/WorkspaceTrace.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Runs a fixed five rounds of event processing rather than one. Handling one event can post
// another, such as a deferred resize or the next step of a page change, so a single pass could
// leave work queued when the assertion runs.
void settle()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

} // namespace

// ---------------------------------------------------------------- Main window

class PanelWindowTest : public ::testing::Test {
protected:
    // The snapshot closure returns the fixture's status each time it is called. Tests therefore
    // edit status and then call refresh, which makes the model re-read it.
    PanelWindowTest()
    {
        model.snapshot = [this] { return status; };
    }
    // Sets the flag and the e-mail together, with an empty e-mail when signed out, so the snapshot
    // is never half-updated. The refresh is what makes the model and the window see the change.
    void signIn(bool on)
    {
        status.signedIn = on;
        status.email = on ? "a@example.com" : "";
        model.refresh();
    }
    // Counts the matching fields instead of checking that one exists, so a second search field
    // left behind by a repeated section switch would show up as 2.
    int searchFields(const PanelWindow& window) const
    {
        int n = 0;
        for (auto* field : window.findChildren<QLineEdit*>())
            n += field->objectName() == ZelkorToolbar::kSearchName;
        return n;
    }

    // Members are built in declaration order. The queue and the defaults must come before the
    // model, because the model's initializer takes queue.clock(), the queue and the defaults.
    TestMainQueue queue;
    FakeUserDefaults defaults;
    MacStatus status;
    PanelModel model{queue.clock(), queue, defaults};
};

// The same section is set twice, and the search is then forced visible, to show that none of these
// steps adds a second search field.
TEST_F(PanelWindowTest, TitleAndOneSearchItemFollowTheSection)
{
    PanelWindow window(model, defaults, queue.clock());
    EXPECT_EQ(window.windowTitle(), "Today");
    EXPECT_EQ(searchFields(window), 0);
    model.setSection(PanelModel::Section::history);
    model.setSection(PanelModel::Section::history);
    EXPECT_EQ(window.windowTitle(), "History");
    EXPECT_EQ(searchFields(window), 1);
    window.toolbarController().setSearchVisible(true);
    EXPECT_EQ(searchFields(window), 1);

    // Typing into the toolbar field must reach the model's commitment query. The later section
    // switch removes the field but must leave that query as it was.
    QTest::keyClicks(window.toolbarController().searchField(), "abc");
    EXPECT_EQ(model.commitmentQuery(), "abc");

    model.setSection(PanelModel::Section::dump);
    EXPECT_EQ(window.windowTitle(), "Brain dump");
    EXPECT_EQ(searchFields(window), 0);
    EXPECT_EQ(model.commitmentQuery(), "abc") << "removing the field keeps the query";
    // With the field gone, this call must do nothing rather than touch a deleted widget; the test
    // only passes if it returns quietly.
    window.toolbarController().focusSearch(); // no field: nothing happens
}

// The toolbar and the dashboard need both a signed-in user and inactive onboarding. Each condition
// is toggled on its own to show that either one alone hides them.
TEST_F(PanelWindowTest, ToolbarOnlyWhenSignedInAndNotOnboarding)
{
    PanelWindow window(model, defaults, queue.clock());
    EXPECT_FALSE(window.hasToolbar());
    EXPECT_FALSE(window.root().showsDashboard());
    signIn(true);
    EXPECT_TRUE(window.hasToolbar());
    EXPECT_TRUE(window.root().showsDashboard());
    model.setOnboardingActive(true);
    EXPECT_FALSE(window.hasToolbar());
    EXPECT_FALSE(window.root().showsDashboard());
    model.setOnboardingActive(false);
    EXPECT_TRUE(window.hasToolbar());
    signIn(false);
    EXPECT_FALSE(window.hasToolbar());
}

// The inner block ends the first window's lifetime before the second window is built from the same
// defaults. Closing writes the frame key, so the second window restores 1000 × 700 instead of
// measuring a new first size.
TEST_F(PanelWindowTest, FirstSizeOncePerInstallation)
{
    QSize first;
    {
        PanelWindow window(model, defaults, queue.clock());
        const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
        // The expected first size is the measured default content size for the primary screen's
        // available area, grown with expandedTo so that neither side falls below the window's
        // minimum width and height.
        const auto size = Measure::defaultContentSize({double(visible.width()), double(visible.height())});
        first = window.size();
        EXPECT_EQ(first, QSize(int(size.width), int(size.height)).expandedTo(QSize(PanelWindow::kMinWidth, PanelWindow::kMinHeight)));
        EXPECT_TRUE(defaults.boolReading(std::string(PanelWindow::kDefaultSizeKey)));
        EXPECT_TRUE(defaults.string(PanelWindow::kFrameKey).has_value());
        window.resize(1000, 700);
        window.close(); // saves the frame
    }
    PanelWindow again(model, defaults, queue.clock());
    EXPECT_EQ(again.size(), QSize(1000, 700)) << "the saved frame stands; no new first size";
}

// The first call brings the window up and reports true. The second finds it already visible and
// reports nothing. Close reports false, and the last call reports true again.
TEST_F(PanelWindowTest, ShowReportsOnlyWhenItBringsTheWindowUp)
{
    PanelWindow window(model, defaults, queue.clock());
    std::vector<bool> reports;
    window.onVisibilityChange = [&](bool visible) { reports.push_back(visible); };
    window.showWindow();
    window.showWindow();
    window.close();
    window.showWindow();
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true}));
}

// The flow on the main window's model: each switch to it starts a new
// run, on the claim screen; the sign-in link opens the returning beat and
// an e-mail code signs in to the dashboard.
TEST_F(PanelWindowTest, TheOnboardingFlowSignsInOverTheOnboardingActions)
{
    PanelWindow window(model, defaults, queue.clock());
    FakeDisplayOptions display;
    Appearance appearance(display);
    TextScale scale;
    BrowserGrantCache grant;
    std::vector<std::string> cues;
    // The onboarding dependencies are handed to the root before the window is shown. The cue
    // callback only records cue names, so the test can check that the link press sent exactly one
    // "press" cue.
    window.root().setOnboarding({queue, scale, appearance, grant, {.cue = [&](const std::string& cue) { cues.push_back(cue); }}});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<std::string> asked;
    // Asking for a code records the address and completes at once with no error, so the flow moves
    // straight on to the code screen.
    model.onboarding.requestCode = [&](const std::string& email, OnboardingActions::ErrorCompletion done) {
        asked.push_back("code:" + email);
        done(std::nullopt);
    };
    // Any code except the expected one completes with an error string, which the flow must show in
    // its error label. On success the fake signs in before completing, so the dashboard check sees
    // a signed-in model.
    model.onboarding.verifyCode = [&](const std::string& email, const std::string& code, OnboardingActions::ErrorCompletion done) {
        asked.push_back("verify:" + email + ":" + code);
        if (code != "87654321") return done(std::string("That code didn\u2019t work. Check it and try again."));
        signIn(true); // the session is adopted before the answer
        done(std::nullopt);
    };
    // Always answers that the account is a returning one.
    model.onboarding.resolveAccount = [&](std::function<void(std::optional<std::string>)> done) { done(std::string("returning")); };
    auto* flow = window.root().onboardingFlow();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->state().beat, OnboardingFlowModel::Beat::claim);
    auto* signInLink = window.findChild<LinkButton*>();
    ASSERT_NE(signInLink, nullptr);
    signInLink->click();
    settle();
    EXPECT_EQ(flow->state().beat, OnboardingFlowModel::Beat::returning);
    EXPECT_EQ(cues, std::vector<std::string>{"press"});

    // What is on screen now: the page being replaced may linger a moment.
    auto shown = [&]<typename W>(W*) -> W* {
        for (auto* widget : window.findChildren<W*>())
            if (widget->isVisible() && widget->isEnabled()) return widget;
        return nullptr;
    };
    settle();
    auto* email = shown(static_cast<QLineEdit*>(nullptr));
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->accessibleName(), "Your email");
    QTest::keyClicks(email, " a@example.com ");
    QTest::keyClick(email, Qt::Key_Return);
    settle();
    auto* code = shown(static_cast<CodeField*>(nullptr));
    ASSERT_NE(code, nullptr);
    // The letter in "1234x5678" is dropped by the code field, so the text and the first verify
    // call both carry "12345678".
    QTest::keyClicks(code, "1234x5678");
    QTest::keyClick(code, Qt::Key_Return);
    settle();
    QString error;
    for (auto* label : window.findChildren<QLabel*>("onboardingError"))
        if (label->isVisible()) error = label->text();
    EXPECT_EQ(error.toStdString(), "That code didn\u2019t work. Check it and try again.");
    EXPECT_EQ(code->text(), "12345678") << "digits only; the wrong code stays";
    // The wrong code stays in the field after the error, so it is cleared before the right one is
    // typed.
    code->setText("");
    QTest::keyClicks(code, "87654321");
    QTest::keyClick(code, Qt::Key_Return);
    settle();
    EXPECT_EQ(asked, (std::vector<std::string>{"code:a@example.com", "verify:a@example.com:12345678", "verify:a@example.com:87654321"}));
    EXPECT_TRUE(window.root().showsDashboard());
    EXPECT_EQ(window.root().onboardingFlow(), nullptr);

    // Signing out again must build a fresh flow that starts on the claim screen, not reuse the
    // finished one.
    signIn(false);
    ASSERT_NE(window.root().onboardingFlow(), nullptr);
    EXPECT_EQ(window.root().onboardingFlow()->state().beat, OnboardingFlowModel::Beat::claim) << "a new run";
}

// The About box is wide enough for its whole title.
TEST_F(PanelWindowTest, TheAboutBoxShowsItsTitle)
{
    PanelWindow window(model, defaults, queue.clock());
    // The menu is installed with empty actions. The first item of the first menu opens the About
    // box.
    window.installMenu({}, false, [] {});
    window.menuBar()->actions()[0]->menu()->actions()[0]->trigger();
    settle();
    auto* box = window.findChild<QWidget*>("aboutZelkor");
    ASSERT_NE(box, nullptr);
    // The box must be at least 150 pixels wider than its title text, so the title is never cut.
    EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance("About Zelkor") + 150) << box->width();
    box->close();
}

// The View menu is the fourth top-level menu. Its second item is History on Ctrl+2, and triggering
// it must call showSection with the history section.
TEST_F(PanelWindowTest, MenuBarHasTheSixMenusAndRunsTheirCallbacks)
{
    PanelWindow window(model, defaults, queue.clock());
    std::vector<PanelModel::Section> shown;
    MainMenu::Actions actions;
    actions.showSection = [&](PanelModel::Section s) { shown.push_back(s); };
    window.installMenu(actions, false, [] {});
    QStringList titles;
    for (auto* action : window.menuBar()->actions()) titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Zelkor", "File", "Edit", "View", "Window", "Help"}));
    auto* view = window.menuBar()->actions()[3]->menu();
    const auto items = view->actions();
    EXPECT_EQ(items[1]->text(), "History");
    EXPECT_EQ(items[1]->shortcut(), QKeySequence("Ctrl+2"));
    items[1]->trigger();
    EXPECT_EQ(shown, std::vector{PanelModel::Section::history});
}

// ---------------------------------------------------------------- Menus

TEST(MenuRendererTest, PlainTitlesHeadersAndShortcuts)
{
    // The layout is a header, an info line and one action. Qt reads a single "&" as a mnemonic
    // marker, so the renderer doubles it, while "<b>" stays literal text. The command and option
    // modifiers map to Ctrl+Alt.
    MenuModel layout;
    layout.header("RUNNING");
    layout.info("Tom & Jerry <b>");
    int runs = 0;
    layout.action("Pause", "pause", [&] { ++runs; });
    layout.last().key = "p";
    layout.last().modifiers = MenuModel::command | MenuModel::option;
    QMenu menu;
    MenuRenderer::fill(menu, layout);
    const auto actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), "Tom && Jerry <b>");
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_EQ(actions[2]->shortcut(), QKeySequence("Ctrl+Alt+P"));
    actions[2]->trigger();
    EXPECT_EQ(runs, 1);

    // Same shape: updated in place, the new closure runs.
    layout.items[1].title = "49m left";
    int later = 0;
    layout.items[2].run = [&] { ++later; };
    EXPECT_TRUE(MenuRenderer::update(menu, layout));
    EXPECT_EQ(menu.actions()[1], actions[1]);
    EXPECT_EQ(actions[1]->text(), "49m left");
    actions[2]->trigger();
    EXPECT_EQ(later, 1);
    layout.separator();
    EXPECT_FALSE(MenuRenderer::update(menu, layout));
}

TEST(DMarkTest, SizesAndTrayIcons)
{
    // Each mark state has its own point size at a common height of 18. The tray icons must differ
    // between light and dark, and the mute flag must change the icon.
    EXPECT_EQ(DMark::size(DMark::State::ready), QSizeF(17, 18));
    EXPECT_EQ(DMark::size(DMark::State::active), QSizeF(23.6, 18));
    EXPECT_EQ(DMark::size(DMark::State::fault), QSizeF(21.6, 18));
    EXPECT_EQ(DMark::size(DMark::State::drifting), QSizeF(18, 18));
    EXPECT_EQ(DMark::image(DMark::State::active).size(), QSize(47, 36));
    const QImage light = DMark::trayIcon(DMark::State::ready, false, false, 44);
    const QImage dark = DMark::trayIcon(DMark::State::ready, true, false, 44);
    EXPECT_EQ(light.size(), QSize(44, 44));
    EXPECT_NE(light, dark);
    EXPECT_NE(DMark::trayIcon(DMark::State::ready, false, true, 44), light) << "the mute underline";
}

// ---------------------------------------------------------------- Floating cards

class FloatingCardHostTest : public ::testing::Test {
protected:
    // Declaration order matters here. The trace needs the queue's clock and the folder's path, and
    // the host needs the scale, the appearance and the trace, so each is declared after what it
    // uses.
    TestMainQueue queue;
    TempFolder folder;
    FakeDisplayOptions display;
    TextScale scale;
    Appearance appearance{display};
    WorkspaceTrace trace{queue.clock(), folder / "trace.log"};
    FloatingCardHost host{scale, appearance, trace};
};

namespace {

// A card whose own size is 200 × 100.
QWidget* smallCard()
{
    // Used as a factory passed to host.show. The widget is returned without a parent, and its
    // fixed 200 × 100 size is what the host should settle on.
    auto* card = new QWidget;
    card->setObjectName("smallCard");
    card->setFixedSize(200, 100);
    return card;
}

} // namespace

TEST_F(FloatingCardHostTest, ShownAtTheMinimumThenPlacedAtItsOwnSize)
{
    const QRect p = FloatingWindow::primaryGeometry();
    // The anchor is centred horizontally, 30 points above the bottom in y-up coordinates, over an
    // area 30 points shorter than the screen.
    const FinishPlace::Anchor anchor{p.width() / 2.0, double(p.height()) - 30, {0, 0, double(p.width()), double(p.height()) - 30}};
    host.show(smallCard, anchor, "closeout");
    auto* panel = host.panel();
    ASSERT_NE(panel, nullptr);
    // Right after show the panel has the host's 320 × 160 minimum. Only after the event rounds in
    // settle does it take the card's own 200 × 100, and the frame is recomputed from the same
    // anchor each time.
    EXPECT_EQ(panel->size(), QSize(320, 160));
    EXPECT_EQ(panel->frameUp(), FinishPlace::frame(320, 160, anchor));
    EXPECT_TRUE(panel->windowFlags() & Qt::Tool);
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    settle();
    EXPECT_EQ(panel->size(), QSize(200, 100));
    EXPECT_EQ(panel->frameUp(), FinishPlace::frame(200, 100, anchor));
    // The y-up frame sits 30 points below the top of the primary screen.
    EXPECT_EQ(panel->geometry().top(), p.top() + 30);
}

// Showing a second card closes the first without calling onClosed; the trace records that close
// with notify=0. The first close(true) notifies once and clears the panel, so the repeated close
// has nothing left to notify about.
TEST_F(FloatingCardHostTest, ShowOverACardClosesItSilentlyAndCloseNotifiesOnce)
{
    const FinishPlace::Anchor anchor{400, 500, {0, 0, 800, 600}};
    int closed = 0;
    host.onClosed = [&] { ++closed; };
    host.show(smallCard, anchor, "first");
    host.show(smallCard, anchor, "second");
    EXPECT_EQ(closed, 0);
    host.close(true);
    host.close(true);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.panel(), nullptr);
    std::ifstream file(folder / "trace.log");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[card] first closed (notify=0)"), std::string::npos);
    EXPECT_NE(text.find("[card] second closed (notify=1)"), std::string::npos);
    EXPECT_NE(text.find("[card] second shown at"), std::string::npos);
}

// Closing the panel window directly goes through the same path as close(true): it notifies once
// and the host forgets the panel.
TEST_F(FloatingCardHostTest, ClosedByTheUserNotifies)
{
    int closed = 0;
    host.onClosed = [&] { ++closed; };
    host.show(smallCard, {400, 500, {0, 0, 800, 600}}, "card");
    host.panel()->close();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.panel(), nullptr);
}

/*
 * Drives ZelkorDashboard through DashboardFixture under Google Test. Each test edits the fixture's
 * `status` or calls PanelModel setters, refreshes, opens a dashboard, and reads back widgets found
 * by object name or the sidebar list's item roles. Virtual time on the test queue moves countdown
 * badges and delivers queued work. `settle` pumps real Qt events where layout or focus matter.
 * Table-driven tests reopen the dashboard per row; since `open` closes the previous window, each
 * row gets a fresh dashboard over one model whose state carries over unless the row resets it.
 */
#include "DashboardFixture.h"
#include "panel/SidebarAccountRow.h"
#include "panel/SidebarFooter.h"
#include "panel/SidebarFooterRow.h"
#include "panel/SidebarRowDelegate.h"
#include "panel/SidebarView.h"
#include "panel/TodayBadge.h"
#include "workspace/views/WorkspaceRestorePrompt.h"

#include "flip_timer/StatusDot.h"
#include "kit/KitLabel.h"
#include "kit/KitStyle.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Palette::Color;
using Section = PanelModel::Section;

namespace {

// With `start - 5min` and 25 minutes planned, 20 minutes remain at the moment the test reads the
// clock.
SessionView::Active liveSession(WallTime start, std::chrono::minutes planned, std::string state = "active")
{
    SessionView::Active s;
    s.sessionId = "s1";
    s.commitmentId = "c1";
    s.outcome = "Draft the report";
    s.state = std::move(state);
    s.actualStart = start;
    s.plannedStart = start;
    s.plannedEnd = start + planned;
    return s;
}

// Today is always the first row of the section list, so its badge is read from row 0.
QModelIndex todayRow(const SidebarView& sidebar) { return sidebar.sectionList()->model()->index(0, 0); }

QString badgeOf(const SidebarView& sidebar) { return todayRow(sidebar).data(SidebarRowDelegate::badgeRole).toString(); }

// The ink travels through the item role as an int and is cast back to the Color enum.
Color badgeInkOf(const SidebarView& sidebar) { return static_cast<Color>(todayRow(sidebar).data(SidebarRowDelegate::badgeInkRole).toInt()); }

} // namespace

// Google Test builds a new instance per test, so each test starts from a fresh fixture and model.
class DashboardViewsTest : public ::testing::Test, public DashboardFixture {};

// ---------------------------------------------------------------- Sidebar

TEST_F(DashboardViewsTest, SectionListHeightAndColumnWidthFollowTextSizeAndTheDayDumpSwitch)
{
    struct Row {
        const char* name;
        double factor;
        bool dayDump;
        int listHeight;
        int rowPitch;
        int columnWidth;
    };
    // The expected values fit a pitch that scales with the factor (32, 37, 42) and a list height
    // of rows times pitch plus 16: 4×32+16 = 144, 3×32+16 = 112, 4×37+16 = 164, 4×42+16 = 184. The
    // column goes from 215 to 215×1.15 ≈ 247 and 215×1.3 ≈ 280.
    for (const auto& row : std::vector<Row>{{"four at 1.0", 1.0, true, 144, 32, 215},
             {"three at 1.0", 1.0, false, 112, 32, 215},
             {"four at 1.15", 1.15, true, 164, 37, 247},
             {"four at 1.3", 1.3, true, 184, 42, 280}}) {
        SCOPED_TRACE(row.name);
        scale.setFactor(row.factor);
        // The switch is written before `open` so the new dashboard reads it when built; on gives
        // four rows, off three.
        defaults.set("ZelkorDayDump", row.dayDump);
        auto& board = open();
        auto* list = board.sidebar()->sectionList();
        EXPECT_EQ(list->height(), row.listHeight);
        EXPECT_EQ(list->model()->rowCount(), row.dayDump ? 4 : 3);
        EXPECT_EQ(board.sidebar()->width(), row.columnWidth);
        const QSize hint = list->itemDelegate()->sizeHint(QStyleOptionViewItem(), todayRow(*board.sidebar()));
        EXPECT_EQ(hint.height(), row.rowPitch);
        EXPECT_GE(hint.height(), row.rowPitch - 6);
        // A maximum of 0 means the list has nothing to scroll.
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "every row fits without scrolling";
    }
}

TEST_F(DashboardViewsTest, TodayBadgeByStatusAndSelection)
{
    // Virtual time moves only when advanced, so every expected reading below is exact.
    const WallTime start = queue.clock().now();
    struct Row {
        const char* name;
        bool signedIn;
        std::optional<SessionView::Active> live;
        int upcoming;
        Section section;
        QString text;
        Color ink;
        bool ticks;
    };
    auto paused = liveSession(start - 10min, 25min, "paused");
    // Badges follow from the start offsets: 25 planned minus 5 gone reads 20:00; 30 gone is 5 over
    // and reads +5:00 in over ink; paused after 10 reads 15:00 and stops ticking. Without a
    // session the badge reads the upcoming count as N of 3, dimmer when Settings is shown.
    for (const auto& row : std::vector<Row>{
             {"signed out: no badge", false, std::nullopt, 0, Section::today, "", Color::text2, false},
             {"nothing planned, Today shown", true, std::nullopt, 0, Section::today, "0 of 3", Color::text2, false},
             {"two planned, Settings shown", true, std::nullopt, 2, Section::settings, "2 of 3", Color::text3, false},
             {"running before its end", true, liveSession(start - 5min, 25min), 0, Section::history, "20:00", Color::live, true},
             {"running past its end", true, liveSession(start - 30min, 25min), 0, Section::today, "+5:00", Color::overInk, true},
             {"paused: a still reading", true, paused, 0, Section::today, "15:00", Color::live, false},
         }) {
        SCOPED_TRACE(row.name);
        // Status is shared by all rows, so each row resets it before filling it in.
        status = {};
        status.signedIn = row.signedIn;
        status.email = row.signedIn ? "a@example.com" : "";
        status.session.active = row.live;
        // Upcoming entries are default-constructed; only their count reaches the badge.
        status.session.upcoming.resize(static_cast<std::size_t>(row.upcoming));
        model.refresh();
        model.setSection(row.section);
        auto& board = open();
        EXPECT_EQ(badgeOf(*board.sidebar()), row.text);
        // Ink is only compared when a badge is drawn.
        if (!row.text.isEmpty()) {
            EXPECT_EQ(badgeInkOf(*board.sidebar()), row.ink);
        }
        EXPECT_EQ(board.sidebar()->badgeTicking(), row.ticks);
    }
}

TEST_F(DashboardViewsTest, BadgeTicksEachSecondOnlyWhileASessionRuns)
{
    const WallTime start = queue.clock().now();
    signIn();
    status.session.active = liveSession(start, 25min);
    model.refresh();
    auto& board = open();
    // A session starting now with 25 minutes reads 25:00, then loses one second per second of
    // virtual time.
    EXPECT_EQ(badgeOf(*board.sidebar()), "25:00");
    queue.advanceBy(1s);
    EXPECT_EQ(badgeOf(*board.sidebar()), "24:59");
    queue.advanceBy(1s);
    EXPECT_EQ(badgeOf(*board.sidebar()), "24:58");
    // The row's accessible text joins title and badge, so a screen reader hears one element.
    EXPECT_EQ(todayRow(*board.sidebar()).data(Qt::AccessibleTextRole).toString(), "Today, 24:58") << "one element: title and badge";

    // Pausing through the status stops the ticking, and five more seconds leave the reading
    // unchanged.
    status.session.active->state = "paused";
    model.refresh();
    EXPECT_FALSE(board.sidebar()->badgeTicking());
    const QString still = badgeOf(*board.sidebar());
    queue.advanceBy(5s);
    EXPECT_EQ(badgeOf(*board.sidebar()), still);

    status.session.active.reset();
    model.refresh();
    // Without a session the badge falls back to the count form; a default status (signed out)
    // leaves it empty.
    EXPECT_EQ(badgeOf(*board.sidebar()), "0 of 3");
    status = {};
    model.refresh();
    EXPECT_EQ(badgeOf(*board.sidebar()), "");
    EXPECT_FALSE(board.sidebar()->badgeTicking());
}

TEST_F(DashboardViewsTest, RowsWriteTheSectionAndTheSectionMovesTheHighlight)
{
    signIn();
    auto& board = open();
    auto* list = board.sidebar()->sectionList();
    // Row 2 is History: choosing a row writes the model's section, and the pane follows.
    list->setCurrentIndex(list->model()->index(2, 0));
    EXPECT_EQ(model.section(), Section::history);
    EXPECT_EQ(board.pane()->objectName(), "pane-history");

    // The other direction: setting the model to Insights moves the highlight to row 3 with a
    // single selection.
    model.setSection(Section::insights);
    EXPECT_EQ(list->currentIndex().row(), 3);
    EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 1);

    // Settings has no row, so the selection empties and the badge takes the dimmer ink.
    model.setSection(Section::settings);
    EXPECT_TRUE(list->selectionModel()->selectedIndexes().isEmpty()) << "settings is not listed: nothing highlighted";
    EXPECT_EQ(badgeInkOf(*board.sidebar()), Color::text3);
}

TEST_F(DashboardViewsTest, TheListTakesFocusBackUnlessTheComposerAsked)
{
    signIn();
    auto& board = open();
    // Focus checks need an active window; the ASSERT stops the test if the window never activates.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* list = board.sidebar()->sectionList();
    auto* composer = board.pane()->findChild<QLineEdit*>("composer");
    ASSERT_NE(composer, nullptr);

    // A pointer switch while the composer has focus: once queued work runs, the list takes focus
    // back.
    composer->setFocus();
    list->setCurrentIndex(list->model()->index(2, 0)); // History by the pointer
    EXPECT_EQ(model.section(), Section::history);
    queue.runUntilIdle();
    EXPECT_TRUE(list->hasFocus());

    // `newCommitment` switches to Today with a focus request; after the queue and events settle,
    // focusing the composer is not undone by the list.
    board.newCommitment(); // a composer request comes with the switch to Today
    queue.runUntilIdle();
    settle();
    composer = board.pane()->findChild<QLineEdit*>("composer");
    composer->setFocus();
    queue.runUntilIdle();
    EXPECT_TRUE(composer->hasFocus()) << "no grab followed the request";
    EXPECT_EQ(model.section(), Section::today);
}

// ---------------------------------------------------------------- Footer

TEST_F(DashboardViewsTest, FooterStatusBlockByMoodAndConnection)
{
    struct Row {
        const char* name;
        bool signedIn;
        GuardState guard;
        const char* badge;
        const char* headline;
        bool pulses;
    };
    // Drifting is the only row where the dot pulses and is live; badge and headline are compared
    // through their accessible names.
    for (const auto& row : std::vector<Row>{{"signed out", false, GuardState::idle, "NOT CONNECTED", nullptr, false},
             {"guarding", true, GuardState::guarding, "PROTECTED", "Session in progress", false},
             {"drifting", true, GuardState::drifting, "DRIFTING", "Off your session", true}}) {
        SCOPED_TRACE(row.name);
        status = {};
        status.signedIn = row.signedIn;
        status.guardState = row.guard;
        // Signed-in rows get a running session, which the headlines describe.
        if (row.signedIn) status.session.active = liveSession(queue.clock().now(), 25min);
        model.refresh();
        auto& board = open();
        auto* footer = board.findChild<SidebarFooter*>();
        EXPECT_EQ(footer->findChild<KitLabel*>("statusBadge")->accessibleName(), row.badge);
        if (row.headline) {
            EXPECT_EQ(footer->findChild<KitLabel*>("statusHeadline")->accessibleName(), row.headline);
        }
        auto* dot = footer->findChild<StatusDot*>("statusDot");
        EXPECT_EQ(dot->live(), row.pulses);
        EXPECT_EQ(dot->pulsing(), row.pulses);
        // The dot's colour is the model's badge colour resolved through the kit style.
        EXPECT_EQ(dot->color(), KitStyle::color(model.badge().color, dot));
    }

    // `dashboard` is the one opened by the last row, still drifting, which checks that the offline
    // mark does not depend on session state.
    auto* offline = dashboard->findChild<KitLabel*>("offlineMark");
    EXPECT_TRUE(offline->isHidden());
    EXPECT_EQ(offline->toolTip(), SidebarFooter::kOfflineHelp);
    setOnline(false);
    EXPECT_TRUE(offline->isVisible()) << "whatever the session state";
    setOnline(true);
    EXPECT_TRUE(offline->isHidden());
}

// With reduced motion the dot stays live but shows no halo and does not pulse.
TEST_F(DashboardViewsTest, ReduceMotionStillsTheDriftingDot)
{
    desktop.setReduceMotion(true);
    signIn();
    status.guardState = GuardState::drifting;
    status.session.active = liveSession(queue.clock().now(), 25min);
    model.refresh();
    auto& board = open();
    auto* dot = board.findChild<StatusDot*>("statusDot");
    EXPECT_TRUE(dot->live());
    EXPECT_FALSE(dot->showsHalo());
    EXPECT_FALSE(dot->pulsing());
}

TEST_F(DashboardViewsTest, UpdateRowByPhaseAndLiveSession)
{
    struct Row {
        const char* name;
        UpdatePhase phase;
        bool live;
        std::optional<QString> text;
        std::string symbol;
    };
    // Only ready and fallback with a version and no running session show the row; ready gives the
    // restart text and symbol, fallback the download text and symbol.
    for (const auto& row : std::vector<Row>{{"none", {}, false, std::nullopt, ""},
             {"downloading", UpdatePhase::downloading("1.5"), false, std::nullopt, ""},
             {"ready", UpdatePhase::ready("1.5"), false, QString("Restart to update to 1.5"), "arrow.clockwise.circle"},
             {"ready under a session", UpdatePhase::ready("1.5"), true, std::nullopt, ""},
             {"fallback", UpdatePhase::fallback("1.5"), false, QString("Update to 1.5"), "arrow.down.circle"},
             {"empty version", UpdatePhase::fallback(""), false, std::nullopt, ""}}) {
        SCOPED_TRACE(row.name);
        status = {};
        status.signedIn = true;
        if (row.live) status.session.active = liveSession(queue.clock().now(), 25min);
        model.refresh();
        model.setUpdatePhase(row.phase);
        auto& board = open();
        auto* update = board.findChild<SidebarFooterRow*>("updateRow");
        // The row is visible exactly when the table expects text.
        EXPECT_EQ(update->isVisible(), row.text.has_value());
        if (!row.text) continue;
        EXPECT_EQ(update->text(), *row.text);
        EXPECT_EQ(update->symbol(), row.symbol);
        EXPECT_EQ(update->accessibleName(), *row.text);
    }

    // The last opened dashboard is reused: the session is cleared and the phase set on the model,
    // and a click on the fallback row opens the download page once.
    int opened = 0;
    model.openDownloadPage = [&] { ++opened; };
    status.session.active.reset();
    model.refresh();
    model.setUpdatePhase(UpdatePhase::fallback("1.5"));
    dashboard->findChild<SidebarFooterRow*>("updateRow")->click();
    EXPECT_EQ(opened, 1);
}

TEST_F(DashboardViewsTest, FooterRowsOpenHelpSettingsAndTheProfile)
{
    signIn();
    auto& board = open();
    auto* settings = board.findChild<SidebarFooterRow*>("settingsRow");
    // Settings ink moves from text3 to text once Settings is shown; a second click leaves the
    // section on Settings.
    EXPECT_EQ(settings->ink(), Color::text3);
    settings->click();
    EXPECT_EQ(model.section(), Section::settings);
    EXPECT_EQ(settings->ink(), Color::text);
    settings->click();
    EXPECT_EQ(model.section(), Section::settings);

    board.findChild<SidebarFooterRow*>("helpRow")->click();
    EXPECT_TRUE(model.showingHelp());
    EXPECT_EQ(board.sheet(), ZelkorDashboard::Sheet::help);
    // The help sheet follows the model flag both ways, so clearing the flag closes it.
    model.setShowingHelp(false);
    EXPECT_EQ(board.sheet(), ZelkorDashboard::Sheet::none);

    board.findChild<SidebarAccountRow*>("accountRow")->click();
    EXPECT_TRUE(model.showingProfile());
    EXPECT_EQ(board.sheet(), ZelkorDashboard::Sheet::profile);
    // Rejecting the dialog clears the model's profile flag as well.
    board.sheetDialog()->reject(); // closed by the window, not the card
    EXPECT_FALSE(model.showingProfile());
}

TEST_F(DashboardViewsTest, AccountLineRule)
{
    struct Row {
        std::optional<std::string> name;
        std::string email;
        std::string line;
    };
    // The name is trimmed; a blank or missing name falls back to the e-mail, and with neither the
    // line is Signed in.
    for (const auto& row : std::vector<Row>{{"  Ada \n", "a@example.com", "Ada"},
             {" \n\t ", "a@example.com", "a@example.com"},
             {std::nullopt, "a@example.com", "a@example.com"},
             {std::nullopt, "", "Signed in"},
             {"", "", "Signed in"}}) {
        EXPECT_EQ(SidebarFooter::accountLine(row.name, row.email), row.line);
    }
}

// Names, e-mail and the detail come from outside: never markup.
TEST_F(DashboardViewsTest, OutsideTextShowsAsWritten)
{
    // Markup-like e-mail and name must show as literal text.
    signIn("<b>x</b>@example.com");
    model.setDisplayName(std::string("<i>Ada</i>"));
    auto& board = open();
    auto* account = board.findChild<SidebarAccountRow*>("accountRow");
    EXPECT_EQ(account->text(), "<i>Ada</i>");
    auto* headline = board.findChild<KitLabel*>("statusHeadline");
    EXPECT_EQ(headline->textFormat(), Qt::PlainText);
    EXPECT_EQ(board.findChild<KitLabel*>("statusBadge")->textFormat(), Qt::PlainText);
    // The tooltip is escaped inside an explicit rich-text wrapper.
    EXPECT_FALSE(headline->toolTip().contains("<b>"));
}

TEST_F(DashboardViewsTest, TheAvatarIsDecodedWithinTheReadersLimits)
{
    signIn();
    auto& board = open();
    auto* account = board.findChild<SidebarAccountRow*>("accountRow");
    EXPECT_FALSE(account->showsPicture());
    // Saving is stubbed to call back at once with no value, so setting an avatar needs no storage.
    model.settings.saveAvatar = [](const std::string&, std::function<void(std::optional<std::string>)> done) { done(std::nullopt); };

    // Encodes a solid red image of the given size as PNG bytes in a string.
    const auto encoded = [](QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    };
    model.setAvatar(encoded({8, 8}), [](std::optional<std::string>) {});
    queue.runUntilIdle();
    EXPECT_TRUE(account->showsPicture());

    // A small file whose header claims far more pixels than allowed.
    std::string huge = encoded({8, 8});
    // Writes `v` as four big-endian bytes from `at`; after the 8-byte PNG signature, 4-byte length
    // and 4-byte type, offsets 16 and 20 hold width and height.
    auto putBigEndian = [&huge](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) huge[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
    };
    putBigEndian(16, 20000); // IHDR width
    putBigEndian(20, 20000); // IHDR height
    // A claimed 20000×20000 image is 400 million pixels; it is refused, and the earlier picture is
    // no longer shown.
    model.setAvatar(huge, [](std::optional<std::string>) {});
    queue.runUntilIdle();
    EXPECT_FALSE(account->showsPicture());
    // Bytes that are no image at all also leave no picture.
    model.setAvatar("not a picture", [](std::optional<std::string>) {});
    queue.runUntilIdle();
    EXPECT_FALSE(account->showsPicture());
}

// ---------------------------------------------------------------- Dashboard

TEST_F(DashboardViewsTest, HintsBySessionAndGesture)
{
    struct Row {
        bool live;
        bool enabled;
        bool available;
        SummonGesture gesture;
        std::optional<std::string> left;
        std::optional<std::string> right;
    };
    // The left hint appears only without a running session; the right appears only when the hotkey
    // is enabled and available, and names the chosen gesture.
    for (const auto& row : std::vector<Row>{{false, true, true, SummonGesture::control, "Ctrl+N  New commitment", "Double-tap Control to summon Zelkor"},
             {true, true, true, SummonGesture::rightCommand, std::nullopt, "Double-tap right Command to summon Zelkor"},
             {false, false, true, SummonGesture::option, "Ctrl+N  New commitment", std::nullopt},
             {false, true, false, SummonGesture::option, "Ctrl+N  New commitment", std::nullopt},
             {true, true, true, SummonGesture::leftOption, std::nullopt, "Double-tap left Option to summon Zelkor"},
             {true, true, true, SummonGesture::rightOption, std::nullopt, "Double-tap right Option to summon Zelkor"},
             {true, true, true, SummonGesture::option, std::nullopt, "Double-tap Option to summon Zelkor"}}) {
        MacStatus s;
        s.signedIn = true;
        // The hints are built from the status alone, so only whether a session exists matters, not
        // its time.
        if (row.live) s.session.active = liveSession(WallTime{}, 25min);
        s.hotkeyEnabled = row.enabled;
        s.hotkeyAvailable = row.available;
        s.summonGesture = row.gesture;
        EXPECT_EQ(ZelkorDashboard::leftHint(s), row.left);
        EXPECT_EQ(ZelkorDashboard::rightHint(s), row.right);
    }

    auto& board = open();
    // Signing in refreshes the open dashboard, and the hint footer appears without reopening it.
    EXPECT_FALSE(board.findChild<QWidget*>("hintFooter")->isVisible()) << "signed out: no footer";
    signIn();
    EXPECT_TRUE(board.findChild<QWidget*>("hintFooter")->isVisible());
    EXPECT_EQ(board.findChild<KitLabel*>("leftHint")->text(), "Ctrl+N  New commitment");
    scale.setFactor(1.3);
    settle();
    // Whichever of pixel or point size is set is read; at a factor of 1.3 the hint is expected at
    // 16.
    EXPECT_EQ(board.findChild<KitLabel*>("leftHint")->font().pixelSize() > 0 ? board.findChild<KitLabel*>("leftHint")->font().pixelSize()
                                                                              : board.findChild<KitLabel*>("leftHint")->font().pointSize(),
        16);
}

TEST_F(DashboardViewsTest, SeedsAndHandoffsReachTheComposer)
{
    struct Row {
        const char* name;
        bool beforeAppearance;
        std::string draft;
        Section from;
        std::string composer;
        Section section;
        bool focusAsked;
    };
    // The seed is consumed in every row: an idle composer takes it and Today is shown with a focus
    // request; a seed set before opening waits and applies on appearance; a composer holding text
    // keeps it and the section stays put.
    for (const auto& row : std::vector<Row>{{"idle composer takes the seed", false, "", Section::history, "write the intro", Section::today, true},
             {"waiting before the dashboard appears", true, "", Section::insights, "write the intro", Section::today, true},
             {"a composer with text drops it", false, "mine", Section::history, "mine", Section::history, false}}) {
        SCOPED_TRACE(row.name);
        // Closing first lets the second row set its seed while no dashboard exists.
        close();
        model.setSection(row.from);
        model.setComposerSeed(std::nullopt);
        if (row.beforeAppearance) model.setComposerSeed(std::string("write the intro"));
        auto& board = open();
        if (!row.draft.empty()) board.shape().setText(row.draft);
        const auto requests = model.composerFocusRequest();
        if (!row.beforeAppearance) model.setComposerSeed(std::string("write the intro"));
        EXPECT_FALSE(model.composerSeed().has_value()) << "taken at once";
        EXPECT_EQ(board.shape().text(), row.composer);
        EXPECT_EQ(model.section(), row.section);
        // Focus counts as asked if the request counter rose, or if a seed given before appearance
        // left a request pending.
        EXPECT_EQ(model.composerFocusRequest() > requests || (row.beforeAppearance && model.composerFocusPending()), row.focusAsked);
        if (row.section == Section::today) {
            EXPECT_EQ(board.pane()->findChild<QLineEdit*>("composer")->text().toStdString(), row.composer);
        }
    }

    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "hand-off before appearance" : "hand-off");
        close();
        model.setSection(Section::settings);
        // A hand-off given before or after opening is consumed either way, switches to Today and
        // gives the shaping model its proposal and source text.
        PanelModel::CoachHandoff handoff{before ? "h1" : "h2", {ShapedProposal(nlohmann::json::object())}, "from the coach", {"Docs"}};
        if (before) model.setHandoff(handoff);
        auto& board = open();
        if (!before) model.setHandoff(handoff);
        EXPECT_FALSE(model.handoff().has_value());
        EXPECT_EQ(model.section(), Section::today);
        EXPECT_EQ(board.shape().proposals().size(), 1u);
        EXPECT_EQ(board.shape().sourceText(), "from the coach");
    }

    model.setSection(Section::history);
    // The last hand-off dashboard is still open; even an empty hand-off switches to Today and is
    // cleared.
    model.setHandoff(PanelModel::CoachHandoff{"h3", {}, "", {}});
    EXPECT_EQ(model.section(), Section::today) << "an empty hand-off still switches";
    EXPECT_FALSE(model.handoff().has_value());
}

TEST_F(DashboardViewsTest, DraftsOutliveASwitchOfSection)
{
    signIn();
    auto& board = open();
    // The draft is set in both the field and the shaping model, so the check holds whether the
    // pane is kept or rebuilt from the shaping text.
    board.pane()->findChild<QLineEdit*>("composer")->setText("keep me");
    board.shape().setText("keep me");
    board.shape().adopt({ShapedProposal(nlohmann::json::object())}, "", {});
    model.setSection(Section::history);
    model.setSection(Section::today);
    EXPECT_EQ(board.pane()->findChild<QLineEdit*>("composer")->text(), "keep me");
    EXPECT_EQ(board.shape().proposals().size(), 1u);
}

TEST_F(DashboardViewsTest, NewCommitmentFromSettingsFocusesTheComposer)
{
    signIn();
    auto& board = open();
    model.setSection(Section::settings);
    const auto requests = model.composerFocusRequest();
    board.newCommitment();
    EXPECT_EQ(model.section(), Section::today);
    // A new commitment from Settings raises the focus request counter by exactly one and leaves it
    // pending.
    EXPECT_EQ(model.composerFocusRequest(), requests + 1);
    EXPECT_TRUE(model.composerFocusPending());
}

TEST_F(DashboardViewsTest, ScrolledPanesByTopInset)
{
    signIn();
    auto& board = open();
    struct Row {
        Section section;
        std::optional<int> top;
    };
    // Dump and Insights use a top inset of 24 and Settings 16; History and Today have no scrolled
    // column. Every column has 24 on the other sides and a 768 maximum width.
    for (const auto& row : std::vector<Row>{{Section::dump, 24}, {Section::insights, 24}, {Section::settings, 16}, {Section::history, std::nullopt},
             {Section::today, std::nullopt}}) {
        model.setSection(row.section);
        auto* column = board.pane()->findChild<QWidget*>("scrolledColumn");
        EXPECT_EQ(column != nullptr, row.top.has_value());
        if (!column) continue;
        EXPECT_EQ(column->layout()->contentsMargins(), QMargins(24, *row.top, 24, 24));
        EXPECT_EQ(column->maximumWidth(), 768);
    }
}

// ---------------------------------------------------------------- Sheets

TEST_F(DashboardViewsTest, StartSheetCallbacksAndAnInertWindowClose)
{
    std::vector<std::string> calls;
    // Each stub records its call; the start and cancel stubs also clear the sheet, as the program
    // would.
    model.actions.cancelWorkspaceStart = [&] {
        calls.push_back("cancel");
        model.setStartSheet(std::nullopt);
    };
    model.actions.startWorkspace = [&](const WorkspacePreflight& preflight, std::optional<WorkspaceMode>, bool remember, const SessionPreparationDraft&,
                                       const std::vector<WorkspaceResourceState>&, const std::optional<NamedWorkspace>&) {
        calls.push_back("start:" + preflight.commitmentId + (remember ? ":remember" : ""));
        model.setStartSheet(std::nullopt);
    };
    model.actions.rememberWorkspaceDestination = [&](const std::optional<std::string>& url, const std::string& resource, const std::string& commitment) {
        calls.push_back("remember:" + url.value_or("") + ":" + resource + ":" + commitment);
    };
    model.actions.claimHint = [&](FirstSession::Hint hint) {
        calls.push_back(hint == FirstSession::Hint::prepareTip ? "tip" : "other");
        return true;
    };
    std::optional<StartSheetHooks> given;
    auto hosted = plainHosted();
    // The factory keeps the hooks the dashboard hands it, so the test can press Start and Cancel
    // directly.
    hosted.startSheet = [&](StartSheetHooks hooks) {
        given = hooks;
        return new QWidget;
    };
    signIn();
    auto& board = open(hosted);
    WorkspacePreflight preflight;
    preflight.commitmentId = "c1";

    // Start and Cancel answer once; the program then clears the sheet.
    model.setStartSheet(preflight);
    ASSERT_EQ(board.sheet(), ZelkorDashboard::Sheet::start);
    ASSERT_TRUE(given);
    // The dashboard adds the preflight's commitment id, so the recorded call ends in `:r1:c1`.
    given->rememberDestination(std::string("https://docs.example"), "r1");
    given->claimPrepareTip();
    given->start(std::nullopt, true, SessionPreparationDraft{}, {}, std::nullopt);
    EXPECT_EQ(board.sheet(), ZelkorDashboard::Sheet::none);
    model.setStartSheet(preflight);
    given->cancel();
    EXPECT_EQ(board.sheet(), ZelkorDashboard::Sheet::none);

    // The window's own close and reject do nothing: only Start or Cancel
    // ends the sheet.
    model.setStartSheet(preflight);
    // `close` returning false means the dialog refused; `reject` is ignored too, and the sheet
    // stays up.
    EXPECT_FALSE(board.sheetDialog()->close());
    board.sheetDialog()->reject();
    EXPECT_TRUE(model.startSheet().has_value());
    EXPECT_EQ(board.sheet(), ZelkorDashboard::Sheet::start);
    given->cancel();
    EXPECT_FALSE(model.startSheet().has_value());
    // Two cancels are recorded: one from the first round and one after the ignored close.
    EXPECT_EQ(calls, (std::vector<std::string>{"remember:https://docs.example:r1:c1", "tip", "start:c1:remember", "cancel", "cancel"}));

    // The hooks report the sheet in front only while the app is active and the window visible and
    // not occluded.
    model.setAppActive(true);
    model.setWindowVisible(true);
    EXPECT_TRUE(given->inFront());
    model.setWindowOccluded(true);
    EXPECT_FALSE(given->inFront());
}

TEST_F(DashboardViewsTest, RestoreSheetUpdatesInPlaceAndEitherChoiceClearsIt)
{
    std::vector<std::string> chosen;
    model.actions.restoreWorkspace = [&] {
        chosen.push_back("restore");
        model.setWorkspaceRecovery(std::nullopt);
    };
    model.actions.keepWorkspace = [&] {
        chosen.push_back("keep");
        model.setWorkspaceRecovery(std::nullopt);
    };
    auto hosted = plainHosted();
    hosted.restorePrompt = [](const PanelModel::WorkspaceLive& live, std::function<void()> restore, std::function<void()> keep) -> QWidget* {
        return new WorkspaceRestorePrompt(live, std::move(restore), std::move(keep));
    };
    signIn();
    auto& board = open(hosted);
    PanelModel::WorkspaceLive first;
    first.hidden = {"Chat"};
    PanelModel::WorkspaceLive second;
    second.hidden = {"Chat", "Mail"};

    // Return chooses restore and Escape keep; each stub clears the recovery, which closes the
    // sheet.
    for (const auto& [key, choice] : std::vector<std::pair<int, std::string>>{{Qt::Key_Return, "restore"}, {Qt::Key_Escape, "keep"}}) {
        model.setWorkspaceRecovery(first);
        QDialog* sheet = board.sheetDialog();
        ASSERT_NE(sheet, nullptr);
        // One hidden app reads "1 app", and two read "2 apps" in the same dialog, updated in
        // place.
        EXPECT_EQ(sheet->findChild<QLabel*>("showLine")->text().toStdString(), "Show the 1 app Zelkor hid");
        model.setWorkspaceRecovery(second);
        EXPECT_EQ(board.sheetDialog(), sheet) << "the same sheet, updated";
        auto* prompt = sheet->findChild<WorkspaceRestorePrompt*>();
        EXPECT_EQ(prompt->findChild<QLabel*>("showLine")->text().toStdString(), "Show the 2 apps Zelkor hid");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(prompt, &press);
        EXPECT_EQ(chosen.back(), choice);
        EXPECT_FALSE(model.workspaceRecovery().has_value());
        EXPECT_EQ(board.sheet(), ZelkorDashboard::Sheet::none);
    }

    model.setWorkspaceRecovery(first);
    // Closing the sheet by rejecting it clears the offer without calling either action, so only
    // the two key choices are recorded.
    board.sheetDialog()->reject();
    EXPECT_FALSE(model.workspaceRecovery().has_value()) << "closed another way: the offer is cleared";
    EXPECT_EQ(chosen.size(), 2u);
}

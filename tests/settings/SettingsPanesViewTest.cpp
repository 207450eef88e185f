/*
 * Drives the real Qt settings panes against a PanelModel backed by a fake user-defaults store and
 * a test main queue whose clock the tests advance by hand. Each model.settings closure stores its
 * completion callback instead of answering, so a test can answer later, in any order, or after the
 * pane is gone. The hooks record confirmation, cue and copy requests in calls, and confirmations
 * keep each confirmation's answer for the test to give. The tests cover QR encoding and drawing,
 * the devices pairing flow with its countdown and polling, memory edits with rollback on failure,
 * calendar access, and appearance saves.
 */
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "panel/PanelModel.h"
#include "settings/views/AppearancePane.h"
#include "settings/views/CoachPane.h"
#include "settings/views/ContextPane.h"
#include "settings/views/DevicesPane.h"
#include "settings/views/MemorySheet.h"
#include "settings/views/QRCodeView.h"
#include "settings/views/QrCode.h"
#include "settings/views/SettingsGroupsView.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Clicks the centre of a widget. A null widget fails the assertion and returns from this helper
// only.
void panesClick(QWidget* widget)
{
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}

// Collects the non-empty text of every label that is visible within the widget's window, so hidden
// rows do not count.
QStringList panesTexts(const QWidget* widget)
{
    QStringList texts;
    for (auto* label : widget->findChildren<QLabel*>())
        if (label->isVisibleTo(widget->window()) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

class SettingsPanesViewTest : public ::testing::Test {
protected:
    TestMainQueue queue; // first: outlives everything that posts to it
    FakeUserDefaults defaults;
    // Members are built in declaration order, so the queue and defaults already exist when the
    // model takes them.
    PanelModel model{queue.clock(), queue, defaults};
    SettingsPaneHooks hooks;
    std::vector<std::string> calls;
    std::vector<std::function<void(bool)>> confirmations;

    void SetUp() override
    {
        // Pins the wall clock so pairing expiry and countdown texts are predictable.
        queue.setWallTime(WallTime(std::chrono::seconds(1'800'000'000)));
        hooks.queue = &queue;
        hooks.clock = &queue.clock();
        // Confirmation dialogs are not shown. The title is logged and the answer callback is kept,
        // so the test decides whether to confirm.
        hooks.confirm = [this](const std::string& title, const std::string&, const std::string&, bool, std::function<void(bool)> answer) {
            calls.push_back("confirm " + title);
            confirmations.push_back(std::move(answer));
        };
        hooks.playCue = [this](const std::string& cue) { calls.push_back("cue " + cue); };
        hooks.copyText = [this](const std::string& text) { calls.push_back("copy " + text); };
        hooks.phoneAppAddress = "https://example.test/app";
    }

    // Sizing and showing the pane makes layout and visibility real, which panesTexts and clicks
    // rely on.
    template <typename Pane>
    std::unique_ptr<Pane> shown(std::unique_ptr<Pane> pane)
    {
        pane->resize(560, 900);
        pane->show();
        return pane;
    }
};

// ---- QR code

TEST_F(SettingsPanesViewTest, TheQrCodeDrawsItsMatrixUnsmoothedAndNothingForAnEmptyText)
{
    // Encoding gives no matrix for empty text. Text with non-ASCII characters still encodes.
    const auto matrix = QrCode::encode("https://example.test/app");
    ASSERT_TRUE(matrix);
    const auto accented = QrCode::encode("Zelkor für dich ✓");
    ASSERT_TRUE(accented);
    EXPECT_GT(accented->size, 0);
    EXPECT_FALSE(QrCode::encode(""));

    // At 4 pixels per module the view asks for the matrix side plus 16 points of card margin.
    const int side = matrix->size * 4;
    QRCodeView view("https://example.test/app", side);
    EXPECT_EQ(view.sizeHint(), QSize(side + 16, side + 16));
    QImage drawn(view.sizeHint(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    view.render(&drawn);
    // A pixel near the left edge, inside the margin, is the white card.
    EXPECT_EQ(drawn.pixelColor(1, drawn.height() / 2), QColor(Qt::white)); // the card
    for (int y = 0; y < matrix->size; ++y)
        for (int x = 0; x < matrix->size; ++x) {
            // Samples the centre of each 4-pixel module past the card inset. Drawing without
            // smoothing makes each centre exactly black or white.
            const QColor centre = drawn.pixelColor(QRCodeView::kCardInset + x * 4 + 2, QRCodeView::kCardInset + y * 4 + 2);
            ASSERT_EQ(centre, matrix->at(x, y) ? QColor(Qt::black) : QColor(Qt::white)) << x << "," << y;
        }

    // A side below the module count still draws, squeezed.
    QRCodeView small("https://example.test/app", matrix->size / 2);
    EXPECT_FALSE(small.modules().isNull());
    EXPECT_EQ(small.sizeHint(), QSize(matrix->size / 2 + 16, matrix->size / 2 + 16));

    // Empty text gives a null module image and a zero size hint, and the view stays hidden.
    QRCodeView empty("", 132);
    EXPECT_TRUE(empty.modules().isNull());
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
    EXPECT_FALSE(empty.isVisibleTo(nullptr));
}

// ---- Devices

TEST_F(SettingsPanesViewTest, DevicesPairsThroughTheButtonCopiesTheLinkAndEncodesTheQrOnce)
{
    // The requests for a code and the checks for whether it was consumed both hold their
    // completions until the test answers.
    std::vector<std::function<void(std::optional<SupabaseClient::PairingCode>, bool)>> asks;
    std::vector<std::function<void(bool)>> polls;
    model.settings.makePairingCode = [&](auto done) { asks.push_back(std::move(done)); };
    model.settings.pairingConsumed = [&](const std::string&, auto done) { polls.push_back(std::move(done)); };
    auto pane = shown(std::make_unique<DevicesPane>(model, hooks));
    panesClick(pane->view()->part("pair/code"));
    ASSERT_EQ(asks.size(), 1u);
    // Expiry is in milliseconds: the pinned time times 1000 plus 300,000, five minutes later, so
    // the text starts at "5:00" and reads "4:59" one second on.
    const double expires = 1'800'000'000'000.0 + 300'000.0;
    asks.back()(SupabaseClient::PairingCode{"4821937", expires, std::string("link")}, false);
    EXPECT_TRUE(panesTexts(pane.get()).contains("482-1937"));
    EXPECT_TRUE(panesTexts(pane.get()).contains("Type it on your phone. Expires in 5:00."));
    queue.advanceBy(1s);
    EXPECT_TRUE(panesTexts(pane.get()).contains("Type it on your phone. Expires in 4:59."));
    // Three seconds after the code arrived, exactly one consumption check has gone out. Answering
    // true shows "Phone connected", marks a phone as seen and plays the "tap" cue once.
    queue.advanceBy(2s);
    ASSERT_EQ(polls.size(), 1u);
    polls.back()(true);
    EXPECT_TRUE(panesTexts(pane.get()).contains("Phone connected"));
    EXPECT_TRUE(model.phoneEverSeen());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "cue tap"), 1);

    // Copying sends the app address to the copy hook and marks the link as copied.
    panesClick(pane->view()->part("phoneApp/copy"));
    EXPECT_EQ(calls.back(), "copy https://example.test/app");
    EXPECT_TRUE(pane->appLinkCopied());
    // Countdown ticks over five seconds do not re-encode the QR code, so exactly one encoding is
    // counted.
    queue.advanceBy(5s);
    EXPECT_EQ(pane->view()->qrEncodings(), 1); // not once per tick
}

// ---- Coach

class CoachPaneViewTest : public SettingsPanesViewTest {
protected:
    // Each forget keeps the memory id with its completion, so the test can fail or succeed a
    // specific one.
    std::vector<std::pair<std::string, std::function<void(bool)>>> forgets;
    std::vector<std::function<void(bool)>> clears;
    std::vector<std::function<void(bool)>> deletes;

    void SetUp() override
    {
        SettingsPanesViewTest::SetUp();
        // Memory loads answer at once with two items. The second has no kind, so the sheet labels
        // it "FACT".
        model.settings.loadMemory = [](auto done) {
            done({{"m1", std::string("preference"), "Likes mornings"}, {"m2", std::nullopt, "Works in Figma"}});
        };
        model.settings.forgetMemory = [this](const std::string& id, auto done) { forgets.emplace_back(id, std::move(done)); };
        model.settings.clearMemory = [this](auto done) { clears.push_back(std::move(done)); };
        model.settings.deleteChat = [this](auto done) { deletes.push_back(std::move(done)); };
    }

    std::vector<std::string> memoryIds(const CoachPane& pane)
    {
        std::vector<std::string> ids;
        for (const auto& row : pane.memories()) ids.push_back(row.id);
        return ids;
    }
};

TEST_F(CoachPaneViewTest, AFailedForgetBringsTheItemBackWithTheNote)
{
    auto pane = shown(std::make_unique<CoachPane>(model, hooks));
    // Reviewing opens the memory sheet and loads its items.
    pane->review();
    ASSERT_TRUE(pane->memorySheet());
    EXPECT_EQ(memoryIds(*pane), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_TRUE(panesTexts(pane->memorySheet()).contains("PREFERENCE"));
    EXPECT_TRUE(panesTexts(pane->memorySheet()).contains("FACT"));

    // Forgetting removes the item before the answer. A failure puts it back in its old place and
    // sets the save note, and a later success clears that note.
    pane->forget("m1");
    EXPECT_EQ(memoryIds(*pane), (std::vector<std::string>{"m2"}));
    ASSERT_EQ(forgets.size(), 1u);
    forgets.back().second(false);
    EXPECT_EQ(memoryIds(*pane), (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(pane->note(), "That did not save. Check your connection and try again.");

    pane->forget("m2");
    forgets.back().second(true);
    EXPECT_EQ(memoryIds(*pane), (std::vector<std::string>{"m1"}));
    EXPECT_FALSE(pane->note());
}

TEST_F(CoachPaneViewTest, CancelledConfirmationsCallNothingAndASuccessClearsTheNote)
{
    auto pane = shown(std::make_unique<CoachPane>(model, hooks));
    // Both destructive actions ask for confirmation first. Declining either one leads to no clear
    // or delete call.
    panesClick(pane->view()->part("clear/clear"));
    panesClick(pane->view()->part("deleteChat/delete"));
    ASSERT_EQ(confirmations.size(), 2u);
    confirmations[0](false);
    confirmations[1](false);
    EXPECT_TRUE(clears.empty());
    EXPECT_TRUE(deletes.empty());

    // A confirmed delete that fails shows the note as a visible label in the pane.
    panesClick(pane->view()->part("deleteChat/delete"));
    confirmations.back()(true);
    ASSERT_EQ(deletes.size(), 1u);
    deletes.back()(false);
    EXPECT_EQ(pane->note(), "That did not save. Check your connection and try again.");
    EXPECT_TRUE(panesTexts(pane.get()).contains("That did not save. Check your connection and try again."));

    // A successful clear empties the memory list locally and clears the note.
    pane->review();
    panesClick(pane->view()->part("clear/clear"));
    confirmations.back()(true);
    ASSERT_EQ(clears.size(), 1u);
    clears.back()(true);
    EXPECT_FALSE(pane->note());
    EXPECT_TRUE(pane->memories().empty()); // emptied without a reload
}

TEST_F(CoachPaneViewTest, ALateAnswerTouchesNoClosedPane)
{
    auto pane = shown(std::make_unique<CoachPane>(model, hooks));
    panesClick(pane->view()->part("clear/clear"));
    confirmations.back()(true);
    // The pane is destroyed while its clear is still pending, so the late answer must find nothing
    // to update.
    pane.reset();
    clears.back()(false); // the pane is gone: nothing to touch, nothing to crash
    EXPECT_EQ(clears.size(), 1u);
}

// ---- Context

TEST_F(SettingsPanesViewTest, ContextReadsAccessOnShowingAsksAndOffersTheWayToGrantIt)
{
    // Whether calendar access is granted is read through this closure, so the test can grant it
    // between showings.
    bool authorized = false;
    std::vector<std::function<void(bool)>> requests;
    std::vector<std::string> anchors;
    model.settings.calendarAuthorized = [&] { return authorized; };
    model.settings.requestCalendar = [&](auto done) { requests.push_back(std::move(done)); };
    hooks.openSystemSettings = [&](const std::string& anchor) { anchors.push_back(anchor); };

    auto pane = shown(std::make_unique<ContextPane>(model, hooks));
    // Showing the pane reads access at once.
    EXPECT_FALSE(pane->state().authorized);
    panesClick(pane->view()->part("calendars/allow"));
    EXPECT_TRUE(pane->state().asking);
    // The allow button is disabled while asking, so a second click sends no second request.
    panesClick(pane->view()->part("calendars/allow")); // disabled while asking
    ASSERT_EQ(requests.size(), 1u);
    // A refusal marks the state denied and adds the held row. Its button opens the calendar
    // privacy anchor in System Settings.
    requests.back()(false);
    EXPECT_TRUE(pane->state().denied);
    panesClick(pane->view()->part("held/openSettings"));
    EXPECT_EQ(anchors, (std::vector<std::string>{"com.apple.preference.security?Privacy_Calendars"}));

    // Granted elsewhere: the next showing reads it and the held row goes.
    authorized = true;
    // Hiding and showing again re-reads access, so a grant made elsewhere removes the held row.
    pane->hide();
    pane->show();
    EXPECT_TRUE(pane->state().authorized);
    EXPECT_FALSE(pane->view()->part("held/openSettings"));
    EXPECT_TRUE(panesTexts(pane.get()).contains("Connected"));
}

// ---- Appearance

TEST_F(SettingsPanesViewTest, AppearanceWaitsForThePrefsAndTurnsEachFailedSwitchBack)
{
    std::vector<std::pair<AccountPrefs, std::function<void(bool)>>> saves;
    model.settings.setPrefs = [&](const AccountPrefs& prefs, auto done) { saves.emplace_back(prefs, std::move(done)); };
    // Prefs load at once. The second field is the ambient background, so it starts on.
    model.settings.loadPrefs = [](auto done) { done(AccountPrefs{false, true}); };
    auto pane = shown(std::make_unique<AppearancePane>(model, hooks));

    // Until the prefs are loaded, the ambient switch is disabled and setting it sends no save.
    pane->setAmbient(false); // before the account's prefs are known
    EXPECT_TRUE(saves.empty());
    EXPECT_FALSE(pane->view()->part("ambient/toggle")->isEnabled());

    model.refreshPrefs();
    EXPECT_TRUE(model.prefsLoaded());
    EXPECT_TRUE(pane->view()->part("ambient/toggle")->isEnabled());

    // Each save carries the full prefs, and both saves are in flight at the same time.
    pane->setAmbient(false);
    pane->setAmbient(true);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].first, (AccountPrefs{false, false})); // the coach switch as the account has it
    EXPECT_EQ(saves[1].first, (AccountPrefs{false, true}));
    // The first save turned ambient off and failed, so ambient returns to on in both the prefs and
    // the model, and the note appears. The second save succeeding clears the note.
    saves[0].second(false); // the first fails: its own value turns back
    EXPECT_TRUE(model.prefs().ambientBg);
    EXPECT_TRUE(model.ambientEnabled());
    EXPECT_EQ(pane->note(), "That did not save. Check your connection and try again.");
    saves[1].second(true);
    EXPECT_FALSE(pane->note());

    // A failure that arrives after the pane is gone still rolls back the model.
    pane->setAmbient(false);
    pane.reset();
    saves.back().second(false); // the model still turns back
    EXPECT_TRUE(model.prefs().ambientBg);
}

TEST_F(SettingsPanesViewTest, AppearanceSetsTheModelThenTheSlot)
{
    std::vector<std::string> order;
    // Each slot records whether the model already holds the new value when the slot runs.
    // "choice2" is dark and "choice1" is larger.
    model.settings.setTheme = [&](ThemePref theme) { order.push_back(std::string("slot ") + std::string(rawValue(theme)) + (model.theme() == theme ? " after model" : "")); };
    model.settings.setTextSize = [&](TextSizePref size) { order.push_back(std::string("slot ") + std::string(rawValue(size)) + (model.textSize() == size ? " after model" : "")); };
    auto pane = shown(std::make_unique<AppearancePane>(model, hooks));
    panesClick(pane->view()->part("theme/choice2"));
    panesClick(pane->view()->part("textSize/choice1"));
    EXPECT_EQ(order, (std::vector<std::string>{"slot dark after model", "slot larger after model"}));
}

} // namespace

/*
 * Drives the settings panes through a PanelModel whose actions are swapped for lambdas that only
 * record their arguments and keep each completion, so a test chooses when and how every request
 * finishes. Each pane is shown at a fixed size, clicked at the centre of the part it names, and
 * read back through the texts of its visible labels. The status struct feeds the model through its
 * snapshot, so a test edits it and then calls refresh to push a new state into the panes. Several
 * tests call a completion only after its pane has been destroyed.
 */
#include "FakeUserDefaults.h"
#include "TestMainQueue.h"
#include "kit/KitSwitch.h"
#include "kit/PillButton.h"
#include "panel/PanelModel.h"
#include "settings/views/AlwaysAllowedGroup.h"
#include "settings/views/DangerPane.h"
#include "settings/views/GeneralPane.h"
#include "settings/views/PaneField.h"
#include "settings/views/ProtectionPane.h"
#include "settings/views/SettingsGroupsView.h"
#include "settings/views/SettingsSection.h"
#include "settings/views/SettingsTabChip.h"
#include "settings/views/WitnessesPane.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Rows = std::optional<std::vector<AlwaysAllow::Row>>;
using Links = std::optional<std::vector<SupabaseClient::WitnessLinkRow>>;

// Gathers non-empty label texts and skips labels that would not show in the window, so a message a
// pane has hidden no longer counts in contains() checks.
QStringList settingsTexts(const QWidget* widget)
{
    QStringList texts;
    for (auto* label : widget->findChildren<QLabel*>())
        if (label->isVisibleTo(widget->window()) && !label->text().isEmpty()) texts << label->text();
    return texts;
}

// Clicks the widget's centre. The ASSERT_TRUE returns only from this helper, so a missing part
// skips the click while the calling test carries on and reports the failure.
void settingsClick(QWidget* widget)
{
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
}

class SettingsViewsTest : public ::testing::Test {
protected:
    TestMainQueue queue; // first: outlives everything that posts to it
    FakeUserDefaults defaults;
    MacStatus status;
    // Declared after queue and defaults so both are already constructed when they are passed in,
    // since members initialize in declaration order.
    PanelModel model{queue.clock(), queue, defaults};
    // Pending completions of always-allowed list loads, one per request in request order; tests
    // answer them by index.
    std::vector<std::function<void(Rows)>> lists;
    std::vector<std::pair<std::string, std::function<void(bool)>>> removals;
    std::vector<std::function<void(Links)>> witnessReads;
    std::vector<std::pair<std::string, std::function<void(bool)>>> revokes;
    // Plain log of the setBlocking and setNotifications calls as text, for example setBlocking
    // off.
    std::vector<std::string> calls;

    void SetUp() override
    {
        // The model reads a copy of status through this snapshot, so editing status has no effect
        // until refresh runs.
        model.snapshot = [this] { return status; };
        model.refresh();
        auto& a = model.actions;
        a.alwaysList = [this](auto done) { lists.push_back(std::move(done)); };
        a.alwaysRemove = [this](const std::string& subject, auto done) { removals.emplace_back(subject, std::move(done)); };
        a.witnessList = [this](auto done) { witnessReads.push_back(std::move(done)); };
        a.witnessRevoke = [this](const std::string& id, auto done) { revokes.emplace_back(id, std::move(done)); };
        // Only logs and leaves status alone, so a blocking switch has to fall back to the
        // snapshot's value after a click.
        a.setBlocking = [this](bool on) { calls.push_back(std::string("setBlocking ") + (on ? "on" : "off")); };
        // Unlike setBlocking, this acts as a system that accepts the change: it writes the
        // preference into status and refreshes so the panes see it.
        a.setNotifications = [this](bool on) {
            calls.push_back(std::string("setNotifications ") + (on ? "on" : "off"));
            status.notificationsPreference = on;
            model.refresh();
        };
    }

    template <typename Pane>
    std::unique_ptr<Pane> shown(std::unique_ptr<Pane> pane)
    {
        // At 560 wide the section's tab strip fits on one row; the section test later narrows it
        // to 200 to force a second row.
        pane->resize(560, 900);
        pane->show();
        return pane;
    }
};

TEST_F(SettingsViewsTest, ProtectionTogglesCallTheirSlotAndFollowTheSnapshot)
{
    auto pane = shown(std::make_unique<ProtectionPane>(model, SettingsPaneHooks{}));
    auto* block = qobject_cast<KitSwitch*>(pane->above()->part("setBlocking/toggle"));
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->isChecked());
    // The click requests off, but setBlocking leaves status unchanged, so the switch is expected
    // to stay on.
    settingsClick(block);
    EXPECT_EQ(calls, std::vector<std::string>{"setBlocking off"});
    EXPECT_TRUE(qobject_cast<KitSwitch*>(pane->above()->part("setBlocking/toggle"))->isChecked()) << "the snapshot still says on";

    status.notificationsAuthorized = false;
    model.refresh();
    EXPECT_TRUE(settingsTexts(pane.get()).contains("macOS is not delivering these yet."));
    // This toggle's action writes the new preference and refreshes, so the switch reads off right
    // away.
    settingsClick(pane->below()->part("setNotifications/toggle"));
    EXPECT_EQ(calls.back(), "setNotifications off");
    EXPECT_FALSE(qobject_cast<KitSwitch*>(pane->below()->part("setNotifications/toggle"))->isChecked());
    // Lets queued events run before checking that the warning line is gone.
    QApplication::processEvents();
    EXPECT_FALSE(settingsTexts(pane.get()).contains("macOS is not delivering these yet."));
}

TEST_F(SettingsViewsTest, AlwaysAllowedRemovesAtOnceAndReloadsOnRefusal)
{
    auto pane = shown(std::make_unique<AlwaysAllowedGroup>(model, SettingsPaneHooks{}));
    ASSERT_EQ(lists.size(), 1u) << "loads when shown";
    // One row arrives; the group then shows exactly two texts, its caption and the row's name.
    lists[0](Rows{{{"figma", false}}});
    EXPECT_EQ(settingsTexts(pane.get()).size(), 2) << settingsTexts(pane.get()).join(" / ").toStdString(); // caption and name
    // The row disappears before the removal is answered, and the empty-list text shows at once.
    settingsClick(pane->view()->part("figma/remove"));
    EXPECT_TRUE(settingsTexts(pane.get()).contains("No apps yet"));
    ASSERT_EQ(removals.size(), 1u);
    EXPECT_EQ(removals[0].first, "figma");
    // A refused removal triggers a fresh load rather than restoring the row locally; the reloaded
    // list brings the row back.
    removals[0].second(false);
    ASSERT_EQ(lists.size(), 2u) << "refused: reloaded";
    lists[1](Rows{{{"figma", false}}});
    EXPECT_EQ(pane->state().rows.size(), 1u);

    pane->hide();
    pane->show();
    ASSERT_EQ(lists.size(), 3u);
    // The third load is answered only after the group is destroyed, and with a failed read.
    pane.reset();
    lists[2](std::nullopt); // late: the view is gone
}

TEST_F(SettingsViewsTest, WitnessesKeepTheCountInStep)
{
    bool shared = false;
    SettingsPaneHooks hooks;
    // Records only whether the hook received the second link's token.
    hooks.shareWitnessLink = [&](const std::string& token) { shared = token == "t2"; };
    auto pane = shown(std::make_unique<WitnessesPane>(model, hooks));
    ASSERT_EQ(witnessReads.size(), 1u);
    witnessReads[0](Links{{{"w1", "Ana", "t1", {}}, {"w2", "Ana", "t2", {}}}});
    EXPECT_EQ(model.witnessCount(), 2);
    settingsClick(pane->view()->part("w2/share"));
    EXPECT_TRUE(shared);
    // Stopping a link drops the model's count before the revoke is answered; a refused revoke then
    // leads to a new read.
    settingsClick(pane->view()->part("w1/stop"));
    EXPECT_EQ(model.witnessCount(), 1);
    ASSERT_EQ(revokes.size(), 1u);
    revokes[0].second(false);
    ASSERT_EQ(witnessReads.size(), 2u);
    witnessReads[1](std::nullopt);
    EXPECT_EQ(model.witnessCount(), 1) << "a failed read keeps the count";
    EXPECT_EQ(pane->state().rows.size(), 1u);

    // The stored completions are cleared so index 0 below is the new pane's first read.
    pane.reset();
    revokes.clear();
    witnessReads.clear();
    auto again = shown(std::make_unique<WitnessesPane>(model, hooks));
    // Destroyed before its read returns; the late empty list still sets the model's count to zero.
    again.reset();
    witnessReads.at(0)(Links{std::vector<SupabaseClient::WitnessLinkRow>{}});
    EXPECT_EQ(model.witnessCount(), 0) << "a late list still counts";
}

TEST_F(SettingsViewsTest, GeneralWritesTheLoginAnswerAndPicksTheGesture)
{
    std::vector<SummonGesture> picked;
    model.actions.setSummonGesture = [&](SummonGesture g) { picked.push_back(g); };
    SettingsPaneHooks hooks;
    hooks.loginItemAvailable = [] { return true; };
    hooks.setLoginItem = [](bool) { return false; }; // the system refused
    auto pane = shown(std::make_unique<GeneralPane>(model, hooks));
    auto* login = qobject_cast<KitSwitch*>(pane->view()->part("openAtLogin/toggle"));
    ASSERT_TRUE(login);
    // The click asks to enable login; the hook refuses, so the model stays off and the switch is
    // redrawn unchecked.
    settingsClick(login);
    EXPECT_FALSE(model.openAtLogin());
    EXPECT_FALSE(qobject_cast<KitSwitch*>(pane->view()->part("openAtLogin/toggle"))->isChecked());

    auto* menu = qobject_cast<QComboBox*>(pane->view()->part("gesture/picker"));
    ASSERT_TRUE(menu);
    emit menu->activated(3);
    EXPECT_EQ(picked, std::vector<SummonGesture>{SummonGesture::rightOption});
}

TEST_F(SettingsViewsTest, GeneralMovesTheFlipClockAndPicksNoGesture)
{
    std::vector<SummonGesture> picked;
    model.actions.setSummonGesture = [&](SummonGesture g) { picked.push_back(g); };
    std::vector<int> placed;
    SettingsPaneHooks hooks;
    hooks.placement = [] { return 1; };
    hooks.setPlacement = [&](int index) { placed.push_back(index); };
    auto pane = shown(std::make_unique<GeneralPane>(model, hooks));
    auto* menu = qobject_cast<QComboBox*>(pane->view()->part("placement/picker"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->currentIndex(), 1);
    // Choosing index 2 passes 2 to setPlacement and leaves the gesture action uncalled.
    emit menu->activated(2);
    EXPECT_EQ(placed, std::vector<int>{2});
    EXPECT_TRUE(picked.empty());
}

TEST_F(SettingsViewsTest, DangerAsksFirstAndDeletesOnlyTheTypedWord)
{
    int restarted = 0;
    std::vector<std::function<void(bool)>> deletions;
    model.settings.restartFirstRun = [&] { ++restarted; };
    model.settings.deleteAccount = [&](auto done) { deletions.push_back(std::move(done)); };
    std::vector<std::function<void(bool)>> confirms;
    SettingsPaneHooks hooks;
    // Checks the dialog's title and confirm button text, then keeps the answer callback for the
    // test to fire.
    hooks.confirm = [&](const std::string& title, const std::string&, const std::string& confirm, bool, std::function<void(bool)> answer) {
        EXPECT_EQ(title, "Start over on this Mac?");
        EXPECT_EQ(confirm, "Start over on this Mac");
        confirms.push_back(std::move(answer));
    };
    auto pane = shown(std::make_unique<DangerPane>(model, hooks));
    settingsClick(pane->view()->part("startOver/startOver"));
    ASSERT_EQ(confirms.size(), 1u);
    confirms[0](false);
    EXPECT_EQ(restarted, 0) << "cancelled: nothing called";
    EXPECT_FALSE(pane->state().restarted);
    settingsClick(pane->view()->part("startOver/startOver"));
    confirms[1](true);
    EXPECT_EQ(restarted, 1);
    EXPECT_TRUE(settingsTexts(pane.get()).contains("Done. You’ll see them again from here."));

    settingsClick(pane->view()->part("delete/arm"));
    auto* field = qobject_cast<PaneField*>(pane->view()->part("delete/field"));
    ASSERT_TRUE(field);
    field->setFocus();
    // Typed with surrounding spaces; the final button is still expected to enable, and the field
    // widget must survive each keystroke.
    QTest::keyClicks(field, " DELETE ");
    EXPECT_EQ(pane->view()->part("delete/field"), field) << "typing keeps the field";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(deletions.empty()) << "Return deletes nothing";
    auto* finalButton = pane->view()->part("delete/deleteForever");
    EXPECT_TRUE(finalButton->isEnabled());
    settingsClick(finalButton);
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_FALSE(pane->view()->part("delete/cancel")->isEnabled());
    // A failed deletion shows the error and keeps what was typed, so a retry needs no retyping.
    deletions[0](false);
    EXPECT_TRUE(settingsTexts(pane.get()).contains("Couldn’t delete your account. Nothing was deleted. Check your connection and try again."));
    EXPECT_EQ(qobject_cast<PaneField*>(pane->view()->part("delete/field"))->text(), " DELETE ");

    settingsClick(pane->view()->part("delete/deleteForever"));
    ASSERT_EQ(deletions.size(), 2u);
    pane.reset();
    deletions[1](true); // late: the pane is gone
}

TEST_F(SettingsViewsTest, SectionShowsTheSelectedTabsPanesAndAskForPrefsOnce)
{
    int prefsAsks = 0;
    // Answers every prefs load at once with no prefs and counts the calls; the section must ask
    // once across all tab changes.
    model.settings.loadPrefs = [&](auto done) {
        ++prefsAsks;
        done(std::nullopt);
    };
    bool witnessOn = false;
    SettingsPaneHooks hooks;
    hooks.witnessOn = [&] { return witnessOn; };
    auto section = shown(std::make_unique<SettingsSection>(model, hooks));
    EXPECT_EQ(prefsAsks, 1);
    EXPECT_TRUE(section->tabView()->findChild<GeneralPane*>());
    EXPECT_EQ(section->stripRows().size(), 1u);
    EXPECT_EQ(section->stripRows()[0].size(), 5u);

    model.setSettingsTab(SettingsTab::account);
    // The account tab shows no danger pane until the snapshot says signed in.
    EXPECT_FALSE(section->tabView()->findChild<DangerPane*>()) << "signed out: empty";
    status.signedIn = true;
    model.refresh();
    EXPECT_TRUE(section->tabView()->findChild<DangerPane*>());

    // Turning witnesses on and narrowing to 200 wraps the chips onto two rows with witnesses last.
    witnessOn = true;
    section->resize(200, 900);
    // Flushes deleteLater deletions so widgets replaced by the resize no longer appear among the
    // children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto rows = section->stripRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<SettingsTab>{SettingsTab::general, SettingsTab::account, SettingsTab::protection}));
    EXPECT_EQ(rows[1].back(), SettingsTab::witnesses);

    auto* chip = section->findChild<SettingsTabChip*>("witnesses");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->toolTip(), "People watching");
    settingsClick(chip);
    EXPECT_EQ(model.settingsTab(), SettingsTab::witnesses);
    // The replaced pane is deleted before the witnesses pane is looked up; prefs are still asked
    // only once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(section->tabView()->findChild<WitnessesPane*>());
    EXPECT_EQ(prefsAsks, 1);
}

} // namespace

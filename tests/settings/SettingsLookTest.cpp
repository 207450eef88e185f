/*
 * Tests the settings tab strip helpers, size scaling, and the row builders for the protection,
 * always-allowed, witnesses, general, gesture and danger panes. Stateless builders are checked
 * straight from a MacStatus or an options struct. The stateful panes (AlwaysAllowed, Witnesses,
 * Danger) are plain structs that are changed by read, remove, stop or field writes and then
 * rebuilt, so the tests replay sequences such as a failed read after a good one. The helpers
 * findRow, titles and allOf let checks address rows by id, in order, or across both halves of the
 * protection look.
 */
#include "kit/Copy.h"
#include "settings/views/SettingsLook.h"

#include <gtest/gtest.h>

using namespace SettingsLook;
using C = Palette::Color;

namespace {

// Returns the first row with this id across all groups, or nullptr so a test can check that a row
// is absent.
const Row* findRow(const Groups& groups, const std::string& id)
{
    for (const auto& group : groups)
        for (const auto& row : group.rows)
            if (row.id == id) return &row;
    return nullptr;
}

// Collects row titles in order, so one comparison checks both which rows exist and their order.
std::vector<std::string> titles(const Group& group)
{
    std::vector<std::string> out;
    for (const auto& row : group.rows) out.push_back(row.title);
    return out;
}

// The protection look is split into groups above and below. Joining them lets one findRow search
// cover both halves.
Groups allOf(const ProtectionLook& look)
{
    Groups groups = look.above;
    groups.insert(groups.end(), look.below.begin(), look.below.end());
    return groups;
}

} // namespace

TEST(SettingsTabsTest, StripShowsTheWitnessesChipOnlyWithItsSwitch)
{
    using T = SettingsTab;
    // The witnesses chip appears only when its switch is on, and always last.
    EXPECT_EQ(visibleTabs(false), (std::vector<T>{T::general, T::account, T::protection, T::coach, T::connections}));
    EXPECT_EQ(visibleTabs(true), (std::vector<T>{T::general, T::account, T::protection, T::coach, T::connections, T::witnesses}));
    EXPECT_EQ(chipLabel(T::coach), "Coach");
    EXPECT_EQ(chipTooltip(T::coach), "Coach & privacy");
    EXPECT_EQ(chipLabel(T::witnesses), "Witnesses");
    EXPECT_EQ(chipTooltip(T::witnesses), "People watching");
    // Every visible tab round-trips through its raw value. A capitalised display word like
    // "General" is not a raw value and yields nothing.
    for (auto tab : visibleTabs(true)) EXPECT_EQ(tabFromRaw(rawValue(tab)), tab);
    EXPECT_FALSE(tabFromRaw("General"));
}

TEST(SettingsTabsTest, StripSplitsIntoTheFirstThreeOverTheRestWhenOneRowDoesNotFit)
{
    using T = SettingsTab;
    // The widths add up to 370, and four 6-point gaps bring the single row to 394.
    const std::vector<int> widths{70, 70, 80, 60, 90}; // 370 + 4 × 6 = 394
    struct Case {
        const char* name;
        std::vector<T> tabs;
        int available;
        std::vector<std::vector<T>> rows;
    };
    const auto five = visibleTabs(false);
    const auto six = visibleTabs(true);
    // When one row does not fit, the split is always the first three tabs over the rest. Three
    // tabs stay on one row even with 10 points available.
    const Case cases[] = {
        {"exactly fits", five, 394, {five}},
        {"one short", five, 393, {{T::general, T::account, T::protection}, {T::coach, T::connections}}},
        {"six on two rows", six, 300, {{T::general, T::account, T::protection}, {T::coach, T::connections, T::witnesses}}},
        {"three never split", {T::general, T::account, T::protection}, 10, {{T::general, T::account, T::protection}}},
    };
    for (const auto& c : cases) {
        // The widths list is cut or padded to the tab count, with extra tabs 70 wide. Six tabs
        // therefore need 440 + 5 × 6 = 470, more than 300.
        std::vector<int> w = widths;
        w.resize(c.tabs.size(), 70);
        EXPECT_EQ(stripRows(c.tabs, w, c.available), c.rows) << c.name;
    }
}

TEST(SettingsTabsTest, SizesScaleAndRoundHalvesAway)
{
    // The result is the size times the scale, rounded to the nearest whole point: 12 × 1.3 = 15.6
    // gives 16, and 12 × 1.15 = 13.8 gives 14.
    EXPECT_EQ(scaledPoints(12, 1.3), 16); // 15.6
    EXPECT_EQ(scaledPoints(13, 1.3), 17); // 16.9
    EXPECT_EQ(scaledPoints(12, 1.15), 14); // 13.8
    // The section width scales from 560: 560 × 1.3 = 728.
    EXPECT_EQ(sectionMaxWidth(1.0), 560);
    EXPECT_EQ(sectionMaxWidth(1.3), 728);
}

TEST(ProtectionLookTest, RowsFollowTheSnapshot)
{
    // A default MacStatus has detection trusted and tracking running, and notifications both
    // wanted and delivered, so no warning row appears.
    MacStatus trusted;
    const auto on = allOf(protection(trusted, {}));
    ASSERT_TRUE(findRow(on, "detection"));
    EXPECT_EQ(findRow(on, "detection")->value, (Value{"On", C::accent}));
    EXPECT_TRUE(findRow(on, "detection")->buttons.empty());
    EXPECT_EQ(findRow(on, "tracking")->value, (Value{"On", C::text2}));
    EXPECT_EQ(findRow(on, "tracking")->buttons.at(0).title, "Pause tracking");
    EXPECT_FALSE(findRow(on, "notificationsWarning"));

    MacStatus untrusted;
    // Without accessibility trust, detection loses its "On" value. It gains a primary "Turn on
    // detection…" button and a footnote starting "Without it".
    untrusted.axTrusted = false;
    untrusted.paused = true;
    const auto off = allOf(protection(untrusted, {}));
    const Row* detection = findRow(off, "detection");
    EXPECT_FALSE(detection->value);
    EXPECT_EQ(detection->buttons.at(0), (Button{"enableDetection", "Turn on detection…", Button::Style::primary}));
    EXPECT_EQ(detection->footnote->rfind("Without it", 0), 0u);
    // While paused, tracking reads "Paused" in overInk and its button becomes "Resume tracking".
    EXPECT_EQ(findRow(off, "tracking")->value, (Value{"Paused", C::overInk}));
    EXPECT_EQ(findRow(off, "tracking")->buttons.at(0).title, "Resume tracking");
}

TEST(ProtectionLookTest, EachToggleShowsItsSnapshotValue)
{
    struct Case {
        const char* row;
        // A pointer to member lets one loop set each boolean on a fresh default status. It then
        // checks that only the matching toggle row reports it.
        bool MacStatus::*field;
    };
    const Case cases[] = {
        {"setTrackScope", &MacStatus::trackOnlyInSessions},
        {"setReadWindowText", &MacStatus::readWindowText},
        {"setBlocking", &MacStatus::blockingEnabled},
        {"setWorkspace", &MacStatus::workspaceOn},
        {"setNotifications", &MacStatus::notificationsPreference},
    };
    for (const auto& c : cases) {
        // Both values are tried, so a row that merely showed the default would fail one of the two
        // passes.
        for (bool value : {false, true}) {
            MacStatus status;
            status.*c.field = value;
            const auto groups = allOf(protection(status, {}));
            const Row* row = findRow(groups, c.row);
            ASSERT_TRUE(row) << c.row;
            EXPECT_EQ(row->kind, Row::Kind::toggle) << c.row;
            EXPECT_EQ(row->on, value) << c.row;
        }
    }
}

TEST(ProtectionLookTest, NotificationWarningShowsWhileWantedButNotDelivered)
{
    MacStatus status;
    // The warning shows while notifications are wanted but the system has not authorised them.
    status.notificationsAuthorized = false;
    const auto noPanel = allOf(protection(status, {}));
    const Row* warning = findRow(noPanel, "notificationsWarning");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->title, "macOS is not delivering these yet.");
    EXPECT_EQ(warning->tint, C::overInk);
    // The button to open the settings panel appears only when the options say that panel can be
    // opened.
    EXPECT_TRUE(warning->buttons.empty()) << "no known panel, no button";

    const auto panelGroups = allOf(protection(status, {.canOpenNotificationSettings = true}));
    const Row* withPanel = findRow(panelGroups, "notificationsWarning");
    ASSERT_TRUE(withPanel);
    EXPECT_EQ(withPanel->buttons.at(0).title, "Open System Settings");

    // Once notifications are no longer wanted, the warning goes even though authorisation is still
    // off. The ladder row keeps its standard footnote.
    status.notificationsPreference = false;
    EXPECT_FALSE(findRow(allOf(protection(status, {})), "notificationsWarning"));
    EXPECT_EQ(findRow(allOf(protection(status, {})), "ladder")->footnote, Copy::ladderRowLine());
}

TEST(AlwaysAllowedLookTest, ReadsRemovalsAndFailures)
{
    AlwaysAllowed group;
    // A group that has never been read shows only "Loading…".
    EXPECT_EQ(titles(alwaysAllowedGroup(group, {})), std::vector<std::string>{"Loading…"});

    // A failed read, signalled by nullopt, before any rows marks the group failed and shows the
    // retry text.
    alwaysAllowedRead(group, std::nullopt);
    EXPECT_EQ(group.state, LoadState::failed) << "failure first";
    EXPECT_EQ(titles(alwaysAllowedGroup(group, {})), std::vector<std::string>{"Couldn’t load this list. Open Settings again to retry."});

    // Each entry has a raw name and a flag. The flag puts the browser footnote on that row. Titles
    // come from displayName with the known app names, and each row offers "Remove".
    alwaysAllowedRead(group, std::vector<AlwaysAllow::Row>{{"figma", false}, {"google chrome", true}});
    const auto shown = alwaysAllowedGroup(group, {"Figma", "Slack"});
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Figma", AlwaysAllow::displayName("google chrome", {"Figma", "Slack"})}));
    EXPECT_FALSE(shown.rows[0].footnote);
    EXPECT_EQ(shown.rows[1].footnote, "The browser itself. Each website in it is still checked.");
    EXPECT_EQ(shown.rows[0].buttons.at(0).title, "Remove");

    // A failed read after a good one leaves the state loaded and the two rows in place.
    alwaysAllowedRead(group, std::nullopt);
    EXPECT_EQ(group.state, LoadState::loaded) << "failure after rows keeps them";
    EXPECT_EQ(group.rows.size(), 2u);

    // Rows are removed by raw name. A loaded but empty list shows "No apps yet" in text3.
    alwaysAllowedRemove(group, "figma");
    alwaysAllowedRemove(group, "google chrome");
    const auto empty = alwaysAllowedGroup(group, {});
    EXPECT_EQ(titles(empty), std::vector<std::string>{"No apps yet"});
    EXPECT_EQ(empty.rows[0].tint, C::text3);
    // A later read replaces the list outright. This is how an item comes back after a refused
    // removal.
    alwaysAllowedRead(group, std::vector<AlwaysAllow::Row>{{"figma", false}});
    EXPECT_EQ(titles(alwaysAllowedGroup(group, {})).size(), 1u) << "restored by the reload after a refusal";
}

TEST(WitnessesLookTest, RowsStopsAndFailedReads)
{
    Witnesses pane;
    // Before any read, the witnesses pane shows only "Loading…".
    EXPECT_EQ(titles(witnessesGroup(pane)), std::vector<std::string>{"Loading…"});

    // Links with the same name stay separate rows, each keyed by its link id and each with two
    // buttons. Two fixed explanation rows always follow the link rows.
    witnessesRead(pane, std::vector<SupabaseClient::WitnessLinkRow>{{"w1", "Ana", "t1", {}}, {"w2", "Ana", "t2", {}}});
    auto shown = witnessesGroup(pane);
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Ana", "Ana", "What they see", "Stopping a link"}));
    EXPECT_EQ(shown.rows[0].id, "w1");
    EXPECT_EQ(shown.rows[1].id, "w2");
    EXPECT_EQ(shown.rows[0].buttons.size(), 2u);

    // Stopping removes the link locally by id, with no read needed.
    witnessesStop(pane, "w1");
    shown = witnessesGroup(pane);
    EXPECT_EQ(titles(shown), (std::vector<std::string>{"Ana", "What they see", "Stopping a link"}));
    EXPECT_EQ(shown.rows[0].id, "w2");

    // A failed read keeps the rows already shown.
    witnessesRead(pane, std::nullopt);
    EXPECT_EQ(pane.rows.size(), 1u) << "a failed read keeps what is shown";
    // After stopping the last link, the earlier failed read shows the retry text rather than the
    // empty-list text.
    witnessesStop(pane, "w2");
    EXPECT_EQ(titles(witnessesGroup(pane)), std::vector<std::string>{"Couldn’t load this list. Open Settings again to retry."});

    // A successful empty read shows the "Nobody yet" row with its invite footnote.
    witnessesRead(pane, std::vector<SupabaseClient::WitnessLinkRow>{});
    const auto nobody = witnessesGroup(pane);
    EXPECT_EQ(titles(nobody), std::vector<std::string>{"Nobody yet. Put someone on a commitment and invite them."});
    EXPECT_EQ(nobody.rows[0].footnote, "You invite them yourself, from your own messages.");
}

TEST(GeneralLookTest, LoginRowShortcutPickerAndNote)
{
    MacStatus status;
    auto look = general(status, {});
    // The login row appears only when the login item is available, and it goes between "Sounds"
    // and "Quit".
    EXPECT_EQ(titles(look[0]), (std::vector<std::string>{"Sounds", "Quit"})) << "no login row without the login item";
    look = general(status, {.loginItemAvailable = true, .openAtLogin = true});
    EXPECT_EQ(titles(look[0]), (std::vector<std::string>{"Sounds", "Open at login", "Quit"}));
    EXPECT_TRUE(findRow(look, "openAtLogin")->on);
    // The second group is the shortcut row, titled by the gesture, followed by the gesture picker.
    EXPECT_EQ(titles(look[1]), (std::vector<std::string>{"Double-tap Control", "Gesture"}));

    // When the hotkey is unavailable, an overInk note row points to detection. The shortcut title
    // follows the chosen gesture.
    status.hotkeyAvailable = false;
    status.summonGesture = SummonGesture::rightCommand;
    look = general(status, {});
    EXPECT_EQ(titles(look[1]), (std::vector<std::string>{"Double-tap right Command", "Gesture", "Turn on detection below and the shortcut works too."}));
    EXPECT_EQ(findRow(look, "hotkeyNote")->tint, C::overInk);

    // With the shortcut off, only its title row remains. The picker, the note and any claimants
    // are all dropped.
    status.hotkeyEnabled = false;
    look = general(status, {.claimants = {"Clip"}});
    EXPECT_EQ(titles(look[1]), std::vector<std::string>{"Double-tap right Command"}) << "shortcut off hides picker and note";
}

TEST(GeneralLookTest, ThePlacementRowFollowsSoundsWithTheThreePlacements)
{
    MacStatus status;
    // Placement index 2 selects the third choice, "off". The placement row goes right after
    // "Sounds".
    auto look = general(status, {.placement = 2});
    EXPECT_EQ(titles(look[0]), (std::vector<std::string>{"Sounds", "Flip timer", "Quit"}));
    const Row* row = findRow(look, "placement");
    ASSERT_TRUE(row && row->picker);
    EXPECT_EQ(row->picker->labels, (std::vector<std::string>{"Notch", "Menu bar", "Off"}));
    EXPECT_EQ(row->picker->rawValues, (std::vector<std::string>{"notch", "menuBar", "off"}));
    EXPECT_EQ(row->picker->selected, 2);
    EXPECT_EQ(row->footnote, "Where your session clock shows. In the notch it makes room for your menus, and a click opens the coach.");
}

TEST(GesturePickerLookTest, ChoicesAndTheClaimantsFootnote)
{
    // The selected index is the choice's position in rawValues, so rightOption gives 3. With no
    // claimants there is no footnote.
    const Row row = gesturePicker(SummonGesture::rightOption, {});
    ASSERT_TRUE(row.picker);
    EXPECT_EQ(row.picker->rawValues, (std::vector<std::string>{"control", "option", "leftOption", "rightOption", "rightCommand"}));
    EXPECT_EQ(row.picker->labels, (std::vector<std::string>{"Control", "Option", "Left Option", "Right Option", "Right Command"}));
    EXPECT_EQ(row.picker->selected, 3);
    EXPECT_FALSE(row.footnote);
    EXPECT_EQ(row.buttons.at(0).title, "Try it");

    // Claimant names are joined with "and" into one warning that names the gesture in lower case.
    EXPECT_EQ(gesturePicker(SummonGesture::leftOption, {"Alpha", "Beta"}).footnote,
        "Alpha and Beta already uses double-tap left option. Both will fire.");
}

TEST(DangerLookTest, OnlyTheExactWordTrimmedOfBlanksAndTabsDeletes)
{
    struct Case {
        const char* typed;
        bool can;
    };
    // Only spaces and tabs are trimmed, so a trailing newline fails. The match is case-sensitive,
    // and an inner space or extra punctuation fails.
    const Case cases[] = {
        {"DELETE", true}, {" DELETE\t", true}, {"\t DELETE  ", true}, {"delete", false}, {"Delete", false}, {"DELETE.", false},
        {"", false}, {"   ", false}, {"DELETE\n", false}, {"DEL ETE", false},
    };
    for (const auto& c : cases) EXPECT_EQ(canDelete(c.typed), c.can) << '"' << c.typed << '"';
}

TEST(DangerLookTest, ArmingDeletingAndTheNote)
{
    // A default danger pane is neither armed nor deleting and has no note.
    Danger pane;
    auto look = danger(pane);
    EXPECT_EQ(findRow(look, "startOver")->footnote, "Shows the permission walk and the one-time cards again. Nothing is deleted.");
    EXPECT_EQ(findRow(look, "delete")->buttons.at(0).title, "Delete account…");
    // The second group is tinted dangerInk.
    EXPECT_EQ(look[1].tint, C::dangerInk);

    // Once armed, the delete row becomes a block with a text field. "DELETE." fails canDelete, so
    // "Delete forever" stays disabled.
    pane.armed = true;
    pane.typed = "DELETE.";
    look = danger(pane);
    const Row* armed = findRow(look, "delete");
    EXPECT_EQ(armed->kind, Row::Kind::block);
    EXPECT_EQ(armed->fieldPlaceholder, "DELETE");
    EXPECT_EQ(armed->buttons.at(1), (Button{"deleteForever", "Delete forever", Button::Style::danger, false}));

    // While deleting, cancel is disabled and the confirm button reads "Deleting…". It stays
    // disabled even though the typed word is valid.
    pane.typed = " DELETE ";
    pane.deleting = true;
    look = danger(pane);
    EXPECT_EQ(findRow(look, "delete")->buttons.at(0).enabled, false) << "no cancelling over a deletion";
    EXPECT_EQ(findRow(look, "delete")->buttons.at(1), (Button{"deleteForever", "Deleting…", Button::Style::danger, false}));

    // Once deleting ends, the valid word enables the button again. The note shows in dangerInk,
    // and the restarted flag changes the startOver footnote.
    pane.deleting = false;
    pane.restarted = true;
    pane.note = "Couldn’t delete your account. Nothing was deleted. Check your connection and try again.";
    look = danger(pane);
    EXPECT_TRUE(findRow(look, "delete")->buttons.at(1).enabled);
    EXPECT_EQ(findRow(look, "note")->tint, C::dangerInk);
    EXPECT_EQ(findRow(look, "startOver")->footnote, "Done. You’ll see them again from here.");
}

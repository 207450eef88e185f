/*
 * Builds the settings panes as plain values: groups of rows carrying titles, footnotes, tints,
 * switches, pickers and buttons, computed from status structs and small pane states. A single tab
 * table drives the tab helpers: raw strings, chip labels, tooltips, the visible order and how the
 * chip strip breaks into rows. The read and remove helpers change an AlwaysAllowed or Witnesses
 * state in place, and the matching group builder turns that state into rows, so a read must land
 * before the list leaves its loading line. Every builder returns fresh values, and each row and
 * button id names what a press refers to.
 */
#include "settings/views/SettingsLook.h"

#include "kit/Copy.h"
#include "kit/CopySettings.h"
#include "platform/ISO.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace SettingsLook {

using C = Palette::Color;
using Style = Button::Style;

namespace {

// One entry per tab: the enum value, the raw string that round-trips through tabFromRaw, the
// chip's label and its tooltip.
struct TabWords {
    SettingsTab tab;
    std::string_view raw;
    std::string_view label;
    std::string_view tooltip;
};

// The order here is the order visibleTabs returns and so the chip order. tabFromRaw, wordsOf and
// visibleTabs all search this table linearly, so raw strings must be unique for lookups to
// round-trip.
constexpr TabWords kTabWords[] = {
    {SettingsTab::general, "general", "General", "General"},
    {SettingsTab::account, "account", "Account", "Account"},
    {SettingsTab::protection, "protection", "Protection", "Protection"},
    {SettingsTab::coach, "coach", "Coach", "Coach & privacy"},
    {SettingsTab::connections, "connections", "Connections", "Connections"},
    {SettingsTab::witnesses, "witnesses", "Witnesses", "People watching"},
};

// A tab with no entry falls back to the first entry, so rawValue, chipLabel and chipTooltip always
// return that entry's words rather than nothing.
const TabWords& wordsOf(SettingsTab tab)
{
    for (const auto& words : kTabWords)
        if (words.tab == tab) return words;
    return kTabWords[0];
}

// Builds a toggle-kind row. The detail sits under the title and `on` is the switch's state; the
// strings are moved in rather than copied.
Row settingsToggle(std::string id, std::string title, std::string detail, bool on)
{
    Row row;
    row.kind = Row::Kind::toggle;
    row.id = std::move(id);
    row.title = std::move(title);
    row.detail = std::move(detail);
    row.on = on;
    return row;
}

// Builds a row of the default plain kind. The footnote is optional and the title tint defaults to
// text; callers pass text3 for status and explanation lines.
Row settingsRow(std::string id, std::string title, std::optional<std::string> footnote, C tint = C::text)
{
    Row row;
    row.id = std::move(id);
    row.title = std::move(title);
    row.tint = tint;
    row.footnote = std::move(footnote);
    return row;
}

// Status lines shared by the always-allowed and witnesses groups, both under the row id "status".
constexpr const char* kLoading = "Loading…";
constexpr const char* kListFailed = "Couldn’t load this list. Open Settings again to retry.";

} // namespace

// ---------------------------------------------------------------- Tabs

std::string_view rawValue(SettingsTab tab) { return wordsOf(tab).raw; }
std::string_view chipLabel(SettingsTab tab) { return wordsOf(tab).label; }
std::string_view chipTooltip(SettingsTab tab) { return wordsOf(tab).tooltip; }

// Any string that matches no raw value in the table gives nullopt rather than a default tab.
std::optional<SettingsTab> tabFromRaw(std::string_view raw)
{
    for (const auto& words : kTabWords)
        if (words.raw == raw) return words.tab;
    return std::nullopt;
}

// Keeps the table order and drops only the witnesses tab when witnessOn is false, giving five tabs
// instead of six.
std::vector<SettingsTab> visibleTabs(bool witnessOn)
{
    std::vector<SettingsTab> tabs;
    for (const auto& words : kTabWords)
        if (words.tab != SettingsTab::witnesses || witnessOn) tabs.push_back(words.tab);
    return tabs;
}

// Sums the chip widths with 6 points between neighbours; a chip with no width in chipWidths counts
// as 0. Five chips of 80 total 5×80 + 4×6 = 424, so at 400 available they split into three over
// two, and at 424 they stay on one row.
std::vector<std::vector<SettingsTab>> stripRows(const std::vector<SettingsTab>& visible, const std::vector<int>& chipWidths, int available)
{
    constexpr int kBetween = 6;
    int total = 0;
    for (std::size_t i = 0; i < visible.size(); ++i) total += (i < chipWidths.size() ? chipWidths[i] : 0) + (i > 0 ? kBetween : 0);
    // Fits exactly at total == available.
    if (total <= available) return {visible};
    // The split falls after the third chip, or at the end when three or fewer are visible.
    const auto split = visible.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(3, visible.size()));
    std::vector<std::vector<SettingsTab>> rows{{visible.begin(), split}};
    // With three or fewer chips the split is at the end, so an overflowing strip still comes back
    // as one row.
    if (split != visible.end()) rows.emplace_back(split, visible.end());
    return rows;
}

// std::round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3. scaledPoints(560,
// 1.25) is 700.
int scaledPoints(double points, double factor) { return static_cast<int>(std::round(points * factor)); }
// At a text factor of 1.2 the section is round(672.0) = 672 points wide.
int sectionMaxWidth(double textFactor) { return scaledPoints(560, textFactor); }

// ---------------------------------------------------------------- Protection

ProtectionLook protection(const MacStatus& s, ProtectionOptions options)
{
    // Detection and Enforcement go into `above`, Setup and Notifications into `below`; the
    // always-allowed list is built separately.
    ProtectionLook look;

    Group detection{"Detection", C::text3, {}};
    // The footnote follows axTrusted: what detection gives when trusted, what is lost when not.
    Row detect = settingsRow("detection", "Detection",
        s.axTrusted ? "Working and drifting look different from here, and the shield can hold."
                    : "Without it Zelkor cannot see the app or site in front of you, so nothing is protected.");
    // A trusted row shows an "On" value and an untrusted one a button to turn detection on; the
    // row never has both.
    if (s.axTrusted) {
        detect.value = Value{"On", C::accent};
    } else {
        detect.buttons.push_back({"enableDetection", "Turn on detection…", Style::primary});
    }
    detection.rows.push_back(std::move(detect));
    Row tracking = settingsRow("tracking", "Tracking",
        "Zelkor sees the app, site or document in front of you, and how much you wrote. When a window title says nothing, during a session it reads "
        "a short stretch of the text in that window to check it against your commitment, sends it once and keeps none of it. Never your screen.");
    // Value and button title both follow s.paused, while the button id stays "togglePause" in both
    // states, so one id serves pausing and resuming.
    tracking.value = s.paused ? Value{"Paused", C::overInk} : Value{"On", C::text2};
    tracking.buttons.push_back({"togglePause", s.paused ? "Resume tracking" : "Pause tracking", Style::secondary});
    detection.rows.push_back(std::move(tracking));
    // Toggle ids name the setting they change; each switch shows the matching MacStatus field.
    detection.rows.push_back(settingsToggle("setTrackScope", "Track only during sessions",
        "On, nothing about what you are doing leaves this Mac outside a session, and Zelkor no longer learns where your work happens.",
        s.trackOnlyInSessions));
    detection.rows.push_back(settingsToggle("setReadWindowText", "Read the window when its title says nothing",
        "When a window title says nothing, during a session it reads a short stretch of the text in that window to check it against your "
        "commitment, sends it once and keeps none of it.",
        s.readWindowText));
    look.above.push_back(std::move(detection));

    Group enforcement{"Enforcement", C::text3, {}};
    enforcement.rows.push_back(settingsToggle("setBlocking", "Block distractions", "Hold the shield when attention leaves the commitment.", s.blockingEnabled));
    enforcement.rows.push_back(settingsRow("ladder", "The ladder", Copy::ladderRowLine()));
    look.above.push_back(std::move(enforcement));

    Group setup{"Setup", C::text3, {}};
    setup.rows.push_back(settingsToggle("setWorkspace", "Set up the Mac when a session starts",
        "On, Zelkor opens the places this work happens, puts your other windows away, makes a clean browser window, and offers to put everything "
        "back when you finish.",
        s.workspaceOn));
    look.below.push_back(std::move(setup));

    Group notifications{"Notifications", C::text3, {}};
    notifications.rows.push_back(settingsToggle("setNotifications", "Tell me how a session is going",
        "When it starts, at 5 minutes left, when it runs past its plan, and how it went; drift is handled on screen.", s.notificationsPreference));
    // The warning appears only when notifications are wanted but not authorized, and carries a
    // button only when the options say the system panel can be opened.
    if (s.notificationsPreference && !s.notificationsAuthorized) {
        Row warning;
        warning.kind = Row::Kind::warning;
        warning.id = "notificationsWarning";
        warning.title = "macOS is not delivering these yet.";
        warning.tint = C::overInk;
        if (options.canOpenNotificationSettings) warning.buttons.push_back({"openNotificationSettings", "Open System Settings", Style::link});
        notifications.rows.push_back(std::move(warning));
    }
    look.below.push_back(std::move(notifications));
    return look;
}

// A successful read replaces the rows and marks the list loaded, even when it comes back empty.
void alwaysAllowedRead(AlwaysAllowed& group, std::optional<std::vector<AlwaysAllow::Row>> read)
{
    if (read) {
        group.rows = std::move(*read);
        group.state = LoadState::loaded;
        return;
    }
    // A failed read keeps any rows already shown and stays loaded with them; only a failed read
    // with nothing to show marks the list failed.
    group.state = group.rows.empty() ? LoadState::failed : LoadState::loaded;
}

// Removes every row with that subject and leaves the load state alone; a subject not in the list
// changes nothing.
void alwaysAllowedRemove(AlwaysAllowed& group, const std::string& subject)
{
    std::erase_if(group.rows, [&](const AlwaysAllow::Row& row) { return row.subject == subject; });
}

Group alwaysAllowedGroup(const AlwaysAllowed& group, const std::vector<std::string>& runningNames)
{
    // While loading or failed the group shows a single status line whatever rows it holds; entries
    // appear only once loaded.
    Group look{"Always allowed", C::text3, {}};
    switch (group.state) {
    case LoadState::loading: look.rows.push_back(settingsRow("status", kLoading, std::nullopt, C::text3)); return look;
    case LoadState::failed: look.rows.push_back(settingsRow("status", kListFailed, std::nullopt, C::text3)); return look;
    case LoadState::loaded: break;
    }
    if (group.rows.empty()) {
        look.rows.push_back(settingsRow("status", "No apps yet",
            "When you say an app is for all your work, it stays open on every commitment and shows here.", C::text3));
        return look;
    }
    // Each row's id is the entry's subject, the value alwaysAllowedRemove takes. The title comes
    // from AlwaysAllow::displayName with the running app names, and only browser entries get a
    // footnote.
    for (const auto& entry : group.rows) {
        Row row = settingsRow(entry.subject, AlwaysAllow::displayName(entry.subject, runningNames),
            entry.browser ? std::optional<std::string>("The browser itself. Each website in it is still checked.") : std::nullopt);
        // Every row's button shares the id "remove"; the row's id tells which subject it removes.
        row.buttons.push_back({"remove", "Remove", Style::ghost});
        look.rows.push_back(std::move(row));
    }
    return look;
}

// ---------------------------------------------------------------- Witnesses

void witnessesRead(Witnesses& pane, std::optional<std::vector<SupabaseClient::WitnessLinkRow>> read)
{
    // Any read, failed or not, marks the pane loaded; `failed` reflects only the latest read, and
    // a failed read leaves the earlier rows in place.
    pane.loaded = true;
    pane.failed = !read;
    if (read) pane.rows = std::move(*read);
}

void witnessesStop(Witnesses& pane, const std::string& linkId)
{
    std::erase_if(pane.rows, [&](const SupabaseClient::WitnessLinkRow& row) { return row.id == linkId; });
}

Group witnessesGroup(const Witnesses& pane)
{
    Group look{"People watching", C::text3, {}};
    // Loading and failure are shown only while there are no rows; with rows present they are drawn
    // without any status line.
    if (pane.rows.empty()) {
        if (!pane.loaded) {
            look.rows.push_back(settingsRow("status", kLoading, std::nullopt, C::text3));
        } else if (pane.failed) {
            look.rows.push_back(settingsRow("status", kListFailed, std::nullopt, C::text3));
        } else {
            look.rows.push_back(settingsRow("status", "Nobody yet. Put someone on a commitment and invite them.",
                "You invite them yourself, from your own messages.", C::text3));
        }
        return look;
    }
    for (const auto& witness : pane.rows) {
        // The row id is the link id, the value witnessesStop takes to drop that row.
        Row row = settingsRow(witness.id, witness.name, std::nullopt);
        row.buttons.push_back({"share", "Send the link again", Style::ghost});
        row.buttons.push_back({"stop", "Stop", Style::ghost});
        look.rows.push_back(std::move(row));
    }
    // These two explanation rows follow the witnesses and appear only when there is at least one.
    look.rows.push_back(settingsRow("whatTheySee", "What they see",
        "They see this commitment and how it went. Zelkor never shows them your apps, your sites or your screen. Anything else, you send yourself.",
        C::text3));
    look.rows.push_back(settingsRow("stopping", "Stopping a link", "It no longer opens. They are not told.", C::text3));
    return look;
}

// ---------------------------------------------------------------- General

std::string_view gestureChoiceLabel(SummonGesture gesture)
{
    // One label per gesture; the return after the switch covers a value outside the listed cases.
    switch (gesture) {
    case SummonGesture::control: return "Control";
    case SummonGesture::option: return "Option";
    case SummonGesture::leftOption: return "Left Option";
    case SummonGesture::rightOption: return "Right Option";
    case SummonGesture::rightCommand: return "Right Command";
    }
    return "Control";
}

Row flipTimerSettingsRow(int selected)
{
    Row row = settingsRow("placement", "Flip timer",
        "Where your session clock shows. In the notch it makes room for your menus, and a click opens the coach.");
    // Labels and raw values run in parallel, and clamp keeps the selection in 0…2, so 5 selects
    // Off and -1 selects Notch.
    row.picker = Picker{{"Notch", "Menu bar", "Off"}, {"notch", "menuBar", "off"}, std::clamp(selected, 0, 2)};
    return row;
}

Row gesturePicker(SummonGesture gesture, const std::vector<std::string>& claimants)
{
    // A footnote from Copy::hotkeyTaken appears only when other claimants hold the gesture.
    Row row = settingsRow("gesture", "Gesture", claimants.empty() ? std::nullopt : std::optional<std::string>(Copy::hotkeyTaken(claimants, gesture)));
    Picker picker;
    // The picker lists every gesture in kAllSummonGestures order; the selection stays 0 when none
    // matches.
    for (std::size_t i = 0; i < kAllSummonGestures.size(); ++i) {
        picker.labels.emplace_back(gestureChoiceLabel(kAllSummonGestures[i]));
        picker.rawValues.emplace_back(rawValue(kAllSummonGestures[i]));
        if (kAllSummonGestures[i] == gesture) picker.selected = static_cast<int>(i);
    }
    row.picker = std::move(picker);
    row.buttons.push_back({"trySummon", "Try it", Style::secondary});
    return row;
}

// Returns two groups in order, General then Shortcut.
Groups general(const MacStatus& s, const GeneralOptions& options)
{
    Group general{"General", C::text3, {}};
    general.rows.push_back(settingsToggle("setSound", "Sounds", "A short sound when a session starts and ends. Never when you drift.", s.soundEnabled));
    // The flip timer row appears only when a placement is given, and the login toggle only when a
    // login item is available.
    if (options.placement) general.rows.push_back(flipTimerSettingsRow(*options.placement));
    if (options.loginItemAvailable) {
        general.rows.push_back(settingsToggle("openAtLogin", "Open at login", "Zelkor is only protecting a session while it is running.", options.openAtLogin));
    }
    Row quit = settingsRow("quit", "Quit", std::nullopt);
    quit.buttons.push_back({"quit", "Quit Zelkor", Style::ghost});
    general.rows.push_back(std::move(quit));

    Group shortcut{"Shortcut", C::text3, {}};
    // The switch's title is the current gesture's label, so it changes with the chosen gesture.
    shortcut.rows.push_back(settingsToggle("setHotkey", std::string(label(s.summonGesture)), "Summon Zelkor anywhere. Say the work, and it shapes it.",
        s.hotkeyEnabled));
    // The picker, and the note when the hotkey is not available, appear only while the hotkey
    // switch is on.
    if (s.hotkeyEnabled) {
        shortcut.rows.push_back(gesturePicker(s.summonGesture, options.claimants));
        if (!s.hotkeyAvailable) {
            Row note;
            note.kind = Row::Kind::warning;
            note.id = "hotkeyNote";
            note.title = "Turn on detection below and the shortcut works too.";
            note.tint = C::overInk;
            shortcut.rows.push_back(std::move(note));
        }
    }
    return {std::move(general), std::move(shortcut)};
}

// ---------------------------------------------------------------- Danger

bool canDelete(const std::string& typed)
{
    // Only spaces and tabs are trimmed, so a newline counts as text. Text made only of blanks has
    // no first character and is refused.
    const auto first = typed.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const auto last = typed.find_last_not_of(" \t");
    // Compares the trimmed span, case-sensitive: "  DELETE\t" passes, "delete" and "DELETE!" do
    // not.
    return typed.compare(first, last - first + 1, "DELETE") == 0;
}

// Returns Start over, then Danger zone with its tint.
Groups danger(const Danger& pane)
{
    Group start{"Start over", C::text3, {}};
    Row restart = settingsRow("startOver", "Start over on this Mac",
        pane.restarted ? "Done. You’ll see them again from here." : "Shows the permission walk and the one-time cards again. Nothing is deleted.");
    restart.buttons.push_back({"startOver", "Start over", Style::secondary});
    start.rows.push_back(std::move(restart));

    Group zone{"Danger zone", C::dangerInk, {}};
    Row del = settingsRow("delete", "Delete account", "Deletes your account and everything stored for you. This cannot be undone.", C::dangerInk);
    // Until armed the row offers a single button; once armed it becomes a block with the
    // confirmation lines and a field.
    if (!pane.armed) {
        del.buttons.push_back({"arm", "Delete account…", Style::danger});
    } else {
        del.kind = Row::Kind::block;
        del.lines = {"Commitments, session history, proof, coach memory, chat, everything this Mac collected, and your login.", "Type DELETE to confirm."};
        del.fieldPlaceholder = "DELETE";
        // While a deletion is out the confirmation cannot close over it.
        del.buttons.push_back({"cancel", "Cancel", Style::secondary, !pane.deleting});
        // Delete forever is enabled only while the typed text passes canDelete and no deletion is
        // running.
        del.buttons.push_back({"deleteForever", pane.deleting ? "Deleting…" : "Delete forever", Style::danger, canDelete(pane.typed) && !pane.deleting});
    }
    zone.rows.push_back(std::move(del));
    // A note, such as a failure message, goes under the delete row in dangerInk.
    if (pane.note) {
        Row note;
        note.kind = Row::Kind::warning;
        note.id = "note";
        note.title = *pane.note;
        note.tint = C::dangerInk;
        zone.rows.push_back(std::move(note));
    }
    return {std::move(start), std::move(zone)};
}

// ---------------------------------------------------------------- Devices

std::string groupedCode(const std::string& code)
{
    // Shorter than 4 characters comes back as is; "ABCD" gives "ABC-D" and "ABC123" gives
    // "ABC-123".
    if (code.size() < 4) return code;
    return code.substr(0, 3) + "-" + code.substr(3);
}

std::string countdown(int secondsLeft)
{
    char text[16];
    // Integer division and remainder split the seconds: 299 gives "4:59" and 60 gives "1:00".
    std::snprintf(text, sizeof text, "%d:%02d", secondsLeft / 60, secondsLeft % 60);
    return text;
}

std::string lastSeen(const std::optional<std::string>& onlineAt, WallTime now, const LocaleFormats* locale)
{
    // With no time, a time ISO::date cannot read, or no locale, the text is "a while ago";
    // otherwise the locale phrases the seen time relative to `now`.
    const auto seen = onlineAt ? ISO::date(*onlineAt) : std::nullopt;
    if (!seen || !locale) return "a while ago";
    return locale->relativeTime(*seen, now);
}

// Returns three groups in a fixed order: Your phone, iPhone app, Devices on this account.
Groups devices(const PairingFlow::State& pairing, bool appLinkCopied, const std::string& appAddress, const LocaleFormats* locale)
{
    Groups groups;

    Row pair;
    pair.kind = Row::Kind::block;
    pair.id = "pair";
    pair.title = "Connect a new phone";
    pair.footnote = pairing.paired ? "Your phone is signed in to this account. Anything you run on either device shows up on both."
                                   : "Signed in on your phone with this email? It is connected already.";
    CodeArea area;
    // Cases are checked in order: paired, a live code, a code that liveCode no longer returns
    // (shown as expired), and no code yet.
    if (pairing.paired) {
        area.kind = CodeArea::Kind::connected;
        area.text = "Phone connected";
    } else if (const auto live = pairing.liveCode()) {
        area.kind = CodeArea::Kind::live;
        area.code = groupedCode(*live);
        area.text = "Type it on your phone. Expires in " + countdown(pairing.secondsLeft()) + ".";
    } else if (pairing.code) {
        area.text = "That code expired. Get a new one with the phone in front of you.";
    } else {
        area.text = "Open Zelkor on your phone and tap “Connect to your Mac”, then type this in.";
    }
    pair.codeArea = area;
    // The button reads "New code" once any code exists, and is disabled while a request is busy.
    const char* title = pairing.busy ? "Getting a code…" : (pairing.code ? "New code" : "Get a code");
    pair.buttons.push_back({"code", title, Style::primary, !pairing.busy});
    // A signed-out session's error takes precedence over a failed request; a row carries one error
    // at most.
    if (pairing.signedOut)
        pair.error = "This Mac’s session ended, so it can’t mint a code. Sign out and back in to fix it.";
    else if (pairing.failed)
        pair.error = "Couldn’t get a code just now. Check your connection and try again.";
    groups.push_back({"Your phone", C::text3, {std::move(pair)}});

    Row app;
    app.kind = Row::Kind::block;
    app.id = "phoneApp";
    app.title = std::string(Copy::phoneAppTitle);
    app.footnote = "Shape work away from the desk, and let the phone hold the shield when you walk off with it.";
    app.qrText = appAddress;
    app.lines.push_back("Point your iPhone camera at this.");
    app.buttons.push_back({"copy", appLinkCopied ? "Link copied" : "Copy link", Style::secondary});
    groups.push_back({"iPhone app", C::text3, {std::move(app)}});

    Group list{"Devices on this account", C::text3, {}};
    // An empty presence list shows a single line; otherwise one row per device, with ids
    // "device0", "device1" and so on by position.
    if (pairing.presence.empty()) list.rows.push_back(settingsRow("noDevices", "No phone has checked in on this account yet.", std::nullopt, C::text3));
    for (std::size_t i = 0; i < pairing.presence.size(); ++i) {
        const auto& device = pairing.presence[i];
        // Only a device field equal to "mac" is labelled as this computer; every other value reads
        // "iPhone".
        Row row = settingsRow("device" + std::to_string(i), device.device == "mac" ? std::string(Copy::thisComputer) : "iPhone", std::nullopt);
        row.value = Value{lastSeen(device.online_at, pairing.now, locale), C::text2};
        list.rows.push_back(std::move(row));
    }
    groups.push_back(std::move(list));
    return groups;
}

// ---------------------------------------------------------------- Coach

std::string memoryKind(const std::optional<std::string>& kind)
{
    // An absent kind reads "FACT"; "habit" becomes "HABIT". The unsigned char cast keeps toupper's
    // argument in its valid range.
    std::string word = kind ? *kind : std::string("fact");
    for (auto& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

// Returns Coach & privacy, What learning changed, then Privacy.
Groups coach(const std::vector<Policy>& policies, bool aiEnabled, const std::optional<std::string>& note)
{
    Groups groups;
    groups.push_back({"Coach & privacy", C::text3,
        {settingsRow("statement", std::string(aiEnabled ? Copy::coachStatementOn : Copy::coachStatementOff),
            "The whole account, not just this Mac. The app works without it.", C::text2)}});

    Group learned{"What learning changed", C::text3, {}};
    if (policies.empty())
        learned.rows.push_back(settingsRow("noPolicies", "Nothing yet. Changes you apply show up here, and you can switch any of them off.", std::nullopt, C::text3));
    // Rows are identified as "policy:" plus the policy id. A policy from a broken contract is a
    // locked plain row with no switch; every other one is a toggle showing `enabled`.
    for (const auto& policy : policies) {
        if (policy.fromBreak) {
            Row row = settingsRow("policy:" + policy.id, policy.label, "From a broken contract");
            row.locked = true;
            learned.rows.push_back(std::move(row));
        } else {
            Row row = settingsToggle("policy:" + policy.id, policy.label, "", policy.enabled);
            // settingsToggle stored an empty detail; resetting leaves the row with no detail at
            // all rather than an empty one.
            row.detail.reset();
            learned.rows.push_back(std::move(row));
        }
    }
    groups.push_back(std::move(learned));

    Group privacy{"Privacy", C::text3, {}};
    Row review = settingsRow("review", "What your coach knows", "Review and forget anything it remembers about you.");
    review.buttons.push_back({"review", "Review", Style::secondary});
    Row clear = settingsRow("clear", "Clear coach memory", "Forget what it has learned. Keeps your chat.");
    clear.buttons.push_back({"clear", "Clear", Style::danger});
    Row remove = settingsRow("deleteChat", "Delete chat history", "Removes the conversation. Keeps what it learned.");
    remove.buttons.push_back({"delete", "Delete", Style::danger});
    privacy.rows = {std::move(review), std::move(clear), std::move(remove)};
    // The note row comes last, after the three privacy rows.
    if (note) {
        Row line;
        line.kind = Row::Kind::warning;
        line.id = "note";
        line.title = *note;
        line.tint = C::dangerInk;
        privacy.rows.push_back(std::move(line));
    }
    groups.push_back(std::move(privacy));
    return groups;
}

// ---------------------------------------------------------------- Context and appearance

Group context(const Context& pane, bool canOpenSettings)
{
    Group look{"Day context", C::text3, {}};
    // An authorized row shows "Connected"; otherwise it offers the Allow button, disabled and
    // relabelled while a request is out.
    Row calendars = settingsRow("calendars", "Your calendars",
        pane.authorized ? "Zelkor reads when your meetings start and end, never what they are. Times only, and none of it is stored."
                        : "Not connected. Sessions are sized from your own history instead.");
    if (pane.authorized)
        calendars.value = Value{"Connected", C::accent};
    else
        calendars.buttons.push_back({"allow", pane.asking ? "Asking…" : "Allow calendar access…", Style::primary, !pane.asking});
    look.rows.push_back(std::move(calendars));
    // The held row appears only when access was denied and not since granted, and carries its
    // button only when canOpenSettings is true.
    if (pane.denied && !pane.authorized) {
        Row held = settingsRow("held", std::string(Copy::calendarHeld), std::nullopt, C::overInk);
        if (canOpenSettings) held.buttons.push_back({"openSettings", "Open System Settings", Style::ghost});
        look.rows.push_back(std::move(held));
    }
    return look;
}

// The return after the switch covers a value outside the listed cases.
std::string_view themeLabel(ThemePref theme)
{
    switch (theme) {
    case ThemePref::system: return "System";
    case ThemePref::light: return "Light";
    case ThemePref::dark: return "Dark";
    }
    return "System";
}

// As with themeLabel, anything unlisted reads "Default".
std::string_view textSizeLabel(TextSizePref size)
{
    switch (size) {
    case TextSizePref::standard: return "Default";
    case TextSizePref::larger: return "Larger";
    case TextSizePref::largest: return "Largest";
    }
    return "Default";
}

Group appearance(ThemePref theme, TextSizePref size, bool ambientOn, bool prefsLoaded, const std::optional<std::string>& note)
{
    Group look{"Appearance", C::text3, {}};
    Row themeRow = settingsRow("theme", "Theme", "System follows your Mac’s day and night setting. Only this Mac.");
    Picker themes;
    // The selection is the matching choice's index among the three, so dark gives 2; if none
    // matches it stays 0.
    for (auto choice : {ThemePref::system, ThemePref::light, ThemePref::dark}) {
        themes.labels.emplace_back(themeLabel(choice));
        themes.rawValues.emplace_back(rawValue(choice));
        if (choice == theme) themes.selected = static_cast<int>(themes.labels.size()) - 1;
    }
    // Both pickers are drawn as 260-point segmented rows.
    themes.segmented = true;
    themes.width = 260;
    themeRow.picker = std::move(themes);
    Row sizeRow = settingsRow("textSize", "Text size", "Makes the text in Zelkor larger on this Mac, in every window and card.");
    Picker sizes;
    for (auto choice : {TextSizePref::standard, TextSizePref::larger, TextSizePref::largest}) {
        sizes.labels.emplace_back(textSizeLabel(choice));
        sizes.rawValues.emplace_back(rawValue(choice));
        if (choice == size) sizes.selected = static_cast<int>(sizes.labels.size()) - 1;
    }
    sizes.segmented = true;
    sizes.width = 260;
    sizeRow.picker = std::move(sizes);
    Row ambient = settingsToggle("ambient", "Ambient background",
        ambientOn ? "The drift behind your day, in your session’s colour. Follows you to your phone."
                  : "Off: a plain background. You lose the at-a-glance signal that a session is live.",
        ambientOn);
    // The ambient switch stays disabled until the account's preferences have loaded.
    ambient.enabled = prefsLoaded;
    // Rows run theme, text size, ambient, then the note when there is one.
    look.rows = {std::move(themeRow), std::move(sizeRow), std::move(ambient)};
    if (note) {
        Row line;
        line.kind = Row::Kind::warning;
        line.id = "note";
        line.title = *note;
        line.tint = C::dangerInk;
        look.rows.push_back(std::move(line));
    }
    return look;
}

} // namespace SettingsLook

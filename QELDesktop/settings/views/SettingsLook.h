#pragma once

#include "judgement/AlwaysAllow.h"
#include "kit/LocaleFormats.h"
#include "records/TextSizePref.h"
#include "records/ThemePref.h"
#include "settings/PairingFlow.h"
#include "kit/Palette.h"
#include "backend/SupabaseClient.h"
#include "panel/SettingsTab.h"
#include "records/SummonGesture.h"
#include "store/MacStatus.h"

#include <optional>
#include <string>
#include <vector>

// What the settings panes draw, as plain values: groups of rows, each row
// with its words, colours, switch and buttons. The panes compute these
// from the panel model and their own few values; the views only render
// them and send each press by the row's or button's id. Pure.
namespace SettingsLook {

struct Value {
    std::string text;
    Palette::Color tint = Palette::Color::text;
    bool operator==(const Value&) const = default;
};

struct Button {
    enum class Style { primary, secondary, ghost, danger, link };
    std::string id;
    std::string title;
    Style style = Style::secondary;
    bool enabled = true;
    bool operator==(const Button&) const = default;
};

// The gesture picker's menu: labels in order, with the raw values that
// identify them.
struct Picker {
    std::vector<std::string> labels;
    std::vector<std::string> rawValues;
    int selected = 0;
    // Drawn as a row of segments, `width` points wide, not a menu.
    bool segmented = false;
    int width = 0;
    bool operator==(const Picker&) const = default;
};

// The devices pane's pairing code area.
struct CodeArea {
    enum class Kind { instruction, live, connected };
    Kind kind = Kind::instruction;
    std::string code; // grouped, while live
    std::string text;
    bool operator==(const CodeArea&) const = default;
};

struct Row {
    // plain: title, control at the trailing edge, footnote under it.
    // toggle: the kit's toggle row (title, detail, switch).
    // block: title over lines of text and a field with buttons.
    // warning: a coloured line with a plain button beside it.
    enum class Kind { plain, toggle, block, warning };
    Kind kind = Kind::plain;
    std::string id;
    std::string title;
    Palette::Color tint = Palette::Color::text;
    std::optional<std::string> footnote;
    Palette::Color footnoteTint = Palette::Color::text3;
    std::optional<std::string> detail; // toggle rows
    bool on = false; // toggle rows
    std::optional<Value> value;
    std::vector<Button> buttons;
    std::optional<Picker> picker;
    std::vector<std::string> lines; // block rows
    std::optional<std::string> fieldPlaceholder; // block rows
    std::optional<CodeArea> codeArea; // block rows: before the buttons
    std::optional<std::string> qrText; // block rows: a QR code beside the lines
    std::optional<std::string> error; // block rows: a line in dangerInk under the content
    bool locked = false; // plain rows: a lock in place of a control
    bool enabled = true; // toggle rows
    bool operator==(const Row&) const = default;
};

struct Group {
    std::string title;
    Palette::Color tint = Palette::Color::text3;
    std::vector<Row> rows;
    bool operator==(const Group&) const = default;
};

using Groups = std::vector<Group>;

// ---- Tabs

std::string_view rawValue(SettingsTab tab);
std::optional<SettingsTab> tabFromRaw(std::string_view raw);
std::string_view chipLabel(SettingsTab tab);
std::string_view chipTooltip(SettingsTab tab);
// Every tab in order; the witnesses tab only while its switch is on.
std::vector<SettingsTab> visibleTabs(bool witnessOn);
// One row when every chip fits `available` with 6 between; otherwise the
// first three over the rest.
std::vector<std::vector<SettingsTab>> stripRows(const std::vector<SettingsTab>& visible, const std::vector<int>& chipWidths, int available);
// The section's widest extent: round(560 × s).
int sectionMaxWidth(double textFactor);
// `points` × `factor`, rounded half away from zero.
int scaledPoints(double points, double factor);

// ---- Protection

struct ProtectionOptions {
    // Whether the system's notification settings can be opened; without a
    // known panel the warning line has no button.
    bool canOpenNotificationSettings = false;
};
// The groups above the always-allowed list and those below it.
struct ProtectionLook {
    Groups above;
    Groups below;
    bool operator==(const ProtectionLook&) const = default;
};
ProtectionLook protection(const MacStatus& status, ProtectionOptions options);

enum class LoadState { loading, failed, loaded };
struct AlwaysAllowed {
    LoadState state = LoadState::loading;
    std::vector<AlwaysAllow::Row> rows;
};
// After a read: a list replaces the rows; a failed read keeps what was
// shown and fails only when nothing was.
void alwaysAllowedRead(AlwaysAllowed& group, std::optional<std::vector<AlwaysAllow::Row>> read);
// Removes every entry of `subject` at once.
void alwaysAllowedRemove(AlwaysAllowed& group, const std::string& subject);
Group alwaysAllowedGroup(const AlwaysAllowed& group, const std::vector<std::string>& runningNames);

// ---- Witnesses

struct Witnesses {
    std::vector<SupabaseClient::WitnessLinkRow> rows;
    bool loaded = false;
    bool failed = false; // the last read could not be made
};
// A failed read keeps the rows and says so while none are shown.
void witnessesRead(Witnesses& pane, std::optional<std::vector<SupabaseClient::WitnessLinkRow>> read);
void witnessesStop(Witnesses& pane, const std::string& linkId);
Group witnessesGroup(const Witnesses& pane);

// ---- General

struct GeneralOptions {
    bool loginItemAvailable = false;
    bool openAtLogin = false;
    // The flip clock's placement, by its index in Notch, Menu bar, Off;
    // none leaves the row out.
    std::optional<int> placement;
    std::vector<std::string> claimants; // of the current gesture
};
Groups general(const MacStatus& status, const GeneralOptions& options);
std::string_view gestureChoiceLabel(SummonGesture gesture);
// The flip clock's placement row; `selected` indexes Notch, Menu bar, Off.
Row flipTimerSettingsRow(int selected);
// The gesture row: picker, "Try it" and the warning when others claim it.
Row gesturePicker(SummonGesture gesture, const std::vector<std::string>& claimants);

// ---- Danger

struct Danger {
    bool armed = false;
    std::string typed;
    bool deleting = false;
    std::optional<std::string> note;
    bool restarted = false;
};
// Blanks and tabs trimmed at both ends, then exactly "DELETE".
bool canDelete(const std::string& typed);
Groups danger(const Danger& pane);

// ---- Devices

// A code of 4 or more characters as its first three, a hyphen, the rest.
std::string groupedCode(const std::string& code);
// Whole minutes and two-digit seconds: "4:59".
std::string countdown(int secondsLeft);
// "a while ago" without a readable check-in time.
// Without a locale (a bare test) every row reads "a while ago".
std::string lastSeen(const std::optional<std::string>& onlineAt, WallTime now, const LocaleFormats* locale);
Groups devices(const PairingFlow::State& pairing, bool appLinkCopied, const std::string& appAddress, const LocaleFormats* locale);

// ---- Coach

struct Policy {
    std::string id;
    std::string label;
    bool enabled = false;
    bool fromBreak = false;
};
inline constexpr const char* kNotSaved = "That did not save. Check your connection and try again.";
Groups coach(const std::vector<Policy>& policies, bool aiEnabled, const std::optional<std::string>& note);
// The kind upper-cased, "FACT" without one.
std::string memoryKind(const std::optional<std::string>& kind);

// ---- Context and appearance

struct Context {
    bool authorized = false;
    bool asking = false;
    bool denied = false;
};
// The held row offers its button only where something can grant access.
Group context(const Context& pane, bool canOpenSettings = true);
std::string_view themeLabel(ThemePref theme);
std::string_view textSizeLabel(TextSizePref size);
// The ambient switch waits for the account's preferences, so a switch never
// sends the coach switch's default back.
Group appearance(ThemePref theme, TextSizePref size, bool ambientOn, bool prefsLoaded, const std::optional<std::string>& note);

} // namespace SettingsLook

/*
 * Builds the catalogue of the program's settings and automatic behaviours that the coach receives.
 * Each entry has an id, a description, a settings path, search words and, where it has one, a
 * current value taken from AppFacts::State alone. Small helpers turn enum settings into display
 * words and build the path strings. all() assembles the fixed list, appends the entries that
 * depend on the login item and the store, and caps the count. payload() turns that result, in the
 * same order, into a JSON array.
 */
#include "coach/AppFacts.h"

#include "platform/Utf8Text.h"
#include "store/ZelkorDid.h"

namespace {

// Used in place of a settings path for behaviours that run on their own during a session and have
// nothing to switch.
constexpr const char* kAutomatic = "Automatic during a session, no setting";

std::string onOff(bool on) { return on ? "On" : "Off"; }

// Joins the parts with a small right-pointing triangle, so place("General", "Sounds") gives
// "Settings ▸ General ▸ Sounds".
std::string place(const std::string& section, const std::string& item) { return "Settings \u25B8 " + section + " \u25B8 " + item; }

// The return after the switch covers a value outside the listed enumerators; it falls back to
// Control, the same as State's default gesture.
std::string gestureLabel(SummonGesture gesture)
{
    switch (gesture) {
    case SummonGesture::control: return "Double-tap Control";
    case SummonGesture::option: return "Double-tap Option";
    case SummonGesture::leftOption: return "Double-tap left Option";
    case SummonGesture::rightOption: return "Double-tap right Option";
    case SummonGesture::rightCommand: return "Double-tap right Command";
    }
    return "Double-tap Control";
}

// As with the gesture, an unlisted value falls back to the default, Notch.
std::string placementWord(FlipTimerPlacement placement)
{
    switch (placement) {
    case FlipTimerPlacement::notch: return "Notch";
    case FlipTimerPlacement::menuBar: return "Menu bar";
    case FlipTimerPlacement::off: return "Off";
    }
    return "Notch";
}

std::string themeWord(ThemePref theme)
{
    switch (theme) {
    case ThemePref::system: return "System";
    case ThemePref::light: return "Light";
    case ThemePref::dark: return "Dark";
    }
    return "System";
}

// The standard size is called "Default", matching the wording of the text_size description.
std::string sizeWord(TextSizePref size)
{
    switch (size) {
    case TextSizePref::standard: return "Default";
    case TextSizePref::larger: return "Larger";
    case TextSizePref::largest: return "Largest";
    }
    return "Default";
}

// The numbers belong to the sentences; they are not read from the services.
std::string ladderSentence()
{
    // Reads as "A catch card at 30 seconds, again at 60, full screen at 90, a known distraction
    // site gets one within 3 seconds".
    return "A catch card at " + std::to_string(30) + " seconds, again at " + std::to_string(60) + ", full screen at " + std::to_string(90)
        + ", " + "a known distraction site gets one within " + std::to_string(3) + " seconds";
}

std::string idleSentence()
{
    // Reads as "No keyboard or mouse for 10 minutes and it asks if you are still there, at 13 it
    // pauses the clock (30 once you say yes)".
    return "No keyboard or mouse for " + std::to_string(10) + " minutes and it asks if you are still there, " + "at " + std::to_string(13)
        + " it pauses the clock (" + std::to_string(30) + " once you say yes)";
}

} // namespace

nlohmann::json AppFact::payload() const
{
    // The member named place goes out under the key "where".
    nlohmann::json out = {{"id", id}, {"what", what}, {"where", place}};
    // Empty words and an absent value leave their keys out entirely, rather than sending an empty
    // array or null.
    if (!words.empty()) out["words"] = words;
    if (value) out["value"] = *value;
    return out;
}

// Gives no value when ZelkorDid::names gives none. Otherwise the joined names are used if
// Utf8Text::length reports 40 or fewer; longer lists fall back to a count, so twelve long names
// become "12 apps".
std::optional<std::string> AppFacts::alwaysValue(const std::vector<std::string>& names)
{
    constexpr std::size_t kShortValue = 40;
    auto joined = ZelkorDid::names(names);
    if (!joined) return std::nullopt;
    if (Utf8Text::length(*joined) <= kShortValue) return joined;
    return std::to_string(names.size()) + " apps";
}

std::vector<AppFact> AppFacts::all(const State& s)
{
    // There are three outcomes. If the preference is off, the value is "Off" whatever the grant.
    // If it is on and granted, the value is "On". If it is on but not granted, the value is "On,
    // blocked by macOS".
    const auto notifications = !s.notificationsPreference ? std::string("Off") : s.notificationsGranted ? std::string("On") : std::string("On, blocked by macOS");
    // There are 30 fixed entries, and the order matters because the cap below keeps the front of
    // the list. The summon_shortcut path uses the current gesture label as its item, for example
    // "Settings ▸ General ▸ Double-tap right Option".
    std::vector<AppFact> facts = {
        {"flip_timer", "Where the session clock shows: Notch (beside the notch, makes room for menus), Menu bar (in its item) or Off",
            place("General", "Flip timer"), {"notch", "clock at the top", "timer", "flip clock", "covers my menus", "menu bar clock"},
            placementWord(s.flipTimer)},
        {"sounds", "Plays the small sounds for a start, a finish and a ready proposal", place("General", "Sounds"), {"sound", "chime", "audio"},
            onOff(s.sounds)},
        {"quit", "Quits Zelkor on this Mac", place("General", "Quit"), {"close the app", "exit"}, std::nullopt},
        {"summon_shortcut", "Turns the gesture that summons the coach anywhere on or off", place("General", gestureLabel(s.gesture)),
            {"shortcut", "hotkey", "summon"}, onOff(s.hotkey)},
        {"summon_gesture", "Picks which key the summon gesture uses, shown while the shortcut is on", place("General", "Gesture"),
            {"which key", "double tap"}, gestureLabel(s.gesture)},
        {"theme", "System, light or dark appearance", place("General", "Theme"), {"dark mode", "light mode", "appearance"}, themeWord(s.theme)},
        {"text_size", "Makes the app's text Default, Larger or Largest", place("General", "Text size"), {"font size", "bigger text"},
            sizeWord(s.textSize)},
        {"ambient", "The slow moving background behind the window", place("General", "Ambient background"), {"background", "motion"},
            onOff(s.ambient)},
        {"detection", "The macOS Accessibility permission Zelkor needs to see which app and window is in front", place("Protection", "Detection"),
            {"accessibility", "permission"}, onOff(s.detection)},
        {"tracking", "Pauses or resumes all tracking on this Mac", place("Protection", "Tracking"), {"stop tracking", "pause tracking"},
            s.trackingPaused ? std::string("Paused") : std::string("On")},
        {"track_scope", "Records what is in front only while a session runs", place("Protection", "Track only during sessions"),
            {"privacy", "tracking"}, onOff(s.trackOnlyInSessions)},
        {"read_window", "During a session, reads a short stretch of a window's text when its title says nothing",
            place("Protection", "Read the window when its title says nothing"), {"window text", "screen text"}, onOff(s.readWindowText)},
        {"block", "Lets the catch ladder end in a full screen block, off means it stops at the firmest card", place("Protection", "Block distractions"),
            {"blocking", "full screen", "block screen"}, onOff(s.blocking)},
        {"ladder", ladderSentence(), place("Protection", "The ladder"), {"catch", "warning", "how fast"}, std::nullopt},
        {"always_allowed", "Apps you said you use for all your work, never caught on any commitment, each with Remove",
            place("Protection", "Always allowed"), {"always", "whitelist", "allowed apps"}, alwaysValue(s.alwaysAllowed)},
        {"setup", "At Start opens the work's apps and sites and puts other apps away, Put it back restores them",
            place("Protection", "Set up the Mac when a session starts"), {"put away", "hide apps", "workspace", "setup"}, onOff(s.setup)},
        {"notifications", "Notifications for a start, five minutes left and the close-out", place("Protection", "Tell me how a session is going"),
            {"notifications", "alerts", "banners"}, notifications},
        {"coach_memory", "Shows what the coach remembers about you, each item can be forgotten", place("Coach", "What your coach knows"),
            {"memory", "what you know about me"}, std::nullopt},
        {"clear_memory", "Forgets everything the coach remembers", place("Coach", "Clear coach memory"), {"forget", "reset memory"}, std::nullopt},
        {"delete_chat", "Deletes the coach conversation history", place("Coach", "Delete chat history"), {"chat history", "conversation"},
            std::nullopt},
        {"learned_changes", "Changes learning made to how sessions run, each can be switched off", place("Coach", "What learning changed"),
            {"learning", "policies"}, std::nullopt},
        {"pair_phone", "Shows a code to connect the iPhone app to this account", place("Connections", "Connect a new phone"),
            {"pair", "phone", "iphone"}, std::nullopt},
        {"devices", "The phones and Macs that have checked in on this account", place("Connections", "Devices on this account"), {"devices"},
            std::nullopt},
        {"calendar", "Reads the start and end times of your events, never their names", place("Connections", "Your calendars"), {"calendar"},
            s.calendarConnected ? std::string("Connected") : std::string("Not connected")},
        {"start_over", "Runs the first run again on this Mac, nothing is deleted", place("Account", "Start over on this Mac"),
            {"onboarding", "reset"}, std::nullopt},
        {"delete_account", "Deletes the account and everything stored for it", place("Account", "Delete account"), {"delete my data"},
            std::nullopt},
        {"away_pause", "Pauses the clock when the screen locks or the Mac sleeps, and asks what to do on return", kAutomatic,
            {"screen locked", "sleep", "away", "paused me"}, std::nullopt},
        {"idle_ask", idleSentence(), kAutomatic, {"still there", "idle", "inactive"}, std::nullopt},
        {"overtime_ask", "When the planned time is up it asks once whether to keep going, add time or land it", kAutomatic,
            {"overtime", "time is up", "extend"}, std::nullopt},
        {"catch_card", "A card when an app or site does not look like the work, I need this lets it through for the session", kAutomatic,
            {"catch", "caught", "popup", "card"}, std::nullopt},
    };
    // This tests whether the optional is present, not its flag. A login item that is switched off
    // is still listed, with the value "Off"; only a missing login item leaves the fact out.
    if (s.openAtLogin) {
        facts.push_back({"open_at_login", "Starts Zelkor when you log in to the Mac", place("General", "Open at login"),
            {"startup", "launch at login"}, onOff(*s.openAtLogin)});
    }
    // appStoreLive defaults to true in State, so this fact is included unless the caller clears
    // it.
    if (s.appStoreLive) {
        facts.push_back({"iphone_app", "A code to scan and a link for the iPhone app", place("Connections", "Get it on iPhone"),
            {"iphone app", "download"}, std::nullopt});
    }
    // With 30 fixed facts plus at most two conditional ones, the list reaches 32 at most. The cut
    // to kMaxFacts only takes effect if entries are added, and it then drops the last ones first.
    if (facts.size() > kMaxFacts) facts.resize(kMaxFacts);
    return facts;
}

// Rebuilds the facts from the state on every call; nothing is cached between turns.
nlohmann::json AppFacts::payload(const State& state)
{
    auto out = nlohmann::json::array();
    for (const auto& fact : all(state)) out.push_back(fact.payload());
    return out;
}
